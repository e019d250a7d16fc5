#include "script/eval/FunPack.h"

#include "base/TextForm.h"
#include "engine/Component.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/Values.h"
#include "script/eval/VarnAstVisitor.h"
#include "script/parser/Ast.h"

using namespace Qt::Literals::StringLiterals;

using base::Value;
using dart::Kind;
using dart::Node;
using dart::Role;
using script_eval::Eval;

namespace {

const Node* parameterName(const Node* param) {
    if (param->kind == Kind::DefaultFormalParameter) {
        const Node* inner = param->child(Role::Parameter);
        return inner ? inner->child(Role::Name) : nullptr;
    }
    return param->child(Role::Name);
}

QCoro::Task<void> settle(Eval<Value> run, base::Completer<Value> out) {
    try {
        out.complete(co_await std::move(run));
    } catch (...) {
        out.fail(std::current_exception());
    }
}

[[noreturn]] void notCallable(const Value& callee) {
    throw ScriptFailure(u"NoSuchMethodError: '"_s + callee.typeName() + u"' is not a function: "_s +
                        base::textForm(callee));
}

} // namespace

FunPack::FunPack(BlockRef scope, std::shared_ptr<ScriptRunTimeLib> app, const Node* body, Value codeFile, QString name,
                 const Node* paramList)
    : body(body)
    , name(std::move(name))
    , scope(std::move(scope))
    , app(std::move(app))
    , codeFile(std::move(codeFile)) {
    if (paramList)
        for (const Node* p : paramList->children(Role::Parameter))
            params.push_back(p);
    if (this->name.startsWith(u"__")) {
        const auto parts = QStringView(this->name).mid(2).split(u'_');
        if (parts.size() == 2) {
            boundComponent = isCpeMethod(*this->app, parts[0], parts[1]);
            if (!boundComponent.isNull()) event = parts[1].toString();
        }
    }
}

Eval<Value> FunPack::invoke(std::vector<Value> args, Value bound) {
    if (!args.empty()) {
        if (auto target = app->host().editMethodTarget(args[0])) {
            boundComponent = *target;
            co_return Value(base::Ref<base::Function>(this));
        }
    }
    // Keeps this function and its tree alive even if the script replaces it while the call runs.
    base::Ref<FunPack> self(this);
    if (bound.isNull()) bound = boundComponent;
    VarnAstVisitor run(StackTrace{scope, app, codeFile, std::move(bound), event});
    CallDepth depth(run.trace, body);
    co_await runStep(run);
    for (std::size_t i = 0; i < params.size() && i < kMaxScriptArgs; ++i) {
        const Node* param = params[i];
        const Node* nameNode = parameterName(param);
        Value fallback;
        if (param->kind == Kind::DefaultFormalParameter)
            if (const Node* def = param->child(Role::DefaultValue)) fallback = co_await getAstTypeValue(run, def);
        Value value = i < args.size() && !NoValue::isBlank(args[i]) ? args[i] : fallback;
        if (nameNode) scope->pushVariable(nameNode->source().toString(), std::move(value));
    }
    co_await getAstTypeValue(run, body);
    scope->exeEnd();
    co_return run.returnValue;
}

QCoro::Task<Value> FunPack::invoke(ScriptArgs args, std::shared_ptr<Component> bound) {
    Value component;
    if (bound) component = Value::weak(*bound);
    co_return co_await invoke(std::vector<Value>(args.begin(), args.end()), std::move(component));
}

Value FunPack::callBound(std::span<const Value> positional, const base::Map* named, std::shared_ptr<Component> bound) {
    if (named && !named->isEmpty())
        throw ScriptFailure(u"NoSuchMethodError: Closure call with named arguments: "_s + textForm());
    if (positional.size() > static_cast<std::size_t>(kMaxScriptArgs))
        throw ScriptFailure(u"NoSuchMethodError: Closure call with too many arguments: "_s + textForm());
    Eval<Value> run =
        invoke(std::vector<Value>(positional.begin(), positional.end()), bound ? Value::weak(*bound) : Value());
    if (run.await_ready()) return run.await_resume();
    base::Completer<Value> completer;
    settle(std::move(run), completer);
    return Value(base::Ref<base::HostObject>(new PendingValue(completer)));
}

QString FunPack::textForm() const {
    return u"Closure: (dynamic) => dynamic"_s + (name.isEmpty() ? QString() : u" from Function '"_s + name + u"'"_s);
}

Value isCpeMethod(ScriptRunTimeLib& app, QStringView head, QStringView event) {
    ScriptHost& host = app.host();
    std::optional<Value> candidate;
    if (head.startsWith(u"cpe")) {
        const auto id = base::intTryParse(head.mid(3));
        if (!id) return {};
        candidate = host.componentById(*id);
    } else {
        candidate = host.componentByAlias(head);
    }
    if (!candidate || candidate->isNull()) return {};
    if (!event.isEmpty() && !host.hasEvent(*candidate, event)) return {};
    return *candidate;
}

Eval<Value> callValue(const Value& callee, std::vector<Value> positional, const base::Map* named,
                      ScriptRunTimeLib* app) {
    base::Function* fn = callee.asFunction();
    if (!fn) notCallable(callee);
    if (auto* script = dynamic_cast<FunPack*>(fn)) {
        if (named && !named->isEmpty())
            throw ScriptFailure(u"NoSuchMethodError: Closure call with named arguments: "_s + script->textForm());
        if (positional.size() > static_cast<std::size_t>(kMaxScriptArgs))
            throw ScriptFailure(u"NoSuchMethodError: Closure call with too many arguments: "_s + script->textForm());
        co_return co_await script->invoke(std::move(positional));
    }
    base::Ref<base::Function> keep(fn);
    if (auto* host = dynamic_cast<const script::HostFunction*>(fn); host && app) {
        script::CallResult called = host->invoke(app->callContext(), positional, named);
        if (!called.isPending()) co_return called.takeValue();
        co_return co_await called.takePending();
    }
    Value result = fn->call(positional, named);
    while (auto* pending = result.asObject<PendingValue>()) {
        base::Completer<Value> completer = pending->completer;
        result = co_await completer;
    }
    co_return result;
}

QCoro::Task<Value> callFunction(Value callee, std::vector<Value> positional) {
    co_return co_await callValue(callee, std::move(positional), nullptr, nullptr);
}
