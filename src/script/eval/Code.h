#pragma once
// The compiled form of a script: each node once turned into a record with its children resolved and the routine
// of its kind chosen, so that evaluation no longer searches children or switches on kinds. A record whose subtree
// can never wait has a plain routine as well, which runs without any step values. Records live as long as the
// parsed unit they come from.
#include "base/Value.h"
#include "script/eval/Eval.h"
#include "script/eval/Symbols.h"
#include "script/parser/Ast.h"

#include <cstdint>
#include <span>

class VarnAstVisitor;
struct VariableStack;

namespace script_eval {

// Counts changes to the shape of every variable block tree (blocks and variables made, ended, removed): while it
// stands still, a name looked up from the same block finds the same variable. Scripts run on one thread only.
inline std::uint64_t blockEpoch = 1;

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
    // Children in the order the kind gives them, null where the source lacks one.
    const Code* a = nullptr;
    const Code* b = nullptr;
    const Code* c = nullptr;
    // Statements, elements or arguments.
    const Code* const* list = nullptr;
    std::uint32_t count = 0;
    Symbol symbol = 0;
    dart::Tok op{};
    // Kind-specific: whether a block opens, a declaration has a name.
    bool flag = false;
    // A named argument, whose label is the constant.
    bool named = false;
    // A for loop whose iterations need copies of the loop variables.
    bool copies = false;
    // The plain routine reports every failure of its own, as a statement's handler would.
    bool guarded = false;
    // A literal's value, a named argument's label.
    base::Value constant;
    // The member name of a call or a member access.
    QString text;
    // A name's last lookup: the block it started from, the epoch then, and the variable found (null: none).
    mutable const void* seenFrom = nullptr;
    mutable std::uint64_t seenEpoch = 0;
    // Where the variable stood before the block the lookup started from (see nearVariable; 0: not there): a
    // parameter read in its call's body, whichever call it is.
    mutable std::uint32_t seenNear = 0;
    mutable VariableStack* seenVar = nullptr;

    Eval<base::Value> run(VarnAstVisitor& v) const { return step(*this, v); }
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
