#include "script/eval/VarnAstVisitor.h"

#include "base/Clock.h"
#include "base/TextForm.h"
#include "script/eval/FunPack.h"
#include "script/eval/Operators.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/Values.h"
#include "script/parser/Ast.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>

using namespace Qt::Literals::StringLiterals;

using base::Value;
using dart::Kind;
using dart::Node;
using dart::Role;
using dart::Tok;
using script_eval::Eval;

namespace {

thread_local int tDepth = 0;
thread_local int tSteps = 0;

// Resumes the run in a later turn of the event loop.
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        base::currentClock().post([h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

// The first child with the role, inline: the evaluator asks for children at every node.
inline const Node* kid(const Node* node, Role role) {
    for (std::uint32_t i = 0; i < node->childCount; ++i)
        if (node->childSlots[i].role == role) return node->childSlots[i].node;
    return nullptr;
}

// Facts about a subtree that never change, kept in the node's scratch word: a known bit and a value bit each.
enum NodeFact : std::uint32_t {
    kPureKnown = 1,
    kPure = 2,
    kOwnBlockKnown = 4,
    kOwnBlock = 8,
    kPlainArgumentsKnown = 16,
    kPlainArguments = 32
};

template <typename F> bool nodeFact(const Node* node, std::uint32_t known, std::uint32_t value, F compute) {
    if (!(node->evalFacts & known)) node->evalFacts |= known | (compute(node) ? value : 0);
    return (node->evalFacts & value) != 0;
}

QString src(const Node* node) {
    return node ? node->source().toString() : u"null"_s;
}

QString kindText(const Node* node) {
    return node ? QString(node->kindName()) : u"null"_s;
}

// An unsupported kind, or an absent node where `parent` expected one: a log line and a red toast, value null.
void reportUnsupported(StackTrace& trace, const Node* node, const Node* parent) {
    ScriptHost& host = trace.host();
    if (node && !parent) parent = node->parent;
    const QString kind = kindText(node);
    host.log(u"遇到暂不受支持的数据类型->"_s + kind + u"\n 代码所在应用："_s + host.appName().value_or(u"null"_s) +
             u" \n 源代码:"_s + src(parent));
    const Node* part = parent && parent->childCount > 0 ? parent->childSlots[0].node : nullptr;
    host.log(u"所在节点类型："_s + kindText(parent) + u"，其子节点类型："_s + kindText(part));
    host.redToast(u"遇到暂不受支持的数据类型->"_s + kind);
}

void reportUnsupportedText(StackTrace& trace, const QString& text) {
    trace.host().log(text);
    trace.host().redToast(text);
}

bool requireBool(const Value& v) {
    if (!v.isBool()) throw ScriptFailure(u"type '"_s + v.typeName() + u"' is not a subtype of type 'bool'"_s);
    return v.toBool();
}

void checkAlive(const StackTrace& trace) {
    if (trace.app->closed()) throw RunCancelled();
}

// Counts a loop iteration or call; every so often lets the event loop run.
bool stepDue() noexcept {
    if (++tSteps < kStepsPerTurn) return false;
    tSteps = 0;
    return true;
}

// The lowest stack address that evaluation may reach on this thread: steps that finish at once nest on the
// thread's stack, and a run stops with the depth report well before the stack ends.
thread_local std::uintptr_t tStackFloor = 0;

std::uintptr_t findStackFloor() {
    pthread_attr_t attr;
    void* base = nullptr;
    std::size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstack(&attr, &base, &size);
        pthread_attr_destroy(&attr);
    }
    return reinterpret_cast<std::uintptr_t>(base) + std::clamp<std::size_t>(size / 4, 64 * 1024, 1024 * 1024);
}

std::uintptr_t stackFloor() {
    if (!tStackFloor) tStackFloor = findStackFloor();
    return tStackFloor;
}

void checkStack(const StackTrace& trace, const Node* node) {
    if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < stackFloor())
        throw DepthExceeded(u"方法调用失败\n"_s + src(node) + u"\nStack Overflow\n"_s + trace.getErrInfo(node));
}

void openBlock(StackTrace& trace, const QString& name) {
    trace.variableStack = trace.variableStack->pushBlock(name);
}

void closeBlock(StackTrace& trace) {
    trace.variableStack = trace.variableStack->exeEnd();
}

using script_eval::bind;

Eval<Value> ready(Value v = {}) {
    return Eval<Value>::ready(std::move(v));
}

// The step's value dropped: statements yield null.
Eval<Value> discard(Eval<Value> step) {
    return bind(std::move(step), [](Value) { return ready(); });
}

// Catches the failures that a reporting handler reports; cancellation and depth pass through.
// The step has already started; its failures wait in it until awaited here.
Eval<Value> guarded(VarnAstVisitor& v, QString head, const Node* node, Eval<Value> step) {
    // Cancellation and depth pass on, rethrown outside the handler.
    std::exception_ptr passOn;
    try {
        co_return co_await std::move(step);
    } catch (const ScriptFailure& e) {
        reportFailure(v.trace, head, node, e.text());
    } catch (const RunCancelled&) {
        passOn = std::current_exception();
    } catch (const DepthExceeded&) {
        passOn = std::current_exception();
    } catch (const std::exception& e) {
        reportFailure(v.trace, head, node, failureText(e));
    }
    if (passOn) std::rethrow_exception(passOn);
    co_return Value();
}

// The handler of a step that finishes at once: reports a failure, passes cancellation and depth on. Heads are
// literals: texts are made of them only when a failure is reported.
template <typename F> Value pureGuard(VarnAstVisitor& v, const char16_t* head, const Node* node, F body) {
    try {
        return body();
    } catch (const ScriptFailure& e) {
        reportFailure(v.trace, head, node, e.text());
    } catch (const RunCancelled&) {
        throw;
    } catch (const DepthExceeded&) {
        throw;
    } catch (const std::exception& e) {
        reportFailure(v.trace, head, node, failureText(e));
    }
    return Value();
}

// The same handler around a step that usually finishes at once: no frame unless the step waits.
template <typename F> Eval<Value> guard(VarnAstVisitor& v, const char16_t* head, const Node* node, F body) {
    std::optional<Eval<Value>> waiting;
    Value value = pureGuard(v, head, node, [&] {
        Eval<Value> step = body();
        if (step.done()) return step.await_resume();
        waiting.emplace(std::move(step));
        return Value();
    });
    if (waiting) return guarded(v, QStringView(head).toString(), node, std::move(*waiting));
    return ready(std::move(value));
}

// Expressions that can never wait (names, literals and the operators over them) are evaluated without frames.
bool isPlainOperator(Tok op) {
    return op == Tok::QuestionQuestion || op == Tok::AmpAmp || op == Tok::BarBar || op == Tok::EqEq ||
           op == Tok::BangEq || script_eval::isArithmeticOperator(op);
}

bool isPure(const Node* node, int depth = 0);
bool needsOwnBlock(const Node* block);

bool isPureChild(const Node* node, Role role, int depth) {
    return isPure(kid(node, role), depth + 1);
}

bool isIdentifierChild(const Node* node, Role role) {
    const Node* child = kid(node, role);
    return child && child->kind == Kind::SimpleIdentifier;
}

// Whether a node can be evaluated without ever waiting: names, literals, the operators over them, conditionals and
// writes to plain names.
bool isPure(const Node* node, int depth) {
    if (!node || depth > 8) return false;
    switch (node->kind) {
    case Kind::SimpleIdentifier:
    case Kind::IntegerLiteral:
    case Kind::DoubleLiteral:
    case Kind::BooleanLiteral:
    case Kind::NullLiteral:
    case Kind::SimpleStringLiteral:
        return true;
    case Kind::ParenthesizedExpression:
    case Kind::ExpressionStatement:
        return isPureChild(node, Role::Expression, depth);
    case Kind::BinaryExpression:
        return !isPlainOperator(node->op) ||
               (isPureChild(node, Role::LeftOperand, depth) && isPureChild(node, Role::RightOperand, depth));
    case Kind::ConditionalExpression:
        return isPureChild(node, Role::Condition, depth) && isPureChild(node, Role::ThenExpression, depth) &&
               isPureChild(node, Role::ElseExpression, depth);
    case Kind::AssignmentExpression:
        return (node->op == Tok::Eq || node->op == Tok::PlusEq || node->op == Tok::MinusEq ||
                node->op == Tok::QuestionQuestionEq) &&
               isIdentifierChild(node, Role::LeftHandSide) && isPureChild(node, Role::RightHandSide, depth);
    case Kind::Block: {
        // A block of its own, or a function's body, holds declarations: those take the stepping path.
        if ((node->parent && node->parent->kind == Kind::BlockFunctionBody) || needsOwnBlock(node)) return false;
        for (const Node* statement : node->children(Role::Statement))
            if (!isPure(statement, depth + 1)) return false;
        return true;
    }
    case Kind::IfStatement:
        return isPureChild(node, Role::Condition, depth) && isPureChild(node, Role::ThenStatement, depth) &&
               (!kid(node, Role::ElseStatement) || isPureChild(node, Role::ElseStatement, depth));
    case Kind::PrefixExpression:
        if (node->op == Tok::Bang || node->op == Tok::Minus) return isPureChild(node, Role::Operand, depth);
        [[fallthrough]];
    case Kind::PostfixExpression:
        return (node->op == Tok::PlusPlus || node->op == Tok::MinusMinus) && isIdentifierChild(node, Role::Operand);
    default:
        return false;
    }
}

// The right operand's part of a binary operator whose left operand did not decide alone.
Value combine(Tok op, const Value& left, const Value& right) {
    if (left.isInt() && right.isInt()) {
        Value out;
        if (script_eval::intOperator(op, left.toInt(), right.toInt(), out)) return out;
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
        return script_eval::binaryOperator(op, left, right);
    }
}

// Whether the left operand decides the operator's value alone.
std::optional<Value> shortCircuit(Tok op, const Value& left) {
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

bool isPureCached(const Node* node) {
    return nodeFact(node, kPureKnown, kPure, [](const Node* n) { return isPure(n); });
}

// Whether a block can hold something of its own: a declaration or a function, whose outer block lives in it. A
// block without either would stay empty, so its statements run in the enclosing block. A function's body block
// always opens: it marks where its call's parameters end in the function's shared outer block.
bool declaresAnything(const Node* node) {
    switch (node->kind) {
    case Kind::VariableDeclarationStatement:
    case Kind::VariableDeclarationList:
    case Kind::FunctionDeclarationStatement:
    case Kind::FunctionDeclaration:
    case Kind::FunctionExpression:
        return true;
    default:
        break;
    }
    for (std::uint32_t i = 0; i < node->childCount; ++i)
        if (declaresAnything(node->childSlots[i].node)) return true;
    return false;
}

bool needsOwnBlock(const Node* block) {
    return nodeFact(block, kOwnBlockKnown, kOwnBlock, [](const Node* n) { return declaresAnything(n); });
}

Value evalPure(VarnAstVisitor& v, const Node* node);

Value pureChild(VarnAstVisitor& v, const Node* node, Role role) {
    return evalPure(v, kid(node, role));
}

Value readName(VarnAstVisitor& v, const Node* name) {
    return identifierValue(script_eval::nodeSymbol(name), name->source(), v.trace, name);
}

// A write to a plain name yields null, as every write does.
Value writeName(VarnAstVisitor& v, const Node* name, Value value) {
    return identifierValue(script_eval::nodeSymbol(name), name->source(), v.trace, name, false, true, std::move(value));
}

Value pureAssignment(VarnAstVisitor& v, const Node* node) {
    Value right = pureChild(v, node, Role::RightHandSide);
    const Node* left = kid(node, Role::LeftHandSide);
    switch (node->op) {
    case Tok::Eq:
        return writeName(v, left, std::move(right));
    case Tok::PlusEq:
    case Tok::MinusEq:
        return writeName(
            v, left,
            script_eval::binaryOperator(node->op == Tok::PlusEq ? Tok::Plus : Tok::Minus, readName(v, left), right));
    default:
        if (!readName(v, left).isNull()) return Value();
        return writeName(v, left, std::move(right));
    }
}

Value purePrefixPostfix(VarnAstVisitor& v, const Node* node) {
    const Node* operand = kid(node, Role::Operand);
    switch (node->op) {
    case Tok::Bang: {
        const Value old = evalPure(v, operand);
        return Value(!(old.isNull() ? false : requireBool(old)));
    }
    case Tok::Minus:
        return script_eval::negate(evalPure(v, operand));
    default: {
        Value old = readName(v, operand);
        Value written = writeName(
            v, operand, script_eval::binaryOperator(node->op == Tok::PlusPlus ? Tok::Plus : Tok::Minus, old, Value(1)));
        return node->kind == Kind::PrefixExpression ? written : old;
    }
    }
}

Value evalPure(VarnAstVisitor& v, const Node* node) {
    switch (node->kind) {
    case Kind::SimpleIdentifier:
        return readName(v, node);
    case Kind::IntegerLiteral:
        return Value(node->value.intValue);
    case Kind::DoubleLiteral:
        return Value(node->value.doubleValue);
    case Kind::BooleanLiteral:
        return Value(node->value.boolValue);
    case Kind::SimpleStringLiteral:
        return Value(node->stringValue());
    case Kind::ParenthesizedExpression:
        return pureChild(v, node, Role::Expression);
    case Kind::ExpressionStatement: {
        const Node* e = kid(node, Role::Expression);
        pureGuard(v, u"表达式执行出错\n", e, [&] { return evalPure(v, e); });
        return Value();
    }
    case Kind::ConditionalExpression:
        return pureGuard(v, u"三元运算出错\n", node, [&] {
            return pureChild(v, node,
                             requireBool(pureChild(v, node, Role::Condition)) ? Role::ThenExpression
                                                                              : Role::ElseExpression);
        });
    case Kind::AssignmentExpression:
        return pureGuard(v, u"赋值语句执行出错\n", node, [&] { return pureAssignment(v, node); });
    case Kind::Block:
        for (const Node* statement : node->children(Role::Statement)) {
            if (v.isReturn) break;
            checkAlive(v.trace);
            evalPure(v, statement);
            if (v.isReturn || v.isContinue || v.isBreak) break;
        }
        return Value();
    case Kind::IfStatement:
        return pureGuard(v, u"if条件执行出错\n", node, [&] {
            if (requireBool(pureChild(v, node, Role::Condition)))
                evalPure(v, kid(node, Role::ThenStatement));
            else if (const Node* e = kid(node, Role::ElseStatement))
                evalPure(v, e);
            return Value();
        });
    case Kind::PrefixExpression:
    case Kind::PostfixExpression:
        return purePrefixPostfix(v, node);
    case Kind::BinaryExpression:
        break;
    default:
        return Value();
    }
    const Tok op = node->op;
    if (!isPlainOperator(op)) return Value();
    return pureGuard(v, u"运算表达式执行失败\n", node, [&] {
        Value left = pureChild(v, node, Role::LeftOperand);
        if (auto decided = shortCircuit(op, left)) return *decided;
        return combine(op, left, pureChild(v, node, Role::RightOperand));
    });
}

Eval<Value> evalSlow(VarnAstVisitor& v, const Node* node, bool isSet, Value newData);

Eval<Value> evalChild(VarnAstVisitor& v, const Node* parent, Role role) {
    const Node* child = kid(parent, role);
    if (!child) {
        reportUnsupported(v.trace, nullptr, parent);
        return ready();
    }
    return getAstTypeValue(v, child);
}

// The index of the next child with the role at or after `i`; childCount when none.
std::uint32_t nextChild(const Node* owner, Role role, std::uint32_t i) {
    while (i < owner->childCount && owner->childSlots[i].role != role)
        ++i;
    return i;
}

Eval<Value> ifElementBody(VarnAstVisitor& v, const Node* node);

// ---- strings and collections

Eval<Value> stringsFrom(VarnAstVisitor& v, const Node* node, std::uint32_t i, QString out);

Eval<Value> stringsTail(VarnAstVisitor& v, const Node* node, std::uint32_t i, QString out, Eval<Value> pending) {
    base::appendTextForm(out, co_await std::move(pending));
    co_return co_await stringsFrom(v, node, i + 1, std::move(out));
}

Eval<Value> stringsFrom(VarnAstVisitor& v, const Node* node, std::uint32_t i, QString out) {
    for (i = nextChild(node, Role::Element, i); i < node->childCount; i = nextChild(node, Role::Element, i + 1)) {
        Eval<Value> part = getAstTypeValue(v, node->childSlots[i].node);
        if (!part.done()) return stringsTail(v, node, i, std::move(out), std::move(part));
        base::appendTextForm(out, part.await_resume());
    }
    return ready(Value(std::move(out)));
}

Eval<Value> evalList(VarnAstVisitor& v, const Node* node) {
    auto list = base::makeRef<base::List>();
    for (const Node* element : node->children(Role::Element)) {
        Value value = co_await getAstTypeValue(v, element);
        if (!IfNotValid::is(value)) list->append(std::move(value));
    }
    co_return Value(list);
}

Eval<Value> evalSetOrMap(VarnAstVisitor& v, const Node* node) {
    auto map = base::makeRef<base::Map>();
    for (const Node* element : node->children(Role::Element)) {
        Value value = co_await getAstTypeValue(v, element);
        if (value.isMap()) {
            for (const auto& entry : *value.asMap())
                map->insert(entry.key, entry.value);
        } else if (!IfNotValid::is(value)) {
            v.trace.host().redToast(u"构建Map数据时发生错误，试图用["_s + value.typeName() + u"]来构建条目\n"_s +
                                    src(node) + u'\n' + src(element) + u'\n' + v.trace.getErrInfo(element));
        }
    }
    co_return Value(map);
}

Eval<Value> evalMapEntry(VarnAstVisitor& v, const Node* node) {
    Value key = co_await evalChild(v, node, Role::Key);
    Value value = co_await evalChild(v, node, Role::Value);
    co_return Value::map({{std::move(key), std::move(value)}});
}

Eval<Value> evalIfElement(VarnAstVisitor& v, const Node* node) {
    return guarded(v, u"if条件执行出错\n"_s, node, ifElementBody(v, node));
}

// ---- operators

Eval<Value> binaryBody(VarnAstVisitor& v, const Node* node, Tok op) {
    return bind(evalChild(v, node, Role::LeftOperand), [&v, node, op](Value left) {
        if (auto decided = shortCircuit(op, left)) return ready(std::move(*decided));
        return bind(evalChild(v, node, Role::RightOperand),
                    [op, left = std::move(left)](Value right) { return ready(combine(op, left, right)); });
    });
}

Eval<Value> evalBinary(VarnAstVisitor& v, const Node* node) {
    const Tok op = node->op;
    if (!isPlainOperator(op)) return ready();
    return guard(v, u"运算表达式执行失败\n", node, [&v, node, op] { return binaryBody(v, node, op); });
}

// Writes through a target node (name, member or index); other nodes are only evaluated.
Eval<Value> writeTarget(VarnAstVisitor& v, const Node* target, Value value) {
    switch (target->kind) {
    case Kind::SimpleIdentifier:
    case Kind::PrefixedIdentifier:
    case Kind::PropertyAccess:
    case Kind::IndexExpression:
        return getAstTypeValue(v, target, false, true, std::move(value));
    default:
        return getAstTypeValue(v, target);
    }
}

Eval<Value> evalPrefixPostfix(VarnAstVisitor& v, const Node* node) {
    return bind(evalChild(v, node, Role::Operand), [&v, node](Value old) {
        const Node* operand = kid(node, Role::Operand);
        const bool prefix = node->kind == Kind::PrefixExpression;
        switch (node->op) {
        case Tok::PlusPlus:
        case Tok::MinusMinus: {
            Value updated =
                script_eval::binaryOperator(node->op == Tok::PlusPlus ? Tok::Plus : Tok::Minus, old, Value(1));
            return bind(writeTarget(v, operand, std::move(updated)),
                        [prefix, old = std::move(old)](Value written) { return ready(prefix ? written : old); });
        }
        case Tok::Bang:
            if (prefix) return ready(Value(!(old.isNull() ? false : requireBool(old))));
            break;
        case Tok::Minus:
            if (prefix) return ready(script_eval::negate(old));
            break;
        default:
            break;
        }
        reportUnsupportedText(v.trace, u"遇到暂不受支持的表达式->"_s + src(node));
        return ready();
    });
}

Eval<Value> assignmentBody(VarnAstVisitor& v, const Node* node) {
    return bind(evalChild(v, node, Role::RightHandSide), [&v, node](Value right) {
        const Node* left = kid(node, Role::LeftHandSide);
        if (!left) {
            reportUnsupported(v.trace, nullptr, node);
            return ready();
        }
        switch (node->op) {
        case Tok::Eq:
            return writeTarget(v, left, std::move(right));
        case Tok::PlusEq:
        case Tok::MinusEq:
            return bind(getAstTypeValue(v, left), [&v, node, left, right = std::move(right)](Value current) {
                const Tok op = node->op == Tok::PlusEq ? Tok::Plus : Tok::Minus;
                return writeTarget(v, left, script_eval::binaryOperator(op, current, right));
            });
        case Tok::QuestionQuestionEq:
            return bind(getAstTypeValue(v, left), [&v, left, right = std::move(right)](Value current) {
                if (!current.isNull()) return ready();
                return writeTarget(v, left, right);
            });
        default:
            reportUnsupportedText(v.trace,
                                  u"遇到暂不受支持的赋值语句->"_s + QString(node->kindName()) + u' ' + src(node));
            return ready();
        }
    });
}

Eval<Value> evalAssignment(VarnAstVisitor& v, const Node* node) {
    return guard(v, u"赋值语句执行出错\n", node, [&v, node] { return assignmentBody(v, node); });
}

Eval<Value> evalConditional(VarnAstVisitor& v, const Node* node) {
    return guard(v, u"三元运算出错\n", node, [&v, node] {
        return bind(evalChild(v, node, Role::Condition), [&v, node](Value condition) {
            return evalChild(v, node, requireBool(condition) ? Role::ThenExpression : Role::ElseExpression);
        });
    });
}

[[noreturn]] void indexRange(std::int64_t index, std::int64_t size) {
    throw ScriptFailure(
        u"RangeError (index): Index out of range: index should be less than %1: %2"_s.arg(size).arg(index));
}

Value indexValue(const Value& target, const Value& index, bool isSet, const Value& newData) {
    if (base::Map* map = target.asMap()) {
        if (!isSet) return map->value(index);
        map->insert(index, newData);
        return newData;
    }
    base::List* list = target.asList();
    if (!index.isInt())
        throw ScriptFailure(u"type '"_s + index.typeName() + u"' is not a subtype of type 'int' of 'index'"_s);
    const std::int64_t i = index.toInt();
    if (i < 0 || i >= list->size()) indexRange(i, list->size());
    if (!isSet) return (*list)[i];
    (*list)[i] = newData;
    return newData;
}

Eval<Value> evalIndex(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    return guard(v, u"访问list或map的索引出错\n", node, [&v, node, isSet, &newData] {
        return bind(evalChild(v, node, Role::Target),
                    [&v, node, isSet, newData = std::move(newData)](Value target) mutable {
                        if (!target.isList() && !target.isMap()) return ready();
                        return bind(evalChild(v, node, Role::Index),
                                    [isSet, target = std::move(target), newData = std::move(newData)](Value index) {
                                        return ready(indexValue(target, index, isSet, newData));
                                    });
                    });
    });
}

const char16_t* memberHead(bool isSet, bool plain) {
    static constexpr const char16_t* heads[2][2] = {{u"访问多级目标属性或方法出错\n", u"访问目标属性或方法出错\n"},
                                                    {u"设置多级目标属性或方法出错\n", u"设置目标属性或方法出错\n"}};
    return heads[isSet][plain];
}

// t.m and t?.m on an expression, a.m on a plain name.
Eval<Value> evalMember(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    const bool plain = node->kind == Kind::PrefixedIdentifier;
    return guard(v, memberHead(isSet, plain), node, [&v, node, plain, isSet, &newData] {
        return bind(evalChild(v, node, plain ? Role::Prefix : Role::Target),
                    [&v, node, plain, isSet, newData = std::move(newData)](Value target) {
                        const Node* nameNode = kid(node, plain ? Role::Identifier : Role::PropertyName);
                        const QString name = nameNode ? nameNode->source().toString() : QString();
                        const bool nullSafe = !plain && node->op == Tok::QuestionDot;
                        return ready(getOrSetTargetIdentifierValue(
                            target, name, v.trace, node->parent ? node->parent : node, isSet, newData, nullSafe));
                    });
    });
}

// ---- calls

struct FunctionArguments {
    std::vector<Value> positional;
    base::Ref<base::Map> named;
};

void placeArgument(FunctionArguments& args, const Node* arg, Value value) {
    if (arg->kind != Kind::NamedExpression) {
        args.positional.push_back(std::move(value));
        return;
    }
    const Node* label = kid(arg, Role::Name);
    const Node* labelName = label ? kid(label, Role::Name) : nullptr;
    if (!args.named) args.named = base::makeRef<base::Map>();
    args.named->insert(Value(labelName ? labelName->source() : QStringView()), std::move(value));
}

Eval<FunctionArguments> argumentsFrom(VarnAstVisitor& v, const Node* list, std::uint32_t i, FunctionArguments args);

Eval<FunctionArguments> argumentsTail(VarnAstVisitor& v, const Node* list, std::uint32_t i, FunctionArguments args,
                                      Eval<Value> pending) {
    placeArgument(args, list->childSlots[i].node, co_await std::move(pending));
    co_return co_await argumentsFrom(v, list, i + 1, std::move(args));
}

Eval<FunctionArguments> argumentsFrom(VarnAstVisitor& v, const Node* list, std::uint32_t i, FunctionArguments args) {
    for (i = nextChild(list, Role::Argument, i); i < list->childCount; i = nextChild(list, Role::Argument, i + 1)) {
        const Node* arg = list->childSlots[i].node;
        Eval<Value> value =
            arg->kind == Kind::NamedExpression ? evalChild(v, arg, Role::Expression) : getAstTypeValue(v, arg);
        if (!value.done()) return argumentsTail(v, list, i, std::move(args), std::move(value));
        placeArgument(args, arg, value.await_resume());
    }
    return Eval<FunctionArguments>::ready(std::move(args));
}

Eval<FunctionArguments> buildFunctionArguments(VarnAstVisitor& v, const Node* list) {
    if (!list) return Eval<FunctionArguments>::ready({});
    return argumentsFrom(v, list, 0, {});
}

// Whether a call of a plain name has only positional arguments that never wait: the common call, which then
// needs no argument steps.
bool isPlainCall(const Node* node) {
    return nodeFact(node, kPlainArgumentsKnown, kPlainArguments, [](const Node* n) {
        if (kid(n, Role::Target) || !kid(n, Role::MethodName)) return false;
        if (const Node* list = kid(n, Role::ArgumentList))
            for (const Node* arg : list->children(Role::Argument))
                if (arg->kind == Kind::NamedExpression || !isPureCached(arg)) return false;
        return true;
    });
}

Eval<Value> plainCall(VarnAstVisitor& v, const Node* node) {
    std::vector<Value> positional;
    if (const Node* list = kid(node, Role::ArgumentList)) {
        positional.reserve(list->childCount);
        for (const Node* arg : list->children(Role::Argument))
            positional.push_back(evalPure(v, arg));
    }
    Value callee = readName(v, kid(node, Role::MethodName));
    return callValue(callee, std::move(positional), nullptr, v.trace.app);
}

Eval<Value> methodInvocationBody(VarnAstVisitor& v, const Node* node) {
    if (isPlainCall(node)) return plainCall(v, node);
    return bind(buildFunctionArguments(v, kid(node, Role::ArgumentList)), [&v, node](FunctionArguments args) {
        const Node* methodName = kid(node, Role::MethodName);
        const QStringView name = methodName ? methodName->source() : QStringView();
        if (const Node* target = kid(node, Role::Target)) {
            return bind(getAstTypeValue(v, target), [&v, node, name, args = std::move(args)](Value t) mutable {
                Value callee =
                    getOrSetTargetIdentifierValue(t, name.toString(), v.trace, node->parent ? node->parent : node);
                return callValue(callee, std::move(args.positional), args.named.get(), v.trace.app);
            });
        }
        Value callee = methodName ? identifierValue(script_eval::nodeSymbol(methodName), name, v.trace, methodName)
                                  : getOrSetIdentifierValue(name, v.trace, node);
        return callValue(callee, std::move(args.positional), args.named.get(), v.trace.app);
    });
}

Eval<Value> evalMethodInvocation(VarnAstVisitor& v, const Node* node) {
    return guard(v, u"方法调用失败\n", node, [&v, node] { return methodInvocationBody(v, node); });
}

Eval<Value> evalExpressionInvocation(VarnAstVisitor& v, const Node* node) {
    return guard(v, u"表达式函数调用出错\n", node, [&v, node] {
        return bind(buildFunctionArguments(v, kid(node, Role::ArgumentList)), [&v, node](FunctionArguments args) {
            return bind(evalChild(v, node, Role::Function), [&v, args = std::move(args)](Value callee) mutable {
                return callValue(callee, std::move(args.positional), args.named.get(), v.trace.app);
            });
        });
    });
}

// ---- functions

Value makeFunction(VarnAstVisitor& v, const Node* function, const QString& name) {
    StackTrace& t = v.trace;
    const Node* body = function ? kid(function, Role::Body) : nullptr;
    const Node* params = function ? kid(function, Role::Parameters) : nullptr;
    if (name.isEmpty()) {
        BlockRef scope = t.variableStack->pushBlock(u"匿名函数外层体"_s);
        return Value(
            base::Ref<base::Function>(base::makeRef<FunPack>(scope, t.app->shared_from_this(), body, t.codeFile, QString(), params)));
    }
    BlockRef scope = t.variableStack->pushBlock(u"命名函数外层体"_s, true);
    auto fun = base::makeRef<FunPack>(scope, t.app->shared_from_this(), body, t.codeFile, name, params);
    t.app->define(name, Value(base::Ref<base::Function>(fun)));
    return t.app->read(name);
}

// ---- statements

Eval<Value> statementsFrom(VarnAstVisitor& v, const Node* owner, Role role, std::uint32_t i);

bool stopsStatements(const VarnAstVisitor& v) {
    return v.isReturn || v.isContinue || v.isBreak;
}

Eval<Value> statementsTail(VarnAstVisitor& v, const Node* owner, Role role, std::uint32_t i, Eval<Value> pending) {
    co_await std::move(pending);
    if (stopsStatements(v)) co_return Value();
    co_return co_await statementsFrom(v, owner, role, i + 1);
}

// Runs statements until a flag asks to stop.
Eval<Value> statementsFrom(VarnAstVisitor& v, const Node* owner, Role role, std::uint32_t i) {
    for (i = nextChild(owner, role, i); i < owner->childCount; i = nextChild(owner, role, i + 1)) {
        if (v.isReturn) break;
        checkAlive(v.trace);
        Eval<Value> step = getAstTypeValue(v, owner->childSlots[i].node);
        if (!step.done()) return statementsTail(v, owner, role, i, std::move(step));
        step.await_resume();
        if (stopsStatements(v)) break;
    }
    return ready();
}

Eval<Value> runNodeListStatement(VarnAstVisitor& v, const Node* owner, Role role) {
    return statementsFrom(v, owner, role, 0);
}

Eval<Value> evalBlock(VarnAstVisitor& v, const Node* node) {
    const bool body = node->parent && node->parent->kind == Kind::BlockFunctionBody;
    if (!body && !needsOwnBlock(node)) return runNodeListStatement(v, node, Role::Statement);
    openBlock(v.trace, u"代码块"_s);
    return bind(runNodeListStatement(v, node, Role::Statement), [&v](Value) {
        closeBlock(v.trace);
        return ready();
    });
}

Eval<Value> declarationsFrom(VarnAstVisitor& v, const Node* list, std::uint32_t i);

Eval<Value> declare(VarnAstVisitor& v, const Node* decl, Value value) {
    if (const Node* name = kid(decl, Role::Name)) return getAstTypeValue(v, name, true, false, std::move(value));
    return ready();
}

Eval<Value> declarationsTail(VarnAstVisitor& v, const Node* list, std::uint32_t i, Eval<Value> pending) {
    Value value = co_await std::move(pending);
    co_await declare(v, list->childSlots[i].node, std::move(value));
    co_return co_await declarationsFrom(v, list, i + 1);
}

Eval<Value> declarationsFrom(VarnAstVisitor& v, const Node* list, std::uint32_t i) {
    for (i = nextChild(list, Role::Variable, i); i < list->childCount; i = nextChild(list, Role::Variable, i + 1)) {
        const Node* decl = list->childSlots[i].node;
        const Node* init = kid(decl, Role::Initializer);
        Eval<Value> value = init ? getAstTypeValue(v, init) : ready();
        if (!value.done()) return declarationsTail(v, list, i, std::move(value));
        Eval<Value> declared = declare(v, decl, value.await_resume());
        declared.await_resume();
    }
    return ready();
}

Eval<Value> evalDeclarationList(VarnAstVisitor& v, const Node* list) {
    return declarationsFrom(v, list, 0);
}

Eval<Value> evalExpressionStatement(VarnAstVisitor& v, const Node* node) {
    const Node* e = kid(node, Role::Expression);
    return guard(v, u"表达式执行出错\n", e ? e : node, [&v, node] { return evalChild(v, node, Role::Expression); });
}

Eval<Value> evalIf(VarnAstVisitor& v, const Node* node) {
    return guard(v, u"if条件执行出错\n", node, [&v, node] {
        return bind(evalChild(v, node, Role::Condition), [&v, node](Value condition) {
            if (requireBool(condition)) return discard(evalChild(v, node, Role::ThenStatement));
            if (const Node* e = kid(node, Role::ElseStatement)) return discard(getAstTypeValue(v, e));
            return ready();
        });
    });
}

Eval<Value> evalSwitch(VarnAstVisitor& v, const Node* node) {
    openBlock(v.trace, u"switch外层体"_s);
    v.isBreak = v.isContinue = false;
    Value subject = co_await evalChild(v, node, Role::Condition);
    bool matched = false;
    const Node* defaultMember = nullptr;
    bool ran = false;
    for (const Node* member : node->children(Role::Member)) {
        if (member->kind == Kind::SwitchDefault) {
            defaultMember = member;
            continue;
        }
        const Node* pattern = kid(member, Role::GuardedPattern);
        if (!pattern) pattern = kid(member, Role::Expression);
        Value value;
        if (pattern) value = co_await getAstTypeValue(v, pattern);
        if (value == subject) matched = true;
        if (matched && !member->children(Role::Statement).empty()) {
            co_await runNodeListStatement(v, member, Role::Statement);
            v.isBreak = false;
            ran = true;
            break;
        }
    }
    if (!ran && !matched && defaultMember) {
        co_await runNodeListStatement(v, defaultMember, Role::Statement);
        v.isBreak = false;
    }
    closeBlock(v.trace);
    co_return Value();
}

// After a body: whether the loop ends. Clears break and continue.
bool loopEnds(VarnAstVisitor& v) {
    if (v.isReturn) return true;
    if (v.isBreak) {
        v.isBreak = false;
        return true;
    }
    v.isContinue = false;
    return false;
}

Eval<Value> nextTurn(VarnAstVisitor& v) {
    co_await NextTurn{};
    checkAlive(v.trace);
    co_return Value();
}

Eval<Value> loopStep(VarnAstVisitor& v) {
    checkAlive(v.trace);
    if (stepDue()) return nextTurn(v);
    return ready();
}

Eval<bool> loopCondition(VarnAstVisitor& v, const Node* parts) {
    return bind(evalChild(v, parts, Role::Condition), [](Value c) { return Eval<bool>::ready(requireBool(c)); });
}

Eval<Value> evalWhile(VarnAstVisitor& v, const Node* node) {
    openBlock(v.trace, u"while外层体"_s);
    v.isBreak = v.isContinue = false;
    const Node* condition = kid(node, Role::Condition);
    const Node* body = kid(node, Role::Body);
    // A loop of plain statements over a plain condition runs without steps, turning the event loop now and then.
    const bool plain = condition && body && isPureCached(condition) && isPureCached(body);
    while (plain) {
        if (!requireBool(evalPure(v, condition))) break;
        evalPure(v, body);
        if (loopEnds(v)) break;
        // loopStep, inline: a step value per iteration slows such a loop markedly.
        checkAlive(v.trace);
        if (stepDue()) co_await nextTurn(v);
    }
    while (!plain) {
        const bool go = co_await loopCondition(v, node);
        if (!go) break;
        co_await evalChild(v, node, Role::Body);
        if (loopEnds(v)) break;
        co_await loopStep(v);
    }
    closeBlock(v.trace);
    co_return Value();
}

Eval<Value> updatersFrom(VarnAstVisitor& v, const Node* parts, std::uint32_t i);

Eval<Value> updatersTail(VarnAstVisitor& v, const Node* parts, std::uint32_t i, Eval<Value> pending) {
    co_await std::move(pending);
    co_return co_await updatersFrom(v, parts, i + 1);
}

Eval<Value> updatersFrom(VarnAstVisitor& v, const Node* parts, std::uint32_t i) {
    for (i = nextChild(parts, Role::Updater, i); i < parts->childCount; i = nextChild(parts, Role::Updater, i + 1)) {
        Eval<Value> step = getAstTypeValue(v, parts->childSlots[i].node);
        if (!step.done()) return updatersTail(v, parts, i, std::move(step));
        step.await_resume();
    }
    return ready();
}

Eval<Value> runSList(VarnAstVisitor& v, const Node* parts) {
    return updatersFrom(v, parts, 0);
}

// One pass of a for-in body with the element bound to the loop variable.
Eval<Value> forEachIteration(VarnAstVisitor& v, const Node* node, const Node* iterableNode, bool declared,
                             script_eval::Symbol symbol, const QString& name, Value element) {
    if (declared) {
        openBlock(v.trace, u"for.in 声明隔离块"_s);
        v.trace.variableStack->pushVariable(symbol, name, Value());
    }
    identifierValue(symbol, name, v.trace, iterableNode, false, true, std::move(element));
    co_await evalChild(v, node, Role::Body);
    if (declared) closeBlock(v.trace);
    co_return Value();
}

Eval<Value> forEach(VarnAstVisitor& v, const Node* node, const Node* parts, bool declared) {
    v.isBreak = v.isContinue = false;
    const Node* iterableNode = kid(parts, Role::Iterable);
    Value iterable = co_await evalChild(v, parts, Role::Iterable);
    const Node* nameNode = declared ? kid(parts, Role::LoopVariable) : kid(parts, Role::Identifier);
    if (declared && nameNode) nameNode = kid(nameNode, Role::Name);
    const QString name = nameNode ? nameNode->source().toString() : QString();
    const script_eval::Symbol symbol = nameNode ? script_eval::nodeSymbol(nameNode) : script_eval::internName(name);
    if (base::List* list = iterable.asList()) {
        const std::int64_t size = list->size();
        for (std::int64_t i = 0; i < size; ++i) {
            if (list->size() != size)
                throw ScriptFailure(
                    u"Concurrent modification during iteration: Instance(length:%1) of '_GrowableList'."_s.arg(
                        list->size()));
            co_await forEachIteration(v, node, iterableNode, declared, symbol, name, (*list)[i]);
            if (loopEnds(v)) break;
            co_await loopStep(v);
        }
        if (!v.isReturn && list->size() != size)
            throw ScriptFailure(
                u"Concurrent modification during iteration: Instance(length:%1) of '_GrowableList'."_s.arg(
                    list->size()));
    } else if (base::Map* map = iterable.asMap()) {
        std::vector<Value> keys;
        for (const auto& entry : *map)
            keys.push_back(entry.key);
        for (std::size_t i = 0; static_cast<std::int64_t>(i) < map->size(); ++i) {
            if (i >= keys.size()) indexRange(static_cast<std::int64_t>(i), static_cast<std::int64_t>(keys.size()));
            Value pair = Value::map({{u"key", keys[i]}, {u"value", map->value(keys[i])}});
            co_await forEachIteration(v, node, iterableNode, declared, symbol, name, std::move(pair));
            if (loopEnds(v)) break;
            co_await loopStep(v);
        }
    } else {
        v.trace.host().tips(u"[for...in...]只能遍历List及Map，但此时正在遍历["_s + iterable.typeName() + u"]\n"_s +
                                src(iterableNode) + u'\n' + v.trace.getErrInfo(iterableNode),
                            u"e"_s);
    }
    co_return Value();
}

Eval<Value> evalFor(VarnAstVisitor& v, const Node* node) {
    openBlock(v.trace, u"for外层体"_s);
    const Node* parts = kid(node, Role::ForLoopParts);
    if (!parts) {
        reportUnsupported(v.trace, nullptr, node);
    } else if (parts->kind == Kind::ForPartsWithDeclarations) {
        const Node* decls = kid(parts, Role::Variables);
        if (decls) co_await evalDeclarationList(v, decls);
        v.isBreak = v.isContinue = false;
        std::int64_t n = 0;
        for (;;) {
            const bool go = co_await loopCondition(v, parts);
            if (!go) break;
            openBlock(v.trace, u"for自增区域块"_s);
            if (decls) co_await evalDeclarationList(v, decls);
            for (std::int64_t i = 0; i < n; ++i) {
                co_await runSList(v, parts);
                if (i % 1024 == 1023) co_await loopStep(v);
            }
            co_await evalChild(v, node, Role::Body);
            closeBlock(v.trace);
            ++n;
            if (loopEnds(v)) break;
            co_await runSList(v, parts);
            co_await loopStep(v);
        }
    } else if (parts->kind == Kind::ForPartsWithExpression) {
        v.isBreak = v.isContinue = false;
        co_await evalChild(v, parts, Role::Initializer);
        for (;;) {
            const bool go = co_await loopCondition(v, parts);
            if (!go) break;
            co_await evalChild(v, node, Role::Body);
            if (loopEnds(v)) break;
            co_await runSList(v, parts);
            co_await loopStep(v);
        }
    } else if (parts->kind == Kind::ForEachPartsWithDeclaration) {
        co_await forEach(v, node, parts, true);
    } else if (parts->kind == Kind::ForEachPartsWithIdentifier) {
        co_await forEach(v, node, parts, false);
    } else {
        reportUnsupported(v.trace, parts, node);
    }
    closeBlock(v.trace);
    co_return Value();
}

Eval<Value> evalReturn(VarnAstVisitor& v, const Node* node) {
    const Node* e = kid(node, Role::Expression);
    return bind(e ? getAstTypeValue(v, e) : ready(v.returnValue), [&v](Value value) {
        v.returnValue = std::move(value);
        v.isReturn = true;
        return ready();
    });
}

Eval<Value> evalArrowBody(VarnAstVisitor& v, const Node* node) {
    openBlock(v.trace, u"单行箭头函数开始"_s);
    return bind(evalChild(v, node, Role::Expression), [&v](Value value) {
        v.returnValue = std::move(value);
        closeBlock(v.trace);
        return ready(v.returnValue);
    });
}

Eval<Value> evalBlockBody(VarnAstVisitor& v, const Node* node) {
    return bind(evalChild(v, node, Role::Body), [&v](Value) { return ready(v.returnValue); });
}

Eval<Value> ifElementBody(VarnAstVisitor& v, const Node* node) {
    const bool condition = requireBool(co_await evalChild(v, node, Role::Condition));
    if (condition) co_return co_await evalChild(v, node, Role::ThenElement);
    if (const Node* e = kid(node, Role::ElseElement)) co_return co_await getAstTypeValue(v, e);
    co_return IfNotValid::make();
}

Eval<Value> evalSlow(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    switch (node->kind) {
    case Kind::StringInterpolation:
    case Kind::AdjacentStrings:
        return stringsFrom(v, node, 0, QString());
    case Kind::ListLiteral:
        return evalList(v, node);
    case Kind::SetOrMapLiteral:
        return evalSetOrMap(v, node);
    case Kind::MapLiteralEntry:
        return evalMapEntry(v, node);
    case Kind::IfElement:
        return evalIfElement(v, node);
    case Kind::BinaryExpression:
        return evalBinary(v, node);
    case Kind::PrefixExpression:
    case Kind::PostfixExpression:
        return evalPrefixPostfix(v, node);
    case Kind::AssignmentExpression:
        return evalAssignment(v, node);
    case Kind::ConditionalExpression:
        return evalConditional(v, node);
    case Kind::IndexExpression:
        return evalIndex(v, node, isSet, std::move(newData));
    case Kind::PropertyAccess:
    case Kind::PrefixedIdentifier:
        return evalMember(v, node, isSet, std::move(newData));
    case Kind::MethodInvocation:
        return evalMethodInvocation(v, node);
    case Kind::FunctionExpressionInvocation:
        return evalExpressionInvocation(v, node);
    case Kind::FunctionExpression:
        return Eval<Value>::ready(makeFunction(v, node, QString()));
    case Kind::FunctionDeclaration: {
        const Node* name = kid(node, Role::Name);
        return Eval<Value>::ready(
            makeFunction(v, kid(node, Role::Function), name ? name->source().toString() : QString()));
    }
    case Kind::TopLevelVariableDeclaration:
    case Kind::VariableDeclarationStatement: {
        if (const Node* list = kid(node, Role::Variables)) return evalDeclarationList(v, list);
        return Eval<Value>::ready(Value());
    }
    case Kind::VariableDeclarationList:
        return evalDeclarationList(v, node);
    case Kind::BlockFunctionBody:
        return evalBlockBody(v, node);
    case Kind::ExpressionFunctionBody:
        return evalArrowBody(v, node);
    case Kind::Block:
        return evalBlock(v, node);
    case Kind::ExpressionStatement:
        return evalExpressionStatement(v, node);
    case Kind::IfStatement:
        return evalIf(v, node);
    case Kind::SwitchStatement:
        return evalSwitch(v, node);
    case Kind::WhileStatement:
        return evalWhile(v, node);
    case Kind::ForStatement:
        return evalFor(v, node);
    case Kind::ReturnStatement:
        return evalReturn(v, node);
    case Kind::BreakStatement:
        v.isBreak = true;
        return Eval<Value>::ready(Value());
    case Kind::ContinueStatement:
        v.isContinue = true;
        return Eval<Value>::ready(Value());
    case Kind::InterpolationExpression:
    case Kind::ParenthesizedExpression:
    case Kind::ConstantPattern:
        return evalChild(v, node, Role::Expression);
    case Kind::GuardedPattern:
        return evalChild(v, node, Role::Pattern);
    default:
        reportUnsupported(v.trace, node, nullptr);
        return Eval<Value>::ready(Value());
    }
}

} // namespace

Eval<Value> getAstTypeValue(VarnAstVisitor& v, const Node* node, bool isInitializer, bool isSet, Value newData) {
    if (!node) {
        reportUnsupported(v.trace, nullptr, nullptr);
        return Eval<Value>::ready(Value());
    }
    checkStack(v.trace, node);
    switch (node->kind) {
    case Kind::SimpleIdentifier:
        return Eval<Value>::ready(
            identifierValue(script_eval::nodeSymbol(node), node->source(), v.trace, node, isInitializer, isSet,
                            std::move(newData)));
    case Kind::IntegerLiteral:
        return Eval<Value>::ready(Value(node->value.intValue));
    case Kind::DoubleLiteral:
        return Eval<Value>::ready(Value(node->value.doubleValue));
    case Kind::BooleanLiteral:
        return Eval<Value>::ready(Value(node->value.boolValue));
    case Kind::NullLiteral:
        return Eval<Value>::ready(Value());
    case Kind::SimpleStringLiteral:
    case Kind::InterpolationString:
        return Eval<Value>::ready(Value(node->stringValue()));
    case Kind::BinaryExpression:
    case Kind::ParenthesizedExpression:
    case Kind::ExpressionStatement:
    case Kind::AssignmentExpression:
    case Kind::ConditionalExpression:
    case Kind::PrefixExpression:
    case Kind::PostfixExpression:
    case Kind::Block:
    case Kind::IfStatement:
        if (isPureCached(node)) return Eval<Value>::ready(evalPure(v, node));
        return evalSlow(v, node, isSet, std::move(newData));
    default:
        return evalSlow(v, node, isSet, std::move(newData));
    }
}

Value getOrSetIdentifierValue(QStringView name, StackTrace& trace, const Node* node, bool isInitializer, bool isSet,
                              Value newData) {
    return identifierValue(script_eval::internName(name), name, trace, node, isInitializer, isSet, std::move(newData));
}

Value identifierValue(script_eval::Symbol symbol, QStringView name, StackTrace& trace, const Node* node,
                      bool isInitializer, bool isSet, Value newData) {
    if (isInitializer) {
        trace.variableStack->pushVariable(symbol, name.toString(), std::move(newData));
        return {};
    }
    if (VariableStack* var = trace.variableStack->findVariable(symbol)) {
        if (!isSet) return var->value;
        var->value = std::move(newData);
        return {};
    }
    ScriptRunTimeLib& lib = *trace.app;
    if (ScriptRunTimeLib::Entry* entry = lib.find(symbol, name)) {
        if (!isSet) return entry->value;
        lib.assign(*entry, std::move(newData));
        return {};
    }
    ScriptHost& host = trace.host();
    if (auto component = host.componentByAlias(name)) {
        if (!isSet) return *component;
        host.setAlias(name.toString(), newData);
        return {};
    }
    if (name.startsWith(u"cpe")) {
        const QStringView rest = name.mid(3);
        const auto id = base::intTryParse(rest);
        if (!id) {
            host.redToast(u"指定的组件id必须为整型(int)["_s + rest.toString() + u"]\n"_s + trace.getErrInfo(node));
            return {};
        }
        if (auto component = host.componentById(*id)) {
            if (!isSet) return *component;
            host.setId(*id, newData);
            return {};
        }
        host.redToast(u"指定的组件id并不存在["_s + QString::number(*id) + u"]\n"_s + trace.getErrInfo(node));
        return {};
    }
    host.redToast(u'[' + name.toString() + u"]并未定义,请检测你的代码\n"_s + trace.getErrInfo(node));
    return {};
}

Value getOrSetTargetIdentifierValue(const Value& target, const QString& name, StackTrace& trace, const Node* node,
                                    bool isSet, Value newData, bool nullSafe) {
    ScriptHost& host = trace.host();
    const QString e = u"e"_s;
    if (target.isNull()) {
        if (!nullSafe)
            host.tips(u"试图在一个空值[null]内取其属性或方法["_s + name + u"]\n"_s + trace.getErrInfo(node), e);
        return {};
    }
    if (host.isComponent(target)) {
        if (auto method = host.extendedMethod(target, name)) {
            if (!isSet) return *method;
            host.tips(u"方法不可赋值["_s + name + u"]\n"_s + trace.getErrInfo(node), e);
            return {};
        }
        if (host.hasKey(target, name)) {
            if (!isSet) return host.getValue(target, name, trace.triggerComponent);
            host.setValue(target, name, newData, trace.triggerComponent);
            return {};
        }
        if (BlockRef block = host.topLevelBlock(target)) {
            if (VariableStack* var = block->findVariable(name)) {
                if (!isSet) return var->value;
                var->value = std::move(newData);
                return {};
            }
        }
        host.tips(u"试图访问目标组件的属性或方法["_s + name + u"]并不存在\n"_s + trace.getErrInfo(node), e);
        return {};
    }
    if (base::Map* map = target.asMap()) {
        if (!isSet) return map->value(QStringView(name));
        map->insert(Value(name), std::move(newData));
        return {};
    }
    host.tips(u"试图在一个未受支持的类型["_s + target.typeName() + u"]内取其属性或方法["_s + name + u"]\n"_s +
                  trace.getErrInfo(node),
              e);
    return {};
}

void reportFailure(StackTrace& trace, QStringView head, const Node* node, const QString& failure) {
    trace.host().tips(head.toString() + src(node) + u'\n' + failure + u'\n' + trace.getErrInfo(node), u"e"_s);
}

CallDepth::CallDepth(StackTrace& trace, const Node* node) {
    if (tDepth >= kMaxEvalDepth)
        throw DepthExceeded(u"方法调用失败\n"_s + src(node) + u"\nStack Overflow\n"_s + trace.getErrInfo(node));
    ++tDepth;
}

CallDepth::~CallDepth() {
    --tDepth;
}

int evalDepth() noexcept {
    return tDepth;
}

Eval<Value> runStep(VarnAstVisitor& v) {
    return loopStep(v);
}
