#pragma once
// The compiled form of a script: each node once turned into a record with its children resolved and the routine
// of its kind chosen, so that evaluation no longer searches children or switches on kinds. A record whose subtree
// can never wait has a plain routine as well, which runs without any step values. Records live as long as the
// parsed unit they come from.
#include "base/Value.h"
#include "script/eval/Eval.h"
#include "script/eval/Symbols.h"
#include "script/parser/Ast.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

class VarnAstVisitor;
struct VariableStack;

namespace script_eval {

// Counts changes to the shape of every variable block tree (blocks and variables made, ended, removed): while it
// stands still, a name looked up from the same block finds the same variable. Scripts run on one thread only.
inline std::uint64_t blockEpoch = 1;

// The same for lookups that outlive the blocks that loop bodies and calls make anew, counted apart: shapeEpoch
// counts the changes that can move a variable or change what lookups find but for the variables of one name, and
// symbolCount, for each name (by its number modulo the table's size), the variables of that name made or gone. A
// block made at the address of one that just went, in the same parent, finds what that one found; one that left its
// parent's items and went at once leaves lookups as they were before it left: shapeAlias is then the shape before.
inline std::uint64_t shapeEpoch = 1;
inline std::uint64_t shapeAlias = ~std::uint64_t(0);
inline constexpr std::size_t kSymbolCounts = 1024;
inline std::uint64_t symbolCounts[kSymbolCounts] = {};

inline void shapeChanged() noexcept {
    ++shapeEpoch;
    shapeAlias = ~std::uint64_t(0);
}

inline std::uint64_t symbolCount(Symbol symbol) noexcept {
    return symbolCounts[symbol % kSymbolCounts];
}

inline void symbolChanged(Symbol symbol) noexcept {
    ++symbolCounts[symbol % kSymbolCounts];
}

struct Code {
    using Pure = base::Value (*)(const Code&, VarnAstVisitor&);
    using Step = Eval<base::Value> (*)(const Code&, VarnAstVisitor&);

    // Always set.
    Step step = nullptr;
    // Set when the code never waits.
    Pure pure = nullptr;
    const dart::Node* node = nullptr;
    // The node that an assignment or ++ writes to, or that a call names: itself, not its compiled form.
    const dart::Node* ref = nullptr;
    // Children in the order the kind gives them, null where the source lacks one, and a kind-specific mark: set by
    // the compiler, read through the accessors below, which name them for each kind.
    const Code* a_ = nullptr;
    const Code* b_ = nullptr;
    const Code* c_ = nullptr;
    bool flag_ = false;
    // Statements, elements or arguments.
    const Code* const* list = nullptr;
    std::uint32_t count = 0;
    Symbol symbol = 0;
    dart::Tok op{};
    // A named argument, whose label is the constant.
    bool named = false;
    // A for loop whose iterations need copies of the loop variables.
    bool copies = false;
    // The plain routine reports every failure of its own, as a statement's handler would.
    bool guarded = false;
    // A literal's value, a named argument's label.
    base::Value constant;
    // An index by a literal string: the string's hash (base::hashString), taken once.
    std::size_t keyHash = 0;
    // The member name of a call or a member access.
    QString text;
    // A name's last lookup: the block it started from, the epoch then, and the variable found (null: none).
    mutable const void* seenFrom = nullptr;
    mutable std::uint64_t seenEpoch = 0;
    // Where the variable stood before the block the lookup started from (see nearVariable; 0: not there): a
    // parameter read in its call's body, whichever call it is.
    mutable std::uint32_t seenNear = 0;
    mutable VariableStack* seenVar = nullptr;
    // The shape and the name's count then (0: not kept, as for a lookup from a block that left its parent's items):
    // while both stand, the lookup from the same block finds the same variable, whatever blockEpoch did.
    mutable std::uint64_t seenShape = 0;
    mutable std::uint64_t seenCount = 0;
    // Where that variable stood from the block the lookup started from (ListVariableStack::placeOf): a lookup from
    // a block made anew, as a loop body's is on each pass, checks there first. kNoPlace: no variable found.
    static constexpr std::uint32_t kNoPlace = ~std::uint32_t(0);
    mutable std::uint32_t seenHops = kNoPlace;
    mutable std::uint32_t seenIndex = 0;
    // A member read's last component family (ScriptHost::memberFamily) and the key slot it had there (-1: none).
    mutable const void* seenFamily = nullptr;
    mutable int seenSlot = -1;
    // The component (a weak reference) whose family that was: while it lives, its reads take the slot at once.
    mutable base::Value seenTarget;
    // An index by a literal string: the key of the map entry it found last, held so that the key stays that text,
    // and the entry's position then. A map holding that key at that position holds the entry sought.
    mutable base::Value seenKey;
    mutable std::size_t seenEntry = 0;

    Eval<base::Value> run(VarnAstVisitor& v) const { return step(*this, v); }

    // Binary operators (a link of a chain too).
    const Code* left() const { return checked(a_, {dart::Kind::BinaryExpression}); }
    const Code* right() const { return checked(b_, {dart::Kind::BinaryExpression}); }
    // Prefix and postfix operators.
    const Code* operand() const { return checked(a_, {dart::Kind::PrefixExpression, dart::Kind::PostfixExpression}); }
    // Assignments: the value written, and the target's code (null when the source lacks one).
    const Code* rightSide() const { return checked(a_, {dart::Kind::AssignmentExpression}); }
    const Code* leftSide() const { return checked(b_, {dart::Kind::AssignmentExpression}); }
    // Conditional expressions, if and while statements.
    const Code* condition() const {
        return checked(a_, {dart::Kind::ConditionalExpression, dart::Kind::IfStatement, dart::Kind::WhileStatement});
    }
    const Code* whenTrue() const { return checked(b_, {dart::Kind::ConditionalExpression, dart::Kind::IfStatement}); }
    // Null for an if statement without an else.
    const Code* whenFalse() const { return checked(c_, {dart::Kind::ConditionalExpression, dart::Kind::IfStatement}); }
    const Code* whileBody() const { return checked(b_, {dart::Kind::WhileStatement}); }
    // Counted for loops: the declarations (null: none) or the initialiser, the condition, the body; the list holds
    // the updaters, and the mark tells that every updater never waits.
    const Code* forStart() const { return checked(a_, {dart::Kind::ForStatement}); }
    const Code* forCondition() const { return checked(b_, {dart::Kind::ForStatement}); }
    const Code* forBody() const { return checked(c_, {dart::Kind::ForStatement}); }
    bool updatersNeverWait() const { return checked(flag_, {dart::Kind::ForStatement}); }
    // Map entries.
    const Code* entryKey() const { return checked(a_, {dart::Kind::MapLiteralEntry}); }
    const Code* entryValue() const { return checked(b_, {dart::Kind::MapLiteralEntry}); }
    // Indexes: the list or map, and the index.
    const Code* indexTarget() const { return checked(a_, {dart::Kind::IndexExpression}); }
    const Code* index() const { return checked(b_, {dart::Kind::IndexExpression}); }
    // Member reads: the target, and whether it is a plain name (a.m).
    const Code* memberTarget() const {
        return checked(a_, {dart::Kind::PropertyAccess, dart::Kind::PrefixedIdentifier});
    }
    bool onPlainName() const { return checked(flag_, {dart::Kind::PropertyAccess, dart::Kind::PrefixedIdentifier}); }
    // Calls: a method's target (null for a plain call) or the function an expression call calls.
    const Code* callTarget() const {
        return checked(a_, {dart::Kind::MethodInvocation, dart::Kind::FunctionExpressionInvocation});
    }
    // The expression of an expression statement, a return (null: none), an arrow body or a named argument.
    const Code* expression() const {
        return checked(a_, {dart::Kind::ExpressionStatement, dart::Kind::ReturnStatement,
                            dart::Kind::ExpressionFunctionBody, dart::Kind::NamedExpression});
    }
    // The block of a block body.
    const Code* bodyBlock() const { return checked(a_, {dart::Kind::BlockFunctionBody}); }
    // Blocks: whether the block opens a block of variables of its own.
    bool opensBlock() const { return checked(flag_, {dart::Kind::Block}); }
    // Entries of a declaration list: the initializer (null: none), and whether the entry has a name.
    const Code* initializer() const { return checked(a_, {dart::Kind::VariableDeclaration}); }
    bool declaresName() const { return checked(flag_, {dart::Kind::VariableDeclaration}); }

private:
    // A field read as the kind names it; debug builds check that the code is of that kind.
    template <typename T> T checked(T field, std::initializer_list<dart::Kind> kinds) const {
#ifndef NDEBUG
        bool known = false;
        for (const dart::Kind k : kinds)
            known = known || (node && node->kind == k);
        assert(known && "a code's part read through another kind's accessor");
#else
        (void)kinds;
#endif
        return field;
    }
};

const Code& compileNode(const dart::Node* node);

// Whether a function body can run with its parameters held by its call (StackTrace::frame): it declares nothing,
// makes no function, and when `ownBlocks` is false opens no block either.
bool fitsFrame(const dart::Node* body, bool ownBlocks);
// Runs such a body with no block of its own; yields its value.
Eval<base::Value> runInFrame(const dart::Node* body, VarnAstVisitor& v);

// A function body compiled for runs on the native stack, in which plain calls run there too; null when the body
// can wait otherwise or writes anything. Made once per body.
// `parameters` are its function's parameter names, in order.
const Code* stackBodyOf(const dart::Node* body, std::span<const Symbol> parameters);
// The function that a plain call in such a body names, when the table's remembered entry does not serve.
base::Value stackCallee(const Code& call, VarnAstVisitor& v);
// Runs such a body with its parameters held by its call; yields its value, taken from the run, whose return value is
// null after.
base::Value runStackBody(const Code& body, VarnAstVisitor& v);

// The compiled form of a node, made at its first use.
inline const Code& codeOf(const dart::Node* node) {
    if (node->evalCode) return *static_cast<const Code*>(node->evalCode);
    return compileNode(node);
}

} // namespace script_eval
