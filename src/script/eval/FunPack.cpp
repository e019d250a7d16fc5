#include "script/eval/FunPack.h"

#include "base/TextForm.h"
#include "engine/Component.h"
#include "script/eval/Code.h"
#include "script/eval/EvalSupport.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/Values.h"
#include "script/eval/VarnAstVisitor.h"
#include "script/parser/Ast.h"

#include <algorithm>
#include <optional>
#include <typeinfo>

using namespace Qt::Literals::StringLiterals;

using base::Value;
using dart::Kind;
using dart::Node;
using dart::Role;
using script_eval::bind;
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

// Failures of a call, out of line: building their texts would weigh on every call.
[[noreturn, gnu::noinline, gnu::cold]] void wrongCall(const char16_t* what, const FunPack& script) {
    throw ScriptFailure(QStringView(what).toString() + script.textForm());
}

[[noreturn, gnu::noinline, gnu::cold]] void notCallable(const Value& callee) {
    throw ScriptFailure(u"NoSuchMethodError: '"_s + callee.typeName() + u"' is not a function: "_s +
                        base::textForm(callee));
}

// One call under way: its function, arguments and run, and its place in the call depth, kept while it waits.
// Parameters take no more than the first kMaxScriptArgs arguments.
struct CallRun {
    CallRun(FunPack* self, std::span<Value> given, ScriptRunTimeLib* lib, Value bound)
        : self(self)
        , run(self->scope, lib, self->codeFile, std::move(bound), self->event)
        , depth(run.trace, self->body) {
        for (std::size_t i = 0; i < given.size() && i < args.capacity(); ++i)
            args.push(std::move(given[i]));
    }
    static void* operator new(std::size_t n) { return script_eval::FramePool::allocate(n); }
    static void operator delete(void* p, std::size_t n) noexcept { script_eval::FramePool::release(p, n); }
    ~CallRun() {
        // A call that failed on the way leaves the count; its outer block ends with a later call, as before.
        if (holdsFrame) --self->framesRunning;
    }
    FunPack* self;
    // Whether the parameters are in `frame`, and the call not yet ended.
    bool holdsFrame = false;
    // Taken once the call waits: until then the caller keeps the function and its application alive.
    base::Ref<FunPack> keep;
    std::shared_ptr<ScriptRunTimeLib> keepApp;
    script_eval::InlineValues<kMaxScriptArgs> args;
    script_eval::InlineItems<VariableStack, kMaxScriptArgs> frame;
    VarnAstVisitor run;
    CallDepth depth;
};

Eval<Value> keepWhileWaiting(std::unique_ptr<CallRun>, Eval<Value> step) {
    co_return co_await std::move(step);
}

void bindParameter(CallRun& c, std::size_t i, Value fallback) {
    const script_eval::Symbol symbol = c.self->paramSymbols[i];
    if (!symbol) return;
    const bool given = i < c.args.size() && !NoValue::isBlank(c.args[i]);
    c.self->scope->pushVariable(symbol, given ? std::move(c.args[i]) : std::move(fallback));
}

Eval<Value> parametersFrom(CallRun& c, std::size_t i);

Eval<Value> parametersTail(CallRun& c, std::size_t i, Eval<Value> pending) {
    bindParameter(c, i, co_await std::move(pending));
    co_return co_await parametersFrom(c, i + 1);
}

// Defaults are evaluated whether or not the argument was given, after the parameters before them are bound.
Eval<Value> parametersFrom(CallRun& c, std::size_t i) {
    const auto& params = c.self->params;
    for (; i < params.size() && i < static_cast<std::size_t>(kMaxScriptArgs); ++i) {
        const Node* param = params[i];
        const Node* def = param->kind == Kind::DefaultFormalParameter ? param->child(Role::DefaultValue) : nullptr;
        if (!def) {
            bindParameter(c, i, Value());
            continue;
        }
        Eval<Value> fallback = getAstTypeValue(c.run, def);
        if (!fallback.done()) return parametersTail(c, i, std::move(fallback));
        bindParameter(c, i, fallback.await_resume());
    }
    return Eval<Value>::ready(Value());
}

Eval<Value> endCall(CallRun* c) {
    if (c->holdsFrame) {
        c->holdsFrame = false;
        if (--c->self->framesRunning == 0) c->self->scope->exeEnd();
    } else {
        c->self->scope->exeEnd();
    }
    return Eval<Value>::ready(std::move(c->run.returnValue));
}

Eval<Value> runBody(CallRun* c) {
    const Node* body = c->self->body;
    if (!body) return bind(getAstTypeValue(c->run, body), [c](Value) { return endCall(c); });
    script_eval::checkStack(c->run.trace, body);
    if (c->holdsFrame) return bind(script_eval::runInFrame(body, c->run), [c](Value) { return endCall(c); });
    return bind(script_eval::codeOf(body).run(c->run), [c](Value) { return endCall(c); });
}

// A body that declares nothing and makes no function, of a function without defaults whose parameters have
// distinct names: its parameters can live in the call, since no block made during the call could see them.
// An anonymous function's outer block ends with its parent's, so only a body that opens no block qualifies.
bool holdsParameters(const FunPack& f) {
    if (f.hasDefaults || f.params.size() > static_cast<std::size_t>(kMaxScriptArgs)) return false;
    for (std::size_t i = 0; i < f.paramSymbols.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (f.paramSymbols[i] == f.paramSymbols[j]) return false;
    if (!script_eval::fitsFrame(f.body, f.scope->isTopFunction())) return false;
    // Reads look for a variable only under names that some variable has had.
    for (const script_eval::Symbol symbol : f.paramSymbols)
        if (symbol) script_eval::markHeld(symbol);
    return true;
}

void decideFrame(FunPack& f) {
    if (f.frame == FunPack::Frame::Unknown) f.frame = holdsParameters(f) ? FunPack::Frame::Held : FunPack::Frame::Block;
}

Eval<Value> bindParameters(CallRun* c) {
    FunPack& f = *c->self;
    decideFrame(f);
    if (f.frame == FunPack::Frame::Held) {
        for (std::size_t i = 0; i < f.params.size(); ++i) {
            const script_eval::Symbol symbol = f.paramSymbols[i];
            if (!symbol) continue;
            const bool given = i < c->args.size() && !NoValue::isBlank(c->args[i]);
            c->frame.push(VariableStack{given ? std::move(c->args[i]) : Value(), symbol});
        }
        c->run.trace.frame = c->frame.data();
        c->run.trace.frameSize = static_cast<std::uint32_t>(c->frame.size());
        c->holdsFrame = true;
        ++f.framesRunning;
        return runBody(c);
    }
    if (f.hasDefaults) return bind(parametersFrom(*c, 0), [c](Value) { return runBody(c); });
    // Without defaults nothing can wait.
    const std::size_t n = std::min(c->self->params.size(), static_cast<std::size_t>(kMaxScriptArgs));
    for (std::size_t i = 0; i < n; ++i)
        bindParameter(*c, i, Value());
    return runBody(c);
}

// Counts the call as a step, binds the parameters and runs the body.
Eval<Value> startCall(CallRun* c) {
    script_eval::checkAlive(c->run.trace);
    if (script_eval::stepDue())
        return bind(script_eval::nextTurn(c->run, c->self->body), [c](Value) { return bindParameters(c); });
    return bindParameters(c);
}

// ---- calls on the native stack

// The function whose call on the native stack runs innermost now.
thread_local FunPack* tStackCallee = nullptr;

bool runsOnStack(FunPack& f) {
    if (f.onStack == FunPack::OnStack::Unknown) {
        decideFrame(f);
        f.stackBody = f.frame == FunPack::Frame::Held ? script_eval::stackBodyOf(f.body, f.paramSymbols) : nullptr;
        f.onStack = f.stackBody ? FunPack::OnStack::Yes : FunPack::OnStack::No;
    }
    return f.onStack == FunPack::OnStack::Yes;
}

// Counts one more in `count` for its lifetime: a call in the call depth, whose bound its call has checked, or a
// run on the native stack.
class Counting {
public:
    explicit Counting(int& count)
        : count_(count) {
        ++count_;
    }
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
    ~Counting() { --count_; }

private:
    int& count_;
};

// Ends a call on the native stack as a call by steps ends; one that stops leaves the count, as a failed call does.
struct StackCall {
    explicit StackCall(FunPack& f)
        : f(f)
        , outer(tStackCallee) {
        ++f.framesRunning;
        tStackCallee = &f;
    }
    StackCall(const StackCall&) = delete;
    StackCall& operator=(const StackCall&) = delete;
    ~StackCall() {
        tStackCallee = outer;
        if (running) --f.framesRunning;
    }
    // `first`: the run's first call, after whose end nothing runs again.
    void end(bool first) {
        // The last call of an anonymous function ends its creation block, which a run by steps would then find
        // ended at its first call.
        if (f.framesRunning == 1 && !first && !f.scope->isTopFunction()) script_eval::stopSync(true);
        running = false;
        if (--f.framesRunning == 0) f.scope->exeEnd();
    }
    FunPack& f;
    FunPack* outer;
    bool running = true;
};

using StackFrame = script_eval::InlineItems<VariableStack, kMaxScriptArgs>;

// The parameters of a call, from the arguments given, as a call by steps binds them. Every argument is taken, in
// order, as a call by steps evaluates it: those for a parameter without a name and those beyond the parameters too.
template <typename Given> void bindFrame(const FunPack& f, StackFrame& frame, std::size_t count, Given given) {
    const std::size_t n = f.params.size();
    for (std::size_t i = 0; i < std::max(n, count); ++i) {
        Value value = i < count ? given(i) : Value();
        const script_eval::Symbol symbol = i < n ? f.paramSymbols[i] : 0;
        if (symbol) frame.push(VariableStack{NoValue::isBlank(value) ? Value() : std::move(value), symbol});
    }
}

// Stops a run on the native stack whose stack runs low; a run by steps reports it.
[[gnu::always_inline]] inline void checkSyncStack() {
    if (!script_eval::tStackFloor) script_eval::tStackFloor = script_eval::findStackFloor();
    if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < script_eval::tStackFloor)
        script_eval::stopSync(true);
}

// A call of a function that runs on the native stack, its parameters bound. Counts as a step, as a call by steps
// does, and stops where that call would wait or nest too deep (its caller has checked the stack). A call of the
// function that runs in `caller`, on its behalf, runs in the caller's run with the caller's state kept aside.
[[gnu::always_inline]] inline Value runOnStack(FunPack& f, ScriptRunTimeLib* lib, StackFrame& frame, const Value& bound,
                                               VarnAstVisitor* caller) {
    if (lib->closed()) throw RunCancelled();
    if (script_eval::stepDue()) {
        // The turn comes with the first step of the run by steps.
        script_eval::tSteps = kStepsPerClockCheck;
        script_eval::stopSync(false);
    }
    if (script_eval::tCallDepth >= kMaxEvalDepth) script_eval::stopSync(true);
    StackCall call(f);
    if (caller && caller->function == &f && bound.isNull() && caller->trace.triggerComponent.isNull()) {
        VarnAstVisitor& v = *caller;
        VariableStack* const outerFrame = v.trace.frame;
        const std::uint32_t outerSize = v.trace.frameSize;
        const bool flags[] = {v.isReturn, v.isBreak, v.isContinue};
        Value outerReturn = std::move(v.returnValue);
        v.isReturn = v.isBreak = v.isContinue = false;
        v.returnValue = Value();
        v.trace.frame = frame.data();
        v.trace.frameSize = static_cast<std::uint32_t>(frame.size());
        Counting depth(script_eval::tCallDepth);
        Value result = script_eval::runStackBody(*f.stackBody, v);
        v.trace.frame = outerFrame;
        v.trace.frameSize = outerSize;
        v.isReturn = flags[0];
        v.isBreak = flags[1];
        v.isContinue = flags[2];
        v.returnValue = std::move(outerReturn);
        call.end(false);
        return result;
    }
    VarnAstVisitor run(f.scope, lib, f.codeFile, bound, f.event);
    run.function = &f;
    run.trace.frame = frame.data();
    run.trace.frameSize = static_cast<std::uint32_t>(frame.size());
    Counting depth(script_eval::tCallDepth);
    Value result = script_eval::runStackBody(*f.stackBody, run);
    call.end(!caller);
    return result;
}

// The first call of a run on the native stack, from a run by steps or the host: its value, or nothing when the run
// stopped and the call must run by steps. Arguments stay with the caller.
std::optional<Value> tryOnStack(FunPack& f, ScriptRunTimeLib* lib, std::span<Value> args, const Value& bound) {
    if (script_eval::tSyncDepth || !runsOnStack(f)) return std::nullopt;
    Counting sync(script_eval::tSyncDepth);
    try {
        checkSyncStack();
        StackFrame frame;
        bindFrame(f, frame, args.size(), [args](std::size_t i) { return args[i]; });
        return runOnStack(f, lib, frame, bound, nullptr);
    } catch (const SyncStop&) {
    } catch (const RunCancelled&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A failure that no handler of the body took: the run by steps meets it where it reports it.
        f.onStack = FunPack::OnStack::No;
    }
    return std::nullopt;
}

// A run that waits for a host call steps aside, and has returned to the event loop when it goes on: its time
// starts afresh.
Eval<Value> awaitTask(base::Ref<base::Function>, QCoro::Task<Value> task) {
    script_eval::RunState* const run = script_eval::stepAside(true);
    std::optional<Value> result;
    std::exception_ptr failure;
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    script_eval::stepBack(run);
    script_eval::startTurn();
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*result);
}

Eval<Value> awaitPending(base::Ref<base::Function>, Value result) {
    script_eval::RunState* const run = script_eval::stepAside(true);
    std::exception_ptr failure;
    try {
        while (auto* pending = result.asObject<PendingValue>()) {
            base::Completer<Value> completer = pending->completer;
            result = co_await completer;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    script_eval::stepBack(run);
    script_eval::startTurn();
    if (failure) std::rethrow_exception(failure);
    co_return result;
}

} // namespace

FunPack::FunPack(BlockRef scope, std::shared_ptr<ScriptRunTimeLib> app, const Node* body, Value codeFile, QString name,
                 const Node* paramList)
    : body(body)
    , name(std::move(name))
    , scope(std::move(scope))
    , app(app)
    , codeFile(std::move(codeFile))
    , appObject_(app.get()) {
    if (paramList)
        for (const Node* p : paramList->children(Role::Parameter)) {
            params.push_back(p);
            const Node* nameNode = parameterName(p);
            paramSymbols.push_back(nameNode ? script_eval::nodeSymbol(nameNode) : 0);
            if (p->kind == Kind::DefaultFormalParameter && p->child(Role::DefaultValue)) hasDefaults = true;
        }
    if (this->name.startsWith(u"__")) {
        const auto parts = QStringView(this->name).mid(2).split(u'_');
        if (parts.size() == 2) {
            boundComponent = isCpeMethod(*app, parts[0], parts[1]);
            if (!boundComponent.isNull()) event = parts[1].toString();
        }
    }
}

void FunPack::refuseTooDeep(const Node* declaration, std::uint32_t offset, int depth) {
    tooDeep = declaration;
    tooDeepOffset = offset;
    tooDeepDepth = depth;
    onStack = OnStack::No;
}

Eval<Value> FunPack::invoke(std::span<Value> args, Value bound) {
    if (app.expired()) throw RunCancelled();
    ScriptRunTimeLib* lib = appObject_;
    if (!args.empty() && args[0].isObject()) {
        if (auto target = lib->host().editMethodTarget(args[0])) {
            boundComponent = *target;
            return Eval<Value>::ready(Value(base::Ref<base::Function>(this)));
        }
    }
    if (bound.isNull()) bound = boundComponent;
    if (tooDeep) [[unlikely]] {
        VarnAstVisitor run(scope, lib, codeFile, bound, event);
        reportTooDeep(run.trace, tooDeep, {tooDeepOffset, tooDeepDepth});
        return Eval<Value>::ready(Value());
    }
    if (std::optional<Value> done = tryOnStack(*this, lib, args, bound)) return Eval<Value>::ready(std::move(*done));
    auto call = std::make_unique<CallRun>(this, args, lib, std::move(bound));
    CallRun* c = call.get();
    Eval<Value> step = startCall(c);
    if (step.done()) return Eval<Value>::ready(step.await_resume());
    call->keep = base::Ref<FunPack>(this);
    call->keepApp = app.lock();
    return keepWhileWaiting(std::move(call), std::move(step));
}

QCoro::Task<Value> FunPack::invoke(ScriptArgs args, std::shared_ptr<Component> bound) {
    const base::Ref<FunPack> keep(this);
    Value component;
    if (bound) component = Value::weak(*bound);
    std::vector<Value> given(args.begin(), args.end());
    // A run the engine starts: its time starts here, not at the last run's.
    if (const auto lib = app.lock(); !lib || lib->keepsTooMuch()) co_return Value();
    const script_eval::RunScope run(appObject_);
    try {
        co_return co_await invoke(given, std::move(component));
    } catch (const RunCancelled&) {
        // The application closed while the run waited: nothing failed, and no one is left to answer.
    } catch (const DepthExceeded& e) {
        // The engine's call is the run's entry: the one depth report is shown here, as a run's entry shows it.
        if (auto lib = app.lock()) lib->host().tips(e.report(), u"e"_s);
    }
    co_return Value();
}

Value FunPack::callBound(std::span<const Value> positional, const base::Map* named, std::shared_ptr<Component> bound) {
    if (named && !named->isEmpty()) wrongCall(u"NoSuchMethodError: Closure call with named arguments: ", *this);
    if (positional.size() > static_cast<std::size_t>(kMaxScriptArgs))
        wrongCall(u"NoSuchMethodError: Closure call with too many arguments: ", *this);
    std::vector<Value> given(positional.begin(), positional.end());
    Eval<Value> run = invoke(given, bound ? Value::weak(*bound) : Value());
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

Eval<Value> callValue(const Value& callee, std::span<Value> positional, const base::Map* named, ScriptRunTimeLib* app) {
    base::Function* fn = callee.asFunction();
    if (!fn) notCallable(callee);
    // Both classes are final: comparing types is enough, and cheaper than a cast search on every call.
    if (typeid(*fn) == typeid(FunPack)) {
        auto* script = static_cast<FunPack*>(fn);
        if (named && !named->isEmpty()) wrongCall(u"NoSuchMethodError: Closure call with named arguments: ", *script);
        if (positional.size() > static_cast<std::size_t>(kMaxScriptArgs))
            wrongCall(u"NoSuchMethodError: Closure call with too many arguments: ", *script);
        return script->invoke(positional);
    }
    base::Ref<base::Function> keep(fn);
    if (typeid(*fn) == typeid(script::HostFunction) && app) {
        const auto* host = static_cast<const script::HostFunction*>(fn);
        script::CallResult called = host->invoke(app->callContext(), positional, named);
        script_eval::afterHostCall();
        if (!called.isPending()) return Eval<Value>::ready(called.takeValue());
        return awaitTask(std::move(keep), called.takePending());
    }
    Value result = fn->call(positional, named);
    script_eval::afterHostCall();
    if (!result.asObject<PendingValue>()) return Eval<Value>::ready(std::move(result));
    return awaitPending(std::move(keep), std::move(result));
}

namespace script_eval {

void stopSync(bool blame) {
    if (blame && tStackCallee) tStackCallee->onStack = FunPack::OnStack::No;
    throw SyncStop();
}

Value callOnStack(const Code& call, VarnAstVisitor& v) {
    // Before the arguments, which may be calls that nest here: a run by steps reports what is too deep.
    checkSyncStack();
    // The common callee, a function of the table, is read where it lies: nothing on the stack writes the table.
    Value named;
    const Value* callee = nullptr;
    if (!everHeld(call.symbol))
        if (ScriptRunTimeLib::Entry* entry = v.trace.app->remembered(call.symbol)) callee = &entry->value;
    if (!callee) {
        named = stackCallee(call, v);
        callee = &named;
    }
    const Code* const* args = call.list;
    const std::uint32_t count = call.count;
    base::Function* fn = callee->asFunction();
    if (!fn || typeid(*fn) != typeid(FunPack)) stopSync(true);
    auto* f = static_cast<FunPack*>(fn);
    if (!runsOnStack(*f)) stopSync(true);
    // The caller's application is alive while it runs.
    if (f->appObject() != v.trace.app && f->app.expired()) throw RunCancelled();
    // Arguments after the callee: nothing here changes what either reads.
    StackFrame frame;
    bindFrame(*f, frame, count, [args, &v](std::size_t i) {
        Value value = args[i]->pure(*args[i], v);
        // A call that names its edit target, whose first argument is an object, asks the host.
        if (i == 0 && value.isObject()) stopSync(true);
        return value;
    });
    return runOnStack(*f, f->appObject(), frame, f->boundComponent, &v);
}

} // namespace script_eval

QCoro::Task<Value> callFunction(Value callee, std::vector<Value> positional) {
    const script_eval::RunScope run;
    co_return co_await callValue(callee, positional, nullptr, nullptr);
}
