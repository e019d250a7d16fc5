#include "script/eval/VarnAstVisitor.h"

#include "base/Clock.h"
#include "base/TextForm.h"
#include "script/eval/FunPack.h"
#include "script/eval/Operators.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/Values.h"
#include "script/parser/Ast.h"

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

void openBlock(StackTrace& trace, const QString& name) {
    trace.variableStack = trace.variableStack->pushBlock(name);
}

void closeBlock(StackTrace& trace) {
    trace.variableStack = trace.variableStack->exeEnd();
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

// Expressions that can never wait (names, literals and the operators over them) are evaluated without frames.
bool isPlainOperator(Tok op) {
    return op == Tok::QuestionQuestion || op == Tok::AmpAmp || op == Tok::BarBar || op == Tok::EqEq ||
           op == Tok::BangEq || script_eval::isArithmeticOperator(op);
}

bool isPure(const Node* node, int depth = 0) {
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
        return isPure(node->child(Role::Expression), depth + 1);
    case Kind::BinaryExpression:
        return !isPlainOperator(node->op) || (isPure(node->child(Role::LeftOperand), depth + 1) &&
                                              isPure(node->child(Role::RightOperand), depth + 1));
    default:
        return false;
    }
}

Value evalPure(VarnAstVisitor& v, const Node* node) {
    switch (node->kind) {
    case Kind::SimpleIdentifier:
        return getOrSetIdentifierValue(node->source(), v.trace, node);
    case Kind::IntegerLiteral:
        return Value(node->value.intValue);
    case Kind::DoubleLiteral:
        return Value(node->value.doubleValue);
    case Kind::BooleanLiteral:
        return Value(node->value.boolValue);
    case Kind::SimpleStringLiteral:
        return Value(node->stringValue());
    case Kind::ParenthesizedExpression:
        return evalPure(v, node->child(Role::Expression));
    case Kind::BinaryExpression:
        break;
    default:
        return Value();
    }
    const Tok op = node->op;
    if (!isPlainOperator(op)) return Value();
    try {
        Value left = evalPure(v, node->child(Role::LeftOperand));
        const Node* right = node->child(Role::RightOperand);
        switch (op) {
        case Tok::QuestionQuestion:
            return left.isNull() ? evalPure(v, right) : left;
        case Tok::AmpAmp:
            return requireBool(left) ? Value(requireBool(evalPure(v, right))) : Value(false);
        case Tok::BarBar:
            return requireBool(left) ? Value(true) : Value(requireBool(evalPure(v, right)));
        case Tok::EqEq:
            return Value(left == evalPure(v, right));
        case Tok::BangEq:
            return Value(!(left == evalPure(v, right)));
        default:
            return script_eval::binaryOperator(op, left, evalPure(v, right));
        }
    } catch (const ScriptFailure& e) {
        reportFailure(v.trace, u"运算表达式执行失败\n"_s, node, e.text());
    }
    return Value();
}

Eval<Value> evalSlow(VarnAstVisitor& v, const Node* node, bool isSet, Value newData);

Eval<Value> evalChild(VarnAstVisitor& v, const Node* parent, Role role) {
    const Node* child = parent->child(role);
    if (!child) {
        reportUnsupported(v.trace, nullptr, parent);
        return Eval<Value>::ready(Value());
    }
    return getAstTypeValue(v, child);
}

Eval<Value> ifElementBody(VarnAstVisitor& v, const Node* node);
Eval<Value> binaryBody(VarnAstVisitor& v, const Node* node, Tok op);
Eval<Value> assignmentBody(VarnAstVisitor& v, const Node* node);
Eval<Value> conditionalBody(VarnAstVisitor& v, const Node* node);
Eval<Value> indexBody(VarnAstVisitor& v, const Node* node, bool isSet, Value newData);
Eval<Value> memberBody(VarnAstVisitor& v, const Node* node, bool plain, bool isSet, Value newData);
Eval<Value> methodInvocationBody(VarnAstVisitor& v, const Node* node);
Eval<Value> expressionInvocationBody(VarnAstVisitor& v, const Node* node);
Eval<Value> expressionStatementBody(VarnAstVisitor& v, const Node* node);
Eval<Value> ifStatementBody(VarnAstVisitor& v, const Node* node);

// ---- strings and collections

Eval<Value> evalStrings(VarnAstVisitor& v, const Node* node) {
    QString out;
    for (const Node* part : node->children(Role::Element))
        base::appendTextForm(out, co_await getAstTypeValue(v, part));
    co_return Value(std::move(out));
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

Eval<Value> evalBinary(VarnAstVisitor& v, const Node* node) {
    const Tok op = node->op;
    if (op != Tok::QuestionQuestion && op != Tok::AmpAmp && op != Tok::BarBar && op != Tok::EqEq && op != Tok::BangEq &&
        !script_eval::isArithmeticOperator(op))
        return Eval<Value>::ready(Value());
    return guarded(v, u"运算表达式执行失败\n"_s, node, binaryBody(v, node, op));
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
    const Node* operand = node->child(Role::Operand);
    const bool prefix = node->kind == Kind::PrefixExpression;
    Value old = co_await evalChild(v, node, Role::Operand);
    switch (node->op) {
    case Tok::PlusPlus:
    case Tok::MinusMinus: {
        Value updated = script_eval::binaryOperator(node->op == Tok::PlusPlus ? Tok::Plus : Tok::Minus, old, Value(1));
        Value written = co_await writeTarget(v, operand, updated);
        co_return prefix ? written : old;
    }
    case Tok::Bang:
        if (prefix) co_return Value(!(old.isNull() ? false : requireBool(old)));
        break;
    case Tok::Minus:
        if (prefix) co_return script_eval::negate(old);
        break;
    default:
        break;
    }
    reportUnsupportedText(v.trace, u"遇到暂不受支持的表达式->"_s + src(node));
    co_return Value();
}

Eval<Value> evalAssignment(VarnAstVisitor& v, const Node* node) {
    return guarded(v, u"赋值语句执行出错\n"_s, node, assignmentBody(v, node));
}

Eval<Value> evalConditional(VarnAstVisitor& v, const Node* node) {
    return guarded(v, u"三元运算出错\n"_s, node, conditionalBody(v, node));
}

[[noreturn]] void indexRange(std::int64_t index, std::int64_t size) {
    throw ScriptFailure(
        u"RangeError (index): Index out of range: index should be less than %1: %2"_s.arg(size).arg(index));
}

Eval<Value> evalIndex(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    return guarded(v, u"访问list或map的索引出错\n"_s, node, indexBody(v, node, isSet, std::move(newData)));
}

// t.m and t?.m on an expression, a.m on a plain name.
Eval<Value> evalMember(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    const bool plain = node->kind == Kind::PrefixedIdentifier;
    const QString head = QString::fromUtf16(isSet ? u"设置" : u"访问") +
                         (plain ? u"目标属性或方法出错\n"_s : u"多级目标属性或方法出错\n"_s);
    return guarded(v, head, node, memberBody(v, node, plain, isSet, std::move(newData)));
}

// ---- calls

struct FunctionArguments {
    std::vector<Value> positional;
    base::Ref<base::Map> named;
};

Eval<FunctionArguments> buildFunctionArguments(VarnAstVisitor& v, const Node* list) {
    FunctionArguments args;
    if (!list) co_return args;
    for (const Node* arg : list->children(Role::Argument)) {
        if (arg->kind == Kind::NamedExpression) {
            const Node* label = arg->child(Role::Name);
            const Node* labelName = label ? label->child(Role::Name) : nullptr;
            Value value = co_await evalChild(v, arg, Role::Expression);
            if (!args.named) args.named = base::makeRef<base::Map>();
            args.named->insert(Value(labelName ? labelName->source() : QStringView()), std::move(value));
        } else {
            args.positional.push_back(co_await getAstTypeValue(v, arg));
        }
    }
    co_return args;
}

Eval<Value> evalMethodInvocation(VarnAstVisitor& v, const Node* node) {
    return guarded(v, u"方法调用失败\n"_s, node, methodInvocationBody(v, node));
}

Eval<Value> evalExpressionInvocation(VarnAstVisitor& v, const Node* node) {
    return guarded(v, u"表达式函数调用出错\n"_s, node, expressionInvocationBody(v, node));
}

// ---- functions

Value makeFunction(VarnAstVisitor& v, const Node* function, const QString& name) {
    StackTrace& t = v.trace;
    const Node* body = function ? function->child(Role::Body) : nullptr;
    const Node* params = function ? function->child(Role::Parameters) : nullptr;
    if (name.isEmpty()) {
        BlockRef scope = t.variableStack->pushBlock(u"匿名函数外层体"_s);
        return Value(
            base::Ref<base::Function>(base::makeRef<FunPack>(scope, t.app, body, t.codeFile, QString(), params)));
    }
    BlockRef scope = t.variableStack->pushBlock(u"命名函数外层体"_s, true);
    auto fun = base::makeRef<FunPack>(scope, t.app, body, t.codeFile, name, params);
    t.app->define(name, Value(base::Ref<base::Function>(fun)));
    return t.app->read(name);
}

Eval<Value> evalBlockBody(VarnAstVisitor& v, const Node* node);

// ---- statements

// Runs statements until a flag asks to stop.
Eval<Value> runNodeListStatement(VarnAstVisitor& v, const Node* owner, Role role) {
    for (const Node* statement : owner->children(role)) {
        if (v.isReturn) break;
        checkAlive(v.trace);
        co_await getAstTypeValue(v, statement);
        if (v.isReturn || v.isContinue || v.isBreak) break;
    }
    co_return Value();
}

Eval<Value> evalBlock(VarnAstVisitor& v, const Node* node) {
    openBlock(v.trace, u"代码块"_s);
    co_await runNodeListStatement(v, node, Role::Statement);
    closeBlock(v.trace);
    co_return Value();
}

Eval<Value> evalDeclarationList(VarnAstVisitor& v, const Node* list) {
    for (const Node* decl : list->children(Role::Variable)) {
        const Node* init = decl->child(Role::Initializer);
        Value value;
        if (init) value = co_await getAstTypeValue(v, init);
        if (const Node* name = decl->child(Role::Name))
            co_await getAstTypeValue(v, name, true, false, std::move(value));
    }
    co_return Value();
}

Eval<Value> evalExpressionStatement(VarnAstVisitor& v, const Node* node) {
    const Node* e = node->child(Role::Expression);
    return guarded(v, u"表达式执行出错\n"_s, e ? e : node, expressionStatementBody(v, node));
}

Eval<Value> evalIf(VarnAstVisitor& v, const Node* node) {
    return guarded(v, u"if条件执行出错\n"_s, node, ifStatementBody(v, node));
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
        const Node* pattern = member->child(Role::GuardedPattern);
        if (!pattern) pattern = member->child(Role::Expression);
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

Eval<Value> loopStep(VarnAstVisitor& v) {
    checkAlive(v.trace);
    if (stepDue()) {
        co_await NextTurn{};
        checkAlive(v.trace);
    }
    co_return Value();
}

Eval<bool> loopCondition(VarnAstVisitor& v, const Node* parts) {
    Value c = co_await evalChild(v, parts, Role::Condition);
    co_return requireBool(c);
}

Eval<Value> evalWhile(VarnAstVisitor& v, const Node* node) {
    openBlock(v.trace, u"while外层体"_s);
    v.isBreak = v.isContinue = false;
    for (;;) {
        const bool go = co_await loopCondition(v, node);
        if (!go) break;
        co_await evalChild(v, node, Role::Body);
        if (loopEnds(v)) break;
        co_await loopStep(v);
    }
    closeBlock(v.trace);
    co_return Value();
}

Eval<Value> runSList(VarnAstVisitor& v, const Node* parts) {
    for (const Node* updater : parts->children(Role::Updater))
        co_await getAstTypeValue(v, updater);
    co_return Value();
}

Eval<Value> forEach(VarnAstVisitor& v, const Node* node, const Node* parts, bool declared) {
    v.isBreak = v.isContinue = false;
    const Node* iterableNode = parts->child(Role::Iterable);
    Value iterable = co_await evalChild(v, parts, Role::Iterable);
    const Node* nameNode = declared ? parts->child(Role::LoopVariable) : parts->child(Role::Identifier);
    if (declared && nameNode) nameNode = nameNode->child(Role::Name);
    const QString name = nameNode ? nameNode->source().toString() : QString();
    auto iteration = [&](Value element) -> Eval<Value> {
        if (declared) {
            openBlock(v.trace, u"for.in 声明隔离块"_s);
            v.trace.variableStack->pushVariable(name, Value());
        }
        getOrSetIdentifierValue(name, v.trace, iterableNode, false, true, std::move(element));
        co_await evalChild(v, node, Role::Body);
        if (declared) closeBlock(v.trace);
        co_return Value();
    };
    if (base::List* list = iterable.asList()) {
        const std::int64_t size = list->size();
        for (std::int64_t i = 0; i < size; ++i) {
            if (list->size() != size)
                throw ScriptFailure(
                    QStringLiteral("Concurrent modification during iteration: Instance(length:%1) of '_GrowableList'.")
                        .arg(list->size()));
            co_await iteration((*list)[i]);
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
            co_await iteration(std::move(pair));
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
    const Node* parts = node->child(Role::ForLoopParts);
    if (!parts) {
        reportUnsupported(v.trace, nullptr, node);
    } else if (parts->kind == Kind::ForPartsWithDeclarations) {
        const Node* decls = parts->child(Role::Variables);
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
    if (const Node* e = node->child(Role::Expression)) v.returnValue = co_await getAstTypeValue(v, e);
    v.isReturn = true;
    co_return Value();
}

Eval<Value> evalArrowBody(VarnAstVisitor& v, const Node* node) {
    openBlock(v.trace, u"单行箭头函数开始"_s);
    v.returnValue = co_await evalChild(v, node, Role::Expression);
    closeBlock(v.trace);
    co_return v.returnValue;
}

Eval<Value> evalBlockBody(VarnAstVisitor& v, const Node* node) {
    co_await evalChild(v, node, Role::Body);
    co_return v.returnValue;
}

Eval<Value> ifElementBody(VarnAstVisitor& v, const Node* node) {
    const bool condition = requireBool(co_await evalChild(v, node, Role::Condition));
    if (condition) co_return co_await evalChild(v, node, Role::ThenElement);
    if (const Node* e = node->child(Role::ElseElement)) co_return co_await getAstTypeValue(v, e);
    co_return IfNotValid::make();
}

Eval<Value> binaryBody(VarnAstVisitor& v, const Node* node, Tok op) {
    Value left = co_await evalChild(v, node, Role::LeftOperand);
    switch (op) {
    case Tok::QuestionQuestion:
        if (!left.isNull()) co_return left;
        co_return co_await evalChild(v, node, Role::RightOperand);
        break;
    case Tok::AmpAmp:
        if (!requireBool(left)) co_return Value(false);
        co_return Value(requireBool(co_await evalChild(v, node, Role::RightOperand)));
        break;
    case Tok::BarBar:
        if (requireBool(left)) co_return Value(true);
        co_return Value(requireBool(co_await evalChild(v, node, Role::RightOperand)));
        break;
    case Tok::EqEq:
        co_return Value(left == co_await evalChild(v, node, Role::RightOperand));
    case Tok::BangEq:
        co_return Value(!(left == co_await evalChild(v, node, Role::RightOperand)));
    default: {
        Value right = co_await evalChild(v, node, Role::RightOperand);
        co_return script_eval::binaryOperator(op, left, right);
    }
    }
}

Eval<Value> assignmentBody(VarnAstVisitor& v, const Node* node) {
    const Node* left = node->child(Role::LeftHandSide);
    Value right = co_await evalChild(v, node, Role::RightHandSide);
    if (!left) {
        reportUnsupported(v.trace, nullptr, node);
        co_return Value();
    }
    switch (node->op) {
    case Tok::Eq:
        co_return co_await writeTarget(v, left, std::move(right));
    case Tok::PlusEq:
    case Tok::MinusEq: {
        Value current = co_await getAstTypeValue(v, left);
        Value result = script_eval::binaryOperator(node->op == Tok::PlusEq ? Tok::Plus : Tok::Minus, current, right);
        co_return co_await writeTarget(v, left, std::move(result));
    }
    case Tok::QuestionQuestionEq: {
        Value current = co_await getAstTypeValue(v, left);
        if (!current.isNull()) co_return Value();
        co_return co_await writeTarget(v, left, std::move(right));
    }
    default:
        reportUnsupportedText(v.trace, u"遇到暂不受支持的赋值语句->"_s + QString(node->kindName()) + u' ' + src(node));
        co_return Value();
    }
}

Eval<Value> conditionalBody(VarnAstVisitor& v, const Node* node) {
    const bool condition = requireBool(co_await evalChild(v, node, Role::Condition));
    if (condition) co_return co_await evalChild(v, node, Role::ThenExpression);
    co_return co_await evalChild(v, node, Role::ElseExpression);
}

Eval<Value> indexBody(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    Value target = co_await evalChild(v, node, Role::Target);
    if (!target.isList() && !target.isMap()) co_return Value();
    Value index = co_await evalChild(v, node, Role::Index);
    if (base::Map* map = target.asMap()) {
        if (!isSet) co_return map->value(index);
        map->insert(index, newData);
        co_return newData;
    }
    base::List* list = target.asList();
    if (!index.isInt())
        throw ScriptFailure(u"type '"_s + index.typeName() + u"' is not a subtype of type 'int' of 'index'"_s);
    const std::int64_t i = index.toInt();
    if (i < 0 || i >= list->size()) indexRange(i, list->size());
    if (!isSet) co_return (*list)[i];
    (*list)[i] = newData;
    co_return newData;
}

Eval<Value> memberBody(VarnAstVisitor& v, const Node* node, bool plain, bool isSet, Value newData) {
    Value target = co_await evalChild(v, node, plain ? Role::Prefix : Role::Target);
    const Node* nameNode = node->child(plain ? Role::Identifier : Role::PropertyName);
    const QString name = nameNode ? nameNode->source().toString() : QString();
    const bool nullSafe = !plain && node->op == Tok::QuestionDot;
    co_return getOrSetTargetIdentifierValue(target, name, v.trace, node->parent ? node->parent : node, isSet, newData,
                                            nullSafe);
}

Eval<Value> methodInvocationBody(VarnAstVisitor& v, const Node* node) {
    FunctionArguments args = co_await buildFunctionArguments(v, node->child(Role::ArgumentList));
    const Node* methodName = node->child(Role::MethodName);
    const QStringView name = methodName ? methodName->source() : QStringView();
    Value callee;
    if (const Node* target = node->child(Role::Target)) {
        Value t = co_await getAstTypeValue(v, target);
        callee = getOrSetTargetIdentifierValue(t, name.toString(), v.trace, node->parent ? node->parent : node);
    } else {
        callee = getOrSetIdentifierValue(name, v.trace, methodName ? methodName : node);
    }
    co_return co_await callValue(callee, std::move(args.positional), args.named.get(), v.trace.app.get());
}

Eval<Value> expressionInvocationBody(VarnAstVisitor& v, const Node* node) {
    FunctionArguments args = co_await buildFunctionArguments(v, node->child(Role::ArgumentList));
    Value callee = co_await evalChild(v, node, Role::Function);
    co_return co_await callValue(callee, std::move(args.positional), args.named.get(), v.trace.app.get());
}

Eval<Value> expressionStatementBody(VarnAstVisitor& v, const Node* node) {
    co_return co_await evalChild(v, node, Role::Expression);
}

Eval<Value> ifStatementBody(VarnAstVisitor& v, const Node* node) {
    const bool condition = requireBool(co_await evalChild(v, node, Role::Condition));
    if (condition)
        co_await evalChild(v, node, Role::ThenStatement);
    else if (const Node* e = node->child(Role::ElseStatement))
        co_await getAstTypeValue(v, e);
    co_return Value();
}

Eval<Value> evalSlow(VarnAstVisitor& v, const Node* node, bool isSet, Value newData) {
    switch (node->kind) {
    case Kind::StringInterpolation:
    case Kind::AdjacentStrings:
        return evalStrings(v, node);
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
        const Node* name = node->child(Role::Name);
        return Eval<Value>::ready(
            makeFunction(v, node->child(Role::Function), name ? name->source().toString() : QString()));
    }
    case Kind::TopLevelVariableDeclaration:
    case Kind::VariableDeclarationStatement: {
        if (const Node* list = node->child(Role::Variables)) return evalDeclarationList(v, list);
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
    switch (node->kind) {
    case Kind::SimpleIdentifier:
        return Eval<Value>::ready(
            getOrSetIdentifierValue(node->source(), v.trace, node, isInitializer, isSet, std::move(newData)));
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
        if (isPure(node)) return Eval<Value>::ready(evalPure(v, node));
        return evalSlow(v, node, isSet, std::move(newData));
    default:
        return evalSlow(v, node, isSet, std::move(newData));
    }
}

Value getOrSetIdentifierValue(QStringView name, StackTrace& trace, const Node* node, bool isInitializer, bool isSet,
                              Value newData) {
    if (isInitializer) {
        trace.variableStack->pushVariable(name.toString(), std::move(newData));
        return {};
    }
    if (VariableStack* var = trace.variableStack->findVariable(name)) {
        if (!isSet) return var->value;
        var->value = std::move(newData);
        return {};
    }
    ScriptRunTimeLib& lib = *trace.app;
    if (ScriptRunTimeLib::Entry* entry = lib.find(name)) {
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

void reportFailure(StackTrace& trace, const QString& head, const Node* node, const QString& failure) {
    trace.host().tips(head + src(node) + u'\n' + failure + u'\n' + trace.getErrInfo(node), u"e"_s);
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
