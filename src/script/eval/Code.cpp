#include "script/eval/Code.h"

#include "base/TextForm.h"
#include "script/eval/EvalSupport.h"
#include "script/eval/FunPack.h"
#include "script/eval/Operators.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/Values.h"

#include <QtCore/QVarLengthArray>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

using base::Value;
using dart::Kind;
using dart::Node;
using dart::Role;
using dart::Tok;

namespace script_eval {

namespace {

// The records of one parsed unit.
class CodeArena final : public dart::Unit::Attachment {
public:
    Code& make(const Node* node) {
        Code& code = codes_.emplace_back();
        code.node = node;
        return code;
    }
    const Code* const* keep(std::vector<const Code*> list) { return lists_.emplace_back(std::move(list)).data(); }
    // Bodies compiled for runs on the native stack, null where a body cannot run so.
    std::unordered_map<const Node*, const Code*> stackBodies;

private:
    std::deque<Code> codes_;
    std::deque<std::vector<const Code*>> lists_;
};

CodeArena& arenaOf(const Node* node) {
    const dart::Unit* unit = dart::Unit::of(node);
    if (!unit) {
        // Every evaluated node comes from a parsed unit; this only keeps a stray node from failing.
        static CodeArena strays;
        return strays;
    }
    if (auto* arena = dynamic_cast<CodeArena*>(unit->attachment())) return *arena;
    auto arena = std::make_unique<CodeArena>();
    CodeArena& out = *arena;
    unit->attach(std::move(arena));
    return out;
}

const char16_t* const kBinaryHead = u"运算表达式执行失败\n";
const char16_t* const kConditionalHead = u"三元运算出错\n";
const char16_t* const kAssignmentHead = u"赋值语句执行出错\n";
const char16_t* const kCallHead = u"方法调用失败\n";
const char16_t* const kExpressionCallHead = u"表达式函数调用出错\n";
const char16_t* const kStatementHead = u"表达式执行出错\n";
const char16_t* const kIfHead = u"if条件执行出错\n";

inline bool stopsStatements(const VarnAstVisitor& v) {
    return v.isReturn || v.isContinue || v.isBreak;
}

inline bool seenStill(const Code& name, const StackTrace& trace) {
    return name.seenFrom == trace.variableStack.get() && name.seenEpoch == blockEpoch;
}

// The variable that a name's code found last, while the blocks stand as they were then; null also when the name
// was no variable then. A parameter that its call holds is never found here (see visibleVariable), since only
// visibleVariable fills the cache and finds such a parameter first.
inline VariableStack* seenVariable(const Code& name, const StackTrace& trace) {
    // Separate tests: merged into one they cost a read more than they save.
    if (name.seenFrom != trace.variableStack.get()) [[unlikely]]
        return nullptr;
    if (name.seenEpoch != blockEpoch) [[unlikely]]
        return nullptr;
    return name.seenVar;
}

// Whether a name's last lookup, from the run's block, still finds what it found: neither the shape of the blocks
// nor the variables of its name changed since (see shapeEpoch), though blockEpoch may have.
[[gnu::always_inline]] inline bool sameShape(const Code& name, const ListVariableStack* from) {
    return name.seenFrom == from && (name.seenShape == shapeEpoch || name.seenShape == shapeAlias) &&
           name.seenCount == symbolCount(name.symbol);
}

// Keeps what a lookup from `from` found. A block that left its parent's items finds less than one made in its
// place will: its lookups keep no shape.
inline void rememberLookup(const Code& name, const ListVariableStack* from, VariableStack* var) {
    name.seenFrom = from;
    name.seenEpoch = blockEpoch;
    name.seenVar = var;
    name.seenShape = from->listed() ? shapeEpoch : 0;
    name.seenCount = symbolCount(name.symbol);
}

// The variable that a name's code sees from the run's block, found again only when blocks changed since.
inline VariableStack* findVisibleVariable(const Code& name, StackTrace& trace) {
    ListVariableStack* from = trace.variableStack.get();
    if (sameShape(name, from)) {
        name.seenEpoch = blockEpoch;
        name.seenShape = shapeEpoch;
        return name.seenVar;
    }
    VariableStack* var =
        name.seenHops != Code::kNoPlace ? from->variableAt(name.symbol, name.seenHops, name.seenIndex) : nullptr;
    if (!var) {
        var = from->findVariable(name.symbol);
        name.seenNear = static_cast<std::uint32_t>(from->nearOffset(var));
        if (!var || !from->placeOf(var, name.seenHops, name.seenIndex)) name.seenHops = Code::kNoPlace;
    }
    rememberLookup(name, from, var);
    return var;
}

inline VariableStack* visibleVariable(const Code& name, StackTrace& trace) {
    if (seenStill(name, trace)) return name.seenVar;
    if (trace.frameSize)
        if (VariableStack* var = trace.frameVariable(name.symbol)) return var;
    return findVisibleVariable(name, trace);
}

// A parameter read in its call's body stands where it stood for the last call, just before the body's block.
inline VariableStack* nearVariable(const Code& name, StackTrace& trace) {
    ListVariableStack* from = trace.variableStack.get();
    VariableStack* var = from->nearVariable(name.symbol, name.seenNear);
    if (var) rememberLookup(name, from, var);
    return var;
}

// The variable that a name's last lookup found, when the blocks kept their shape since (a block made anew in the
// place of the one it started from), else the variable where it stood or what the near check finds. Out of line,
// keeping the caller's registers: the routines that read a name at hand keep their common path as short as without.
[[gnu::noinline, clang::preserve_most]] VariableStack* heldVariable(const Code& name, StackTrace& trace) {
    ListVariableStack* from = trace.variableStack.get();
    if (sameShape(name, from)) {
        name.seenEpoch = blockEpoch;
        name.seenShape = shapeEpoch;
        return name.seenVar;
    }
    // Where the variable stood, as a loop body's own variable stands on each pass (see findVisibleVariable).
    if (name.seenHops != Code::kNoPlace)
        if (VariableStack* var = from->variableAt(name.symbol, name.seenHops, name.seenIndex)) {
            rememberLookup(name, from, var);
            return var;
        }
    return name.seenNear ? nearVariable(name, trace) : nullptr;
}

// A name's variable when its cache, its call's parameters, the shape check or the near check find it at once, else
// null.
[[gnu::always_inline]] inline VariableStack* variableAtHand(const Code& name, StackTrace& trace) {
    if (VariableStack* var = seenVariable(name, trace)) [[likely]]
        return var;
    if (trace.frameSize)
        if (VariableStack* var = trace.frameVariable(name.symbol)) return var;
    return heldVariable(name, trace);
}

// An alias read again: the component that a name no variable ever held found last, while no table entry and no
// alias came since; null otherwise.
inline const Value* aliasAtHand(const Code& name, const StackTrace& trace) {
    if (everHeld(name.symbol)) return nullptr;
    const ScriptRunTimeLib::SeenAlias* seen = trace.app->seenAlias(name.symbol);
    if (!seen || seen->aliasChanges != hostOf(trace).aliasChanges()) return nullptr;
    return &seen->component;
}

// A name whose variable is not at hand: found again, or no variable.
[[gnu::noinline]] Value readNameAgain(const Code& name, const dart::Node* node, StackTrace& trace) {
    if (everHeld(name.symbol))
        if (VariableStack* var = visibleVariable(name, trace)) return var->value;
    if (ScriptRunTimeLib::Entry* entry = trace.app->remembered(name.symbol)) return entry->value;
    if (const Value* alias = aliasAtHand(name, trace)) return *alias;
    return outerIdentifierValue(name.symbol, node->source(), trace, node);
}

// A read of a plain name: the variable found last in place, else a search, then the run-time table. `name` is the
// code that holds the name's number; `node` the name's node.
[[gnu::always_inline]] inline Value readName(const Code& name, const dart::Node* node, StackTrace& trace) {
    if (VariableStack* var = variableAtHand(name, trace)) return var->value;
    // Not at hand: found again, or no variable.
    return readNameAgain(name, node, trace);
}

// The operators that binary expressions evaluate; others yield null without evaluating their operands.
inline bool isPlainOperator(dart::Tok op) {
    using dart::Tok;
    return op == Tok::QuestionQuestion || op == Tok::AmpAmp || op == Tok::BarBar || op == Tok::EqEq ||
           op == Tok::BangEq || isArithmeticOperator(op);
}

// The right operand's part of a binary operator whose left operand did not decide alone.
inline Value combine(dart::Tok op, const Value& left, const Value& right) {
    using dart::Tok;
    if (left.isInt() && right.isInt()) {
        Value out;
        if (intOperator(op, left.toInt(), right.toInt(), out)) return out;
    }
    switch (op) {
    case Tok::QuestionQuestion:
        return right;
    case Tok::AmpAmp:
    case Tok::BarBar:
        return Value(requireBool(right));
    case Tok::EqEq:
        return Value(left == right);
    case Tok::BangEq:
        return Value(!(left == right));
    default:
        return binaryOperator(op, left, right);
    }
}

// Whether the left operand decides a short-circuit operator's value alone.
inline std::optional<Value> shortCircuit(dart::Tok op, const Value& left) {
    using dart::Tok;
    switch (op) {
    case Tok::QuestionQuestion:
        if (!left.isNull()) return left;
        break;
    case Tok::AmpAmp:
        if (!requireBool(left)) return Value(false);
        break;
    case Tok::BarBar:
        if (requireBool(left)) return Value(true);
        break;
    default:
        break;
    }
    return std::nullopt;
}

inline Value pureOf(const Code& c, VarnAstVisitor& v) {
    return c.pure(c, v);
}

Eval<Value> pureStep(const Code& c, VarnAstVisitor& v) {
    return ready(c.pure(c, v));
}

// The step's value dropped: statements yield null.
Eval<Value> discard(Eval<Value> step) {
    return bind(std::move(step), [](Value) { return ready(); });
}

// ---- leaves

Value missingPure(const Code& c, VarnAstVisitor& v) {
    reportUnsupported(v.trace, nullptr, c.node);
    return Value();
}

Value constantPure(const Code& c, VarnAstVisitor&) {
    return c.constant;
}

Value namePure(const Code& c, VarnAstVisitor& v) {
    return readName(c, c.node, v.trace);
}

// A parameter in a body run on the native stack: the call's frame holds it at the code's count.
Value slotPure(const Code& c, VarnAstVisitor& v) {
    return v.trace.frame[c.count].value;
}

[[gnu::noinline]] Value writeNameAgain(const Code& name, VarnAstVisitor& v, Value value) {
    if (VariableStack* var = visibleVariable(name, v.trace)) {
        var->value = std::move(value);
        return Value();
    }
    return identifierValue(name.symbol, name.node->source(), v.trace, name.node, false, true, std::move(value));
}

// A write to a plain name yields null, as every write does.
[[gnu::always_inline]] inline Value writeName(const Code& name, VarnAstVisitor& v, Value value) {
    if (VariableStack* var = seenVariable(name, v.trace)) {
        var->value = std::move(value);
        return Value();
    }
    return writeNameAgain(name, v, std::move(value));
}

Eval<Value> fallbackStep(const Code& c, VarnAstVisitor& v) {
    return walkNode(v, c.node);
}

Eval<Value> forwardStep(const Code& c, VarnAstVisitor& v) {
    return c.expression()->run(v);
}

Value forwardPure(const Code& c, VarnAstVisitor& v) {
    return pureOf(*c.expression(), v);
}

// ---- operators

// Operand fetchers: any code, a plain name read in place, a literal used where it lies.
struct AnyOperand {
    static Value get(const Code& c, VarnAstVisitor& v) { return pureOf(c, v); }
};
struct NameOperand {
    [[gnu::always_inline]] static Value get(const Code& c, VarnAstVisitor& v) { return readName(c, c.node, v.trace); }
};
struct LiteralOperand {
    static const Value& get(const Code& c, VarnAstVisitor&) { return c.constant; }
};
struct SlotOperand {
    static const Value& get(const Code& c, VarnAstVisitor& v) { return v.trace.frame[c.count].value; }
};

// The operator on two integers in place, else through the general rules.
template <Tok Op> [[gnu::always_inline]] inline Value intOrCombine(const Value& left, const Value& right) {
    if (left.isInt() && right.isInt()) {
        Value out;
        if (intOperator(Op, left.toInt(), right.toInt(), out)) return out;
    }
    return combine(Op, left, right);
}

template <Tok Op, typename Left, typename Right> Value arithmeticPure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kBinaryHead, c.node, [&] {
        decltype(auto) left = Left::get(*c.left(), v);
        return intOrCombine<Op>(left, Right::get(*c.right(), v));
    });
}

// The same with a name on the left read where it lies and a literal on the right.
template <Tok Op> Value nameLiteralPure(const Code& c, VarnAstVisitor& v) {
    const VariableStack* var = variableAtHand(*c.left(), v.trace);
    if (!var) return arithmeticPure<Op, NameOperand, LiteralOperand>(c, v);
    return pureGuard(v, kBinaryHead, c.node, [&] { return intOrCombine<Op>(var->value, c.right()->constant); });
}

// An operator with a literal on the right over a name and a literal, as in i * 2 % 7: both on integers in place
// when the name's variable is at hand. Else, or when the outer operator fails on them, the general routine runs
// again from the start: reading a variable at hand changes nothing.
template <Tok Inner, Tok Op> Value nameLiteralsPure(const Code& c, VarnAstVisitor& v) {
    const Code& inner = *c.left();
    const VariableStack* var = variableAtHand(*inner.left(), v.trace);
    if (var && var->value.isInt() && inner.right()->constant.isInt() && c.right()->constant.isInt()) {
        Value first;
        Value out;
        if (intOperator(Inner, var->value.toInt(), inner.right()->constant.toInt(), first) &&
            intOperator(Op, first.toInt(), c.right()->constant.toInt(), out))
            return out;
    }
    return arithmeticPure<Op, AnyOperand, LiteralOperand>(c, v);
}

// Two names read where they lie when both are at hand: nothing runs between the reads that could write or move
// either variable. Else both are read as values.
template <Tok Op> Value namesPure(const Code& c, VarnAstVisitor& v) {
    const VariableStack* left = variableAtHand(*c.left(), v.trace);
    const VariableStack* right = left ? variableAtHand(*c.right(), v.trace) : nullptr;
    if (!right) return arithmeticPure<Op, NameOperand, NameOperand>(c, v);
    return pureGuard(v, kBinaryHead, c.node, [&] { return intOrCombine<Op>(left->value, right->value); });
}

Value binaryPure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kBinaryHead, c.node, [&] {
        Value left = pureOf(*c.left(), v);
        if (auto decided = shortCircuit(c.op, left)) return *decided;
        return combine(c.op, left, pureOf(*c.right(), v));
    });
}

Eval<Value> binaryStep(const Code& c, VarnAstVisitor& v) {
    return guard(v, kBinaryHead, c.node, [&c, &v] {
        return bind(c.left()->run(v), [&c, &v](Value left) {
            if (auto decided = shortCircuit(c.op, left)) return ready(std::move(*decided));
            return bind(c.right()->run(v),
                        [&c, left = std::move(left)](Value right) { return ready(combine(c.op, left, right)); });
        });
    });
}

// A long chain of operators, a + b + c + ..., runs link by link in a loop instead of nesting once per link: the list
// holds the links from the innermost, whose left operand comes first, to this one. Each link keeps its own handler,
// as when they nest: a failing link reports its source and yields null to the next.
inline Value linkPure(const Code& link, VarnAstVisitor& v, const Value& left) {
    return pureGuard(v, kBinaryHead, link.node, [&] {
        if (auto decided = shortCircuit(link.op, left)) return *decided;
        return combine(link.op, left, pureOf(*link.right(), v));
    });
}

Value chainPure(const Code& c, VarnAstVisitor& v) {
    const Code& first = *c.list[0];
    Value value = pureGuard(v, kBinaryHead, first.node, [&] {
        Value left = pureOf(*first.left(), v);
        if (auto decided = shortCircuit(first.op, left)) return *decided;
        return combine(first.op, left, pureOf(*first.right(), v));
    });
    for (std::uint32_t i = 1; i < c.count; ++i)
        value = linkPure(*c.list[i], v, value);
    return value;
}

// The right operand's part of one link, after its left operand.
Eval<Value> linkRest(const Code& link, VarnAstVisitor& v, Value left) {
    if (auto decided = shortCircuit(link.op, left)) return ready(std::move(*decided));
    return bind(link.right()->run(v),
                [&link, left = std::move(left)](Value right) { return ready(combine(link.op, left, right)); });
}

Eval<Value> chainStep(const Code& c, VarnAstVisitor& v) {
    const Code& first = *c.list[0];
    const auto firstLink = [&first, &v] {
        return bind(first.left()->run(v), [&first, &v](Value left) { return linkRest(first, v, std::move(left)); });
    };
    Eval<Value> step = guard(v, kBinaryHead, first.node, firstLink);
    Value value = co_await std::move(step);
    for (std::uint32_t i = 1; i < c.count; ++i) {
        const Code& link = *c.list[i];
        const auto rest = [&link, &v, &value] { return linkRest(link, v, std::move(value)); };
        Eval<Value> next = guard(v, kBinaryHead, link.node, rest);
        value = co_await std::move(next);
    }
    co_return value;
}

template <Tok Op> Code::Pure arithmeticFor(const Code& c, bool nameLeft, bool literalRight, bool nameRight) {
    if (c.left()->pure == slotPure) {
        if (literalRight) return arithmeticPure<Op, SlotOperand, LiteralOperand>;
        if (c.right()->pure == slotPure) return arithmeticPure<Op, SlotOperand, SlotOperand>;
        return arithmeticPure<Op, SlotOperand, AnyOperand>;
    }
    if (nameLeft) {
        if (literalRight) return nameLiteralPure<Op>;
        if (nameRight) return namesPure<Op>;
        return arithmeticPure<Op, NameOperand, AnyOperand>;
    }
    if (!literalRight) return arithmeticPure<Op, AnyOperand, AnyOperand>;
    const Code::Pure left = c.left()->pure;
    if (left == nameLiteralPure<Tok::Plus>) return nameLiteralsPure<Tok::Plus, Op>;
    if (left == nameLiteralPure<Tok::Minus>) return nameLiteralsPure<Tok::Minus, Op>;
    if (left == nameLiteralPure<Tok::Star>) return nameLiteralsPure<Tok::Star, Op>;
    return arithmeticPure<Op, AnyOperand, LiteralOperand>;
}

// The plain routine of an operator that always evaluates both operands.
Code::Pure arithmeticRoutine(const Code& c) {
    const bool name = c.left()->pure == namePure;
    const bool literal = c.right()->pure == constantPure;
    const bool nameRight = c.right()->pure == namePure;
    switch (c.op) {
    case Tok::Plus:
        return arithmeticFor<Tok::Plus>(c, name, literal, nameRight);
    case Tok::Minus:
        return arithmeticFor<Tok::Minus>(c, name, literal, nameRight);
    case Tok::Star:
        return arithmeticFor<Tok::Star>(c, name, literal, nameRight);
    case Tok::Percent:
        return arithmeticFor<Tok::Percent>(c, name, literal, nameRight);
    case Tok::Lt:
        return arithmeticFor<Tok::Lt>(c, name, literal, nameRight);
    case Tok::Gt:
        return arithmeticFor<Tok::Gt>(c, name, literal, nameRight);
    case Tok::LtEq:
        return arithmeticFor<Tok::LtEq>(c, name, literal, nameRight);
    case Tok::GtEq:
        return arithmeticFor<Tok::GtEq>(c, name, literal, nameRight);
    case Tok::EqEq:
        return arithmeticFor<Tok::EqEq>(c, name, literal, nameRight);
    case Tok::BangEq:
        return arithmeticFor<Tok::BangEq>(c, name, literal, nameRight);
    default:
        return binaryPure;
    }
}

Value notBoolOrNull(const Value& old) {
    return Value(!(old.isNull() ? false : requireBool(old)));
}

Value increment(const Code& c, const Value& old) {
    return binaryOperator(c.op == Tok::PlusPlus ? Tok::Plus : Tok::Minus, old, Value(1));
}

// Prefix ! and -, and what no operator supports.
Value unaryRest(const Code& c, VarnAstVisitor& v, const Value& old) {
    const bool prefix = c.node->kind == Kind::PrefixExpression;
    if (prefix && c.op == Tok::Bang) return notBoolOrNull(old);
    if (prefix && c.op == Tok::Minus) return negate(old);
    reportUnsupportedText(v.trace, u"遇到暂不受支持的表达式->"_s + src(c.node));
    return Value();
}

Value unaryPure(const Code& c, VarnAstVisitor& v) {
    return unaryRest(c, v, pureOf(*c.operand(), v));
}

// ++ and -- on a plain name, whose code is a.
Value incrementNamePure(const Code& c, VarnAstVisitor& v) {
    // The common case in place: a variable that holds an integer.
    if (VariableStack* var = visibleVariable(*c.operand(), v.trace); var && var->value.isInt()) {
        const std::int64_t old = var->value.toInt();
        var->value = Value(c.op == Tok::PlusPlus ? base::wrapAdd(old, 1) : base::wrapSub(old, 1));
        return c.node->kind == Kind::PrefixExpression ? Value() : Value(old);
    }
    Value old = pureOf(*c.operand(), v);
    Value written = writeName(*c.operand(), v, increment(c, old));
    return c.node->kind == Kind::PrefixExpression ? written : old;
}

// ++ and -- on an index or a member whose parts never wait: the whole update at once.
Value incrementPlacePure(const Code& c, VarnAstVisitor& v) {
    Eval<Value> update = updateTarget(v, *c.operand(), c.ref, {c.op, Value()}, c.node->kind != Kind::PrefixExpression);
    assert(update.done());
    return update.await_resume();
}

// The same on an index with both its parts.
Value incrementIndexPure(const Code& c, VarnAstVisitor& v) {
    return updateIndexNow(v, *c.operand(), {c.op, Value()}, c.node->kind != Kind::PrefixExpression);
}

Eval<Value> unaryStep(const Code& c, VarnAstVisitor& v) {
    if (c.op == Tok::PlusPlus || c.op == Tok::MinusMinus)
        return updateTarget(v, *c.operand(), c.ref, {c.op, Value()}, c.node->kind != Kind::PrefixExpression);
    return bind(c.operand()->run(v), [&c, &v](Value old) { return ready(unaryRest(c, v, old)); });
}

// Assignments: rightSide() is the value written, leftSide() the target.
Value assignNamePure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kAssignmentHead, c.node, [&] {
        Value right = pureOf(*c.rightSide(), v);
        switch (c.op) {
        case Tok::Eq:
            return writeName(*c.leftSide(), v, std::move(right));
        case Tok::PlusEq:
        case Tok::MinusEq:
            return writeName(
                *c.leftSide(), v,
                binaryOperator(c.op == Tok::PlusEq ? Tok::Plus : Tok::Minus, pureOf(*c.leftSide(), v), right));
        default:
            if (!pureOf(*c.leftSide(), v).isNull()) return Value();
            return writeName(*c.leftSide(), v, std::move(right));
        }
    });
}

// The common assignment, without the choice of operator.
Value assignEqNamePure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kAssignmentHead, c.node,
                     [&] { return writeName(*c.leftSide(), v, pureOf(*c.rightSide(), v)); });
}

// s = s + x on a variable at hand that holds an integer: the sum is taken from the integer, not a copy of the
// value. The left operand is read before the right one, and both handlers stay, as in the general routines.
template <typename Right> Value accumulateNamePure(const Code& c, VarnAstVisitor& v) {
    const Code& sum = *c.rightSide();
    const VariableStack* var = variableAtHand(*sum.left(), v.trace);
    if (!var || !var->value.isInt()) [[unlikely]]
        return assignEqNamePure(c, v);
    const std::int64_t left = var->value.toInt();
    return pureGuard(v, kAssignmentHead, c.node, [&] {
        Value total = pureGuard(v, kBinaryHead, sum.node, [&] {
            decltype(auto) right = Right::get(*sum.right(), v);
            if (right.isInt()) return Value(base::wrapAdd(left, right.toInt()));
            return combine(Tok::Plus, Value(left), right);
        });
        return writeName(*c.leftSide(), v, std::move(total));
    });
}

// s = s + x + y ...: a sum whose innermost left operand is the target, its links (the list, innermost first) added
// in turn instead of nesting, each with its own handler as when nested: a failing link reports its source and
// yields null to the next. `from` is the first link still to add to `total`.
Value addLinks(const Code& c, VarnAstVisitor& v, std::uint32_t from, Value total) {
    for (std::uint32_t i = from; i < c.count; ++i) {
        const Code& link = *c.list[i];
        total = pureGuard(v, kBinaryHead, link.node,
                          [&] { return intOrCombine<Tok::Plus>(total, pureOf(*link.right(), v)); });
    }
    return writeName(*c.leftSide(), v, std::move(total));
}

// The same from a target at hand that holds an integer: the sum is counted as an integer while every operand is
// one, and goes on as values from the first that is not (or whose link fails).
Value accumulateLinksPure(const Code& c, VarnAstVisitor& v) {
    const Code& first = *c.list[0];
    const VariableStack* var = variableAtHand(*first.left(), v.trace);
    return pureGuard(v, kAssignmentHead, c.node, [&] {
        if (!var || !var->value.isInt()) [[unlikely]] {
            Value total = pureGuard(v, kBinaryHead, first.node, [&] {
                const Value left = NameOperand::get(*first.left(), v);
                return intOrCombine<Tok::Plus>(left, pureOf(*first.right(), v));
            });
            return addLinks(c, v, 1, std::move(total));
        }
        std::int64_t sum = var->value.toInt();
        for (std::uint32_t i = 0; i < c.count; ++i) {
            const Code& link = *c.list[i];
            bool added = false;
            Value total = pureGuard(v, kBinaryHead, link.node, [&] {
                const Value right = pureOf(*link.right(), v);
                if (!right.isInt()) return combine(Tok::Plus, Value(sum), right);
                sum = base::wrapAdd(sum, right.toInt());
                added = true;
                return Value();
            });
            if (!added) [[unlikely]]
                return addLinks(c, v, i + 1, std::move(total));
        }
        return writeName(*c.leftSide(), v, Value(sum));
    });
}

// The links of s = s + x + y ... from the innermost, when the right side is a sum of two links or more (each a plain
// routine, none a chain run as a loop) whose innermost left operand is the target; empty otherwise.
std::vector<const Code*> linksOntoTarget(const Code& c) {
    std::vector<const Code*> links;
    for (const Code* link = c.rightSide();
         link && link->node->kind == Kind::BinaryExpression && link->op == Tok::Plus && link->pure &&
         link->pure != chainPure && link->left();
         link = link->left()) {
        links.push_back(link);
        const Code& left = *link->left();
        if (left.pure == namePure && left.symbol == c.leftSide()->symbol) {
            if (links.size() < 2) break;
            std::reverse(links.begin(), links.end());
            return links;
        }
    }
    return {};
}

// s += x and s -= x: two integers counted in place.
template <Tok Op> Value addToNamePure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kAssignmentHead, c.node, [&] {
        Value right = pureOf(*c.rightSide(), v);
        if (right.isInt())
            if (VariableStack* var = variableAtHand(*c.leftSide(), v.trace); var && var->value.isInt()) {
                const std::int64_t old = var->value.toInt();
                var->value =
                    Value(Op == Tok::PlusEq ? base::wrapAdd(old, right.toInt()) : base::wrapSub(old, right.toInt()));
                return Value();
            }
        const Tok op = Op == Tok::PlusEq ? Tok::Plus : Tok::Minus;
        return writeName(*c.leftSide(), v, binaryOperator(op, pureOf(*c.leftSide(), v), right));
    });
}

// The routine of an assignment to a plain name whose parts never wait.
Code::Pure assignNameRoutine(const Code& c) {
    if (c.op == Tok::PlusEq) return addToNamePure<Tok::PlusEq>;
    if (c.op == Tok::MinusEq) return addToNamePure<Tok::MinusEq>;
    if (c.op != Tok::Eq) return assignNamePure;
    const Code& right = *c.rightSide();
    const bool sumOfTarget = right.node->kind == Kind::BinaryExpression && right.left() &&
                             right.left()->pure == namePure && right.left()->symbol == c.leftSide()->symbol;
    if (sumOfTarget && right.pure == nameLiteralPure<Tok::Plus>) return accumulateNamePure<LiteralOperand>;
    if (sumOfTarget && right.pure == namesPure<Tok::Plus>) return accumulateNamePure<NameOperand>;
    if (sumOfTarget && right.pure == arithmeticPure<Tok::Plus, NameOperand, AnyOperand>)
        return accumulateNamePure<AnyOperand>;
    return assignEqNamePure;
}

// A write through an index or a member whose parts never wait, as assignmentStep makes it, at once.
Value assignPlacePure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kAssignmentHead, c.node, [&] {
        Value right = pureOf(*c.rightSide(), v);
        Eval<Value> write = c.op == Tok::Eq ? writeTarget(v, c.ref, std::move(right))
                                            : updateTarget(v, *c.leftSide(), c.ref, {c.op, std::move(right)}, false);
        assert(write.done());
        return write.await_resume();
    });
}

// A compound write (+=, -=, ??=) through an index with both its parts, which never wait.
Value updateIndexPure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kAssignmentHead, c.node, [&] {
        Value right = pureOf(*c.rightSide(), v);
        return updateIndexNow(v, *c.leftSide(), {c.op, std::move(right)}, false);
    });
}

Value unsupportedAssignment(const Code& c, VarnAstVisitor& v) {
    reportUnsupportedText(v.trace, u"遇到暂不受支持的赋值语句->"_s + QString(c.node->kindName()) + u' ' + src(c.node));
    return Value();
}

Value unsupportedAssignmentPure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kAssignmentHead, c.node, [&] {
        pureOf(*c.rightSide(), v);
        if (!c.leftSide()) {
            reportUnsupported(v.trace, nullptr, c.node);
            return Value();
        }
        return unsupportedAssignment(c, v);
    });
}

Eval<Value> assignmentStep(const Code& c, VarnAstVisitor& v) {
    return guard(v, kAssignmentHead, c.node, [&c, &v] {
        return bind(c.rightSide()->run(v), [&c, &v](Value right) {
            if (!c.leftSide()) {
                reportUnsupported(v.trace, nullptr, c.node);
                return ready();
            }
            const Node* left = c.ref;
            switch (c.op) {
            case Tok::Eq:
                return writeTarget(v, left, std::move(right));
            case Tok::PlusEq:
            case Tok::MinusEq:
            case Tok::QuestionQuestionEq:
                return updateTarget(v, *c.leftSide(), left, {c.op, std::move(right)}, false);
            default:
                return ready(unsupportedAssignment(c, v));
            }
        });
    });
}

Value conditionalPure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kConditionalHead, c.node, [&] {
        return pureOf(requireBool(pureOf(*c.condition(), v)) ? *c.whenTrue() : *c.whenFalse(), v);
    });
}

Eval<Value> conditionalStep(const Code& c, VarnAstVisitor& v) {
    return guard(v, kConditionalHead, c.node, [&c, &v] {
        return bind(c.condition()->run(v), [&c, &v](Value condition) {
            return (requireBool(condition) ? c.whenTrue() : c.whenFalse())->run(v);
        });
    });
}

// ---- strings

// The text is written on the stack first, and made once at its length: a text that grows part by part is copied
// and allocated again as it grows. Texts and integers, the common parts, are written in place.
Value stringsPure(const Code& c, VarnAstVisitor& v) {
    QVarLengthArray<QChar, 128> text;
    QString other;
    for (std::uint32_t i = 0; i < c.count; ++i) {
        const Value part = pureOf(*c.list[i], v);
        if (part.isString()) {
            const QString& s = part.toString();
            text.append(s.constData(), s.size());
        } else if (part.isInt()) {
            char digits[24];
            const char* const end = std::to_chars(digits, digits + sizeof digits, part.toInt()).ptr;
            for (const char* d = digits; d < end; ++d)
                text.append(QLatin1Char(*d));
        } else {
            other.clear();
            base::appendTextForm(other, part);
            text.append(other.constData(), other.size());
        }
    }
    if (text.isEmpty()) return Value(QString());
    // Text and holder in one block: one allocation, not two.
    return Value(QStringView(text.constData(), text.size()));
}

Eval<Value> stringsFrom(const Code& c, VarnAstVisitor& v, std::uint32_t i, QString out);

Eval<Value> stringsTail(const Code& c, VarnAstVisitor& v, std::uint32_t i, QString out, Eval<Value> pending) {
    base::appendTextForm(out, co_await std::move(pending));
    co_return co_await stringsFrom(c, v, i + 1, std::move(out));
}

Eval<Value> stringsFrom(const Code& c, VarnAstVisitor& v, std::uint32_t i, QString out) {
    for (; i < c.count; ++i) {
        Eval<Value> part = c.list[i]->run(v);
        if (!part.done()) return stringsTail(c, v, i, std::move(out), std::move(part));
        base::appendTextForm(out, part.await_resume());
    }
    return ready(Value(std::move(out)));
}

Eval<Value> stringsStep(const Code& c, VarnAstVisitor& v) {
    return stringsFrom(c, v, 0, QString());
}

// ---- collections, indexes and members, when their parts never wait

Value listPure(const Code& c, VarnAstVisitor& v) {
    auto list = base::makeRef<base::List>();
    for (std::uint32_t i = 0; i < c.count; ++i) {
        Value value = pureOf(*c.list[i], v);
        if (!IfNotValid::is(value)) list->append(std::move(value));
    }
    return Value(list);
}

// An entry alone makes a map of its one entry; in its literal it is added in place (entryKey(), entryValue()).
Value mapEntryPure(const Code& c, VarnAstVisitor& v) {
    Value key = pureOf(*c.entryKey(), v);
    Value value = pureOf(*c.entryValue(), v);
    return Value::map({{std::move(key), std::move(value)}});
}

Value mapPure(const Code& c, VarnAstVisitor& v) {
    auto map = base::makeRef<base::Map>();
    for (std::uint32_t i = 0; i < c.count; ++i) {
        const Code& element = *c.list[i];
        if (element.pure == mapEntryPure) {
            Value key = pureOf(*element.entryKey(), v);
            map->insert(std::move(key), pureOf(*element.entryValue(), v));
        } else {
            addMapElement(v, *map, c.node, element.node, pureOf(element, v));
        }
    }
    return Value(map);
}

// An index by a literal string, as records are read: a map is searched by the hash taken at the compile.
Value indexKeyPure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kIndexHead, c.node, [&] {
        // A variable at hand is read where it lies: nothing between the read and the look-up can change it.
        const Code& on = *c.indexTarget();
        const VariableStack* var = on.pure == namePure ? variableAtHand(on, v.trace) : nullptr;
        Value read;
        if (!var) read = pureOf(on, v);
        const Value& target = var ? var->value : read;
        if (const base::Map* map = target.asMap()) {
            const auto& entries = map->entries();
            if (c.seenEntry < entries.size() && entries[c.seenEntry].key.samePayload(c.seenKey))
                return entries[c.seenEntry].value;
            const Value* found = map->find(QStringView(c.index()->constant.toString()), c.keyHash);
            if (!found) return Value();
            const auto* entry = reinterpret_cast<const base::Map::Entry*>(reinterpret_cast<const char*>(found) -
                                                                          offsetof(base::Map::Entry, value));
            c.seenEntry = static_cast<std::size_t>(entry - entries.data());
            c.seenKey = entry->key;
            return *found;
        }
        if (!target.isList()) return Value();
        return indexValue(target, c.index()->constant, false, Value());
    });
}

// indexTarget() is the list or map, index() the index; the index is evaluated only on a list or a map.
Value indexPure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kIndexHead, c.node, [&] {
        const Value target = pureOf(*c.indexTarget(), v);
        if (!target.isList() && !target.isMap()) return Value();
        return indexValue(target, pureOf(*c.index(), v), false, Value());
    });
}

// A key of a component read by the slot that the site found for the component's family, without asking the host
// which members the component has; false when the site has none for it.
inline bool readKeyAtSite(const Code& c, const Value& target, StackTrace& trace, Value& out) {
    ScriptHost& host = hostOf(trace);
    // The component read last, alive: its family stays what it was.
    if (!target.samePayload(c.seenTarget) || !target.isWeak()) [[unlikely]] {
        const void* family = host.memberFamily(target);
        if (!family) return false;
        if (family != c.seenFamily) {
            c.seenSlot = host.keySlot(target, c.text);
            c.seenFamily = family;
        }
        c.seenTarget = target.isWeak() ? target : Value();
    }
    if (c.seenSlot < 0) return false;
    out = host.readKey(target, c.seenSlot, c.text, trace.triggerComponent);
    return true;
}

// A plain name's variable or alias at hand, where a member's target is read in place; null otherwise.
inline const Value* targetAtHand(const Code& on, StackTrace& trace) {
    if (on.pure != namePure) return nullptr;
    // A name that no variable ever held (an alias, as a page's components are read) has no variable to look for,
    // and one that a variable held is no alias.
    if (!everHeld(on.symbol)) return aliasAtHand(on, trace);
    const VariableStack* var = variableAtHand(on, trace);
    return var ? &var->value : nullptr;
}

// memberTarget() is the target, onPlainName() tells a plain name's member, `named` a null-safe access.
Value memberPure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, memberHead(false, c.onPlainName()), c.node, [&] {
        // A target at hand is read where it lies by a key read at the site, which runs no script; the general
        // read below takes a copy.
        Value read;
        const Value* at = targetAtHand(*c.memberTarget(), v.trace);
        if (!at) {
            read = pureOf(*c.memberTarget(), v);
            at = &read;
        }
        if (Value out; readKeyAtSite(c, *at, v.trace, out)) return out;
        const Value target = *at;
        return getOrSetTargetIdentifierValue(target, c.text, v.trace, c.node->parent ? c.node->parent : c.node, false,
                                             {}, c.named, c.symbol);
    });
}

// ---- calls: the list holds the arguments, callTarget() is the target or the function, ref the method's name.

struct Arguments {
    std::vector<Value> positional;
    base::Ref<base::Map> named;
};

void place(Arguments& args, const Code& arg, Value value) {
    if (!arg.named) {
        args.positional.push_back(std::move(value));
        return;
    }
    if (!args.named) args.named = base::makeRef<base::Map>();
    args.named->insert(arg.constant, std::move(value));
}

Eval<Arguments> argumentsFrom(const Code& c, VarnAstVisitor& v, std::uint32_t i, Arguments args);

Eval<Arguments> argumentsTail(const Code& c, VarnAstVisitor& v, std::uint32_t i, Arguments args, Eval<Value> pending) {
    place(args, *c.list[i], co_await std::move(pending));
    co_return co_await argumentsFrom(c, v, i + 1, std::move(args));
}

Eval<Arguments> argumentsFrom(const Code& c, VarnAstVisitor& v, std::uint32_t i, Arguments args) {
    for (; i < c.count; ++i) {
        Eval<Value> value = c.list[i]->run(v);
        if (!value.done()) return argumentsTail(c, v, i, std::move(args), std::move(value));
        place(args, *c.list[i], value.await_resume());
    }
    return Eval<Arguments>::ready(std::move(args));
}

Eval<Value> callNamed(const Code& c, VarnAstVisitor& v, Arguments args) {
    Value callee = c.ref ? identifierValue(c.symbol, c.ref->source(), v.trace, c.ref)
                         : getOrSetIdentifierValue(QStringView(), v.trace, c.node);
    return callValue(callee, args.positional, args.named.get(), v.trace.app);
}

Eval<Value> methodCallStep(const Code& c, VarnAstVisitor& v) {
    checkStack(v.trace, c.node);
    return guard(v, kCallHead, c.node, [&c, &v] {
        return bind(argumentsFrom(c, v, 0, {}), [&c, &v](Arguments args) {
            if (!c.callTarget()) return callNamed(c, v, std::move(args));
            return bind(c.callTarget()->run(v), [&c, &v, args = std::move(args)](Value target) mutable {
                Value callee = getOrSetTargetIdentifierValue(
                    target, c.text, v.trace, c.node->parent ? c.node->parent : c.node, false, {}, false, c.symbol);
                return callValue(callee, args.positional, args.named.get(), v.trace.app);
            });
        });
    });
}

// The common call: a plain name with positional arguments that never wait, as many as a script function takes.
Eval<Value> plainCallStep(const Code& c, VarnAstVisitor& v) {
    checkStack(v.trace, c.node);
    return guard(v, kCallHead, c.node, [&c, &v] {
        // Arguments sit on the stack: a call takes their values before it returns.
        InlineValues<kMaxScriptArgs> args;
        for (std::uint32_t i = 0; i < c.count; ++i)
            args.push(pureOf(*c.list[i], v));
        const Value callee = readName(c, c.ref, v.trace);
        return callValue(callee, args.span(), nullptr, v.trace.app);
    });
}

// The same with more arguments.
Eval<Value> plainManyCallStep(const Code& c, VarnAstVisitor& v) {
    checkStack(v.trace, c.node);
    return guard(v, kCallHead, c.node, [&c, &v] {
        std::vector<Value> args;
        args.reserve(c.count);
        for (std::uint32_t i = 0; i < c.count; ++i)
            args.push_back(pureOf(*c.list[i], v));
        const Value callee = readName(c, c.ref, v.trace);
        return callValue(callee, args, nullptr, v.trace.app);
    });
}

Eval<Value> expressionCallStep(const Code& c, VarnAstVisitor& v) {
    checkStack(v.trace, c.node);
    return guard(v, kExpressionCallHead, c.node, [&c, &v] {
        return bind(argumentsFrom(c, v, 0, {}), [&c, &v](Arguments args) {
            return bind(c.callTarget()->run(v), [&v, args = std::move(args)](Value callee) mutable {
                return callValue(callee, args.positional, args.named.get(), v.trace.app);
            });
        });
    });
}

// ---- statements

Value statementsPure(const Code& c, VarnAstVisitor& v) {
    // After the first statement, the stop check after each one covers a return.
    if (v.isReturn) return Value();
    for (std::uint32_t i = 0; i < c.count; ++i) {
        checkAlive(v.trace);
        pureOf(*c.list[i], v);
        if (stopsStatements(v)) break;
    }
    return Value();
}

Eval<Value> statementsFrom(const Code& c, VarnAstVisitor& v, std::uint32_t i);

Eval<Value> statementsTail(const Code& c, VarnAstVisitor& v, std::uint32_t i, Eval<Value> pending) {
    co_await std::move(pending);
    if (stopsStatements(v)) co_return Value();
    co_return co_await statementsFrom(c, v, i + 1);
}

// Runs statements until a flag asks to stop.
Eval<Value> statementsFrom(const Code& c, VarnAstVisitor& v, std::uint32_t i) {
    for (; i < c.count; ++i) {
        if (v.isReturn) break;
        checkAlive(v.trace);
        const Code& statement = *c.list[i];
        if (statement.pure) {
            statement.pure(statement, v);
        } else {
            Eval<Value> step = statement.run(v);
            if (!step.done()) return statementsTail(c, v, i, std::move(step));
            step.await_resume();
        }
        if (stopsStatements(v)) break;
    }
    return ready();
}

Eval<Value> statementsStep(const Code& c, VarnAstVisitor& v) {
    return statementsFrom(c, v, 0);
}

const QString& blockName() {
    static const QString name = u"代码块"_s;
    return name;
}

// A block's flag: whether it opens a variable block of its own.
Value blockPure(const Code& c, VarnAstVisitor& v) {
    if (!c.opensBlock()) return statementsPure(c, v);
    openBlock(v.trace, blockName());
    statementsPure(c, v);
    closeBlock(v.trace);
    return Value();
}

// The same for a block of one statement that opens no variable block: the common loop body.
Value oneStatementPure(const Code& c, VarnAstVisitor& v) {
    if (v.isReturn) return Value();
    checkAlive(v.trace);
    pureOf(*c.list[0], v);
    return Value();
}

Eval<Value> blockStep(const Code& c, VarnAstVisitor& v) {
    if (!c.opensBlock()) return statementsFrom(c, v, 0);
    openBlock(v.trace, blockName());
    return bind(statementsFrom(c, v, 0), [&v](Value) {
        closeBlock(v.trace);
        return ready();
    });
}

Value expressionStatementPure(const Code& c, VarnAstVisitor& v) {
    pureGuard(v, kStatementHead, c.expression()->node, [&] { return pureOf(*c.expression(), v); });
    return Value();
}

// An expression whose routine has a handler of its own: a second one around it would never catch anything.
Value guardedStatementPure(const Code& c, VarnAstVisitor& v) {
    pureOf(*c.expression(), v);
    return Value();
}

Eval<Value> expressionStatementStep(const Code& c, VarnAstVisitor& v) {
    return discard(guard(v, kStatementHead, c.expression()->node, [&c, &v] { return c.expression()->run(v); }));
}

Value ifPure(const Code& c, VarnAstVisitor& v) {
    return pureGuard(v, kIfHead, c.node, [&] {
        if (requireBool(pureOf(*c.condition(), v)))
            pureOf(*c.whenTrue(), v);
        else if (c.whenFalse())
            pureOf(*c.whenFalse(), v);
        return Value();
    });
}

// An if whose condition compares a parameter held by the call with an integer literal, as in if (n < 2): tested in
// place while the parameter holds an integer, without a value between.
template <Tok Op> Value ifSlotLiteralPure(const Code& c, VarnAstVisitor& v) {
    const Value& left = v.trace.frame[c.condition()->left()->count].value;
    if (!left.isInt()) return ifPure(c, v);
    Value truth;
    intOperator(Op, left.toInt(), c.condition()->right()->constant.toInt(), truth);
    return pureGuard(v, kIfHead, c.node, [&] {
        if (truth.toBool())
            pureOf(*c.whenTrue(), v);
        else if (c.whenFalse())
            pureOf(*c.whenFalse(), v);
        return Value();
    });
}

template <Tok Op> bool testsSlotLiteral(const Code& condition) {
    return condition.pure == arithmeticPure<Op, SlotOperand, LiteralOperand> && condition.right()->constant.isInt();
}

// The plain routine of an if whose parts never wait.
Code::Pure ifRoutine(const Code& c) {
    if (testsSlotLiteral<Tok::Lt>(*c.condition())) return ifSlotLiteralPure<Tok::Lt>;
    if (testsSlotLiteral<Tok::LtEq>(*c.condition())) return ifSlotLiteralPure<Tok::LtEq>;
    if (testsSlotLiteral<Tok::Gt>(*c.condition())) return ifSlotLiteralPure<Tok::Gt>;
    if (testsSlotLiteral<Tok::GtEq>(*c.condition())) return ifSlotLiteralPure<Tok::GtEq>;
    if (testsSlotLiteral<Tok::EqEq>(*c.condition())) return ifSlotLiteralPure<Tok::EqEq>;
    if (testsSlotLiteral<Tok::BangEq>(*c.condition())) return ifSlotLiteralPure<Tok::BangEq>;
    return ifPure;
}

Eval<Value> ifStep(const Code& c, VarnAstVisitor& v) {
    return guard(v, kIfHead, c.node, [&c, &v] {
        return bind(c.condition()->run(v), [&c, &v](Value condition) {
            if (requireBool(condition)) return discard(c.whenTrue()->run(v));
            if (c.whenFalse()) return discard(c.whenFalse()->run(v));
            return ready();
        });
    });
}

Value returnPure(const Code& c, VarnAstVisitor& v) {
    if (c.expression()) v.returnValue = pureOf(*c.expression(), v);
    v.isReturn = true;
    return Value();
}

// A return of a parameter held by the call.
Value returnSlotPure(const Code& c, VarnAstVisitor& v) {
    v.returnValue = v.trace.frame[c.expression()->count].value;
    v.isReturn = true;
    return Value();
}

Eval<Value> returnStep(const Code& c, VarnAstVisitor& v) {
    return bind(c.expression()->run(v), [&v](Value value) {
        v.returnValue = std::move(value);
        v.isReturn = true;
        return ready();
    });
}

Value breakPure(const Code&, VarnAstVisitor& v) {
    v.isBreak = true;
    return Value();
}

Value continuePure(const Code&, VarnAstVisitor& v) {
    v.isContinue = true;
    return Value();
}

Eval<Value> whileStep(const Code& c, VarnAstVisitor& v) {
    openBlock(v.trace, u"while外层体"_s);
    v.isBreak = v.isContinue = false;
    const Code& condition = *c.condition();
    const Code& body = *c.whileBody();
    // A loop of plain statements over a plain condition runs without steps, turning the event loop now and then.
    if (condition.pure && body.pure) {
        for (;;) {
            if (!requireBool(condition.pure(condition, v))) break;
            body.pure(body, v);
            if (loopEnds(v)) break;
            // loopStep, inline: a step value per iteration slows such a loop markedly.
            checkAlive(v.trace);
            if (stepDue()) co_await nextTurn(v, c.node);
        }
    } else {
        for (;;) {
            const Value go = co_await condition.run(v);
            if (!requireBool(go)) break;
            co_await body.run(v);
            if (loopEnds(v)) break;
            co_await loopStep(v, c.node);
        }
    }
    closeBlock(v.trace);
    co_return Value();
}

// ---- for loops: forStart() is the declarations or the initialiser, forCondition() the condition, forBody() the
// body, the list the updaters; updatersNeverWait() tells that every updater never waits.

const QString& forOuterName() {
    static const QString name = u"for外层体"_s;
    return name;
}

// One iteration's block with copies of the loop variables at their current values: a write in the body changes
// only the copy, and a function made in the body keeps this iteration's values.
void openIteration(const Code* declarations, VarnAstVisitor& v) {
    static const QString name = u"for自增区域块"_s;
    openBlock(v.trace, name);
    if (!declarations) return;
    ListVariableStack& block = *v.trace.variableStack;
    for (std::uint32_t i = 0; i < declarations->count; ++i) {
        const Code& d = *declarations->list[i];
        if (!d.declaresName()) continue;
        const VariableStack* outer = block.findVariable(d.symbol);
        block.pushVariable(d.symbol, outer ? outer->value : Value());
    }
}

void updatersPure(const Code& c, VarnAstVisitor& v) {
    for (std::uint32_t i = 0; i < c.count; ++i)
        pureOf(*c.list[i], v);
}

Eval<Value> updatersStep(const Code& c, VarnAstVisitor& v) {
    for (std::uint32_t i = 0; i < c.count; ++i)
        co_await c.list[i]->run(v);
    co_return Value();
}

// A counted loop's shape: the condition compares a name with an integer literal and the one updater counts that
// name up or down by one. Null when the loop has another shape.
const Code* countedName(const Code& c) {
    const Code& condition = *c.forCondition();
    if (c.count != 1) return nullptr;
    const Code::Pure test = condition.pure;
    if (test != nameLiteralPure<Tok::Lt> && test != nameLiteralPure<Tok::LtEq> && test != nameLiteralPure<Tok::Gt> &&
        test != nameLiteralPure<Tok::GtEq>)
        return nullptr;
    if (!condition.left() || !condition.right() || !condition.right()->constant.isInt()) return nullptr;
    const Code& updater = *c.list[0];
    if (updater.pure != incrementNamePure || updater.operand()->symbol != condition.left()->symbol) return nullptr;
    return condition.left();
}

inline bool compareInts(Tok op, std::int64_t x, std::int64_t y) {
    switch (op) {
    case Tok::Lt:
        return x < y;
    case Tok::LtEq:
        return x <= y;
    case Tok::Gt:
        return x > y;
    default:
        return x >= y;
    }
}

// The loop variable of a counted loop, found again only when the blocks changed: null when it is no variable.
// Held by the loop itself rather than read through the name's own cache, which costs about 26 instructions more
// an iteration of a counted loop.
struct CountedVariable {
    const Code& name;
    const void* from = nullptr;
    std::uint64_t epoch = 0;
    VariableStack* var = nullptr;

    [[gnu::always_inline]] VariableStack* get(StackTrace& trace) {
        if (from != trace.variableStack.get() || epoch != blockEpoch) {
            var = visibleVariable(name, trace);
            from = trace.variableStack.get();
            epoch = blockEpoch;
        }
        return var;
    }
};

// A loop body that opens a block of its own, run in the block of the last pass when that one stayed for it (see
// ListVariableStack::emptyForNextPass): a pass then makes and ends no block. `kept` holds that block between passes.
void bodyInOwnBlock(const Code& body, VarnAstVisitor& v, BlockRef& kept) {
    StackTrace& trace = v.trace;
    if (kept && kept->parent().get() == trace.variableStack.get() && kept->readyForNextPass()) {
        ++blockEpoch;
        trace.variableStack = std::move(kept);
    } else {
        if (kept) kept->exeEnd();
        kept = nullptr;
        openBlock(trace, blockName());
    }
    statementsPure(body, v);
    if (trace.variableStack->emptyForNextPass()) {
        kept = trace.variableStack;
        trace.variableStack = kept->parent();
    } else {
        closeBlock(trace);
    }
}

// After the loop: the block kept for a next pass ends, as the last pass's would have.
void endKeptBlock(BlockRef& kept) {
    if (kept && kept->readyForNextPass()) kept->exeEnd();
    kept = nullptr;
}

// Runs a loop body; one with a block of its own in the block kept from the last pass.
[[gnu::noinline]] void runBody(const Code& body, VarnAstVisitor& v, BlockRef& kept) {
    if (body.pure == blockPure && body.opensBlock()) {
        bodyInOwnBlock(body, v, kept);
    } else {
        body.pure(body, v);
    }
}

// The loop of plain parts: a counted loop tests and counts an integer variable in place, anything else through
// the condition's and the updaters' own routines.
Eval<Value> plainForLoop(const Code& c, VarnAstVisitor& v, const Code* declarations) {
    const Code& condition = *c.forCondition();
    const Code& body = *c.forBody();
    const bool iterations = declarations != nullptr;
    const Code* counted = iterations ? nullptr : countedName(c);
    BlockRef kept;
    if (!counted) {
        for (;;) {
            if (!requireBool(condition.pure(condition, v))) break;
            if (iterations) {
                // The body's block goes with the iteration's each pass.
                openIteration(declarations, v);
                body.pure(body, v);
                closeBlock(v.trace);
            } else {
                runBody(body, v, kept);
            }
            if (loopEnds(v)) break;
            updatersPure(c, v);
            checkAlive(v.trace);
            if (stepDue()) co_await nextTurn(v, c.node);
        }
        endKeptBlock(kept);
        co_return Value();
    }
    CountedVariable loopVariable{*counted};
    const Tok op = condition.op;
    const std::int64_t limit = condition.right()->constant.toInt();
    const bool up = c.list[0]->op == Tok::PlusPlus;
    // A body of one statement that opens no block: that statement runs here, as oneStatementPure would run it.
    const Code* single = body.pure == oneStatementPure ? body.list[0] : nullptr;
    for (;;) {
        VariableStack* var = loopVariable.get(v.trace);
        const bool go = var && var->value.isInt() ? compareInts(op, var->value.toInt(), limit)
                                                  : requireBool(condition.pure(condition, v));
        if (!go) break;
        if (!single) {
            runBody(body, v, kept);
        } else if (!v.isReturn) {
            checkAlive(v.trace);
            single->pure(*single, v);
        }
        if (loopEnds(v)) break;
        var = loopVariable.get(v.trace);
        if (var && var->value.isInt()) {
            const std::int64_t old = var->value.toInt();
            var->value = Value(up ? base::wrapAdd(old, 1) : base::wrapSub(old, 1));
        } else {
            updatersPure(c, v);
        }
        checkAlive(v.trace);
        if (stepDue()) co_await nextTurn(v, c.node);
    }
    endKeptBlock(kept);
    co_return Value();
}

// The loop after its start; `iterations` opens a block per iteration.
Eval<Value> forLoop(const Code& c, VarnAstVisitor& v, bool iterations) {
    iterations = iterations && c.copies;
    v.isBreak = v.isContinue = false;
    const Code& condition = *c.forCondition();
    const Code& body = *c.forBody();
    const Code* declarations = iterations ? c.forStart() : nullptr;
    if (condition.pure && body.pure && c.updatersNeverWait()) {
        co_await plainForLoop(c, v, declarations);
    } else {
        for (;;) {
            const Value go = co_await condition.run(v);
            if (!requireBool(go)) break;
            if (iterations) openIteration(declarations, v);
            co_await body.run(v);
            if (iterations) closeBlock(v.trace);
            if (loopEnds(v)) break;
            co_await updatersStep(c, v);
            co_await loopStep(v, c.node);
        }
    }
    co_return Value();
}

// for (var i = 0; c; u): the declarations run once in the loop's block, the updaters once per iteration.
Eval<Value> forDeclaredStep(const Code& c, VarnAstVisitor& v) {
    openBlock(v.trace, forOuterName());
    if (c.forStart()) co_await c.forStart()->run(v);
    co_await forLoop(c, v, true);
    closeBlock(v.trace);
    co_return Value();
}

// for (i = 0; c; u): no iteration blocks.
Eval<Value> forExpressionStep(const Code& c, VarnAstVisitor& v) {
    openBlock(v.trace, forOuterName());
    v.isBreak = v.isContinue = false;
    co_await c.forStart()->run(v);
    co_await forLoop(c, v, false);
    closeBlock(v.trace);
    co_return Value();
}

// Declarations: each list entry has its initializer(), its name's number, and declaresName() when named.
void declare(const Code& d, VarnAstVisitor& v, Value value) {
    if (d.declaresName()) v.trace.variableStack->pushVariable(d.symbol, std::move(value));
}

Value declarationsPure(const Code& c, VarnAstVisitor& v) {
    for (std::uint32_t i = 0; i < c.count; ++i) {
        const Code& d = *c.list[i];
        declare(d, v, d.initializer() ? pureOf(*d.initializer(), v) : Value());
    }
    return Value();
}

Eval<Value> declarationsFrom(const Code& c, VarnAstVisitor& v, std::uint32_t i);

Eval<Value> declarationsTail(const Code& c, VarnAstVisitor& v, std::uint32_t i, Eval<Value> pending) {
    Value value = co_await std::move(pending);
    declare(*c.list[i], v, std::move(value));
    co_return co_await declarationsFrom(c, v, i + 1);
}

Eval<Value> declarationsFrom(const Code& c, VarnAstVisitor& v, std::uint32_t i) {
    for (; i < c.count; ++i) {
        const Code& d = *c.list[i];
        Eval<Value> value = d.initializer() ? d.initializer()->run(v) : ready();
        if (!value.done()) return declarationsTail(c, v, i, std::move(value));
        declare(d, v, value.await_resume());
    }
    return ready();
}

Eval<Value> declarationsStep(const Code& c, VarnAstVisitor& v) {
    return declarationsFrom(c, v, 0);
}

// ---- function bodies

Value blockBodyPure(const Code& c, VarnAstVisitor& v) {
    pureOf(*c.bodyBlock(), v);
    return v.returnValue;
}

Eval<Value> blockBodyStep(const Code& c, VarnAstVisitor& v) {
    return bind(c.bodyBlock()->run(v), [&v](Value) { return ready(v.returnValue); });
}

// The same with the body's block run in place: the common body, one step fewer on every call.
Eval<Value> ownBlockBodyStep(const Code& c, VarnAstVisitor& v) {
    openBlock(v.trace, blockName());
    return bind(statementsFrom(*c.bodyBlock(), v, 0), [&v](Value) {
        closeBlock(v.trace);
        return ready(v.returnValue);
    });
}

const QString& arrowName() {
    static const QString name = u"单行箭头函数开始"_s;
    return name;
}

Value arrowBodyPure(const Code& c, VarnAstVisitor& v) {
    openBlock(v.trace, arrowName());
    v.returnValue = pureOf(*c.expression(), v);
    closeBlock(v.trace);
    return v.returnValue;
}

Eval<Value> arrowBodyStep(const Code& c, VarnAstVisitor& v) {
    openBlock(v.trace, arrowName());
    return bind(c.expression()->run(v), [&v](Value value) {
        v.returnValue = std::move(value);
        closeBlock(v.trace);
        return ready(v.returnValue);
    });
}

// ---- the compiler

// Whether a name is written where it stands: assigned, counted, or bound by a for-in or a pattern.
bool isWritten(const Node* name) {
    const Node* parent = name->parent;
    if (!parent) return false;
    switch (parent->kind) {
    case Kind::AssignmentExpression:
        return parent->child(Role::LeftHandSide) == name;
    case Kind::PrefixExpression:
    case Kind::PostfixExpression:
        return parent->op == Tok::PlusPlus || parent->op == Tok::MinusMinus;
    case Kind::ForEachPartsWithIdentifier:
        return true;
    default:
        return parent->kindName().contains(QLatin1StringView("Pattern"));
    }
}

// Whether a loop body can tell an iteration's copies of the loop variables from the loop's own: a function made
// in it keeps the copies, and a write changes only the copy. A body that can not runs without them.
// Whether any node of a subtree passes the test, in source order; a walk with a list of its own, since chains can
// be long. The list is kept between walks: a function's first call walks its body.
template <typename F> bool anyNode(const Node* root, F test) {
    thread_local std::vector<const Node*> todo;
    const std::size_t base = todo.size();
    todo.push_back(root);
    bool found = false;
    while (todo.size() > base && !found) {
        const Node* node = todo.back();
        todo.pop_back();
        if (!node) continue;
        found = test(node);
        for (std::uint32_t i = node->childCount; i > 0; --i)
            todo.push_back(node->childSlots[i - 1].node);
    }
    todo.resize(base);
    return found;
}

bool needsCopies(const Node* root, const std::vector<Symbol>& loopVariables) {
    return anyNode(root, [&loopVariables](const Node* node) {
        switch (node->kind) {
        case Kind::FunctionExpression:
        case Kind::FunctionDeclaration:
        case Kind::FunctionDeclarationStatement:
            return true;
        case Kind::SimpleIdentifier:
            return isWritten(node) &&
                   std::find(loopVariables.begin(), loopVariables.end(), nodeSymbol(node)) != loopVariables.end();
        default:
            return false;
        }
    });
}

// Whether a block can hold something of its own: a declaration or a function, whose outer block lives in it. A
// block without either would stay empty, so its statements run in the enclosing block. A function's body block
// always opens: it marks where its call's parameters end in the function's shared outer block. `forIn` counts a
// for-in's own variable too.
bool declaresAnything(const Node* root, bool forIn = false) {
    return anyNode(root, [forIn](const Node* node) {
        switch (node->kind) {
        case Kind::VariableDeclarationStatement:
        case Kind::VariableDeclarationList:
        case Kind::FunctionDeclarationStatement:
        case Kind::FunctionDeclaration:
        case Kind::FunctionExpression:
            return true;
        case Kind::ForEachPartsWithDeclaration:
            return forIn;
        default:
            return false;
        }
    });
}

QString nameText(const Node* node) {
    return node ? node->source().toString() : QString();
}

// Compiling nests as the source does; the parser's bound keeps that well inside the stack, and should a thread's
// stack be smaller, the run stops before any of its code ran.
[[gnu::noinline, gnu::cold]] void compileTooDeep(const Node* node) {
    throw DepthExceeded(u"代码嵌套过深，未执行\n"_s + src(node) + u"\nStack Overflow"_s);
}

inline void checkCompileStack(const Node* node) {
    if (!tStackFloor) tStackFloor = findStackFloor();
    if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < tStackFloor) compileTooDeep(node);
}

class Compiler {
public:
    // `onStack`: for a body run on the native stack, whose plain calls run there too and which writes nothing; its
    // records are its own, apart from the nodes' compiled forms.
    // `parameters`: the names of the body's parameters, in order, 0 for one without a name.
    explicit Compiler(CodeArena& arena, bool onStack = false, std::span<const Symbol> parameters = {})
        : arena_(arena)
        , onStack_(onStack)
        , parameters_(parameters) {}

    const Code* compile(const Node* node) {
        checkCompileStack(node);
        if (onStack_) return build(node);
        if (node->evalCode) return static_cast<const Code*>(node->evalCode);
        const Code* code = build(node);
        node->evalCode = code;
        return code;
    }

private:
    // A child the kind needs: its code, or one that reports it missing.
    const Code* need(const Node* node, Role role) {
        const Node* child = node->child(role);
        if (child) return compile(child);
        Code& missing = arena_.make(node);
        missing.pure = missingPure;
        return finish(missing);
    }

    const Code* optional(const Node* node, Role role) {
        const Node* child = node->child(role);
        return child ? compile(child) : nullptr;
    }

    // Fills the list with the children of a role through `each`; whether every entry never waits.
    template <typename F> bool fillList(Code& code, const Node* owner, Role role, F each) {
        std::vector<const Code*> items;
        bool pure = true;
        for (const Node* child : owner->children(role)) {
            items.push_back(each(child));
            pure = pure && items.back()->pure;
        }
        code.count = static_cast<std::uint32_t>(items.size());
        code.list = arena_.keep(std::move(items));
        return pure;
    }

    bool fillList(Code& code, const Node* owner, Role role) {
        return fillList(code, owner, role, [this](const Node* n) { return compile(n); });
    }

    // A statement list: an expression statement whose expression has its own handler is listed as the expression,
    // one routine fewer per statement run.
    bool statements(Code& code, const Node* owner) {
        return fillList(code, owner, Role::Statement, [this](const Node* n) {
            const Code* statement = compile(n);
            return statement->pure == guardedStatementPure ? statement->expression() : statement;
        });
    }

    // A code that never waits runs its plain routine as its step too.
    static const Code* finish(Code& code) {
        if (code.pure) code.step = pureStep;
        return &code;
    }

    static bool allPure(std::initializer_list<const Code*> codes) {
        for (const Code* c : codes)
            if (c && !c->pure) return false;
        return true;
    }

    const Code* constant(const Node* node, Value value) {
        Code& c = arena_.make(node);
        c.constant = std::move(value);
        c.pure = constantPure;
        return finish(c);
    }

    // One routine per kind, out of line: compiling nests once per level of the source, so the dispatch that every
    // level passes keeps a small frame.
    const Code* build(const Node* node) {
        switch (node->kind) {
        case Kind::SimpleIdentifier:
            return identifier(node);
        case Kind::IntegerLiteral:
        case Kind::DoubleLiteral:
        case Kind::BooleanLiteral:
        case Kind::NullLiteral:
        case Kind::SimpleStringLiteral:
        case Kind::InterpolationString:
            return literal(node);
        case Kind::InterpolationExpression:
        case Kind::ParenthesizedExpression:
        case Kind::ConstantPattern:
            return need(node, Role::Expression);
        case Kind::GuardedPattern:
            return need(node, Role::Pattern);
        case Kind::StringInterpolation:
        case Kind::AdjacentStrings:
            return strings(node);
        case Kind::BinaryExpression:
            return binary(node);
        case Kind::PrefixExpression:
        case Kind::PostfixExpression:
            return unary(node);
        case Kind::AssignmentExpression:
            return assignment(node);
        case Kind::ConditionalExpression:
            return conditional(node);
        case Kind::MethodInvocation:
            return methodCall(node);
        case Kind::FunctionExpressionInvocation:
            return expressionCall(node);
        case Kind::IndexExpression:
            return walkedPair(node, Role::Target, Role::Index, indexPure);
        case Kind::MapLiteralEntry:
            return walkedPair(node, Role::Key, Role::Value, mapEntryPure);
        case Kind::ListLiteral:
            return walkedList(node, listPure);
        case Kind::SetOrMapLiteral:
            return walkedList(node, mapPure);
        case Kind::PropertyAccess:
        case Kind::PrefixedIdentifier:
            return member(node);
        case Kind::Block:
            return block(node);
        case Kind::ExpressionStatement:
            return expressionStatement(node);
        case Kind::IfStatement:
            return ifStatement(node);
        case Kind::ReturnStatement:
            return returnStatement(node);
        case Kind::BlockFunctionBody:
            return blockBody(node);
        case Kind::ExpressionFunctionBody:
            return arrowBody(node);
        default:
            return buildOther(node);
        }
    }

    [[gnu::noinline]] const Code* identifier(const Node* node) {
        Code& c = arena_.make(node);
        c.symbol = nodeSymbol(node);
        c.pure = namePure;
        // A parameter read where the call's frame holds it.
        std::uint32_t slot = 0;
        for (const Symbol parameter : parameters_) {
            if (parameter == c.symbol) {
                c.pure = slotPure;
                c.count = slot;
                break;
            }
            if (parameter) ++slot;
        }
        return finish(c);
    }

    [[gnu::noinline]] const Code* literal(const Node* node) {
        switch (node->kind) {
        case Kind::IntegerLiteral:
            return constant(node, Value(node->value.intValue));
        case Kind::DoubleLiteral:
            return constant(node, Value(node->value.doubleValue));
        case Kind::BooleanLiteral:
            return constant(node, Value(node->value.boolValue));
        case Kind::NullLiteral:
            return constant(node, Value());
        default:
            return constant(node, Value(node->stringValue()));
        }
    }

    [[gnu::noinline]] const Code* strings(const Node* node) {
        Code& c = arena_.make(node);
        if (fillList(c, node, Role::Element)) c.pure = stringsPure;
        c.step = stringsStep;
        return finish(c);
    }

    [[gnu::noinline]] const Code* conditional(const Node* node) {
        Code& c = arena_.make(node);
        c.a_ = need(node, Role::Condition);
        c.b_ = need(node, Role::ThenExpression);
        c.c_ = need(node, Role::ElseExpression);
        if (allPure({c.a_, c.b_, c.c_})) c.pure = conditionalPure;
        c.guarded = c.pure != nullptr;
        c.step = conditionalStep;
        return finish(c);
    }

    [[gnu::noinline]] const Code* expressionCall(const Node* node) {
        Code& c = arena_.make(node);
        c.a_ = need(node, Role::Function);
        arguments(c, node);
        c.step = expressionCallStep;
        return finish(c);
    }

    [[gnu::noinline]] const Code* block(const Node* node) {
        Code& c = arena_.make(node);
        const bool body = node->parent && node->parent->kind == Kind::BlockFunctionBody;
        c.flag_ = body || declaresAnything(node);
        if (statements(c, node)) c.pure = c.flag_ ? blockPure : c.count == 1 ? oneStatementPure : statementsPure;
        c.step = blockStep;
        return finish(c);
    }

    [[gnu::noinline]] const Code* expressionStatement(const Node* node) {
        Code& c = arena_.make(node);
        c.a_ = need(node, Role::Expression);
        if (c.a_->pure) c.pure = c.a_->guarded ? guardedStatementPure : expressionStatementPure;
        c.step = expressionStatementStep;
        return finish(c);
    }

    [[gnu::noinline]] const Code* ifStatement(const Node* node) {
        Code& c = arena_.make(node);
        c.a_ = need(node, Role::Condition);
        c.b_ = need(node, Role::ThenStatement);
        c.c_ = optional(node, Role::ElseStatement);
        if (allPure({c.a_, c.b_, c.c_})) c.pure = ifRoutine(c);
        c.step = ifStep;
        return finish(c);
    }

    [[gnu::noinline]] const Code* returnStatement(const Node* node) {
        Code& c = arena_.make(node);
        c.a_ = optional(node, Role::Expression);
        if (!c.a_ || c.a_->pure) c.pure = c.a_ && c.a_->pure == slotPure ? returnSlotPure : returnPure;
        c.step = returnStep;
        return finish(c);
    }

    [[gnu::noinline]] const Code* blockBody(const Node* node) {
        Code& c = arena_.make(node);
        c.a_ = need(node, Role::Body);
        if (c.a_->pure) c.pure = blockBodyPure;
        c.step = c.a_->step == blockStep && c.a_->flag_ ? ownBlockBodyStep : blockBodyStep;
        return finish(c);
    }

    [[gnu::noinline]] const Code* arrowBody(const Node* node) {
        Code& c = arena_.make(node);
        c.a_ = need(node, Role::Expression);
        if (c.a_->pure) c.pure = arrowBodyPure;
        c.step = arrowBodyStep;
        return finish(c);
    }

    [[gnu::noinline]] const Code* member(const Node* node) {
        // Writes, and reads whose target waits, run in the tree walker; their name is kept here once.
        Code& c = arena_.make(node);
        const bool plain = node->kind == Kind::PrefixedIdentifier;
        c.ref = node->child(plain ? Role::Identifier : Role::PropertyName);
        if (c.ref) c.symbol = nodeSymbol(c.ref);
        c.text = nameText(c.ref);
        c.flag_ = plain;
        c.named = !plain && node->op == Tok::QuestionDot;
        c.a_ = need(node, plain ? Role::Prefix : Role::Target);
        if (c.a_->pure) c.pure = memberPure;
        c.guarded = c.pure != nullptr;
        c.step = fallbackStep;
        return finish(c);
    }

    // The kinds that nest less: loops, switches, declarations.
    [[gnu::noinline]] const Code* buildOther(const Node* node) {
        switch (node->kind) {
        case Kind::SwitchPatternCase:
        case Kind::SwitchDefault: {
            // A switch member's code runs its statements; the switch itself matches its patterns.
            Code& c = arena_.make(node);
            if (statements(c, node)) c.pure = statementsPure;
            c.step = statementsStep;
            return finish(c);
        }
        case Kind::BreakStatement: {
            Code& c = arena_.make(node);
            c.pure = breakPure;
            return finish(c);
        }
        case Kind::ContinueStatement: {
            Code& c = arena_.make(node);
            c.pure = continuePure;
            return finish(c);
        }
        case Kind::WhileStatement: {
            Code& c = arena_.make(node);
            c.a_ = need(node, Role::Condition);
            c.b_ = need(node, Role::Body);
            c.step = whileStep;
            return &c;
        }
        case Kind::ForStatement:
            return forStatement(node);
        case Kind::TopLevelVariableDeclaration:
        case Kind::VariableDeclarationStatement:
            if (node->child(Role::Variables)) return need(node, Role::Variables);
            return constant(node, Value());
        case Kind::VariableDeclarationList:
            return declarations(node);
        default: {
            Code& c = arena_.make(node);
            c.step = fallbackStep;
            return &c;
        }
        }
    }

    // Kinds that wait in the tree walker and have a plain routine when their parts never wait: two parts as a and
    // b, or the elements as the list.
    const Code* walkedPair(const Node* node, Role first, Role second, Code::Pure pure) {
        Code& c = arena_.make(node);
        c.a_ = need(node, first);
        c.b_ = need(node, second);
        if (allPure({c.a_, c.b_})) c.pure = pure;
        if (c.pure == indexPure && c.b_->pure == constantPure && c.b_->constant.isString()) {
            c.keyHash = base::hashString(c.b_->constant.toString());
            c.pure = indexKeyPure;
        }
        c.guarded = c.pure == indexPure || c.pure == indexKeyPure;
        c.step = fallbackStep;
        return finish(c);
    }

    const Code* walkedList(const Node* node, Code::Pure pure) {
        Code& c = arena_.make(node);
        if (fillList(c, node, Role::Element)) c.pure = pure;
        c.step = fallbackStep;
        return finish(c);
    }

    // The counted forms; for-in runs in the tree walker.
    const Code* forStatement(const Node* node) {
        const Node* parts = node->child(Role::ForLoopParts);
        const Kind kind = parts ? parts->kind : Kind::ForStatement;
        if (kind != Kind::ForPartsWithDeclarations && kind != Kind::ForPartsWithExpression) {
            Code& c = arena_.make(node);
            c.step = fallbackStep;
            return &c;
        }
        const bool declared = kind == Kind::ForPartsWithDeclarations;
        Code& c = arena_.make(node);
        c.a_ = declared ? optional(parts, Role::Variables) : need(parts, Role::Initializer);
        c.b_ = need(parts, Role::Condition);
        c.c_ = need(node, Role::Body);
        c.flag_ = fillList(c, parts, Role::Updater);
        if (declared && c.a_) {
            std::vector<Symbol> loopVariables;
            for (std::uint32_t i = 0; i < c.a_->count; ++i)
                if (c.a_->list[i]->flag_) loopVariables.push_back(c.a_->list[i]->symbol);
            const Node* body = node->child(Role::Body);
            c.copies = body && needsCopies(body, loopVariables);
        }
        c.step = declared ? forDeclaredStep : forExpressionStep;
        return &c;
    }

    // A chain a + b + c nests to the left once per link: its links are compiled from the innermost up in a loop, and
    // a long one runs as a loop too (chainPure), so that neither nests on the native stack per link.
    const Code* binary(const Node* node) {
        // Operators outside the supported set yield null without evaluating their operands.
        if (!isPlainOperator(node->op)) return constant(node, Value());
        const Node* first = node->child(Role::LeftOperand);
        if (!first || first->kind != Kind::BinaryExpression || !isPlainOperator(first->op) ||
            (!onStack_ && first->evalCode))
            return link(node, need(node, Role::LeftOperand));
        std::vector<const Node*> spine{node};
        while (true) {
            const Node* left = spine.back()->child(Role::LeftOperand);
            if (!left || left->kind != Kind::BinaryExpression || !isPlainOperator(left->op)) break;
            if (!onStack_ && left->evalCode) break;
            spine.push_back(left);
        }
        std::vector<const Code*> links;
        links.reserve(spine.size());
        for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
            const Code* left = links.empty() ? need(*it, Role::LeftOperand) : links.back();
            links.push_back(link(*it, left));
            if (!onStack_ && *it != node) (*it)->evalCode = links.back();
        }
        if (links.size() < kLongChain) return links.back();
        Code& top = const_cast<Code&>(*links.back());
        bool pure = true;
        for (const Code* l : links)
            pure = pure && l->pure;
        top.count = static_cast<std::uint32_t>(links.size());
        top.list = arena_.keep(std::move(links));
        top.pure = pure ? chainPure : nullptr;
        top.guarded = pure;
        top.step = pure ? pureStep : chainStep;
        return &top;
    }

    // One link of a chain, its left operand compiled.
    const Code* link(const Node* node, const Code* left) {
        Code& c = arena_.make(node);
        c.op = node->op;
        c.a_ = left;
        c.b_ = need(node, Role::RightOperand);
        if (allPure({c.a_, c.b_})) {
            const bool decidesEarly = c.op == Tok::QuestionQuestion || c.op == Tok::AmpAmp || c.op == Tok::BarBar;
            c.pure = decidesEarly ? binaryPure : arithmeticRoutine(c);
            c.guarded = true;
        }
        c.step = binaryStep;
        return finish(c);
    }

    // Links from which a chain runs as a loop.
    static constexpr std::size_t kLongChain = 16;

    // An index or a member: a write through it evaluates its parts once, and with them never waiting (its code
    // has a plain routine) the whole write never waits either.
    static bool writesThroughPlace(const Node* target) {
        return target && (target->kind == Kind::IndexExpression || target->kind == Kind::PropertyAccess ||
                          target->kind == Kind::PrefixedIdentifier);
    }

    static bool indexWithParts(const Node* target) {
        return target->kind == Kind::IndexExpression && target->child(Role::Target) && target->child(Role::Index);
    }

    const Code* unary(const Node* node) {
        Code& c = arena_.make(node);
        c.op = node->op;
        c.a_ = need(node, Role::Operand);
        c.ref = node->child(Role::Operand);
        const bool counts = c.op == Tok::PlusPlus || c.op == Tok::MinusMinus;
        const bool name = c.ref && c.ref->kind == Kind::SimpleIdentifier;
        if (counts && onStack_) {
            // A write: such a body does not run on the stack.
        } else if (counts && name)
            c.pure = incrementNamePure;
        else if (counts && c.a_->pure && writesThroughPlace(c.ref))
            c.pure = indexWithParts(c.ref) ? incrementIndexPure : incrementPlacePure;
        else if (!counts && c.a_->pure)
            c.pure = unaryPure;
        c.step = unaryStep;
        return finish(c);
    }

    const Code* assignment(const Node* node) {
        Code& c = arena_.make(node);
        c.op = node->op;
        c.a_ = need(node, Role::RightHandSide);
        c.b_ = optional(node, Role::LeftHandSide);
        c.ref = node->child(Role::LeftHandSide);
        const bool supported =
            c.op == Tok::Eq || c.op == Tok::PlusEq || c.op == Tok::MinusEq || c.op == Tok::QuestionQuestionEq;
        if (c.a_->pure && !onStack_) {
            if (!supported || !c.b_)
                c.pure = unsupportedAssignmentPure;
            else if (c.ref->kind == Kind::SimpleIdentifier)
                c.pure = assignNameRoutine(c);
            else if (c.b_->pure && writesThroughPlace(c.ref))
                c.pure = c.op != Tok::Eq && indexWithParts(c.ref) ? updateIndexPure : assignPlacePure;
        }
        if (c.pure == assignEqNamePure)
            if (std::vector<const Code*> links = linksOntoTarget(c); !links.empty()) {
                c.count = static_cast<std::uint32_t>(links.size());
                c.list = arena_.keep(std::move(links));
                c.pure = accumulateLinksPure;
            }
        c.guarded = c.pure != nullptr;
        c.step = assignmentStep;
        return finish(c);
    }

    void arguments(Code& c, const Node* node) {
        const Node* list = node->child(Role::ArgumentList);
        if (!list) return;
        fillList(c, list, Role::Argument, [this](const Node* arg) -> const Code* {
            if (arg->kind != Kind::NamedExpression) return compile(arg);
            Code& named = arena_.make(arg);
            named.named = true;
            const Node* label = arg->child(Role::Name);
            const Node* labelName = label ? label->child(Role::Name) : nullptr;
            named.constant = Value(labelName ? labelName->source() : QStringView());
            named.a_ = need(arg, Role::Expression);
            if (named.a_->pure) named.pure = forwardPure;
            named.step = forwardStep;
            return &named;
        });
    }

    const Code* methodCall(const Node* node) {
        Code& c = arena_.make(node);
        c.a_ = optional(node, Role::Target);
        c.ref = node->child(Role::MethodName);
        if (c.ref) c.symbol = nodeSymbol(c.ref);
        c.text = nameText(c.ref);
        arguments(c, node);
        bool plain = !c.a_ && c.ref;
        for (std::uint32_t i = 0; plain && i < c.count; ++i)
            plain = !c.list[i]->named && c.list[i]->pure;
        c.step = !plain ? methodCallStep : c.count <= kMaxScriptArgs ? plainCallStep : plainManyCallStep;
        if (onStack_ && plain && c.count <= kMaxScriptArgs) {
            c.pure = callOnStack;
            return finish(c);
        }
        return &c;
    }

    const Code* declarations(const Node* node) {
        Code& c = arena_.make(node);
        const bool pure = fillList(c, node, Role::Variable, [this](const Node* decl) -> const Code* {
            Code& d = arena_.make(decl);
            d.a_ = optional(decl, Role::Initializer);
            if (const Node* name = decl->child(Role::Name)) {
                d.flag_ = true;
                d.symbol = nodeSymbol(name);
            }
            // Entries never run alone, their list runs them: the plain routine only tells that they never wait.
            if (!d.a_ || d.a_->pure) d.pure = constantPure;
            return finish(d);
        });
        if (pure) c.pure = declarationsPure;
        c.step = declarationsStep;
        return finish(c);
    }

    CodeArena& arena_;
    bool onStack_;
    std::span<const Symbol> parameters_;
};

} // namespace

const Code& compileNode(const Node* node) {
    return *Compiler(arenaOf(node)).compile(node);
}

bool fitsFrame(const Node* body, bool ownBlocks) {
    if (!body || declaresAnything(body, true)) return false;
    if (body->kind == Kind::ExpressionFunctionBody) return true;
    if (!ownBlocks || body->kind != Kind::BlockFunctionBody) return false;
    const Code& block = *codeOf(body).bodyBlock();
    return block.node && block.node->kind == Kind::Block;
}

Value stackCallee(const Code& call, VarnAstVisitor& v) {
    return readName(call, call.ref, v.trace);
}

const Code* stackBodyOf(const Node* body, std::span<const Symbol> parameters) {
    if (!body) return nullptr;
    CodeArena& arena = arenaOf(body);
    auto [it, added] = arena.stackBodies.try_emplace(body, nullptr);
    if (added) {
        const Code* code = Compiler(arena, true, parameters).compile(body);
        if (code->pure) it->second = code;
    }
    return it->second;
}

Value runStackBody(const Code& body, VarnAstVisitor& v) {
    if (body.node->kind == Kind::ExpressionFunctionBody) return body.expression()->pure(*body.expression(), v);
    // The statements of a body that has no loop: its call has checked that the application is still open.
    const Code& statements = *body.bodyBlock();
    for (std::uint32_t i = 0; i < statements.count; ++i) {
        const Code& statement = *statements.list[i];
        statement.pure(statement, v);
        if (stopsStatements(v)) break;
    }
    return std::move(v.returnValue);
}

Eval<Value> runInFrame(const Node* body, VarnAstVisitor& v) {
    const Code& c = codeOf(body);
    if (body->kind == Kind::ExpressionFunctionBody) {
        const Code& e = *c.expression();
        if (e.pure) return ready(v.returnValue = e.pure(e, v));
        return bind(e.run(v), [&v](Value value) {
            v.returnValue = std::move(value);
            return ready(v.returnValue);
        });
    }
    const Code& block = *c.bodyBlock();
    if (block.pure) {
        statementsPure(block, v);
        return ready(v.returnValue);
    }
    return bind(statementsFrom(block, v, 0), [&v](Value) { return ready(v.returnValue); });
}

} // namespace script_eval
