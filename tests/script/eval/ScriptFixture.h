#pragma once
// A running application without an engine: a host that records every report, fake components, and helpers that
// run a script and read what it left.
#include "base/Clock.h"
#include "base/TextForm.h"
#include "script/eval/FunPack.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRun.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "script/eval/Values.h"
#include "script/eval/VarnAstVisitor.h"
#include "support/RunTask.h"

#include <QtCore/QStringList>

#include <ostream>

#include <map>
#include <memory>
#include <set>

class FakeComponent final : public base::WeakObject {
public:
    QString alias;
    std::int64_t id = 0;
    std::map<QString, base::Value> props;
    std::set<QString> events;
    QString source;
    BlockRef block;
    QStringList calls; // "update", "set text by btn1" ...
    QString typeName() const override { return QStringLiteral("FakeT"); }
};

class RecordingHost final : public ScriptHost {
public:
    QStringList tipsSeen;
    QStringList toasts;
    QStringList logs;
    std::vector<std::unique_ptr<FakeComponent>> components;
    QString appSource;

    FakeComponent& add(const QString& alias, std::int64_t id, std::set<QString> events = {}) {
        components.push_back(std::make_unique<FakeComponent>());
        auto& c = *components.back();
        c.alias = alias;
        c.id = id;
        c.events = std::move(events);
        return c;
    }
    static FakeComponent* fake(const base::Value& v) { return v.asWeak<FakeComponent>(); }

    std::optional<QString> appName() const override { return QStringLiteral("测试应用"); }
    std::optional<base::Value> componentByAlias(QStringView alias) override {
        for (auto& c : components)
            if (!c->alias.isEmpty() && c->alias == alias) return base::Value::weak(*c);
        return std::nullopt;
    }
    std::optional<base::Value> componentById(std::int64_t id) override {
        for (auto& c : components)
            if (c->id == id) return base::Value::weak(*c);
        return std::nullopt;
    }
    bool isComponent(const base::Value& v) const override { return fake(v) != nullptr; }
    QString showName(const base::Value& v) const override {
        if (auto* c = fake(v)) return c->alias.isEmpty() ? QStringLiteral("cpe") + QString::number(c->id) : c->alias;
        return base::textForm(v);
    }
    std::optional<base::Value> extendedMethod(const base::Value& v, QStringView name) override {
        auto* c = fake(v);
        if (name != u"update") return std::nullopt;
        return base::Value(base::Ref<base::Function>(new Callback([c](std::span<const base::Value>) {
            c->calls << QStringLiteral("update");
            return base::Value();
        })));
    }
    bool hasKey(const base::Value& v, QStringView name) override {
        ++hasKeyCalls;
        auto* c = fake(v);
        return c->props.count(name.toString()) || c->events.count(name.toString());
    }
    // Each fake component is a family of its own, since its keys are its own (and only ever grow).
    const void* memberFamily(const base::Value& v) const override {
        ++memberFamilyCalls;
        return fake(v);
    }
    mutable int memberFamilyCalls = 0;
    int keySlot(const base::Value& v, const QString& name) override {
        ++keySlotCalls;
        return extendedMethod(v, name) || !hasKey(v, name) ? -1 : 0;
    }
    int hasKeyCalls = 0;
    int keySlotCalls = 0;
    bool hasEvent(const base::Value& v, QStringView event) override { return fake(v)->events.count(event.toString()); }
    base::Value getValue(const base::Value& v, const QString& key, const base::Value&) override {
        return fake(v)->props[key];
    }
    void setValue(const base::Value& v, const QString& key, const base::Value& value,
                  const base::Value& trigger) override {
        auto* c = fake(v);
        c->props[key] = value;
        c->calls << QStringLiteral("set ") + key + QStringLiteral(" by ") + showName(trigger);
    }
    BlockRef topLevelBlock(const base::Value& v) override { return fake(v)->block; }
    QString sourceCode(const base::Value& v) const override {
        if (auto* c = fake(v)) return c->source;
        return appSource;
    }
    class EditInstance final : public base::HostObject {
    public:
        base::Value component;
        QString typeName() const override { return QStringLiteral("EditMethodInstance"); }
    };
    static base::Value editInstance(FakeComponent& c) {
        auto* e = new EditInstance;
        e->component = base::Value::weak(c);
        return base::Value(base::Ref<base::HostObject>(e));
    }
    std::optional<base::Value> editMethodTarget(const base::Value& v) const override {
        if (auto* e = v.asObject<EditInstance>()) return e->component;
        return std::nullopt;
    }
    void showTips(const QString& text, const QString& kind) override { tipsSeen << kind + u'|' + text; }
    void showRedToast(const QString& text) override { toasts << text; }
    void writeLog(const QString& text) override { logs << text; }

    // A host function for tests.
    class Callback final : public base::Function {
    public:
        explicit Callback(std::function<base::Value(std::span<const base::Value>)> f)
            : f_(std::move(f)) {}
        base::Value call(std::span<const base::Value> a, const base::Map*) override { return f_(a); }

    private:
        std::function<base::Value(std::span<const base::Value>)> f_;
    };
};

inline base::Value hostFunction(std::function<base::Value(std::span<const base::Value>)> f) {
    return base::Value(base::Ref<base::Function>(new RecordingHost::Callback(std::move(f))));
}

// A host function whose every call yields what `later` completes with.
inline base::Value waitsFor(base::Completer<base::Value> later) {
    return hostFunction([later](std::span<const base::Value>) {
        return base::Value(base::Ref<base::HostObject>(new PendingValue(later)));
    });
}

struct ScriptApp {
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<ScriptRunTimeLib> lib;
    BlockRef top = ListVariableStack::makeTop(QStringLiteral("顶级块"));
    QStringList printed;

    explicit ScriptApp(StaticTable extra = {}) {
        extra.emplace_back(QStringLiteral("print"), hostFunction([this](std::span<const base::Value> a) {
                               printed << (a.empty() ? QString() : base::textForm(a[0]));
                               return base::Value();
                           }));
        lib = ScriptRunTimeLib::create(host, extra);
    }
    void load(const QString& source) {
        host->appSource = source;
        testing_support::runTask(runCodeFile(lib, base::Value(), top, source));
    }
    base::Value var(const QString& name) {
        VariableStack* v = top->findVariable(name);
        return v ? v->value : base::Value(QStringLiteral("<absent>"));
    }
    base::Value call(const QString& name, std::vector<base::Value> args = {}) {
        return testing_support::runTask(runEvent(lib, lib->read(name), std::move(args)));
    }
};

// Qt timers, and time that moves only when a test moves it: how long a script runs, as the interpreter sees it,
// does not hang on how loaded the machine is.
class HeldTimeClock final : public base::Clock {
public:
    HeldTimeClock()
        : override_(*this) {}
    void advance(std::chrono::microseconds by) { us_ += by.count(); }
    // Moves the measuring clock on by a fixed step at every read: a run then takes as long as its reads say.
    void advanceOnEveryRead(std::chrono::microseconds by) { perRead_ = by.count(); }

    std::int64_t nowMs() const override { return us_ / 1000; }
    std::int64_t nowUs() const override { return us_; }
    std::int64_t steadyUs() const override { return us_ += perRead_; }
    // The run's processor time moves with its spans: all the held time is the script's own.
    std::int64_t threadCpuUs() const override { return us_ += perRead_; }
    base::TimerHandle singleShot(std::chrono::milliseconds delay, Task task) override {
        return timers_.singleShot(delay, std::move(task));
    }
    base::TimerHandle periodic(std::chrono::milliseconds interval, PeriodicTask task) override {
        return timers_.periodic(interval, std::move(task));
    }

private:
    base::QtClock timers_;
    mutable std::int64_t us_ = base::ManualClock::kDefaultStartMs * 1000;
    std::int64_t perRead_ = 0;
    base::ClockOverride override_;
};

// Timers of a manual clock that fire as the test advances it; spans and processor time that move by a fixed step at
// every read, so that a script computes for as long as its reads say while the timers' time stands still.
class ManualSpanClock final : public base::Clock {
public:
    explicit ManualSpanClock(std::chrono::microseconds perRead)
        : perRead_(perRead.count()) {}
    void advance(std::chrono::microseconds by) { manual_.advance(by); }
    // Held time read so far.
    std::int64_t spentUs() const { return us_; }

    std::int64_t nowMs() const override { return manual_.nowMs(); }
    std::int64_t nowUs() const override { return manual_.nowUs(); }
    std::int64_t steadyUs() const override { return us_ += perRead_; }
    std::int64_t threadCpuUs() const override { return us_ += perRead_; }
    base::TimerHandle singleShot(std::chrono::milliseconds delay, Task task) override {
        return manual_.singleShot(delay, std::move(task));
    }
    base::TimerHandle periodic(std::chrono::milliseconds interval, PeriodicTask task) override {
        return manual_.periodic(interval, std::move(task));
    }

private:
    base::ManualClock manual_;
    mutable std::int64_t us_ = 0;
    std::int64_t perRead_;
    base::ClockOverride override_{*this};
};

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
