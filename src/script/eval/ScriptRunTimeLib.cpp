#include "script/eval/ScriptRunTimeLib.h"

#include "base/TextForm.h"
#include "base/routines/HostTable.h"
#include "platform/Settings.h"
#include "script/eval/AppBoundRoutines.h"
#include "script/eval/AppRequests.h"
#include "script/eval/EvalSupport.h"
#include "script/eval/FunPack.h"
#include "script/eval/ProvidedRoutines.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/StackTrace.h"
#include "script/eval/Values.h"
#include "script/eval/VarnAstVisitor.h"
#include "script/parser/Ast.h"

#include <algorithm>
#include <array>
#include <functional>
#include <new>
#include <optional>

using namespace Qt::Literals::StringLiterals;

using base::Value;

namespace {

// An application-bound function.
class BoundFunction final : public base::Function {
public:
    using Body = std::function<Value(std::span<const Value>)>;
    BoundFunction(QString name, Body body)
        : name_(std::move(name))
        , body_(std::move(body)) {}
    Value call(std::span<const Value> positional, const base::Map* named) override {
        if (named && !named->isEmpty())
            throw ScriptFailure(u"NoSuchMethodError: "_s + name_ + u" takes no named arguments"_s);
        return body_(positional);
    }
    QString textForm() const override { return u"Closure: "_s + name_; }

private:
    QString name_;
    Body body_;
};

class ScriptTimer final : public base::HostObject {
public:
    explicit ScriptTimer(base::TimerHandle handle)
        : handle(std::move(handle)) {}
    QString typeName() const override { return u"Timer"_s; }
    base::TimerHandle handle;
    ScriptHost::ReportMemo reports;
    // The tick last called with: a tick is called once, however late the clock fires.
    std::int64_t lastTick = 0;
    // The run of its call under way, while there is one.
    script_eval::RunState* call = nullptr;
    // Whether its call under way computes, without waiting, past a turn of the event loop: the next tick then
    // waits for the call to end, as a late periodic timer skips ticks, so that other timers and input get turns.
    bool computing() const noexcept { return call && call->spellId; }
};

// Marks the call of a timer under way for its life.
class TimerCall {
public:
    TimerCall(ScriptTimer& timer, script_eval::RunState& run)
        : timer_(timer)
        , run_(run) {
        timer_.call = &run;
    }
    TimerCall(const TimerCall&) = delete;
    TimerCall& operator=(const TimerCall&) = delete;
    // A call that waited may end after a later tick's call began.
    ~TimerCall() {
        if (timer_.call == &run_) timer_.call = nullptr;
    }

private:
    ScriptTimer& timer_;
    script_eval::RunState& run_;
};

Value fnValue(base::Ref<BoundFunction> f) {
    return Value(base::Ref<base::Function>(std::move(f)));
}

void checkCount(const QString& name, std::span<const Value> args, std::size_t required, std::size_t all) {
    if (args.size() < required || args.size() > all)
        throw ScriptFailure(u"NoSuchMethodError: "_s + name + u" was called with %1 arguments"_s.arg(args.size()));
}

// A failure that left a timer's callback; cancellation is quiet. A callback stopped for computing past the bound
// would be stuck again at the next tick: its timer stops for good, and the report says so.
void reportTimerFailure(ScriptRunTimeLib& lib, const Value& timer, std::exception_ptr failure) {
    ScriptHost& host = lib.host();
    try {
        std::rethrow_exception(failure);
    } catch (const StoppedAlong&) {
        lib.killTimer(timer);
    } catch (const RunCancelled&) {
    } catch (const RunawayStopped& e) {
        lib.killTimer(timer);
        host.tips(e.report() + u"\n定时器已停止，不再触发"_s, u"e"_s);
    } catch (const DepthExceeded& e) {
        host.tips(e.report(), u"e"_s);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(host);
    } catch (const std::exception& e) {
        host.logFailure(u"定时器回调执行出错\n"_s + failureText(e));
    }
}

QCoro::Task<void> runTimerCallback(std::weak_ptr<ScriptRunTimeLib> weakLib, Value callback, Value timer,
                                   std::int64_t tick) {
    auto lib = weakLib.lock();
    auto* own = timer.asObject<ScriptTimer>();
    if (!lib || !own) co_return;
    if (lib->keepsTooMuch()) co_return;
    // Before the call's steps, so that they go while it is still the run they count in.
    script_eval::RunScope scope(lib.get());
    const TimerCall marked(*own, scope.state);
    std::vector<Value> args{timer, Value(tick)};
    std::optional<script_eval::Eval<Value>> run;
    {
        // What the callback reports up to its first wait is measured against what its earlier ticks reported.
        ScriptHost::MemoScope memo(lib->host(), own->reports);
        try {
            run.emplace(callValue(callback, args, nullptr, lib.get()));
            if (run->done()) run->await_resume();
        } catch (...) {
            reportTimerFailure(*lib, timer, std::current_exception());
            run.reset();
        }
    }
    if (!run || run->done()) co_return;
    std::exception_ptr failure;
    try {
        co_await std::move(*run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) reportTimerFailure(*lib, timer, failure);
}

} // namespace

ScriptRunTimeLib::ScriptRunTimeLib(std::shared_ptr<ScriptHost> host)
    : host_(std::move(host))
    , startBytes_(script_eval::memoryInUse()) {
    const platform::Settings& settings = platform::settings();
    bool ok = false;
    const qlonglong ms = settings.value(QLatin1String(platform::keys::scriptRunLimitMs)).toLongLong(&ok);
    if (ok && ms > 0) limits_.timeUs = ms * 1000;
    const qlonglong mb = settings.value(QLatin1String(platform::keys::scriptMemoryLimitMb)).toLongLong(&ok);
    if (ok && mb > 0) limits_.memoryBytes = std::int64_t(mb) << 20;
    const qlonglong kept = settings.value(QLatin1String(platform::keys::scriptKeptMemoryLimitMb)).toLongLong(&ok);
    if (ok && kept > 0) limits_.keptBytes = std::int64_t(kept) << 20;
}

bool ScriptRunTimeLib::keepsTooMuch() {
    if (closed_) return true;
    const std::int64_t nowUs = base::currentClock().steadyUs();
    if (startBytes_ >= 0 && nowUs - keptLookedAtUs_ < std::int64_t(kTurnAfterMs) * 1000) return false;
    keptLookedAtUs_ = nowUs;
    const std::int64_t inUse = script_eval::memoryInUse();
    if (startBytes_ < 0) startBytes_ = inUse;
    if (inUse - startBytes_ <= limits_.keptBytes) return false;
    // What the scripts keep stays theirs until the application closes, but it grows no more.
    host().tips(u"应用的脚本占用内存超过%1 MB，脚本已全部停止"_s.arg(limits_.keptBytes >> 20), u"e"_s);
    close();
    return true;
}

// A top-level variable that holds a closure keeps the closure's blocks, and with them itself, alive: nothing runs
// once the application is gone, so its blocks are emptied to let them all go.
ScriptRunTimeLib::~ScriptRunTimeLib() {
    for (const BlockRef& block : blocks_)
        block->clear();
}

void ScriptRunTimeLib::keepBlock(const BlockRef& block) {
    if (block && std::find(blocks_.begin(), blocks_.end(), block) == blocks_.end()) blocks_.push_back(block);
}

// The script timers, bound to the application's table: `timer(period, callback)` and `timerKill(timer)`.
StaticTable ScriptRunTimeLib::timerRoutines(const std::weak_ptr<ScriptRunTimeLib>& weak) {
    StaticTable out;
    out.emplace_back(u"timer"_s, fnValue(base::makeRef<BoundFunction>(u"timer"_s, [weak](std::span<const Value> a) {
                         checkCount(u"timer"_s, a, 2, 2);
                         auto self = weak.lock();
                         if (!self) throw RunCancelled();
                         if (!a[0].isInt())
                             throw ScriptFailure(u"type '"_s + a[0].typeName() + u"' is not a subtype of type 'int'"_s);
                         return self->startTimer(a[0].toInt(), a[1]);
                     })));
    out.emplace_back(u"timerKill"_s,
                     fnValue(base::makeRef<BoundFunction>(u"timerKill"_s, [weak](std::span<const Value> a) {
                         checkCount(u"timerKill"_s, a, 1, 1);
                         if (auto self = weak.lock()) self->killTimer(a[0]);
                         return Value();
                     })));
    return out;
}

std::shared_ptr<ScriptRunTimeLib> ScriptRunTimeLib::create(std::shared_ptr<ScriptHost> host, const StaticTable& extra) {
    std::shared_ptr<ScriptRunTimeLib> lib(new ScriptRunTimeLib(std::move(host)));
    std::weak_ptr<ScriptRunTimeLib> weak = lib;
    for (const auto& [name, routine] : appBoundRoutines())
        lib->registerBound(name, routine);
    for (const auto& [name, routine] : timerRoutines(weak))
        lib->registerBound(name, routine);
    for (const auto& [name, routine] : appRequestRoutines(RoutinePlace::BeforeStaticTable, weak))
        lib->registerBound(name, routine);
    for (const script::HostEntry& e : script::varnRunTimeLib())
        lib->define(e.name, e.value);
    for (const auto& [name, value] : providedRoutines())
        lib->define(name, value);
    for (const auto& [name, value] : extra)
        lib->define(name, value);
    for (const auto& [name, routine] : appRequestRoutines(RoutinePlace::AfterStaticTable, weak))
        lib->registerBound(name, routine);
    return lib;
}

void ScriptRunTimeLib::registerBound(const QString& name, Value fun) {
    index_.insert(Value(name), Value(entries_.size()));
    entries_.push_back({name, Entry{std::move(fun), true}});
}

ScriptRunTimeLib::Entry* ScriptRunTimeLib::find(QStringView name) {
    const Value* at = index_.find(name);
    return at ? &entries_[static_cast<std::size_t>(at->toInt())].second : nullptr;
}

ScriptRunTimeLib::Entry* ScriptRunTimeLib::find(script_eval::Symbol symbol, QStringView name) {
    if (Entry* entry = remembered(symbol)) return entry;
    // Entries are only ever added: a name missed since the last addition is still missing.
    if (symbol && symbol < missedAt_.size() && missedAt_[symbol] == entries_.size() + 1) return nullptr;
    const Value* at = index_.find(name);
    if (!at) {
        if (!symbol) return nullptr;
        if (symbol >= missedAt_.size()) missedAt_.resize(symbol + 64, 0);
        missedAt_[symbol] = entries_.size() + 1;
        return nullptr;
    }
    const auto position = static_cast<std::size_t>(at->toInt());
    if (symbol >= bySymbol_.size()) bySymbol_.resize(symbol + 64, 0);
    bySymbol_[symbol] = static_cast<std::uint32_t>(position + 1);
    return &entries_[position].second;
}

void ScriptRunTimeLib::rememberAlias(script_eval::Symbol symbol, std::uint64_t aliasChanges, Value component) {
    if (!symbol || !aliasChanges) return;
    if (symbol >= seenAliases_.size()) seenAliases_.resize(symbol + 64);
    seenAliases_[symbol] = {aliasChanges, entries_.size(), std::move(component)};
}

Value ScriptRunTimeLib::read(QStringView name) {
    Entry* entry = find(name);
    return entry ? entry->value : Value();
}

void ScriptRunTimeLib::define(const QString& name, Value value) {
    if (Entry* entry = find(name)) {
        *entry = Entry{std::move(value), false};
        return;
    }
    index_.insert(Value(name), Value(entries_.size()));
    entries_.push_back({name, Entry{std::move(value), false}});
}

void ScriptRunTimeLib::assign(Entry& entry, Value value) {
    entry.value = std::move(value);
}

Value ScriptRunTimeLib::startTimer(std::int64_t milliseconds, Value callback) {
    auto timer = base::makeRef<ScriptTimer>(base::TimerHandle());
    Value timerValue(base::Ref<base::HostObject>(timer.get()));
    std::weak_ptr<ScriptRunTimeLib> weak = weak_from_this();
    // The timer refers to itself weakly so that a killed timer can go.
    base::HostObject* raw = timer.get();
    // Ticks closer than a frame come once a frame, as a periodic timer that is late skips ticks: a thousand 1 ms
    // timers cannot fill the event loop. The tick still counts the intervals gone by since the start, in the time
    // the timers themselves keep.
    constexpr std::int64_t kShortestMs = 16;
    const std::int64_t asked = std::max<std::int64_t>(milliseconds, 1);
    const std::int64_t startUs = base::currentClock().nowUs();
    timer->handle =
        base::currentClock().periodic(std::chrono::milliseconds(std::max(asked, kShortestMs)),
                                      [weak, callback, raw, asked, startUs](const base::TimerHandle& handle) {
                                          auto self = weak.lock();
                                          if (!self || self->closed()) {
                                              handle.cancel();
                                              return;
                                          }
                                          const std::int64_t gone =
                                              (base::currentClock().nowUs() - startUs) / 1000 / asked;
                                          for (const Value& t : self->timers_) {
                                              if (t.asObject() != raw) continue;
                                              auto* own = static_cast<ScriptTimer*>(raw);
                                              const std::int64_t tick = std::max(handle.tick(), gone);
                                              if (own->computing() || tick <= own->lastTick) return;
                                              own->lastTick = tick;
                                              runTimerCallback(weak, callback, t, tick);
                                              return;
                                          }
                                      });
    timers_.push_back(timerValue);
    return timerValue;
}

void ScriptRunTimeLib::stopSpell() {
    endSpell();
    if (stopping_) return;
    stopping_ = true;
    std::weak_ptr<ScriptRunTimeLib> weak = weak_from_this();
    base::currentClock().post([weak] {
        if (auto self = weak.lock()) self->stopping_ = false;
    });
}

void ScriptRunTimeLib::killTimer(const Value& timer) {
    auto* t = timer.asObject<ScriptTimer>();
    if (!t) return;
    t->handle.cancel();
    std::erase_if(timers_, [t](const Value& v) { return v.asObject() == t; });
}

base::Ref<ScriptFunction> ScriptRunTimeLib::function(const QString& name) const {
    const Value* at = index_.find(name);
    if (!at) return {};
    const Value& value = entries_[static_cast<std::size_t>(at->toInt())].second.value;
    return base::Ref<ScriptFunction>(dynamic_cast<ScriptFunction*>(value.asFunction()));
}

void ScriptRunTimeLib::close() {
    if (closed_) return;
    closed_ = true;
    for (const Value& t : timers_)
        if (auto* timer = t.asObject<ScriptTimer>()) timer->handle.cancel();
    timers_.clear();
    auto pauses = std::move(pauses_);
    pauses_.clear();
    for (const base::Completer<bool>& pause : pauses)
        pause.complete(false);
}

QCoro::Task<bool> ScriptRunTimeLib::pause(std::chrono::milliseconds delay) {
    if (closed_) co_return false;
    std::erase_if(pauses_, [](const base::Completer<bool>& p) { return p.isCompleted(); });
    const base::Completer<bool> over;
    pauses_.push_back(over);
    const base::ScopedTimer timer = base::currentClock().singleShot(delay, [over] { over.complete(true); });
    co_return co_await over;
}

ScriptRunTimeLib* ScriptRunTimeLib::of(script::CallContext& context) {
    auto* own = dynamic_cast<Context*>(&context);
    return own ? &own->lib_ : nullptr;
}

void ScriptRunTimeLib::Context::tips(const Value& content, const QString& kind) {
    lib_.host().tips(base::textForm(content), kind);
}

QCoro::Task<Value> ScriptRunTimeLib::Context::callFunction(Value function, std::vector<Value> args) {
    if (lib_.closed()) throw RunCancelled();
    co_return co_await callValue(function, args, nullptr, &lib_);
}

namespace {
// A call that waits keeps its function; its arguments were taken when it started.
QCoro::Task<Value> finishWaitingCall(Value, script_eval::Eval<Value> run) {
    co_return co_await std::move(run);
}
} // namespace

script::CallResult ScriptRunTimeLib::Context::callFunctionNow(const Value& function, std::span<const Value> args) {
    if (lib_.closed()) throw RunCancelled();
    // Up to two arguments in place: routines call with an element, or two to compare.
    std::array<Value, 2> inPlace;
    std::vector<Value> many;
    std::span<Value> given;
    if (args.size() <= inPlace.size()) {
        std::copy(args.begin(), args.end(), inPlace.begin());
        given = std::span<Value>(inPlace.data(), args.size());
    } else {
        many.assign(args.begin(), args.end());
        given = many;
    }
    Value callee = function;
    script_eval::Eval<Value> run = callValue(callee, given, nullptr, &lib_);
    if (run.done()) return run.await_resume();
    return finishWaitingCall(std::move(callee), std::move(run));
}

bool ScriptHost::repeated(const QString& report) {
    if (!memo_) return false;
    if (std::find(memo_->shown.begin(), memo_->shown.end(), report) != memo_->shown.end()) {
        memo_->repeatedNow = true;
        return true;
    }
    // A timer whose reports keep changing shows them all; the memo stays small.
    constexpr std::size_t kKept = 16;
    if (memo_->shown.size() < kKept) memo_->shown.push_back(report);
    return false;
}

void ScriptHost::tips(const QString& text, const QString& kind) {
    if (!repeated(kind + u'|' + text)) showTips(text, kind);
}

void ScriptHost::redToast(const QString& text) {
    if (!repeated(u"toast|"_s + text)) showRedToast(text);
}

void ScriptHost::log(const QString& text) {
    if (!repeated(u"log|"_s + text)) writeLog(text);
}

void ScriptHost::logFailure(const QString& text) {
    if (!repeated(u"failure|"_s + text)) writeFailure(text);
}

ScriptHost::MemoScope::MemoScope(ScriptHost& host, ReportMemo& memo)
    : host_(host)
    , previous_(std::exchange(host.memo_, &memo)) {
    memo.repeatedNow = false;
}

ScriptHost::MemoScope::~MemoScope() {
    ReportMemo& memo = *host_.memo_;
    host_.memo_ = previous_;
    if (!memo.repeatedNow) return;
    // The count shows at 10, 100, 1000 ... repeats: a line now and then, never one a tick.
    const std::int64_t n = ++memo.repeatedRuns;
    std::int64_t power = 10;
    while (power < n)
        power *= 10;
    if (n == power) host_.writeLog(u"定时器回调重复出错，同样的报告已略去 %1 次"_s.arg(n));
}

void ScriptHost::setAlias(const QString&, const Value& component) {
    if (!component.isNull() && !isComponent(component))
        throw ScriptFailure(u"type '"_s + component.typeName() + u"' is not a subtype of type 'Component?'"_s);
}

void ScriptHost::setId(std::int64_t id, const Value& component) {
    setAlias(QString::number(id), component);
}

QString ScriptHost::showName(const Value& component) const {
    return base::textForm(component);
}
