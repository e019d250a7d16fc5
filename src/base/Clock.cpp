/*
 * Supplies time and timers in two forms: one reads the system clocks and fires through Qt's event
 * loop, the other keeps a counter that moves only when it is advanced. In both, a started timer is
 * a shared state that its handles also hold, so cancelling a handle reaches whichever kind it
 * belongs to. Callbacks run through guardCallback. Which clock callers get depends on one
 * process-wide pointer, which overrides swap and restore.
 */
#include "base/Clock.h"

#include "base/Uncaught.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

namespace base {

using std::chrono::milliseconds;

void TimerHandle::cancel() const {
    if (state_ && state_->active) state_->cancel();
}

// ---- QtClock

namespace {

// Lives while pending through its QTimer's connection; the QTimer goes with the last firing or the cancel. The
// QTimer is the application's child, so that timers still pending when the application goes are freed with it
// instead of holding themselves for ever.
struct QtTimer final : detail::TimerState, std::enable_shared_from_this<QtTimer> {
    // Null once the application has deleted it.
    QPointer<QTimer> timer;
    Clock::Task task;
    Clock::PeriodicTask periodicTask;

    void cancel() override {
        active = false;
        stop();
    }

    // Runs inside the QTimer's own timeout when a task cancels itself, hence deleteLater instead
    // of delete. Clearing the pointer makes a second call do nothing.
    void stop() {
        if (timer) {
            timer->stop();
            timer->deleteLater();
            timer = nullptr;
        }
    }

    void fire() {
        auto keep = shared_from_this();
        ++tick;
        if (periodic) {
            guardCallback(u"a timer", [&] { periodicTask(TimerHandle(keep)); });
            return;
        }
        // Inactive before the task runs, so its handles already say so. Moving the task to a local
        // frees its captures after this run, even if handles live on.
        active = false;
        auto run = std::move(task);
        stop();
        guardCallback(u"a timer", run);
    }

    static std::shared_ptr<QtTimer> start(milliseconds delay, bool periodic) {
        auto t = std::make_shared<QtTimer>();
        t->periodic = periodic;
        QCoreApplication* app = QCoreApplication::instance();
        // A QObject's parent must live in the same thread, so a timer started off the
        // application's thread gets none.
        t->timer = new QTimer(app && app->thread() == QThread::currentThread() ? app : nullptr);
        t->timer->setTimerType(Qt::PreciseTimer);
        t->timer->setSingleShot(!periodic);
        // This captured reference keeps the state alive when the caller drops the handle; it goes
        // when the QTimer is deleted.
        QObject::connect(t->timer, &QTimer::timeout, t->timer, [keep = t] { keep->fire(); });
        t->timer->start(std::max(delay, milliseconds(periodic ? 1 : 0)));
        return t;
    }
};

} // namespace

std::int64_t QtClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

std::int64_t QtClock::nowUs() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t QtClock::steadyUs() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t QtClock::threadCpuUs() const {
    timespec t{};
    // Falls back to elapsed time if the thread's clock cannot be read.
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return steadyUs();
    return std::int64_t(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

TimerHandle QtClock::singleShot(milliseconds delay, Task task) {
    auto t = QtTimer::start(delay, false);
    // Setting the task after the start is in time: the timeout comes from this thread's event
    // loop, which cannot run before we return.
    t->task = std::move(task);
    return TimerHandle(std::move(t));
}

TimerHandle QtClock::periodic(milliseconds interval, PeriodicTask task) {
    auto t = QtTimer::start(interval, true);
    t->periodicTask = std::move(task);
    return TimerHandle(std::move(t));
}

// ---- ManualClock

namespace {
struct ManualTimer;
}

struct ManualClock::Impl {
    std::int64_t startMs;
    std::int64_t elapsedUs = 0;
    std::uint64_t nextSeq = 0;
    std::vector<std::shared_ptr<ManualTimer>> timers;

    void add(const std::shared_ptr<ManualTimer>& t, std::int64_t delayUs);
    void remove(const ManualTimer* t);
};

namespace {

struct ManualTimer final : detail::TimerState, std::enable_shared_from_this<ManualTimer> {
    // Null once the timer has fired for good, was cancelled or lost its clock, so a late cancel
    // touches no clock.
    ManualClock::Impl* owner = nullptr;
    // Counted on the clock's elapsedUs scale, not in wall time.
    std::int64_t dueUs = 0;
    std::int64_t intervalUs = 0;
    std::uint64_t seq = 0;
    Clock::Task task;
    Clock::PeriodicTask periodicTask;

    void cancel() override {
        active = false;
        // Drops the clock's reference; the handle being cancelled still holds this object for the
        // next line.
        if (owner) owner->remove(this);
        owner = nullptr;
    }
};

bool firesBefore(const std::shared_ptr<ManualTimer>& a, const std::shared_ptr<ManualTimer>& b) {
    return a->dueUs != b->dueUs ? a->dueUs < b->dueUs : a->seq < b->seq;
}

} // namespace

void ManualClock::Impl::add(const std::shared_ptr<ManualTimer>& t, std::int64_t delayUs) {
    t->owner = this;
    t->dueUs = elapsedUs + std::max<std::int64_t>(delayUs, 0);
    t->seq = nextSeq++;
    timers.push_back(t);
}

void ManualClock::Impl::remove(const ManualTimer* t) {
    std::erase_if(timers, [t](const auto& p) { return p.get() == t; });
}

ManualClock::ManualClock(std::int64_t startMs)
    : impl_(std::make_unique<Impl>()) {
    impl_->startMs = startMs;
}

ManualClock::~ManualClock() {
    for (const auto& t : impl_->timers)
        t->owner = nullptr;
}

std::int64_t ManualClock::nowMs() const {
    return impl_->startMs + impl_->elapsedUs / 1000;
}

std::int64_t ManualClock::nowUs() const {
    return impl_->startMs * 1000 + impl_->elapsedUs;
}

TimerHandle ManualClock::singleShot(milliseconds delay, Task task) {
    auto t = std::make_shared<ManualTimer>();
    t->task = std::move(task);
    impl_->add(t, delay.count() * 1000);
    return TimerHandle(std::move(t));
}

TimerHandle ManualClock::periodic(milliseconds interval, PeriodicTask task) {
    auto t = std::make_shared<ManualTimer>();
    t->periodic = true;
    // The 1 ms floor also lets advance() end: with an interval of 0 the timer would stay due for
    // ever.
    t->intervalUs = std::max<std::int64_t>(interval.count(), 1) * 1000;
    t->periodicTask = std::move(task);
    impl_->add(t, t->intervalUs);
    return TimerHandle(std::move(t));
}

void ManualClock::advance(std::chrono::microseconds by) {
    Impl& d = *impl_;
    const std::int64_t target = d.elapsedUs + std::max<std::int64_t>(by.count(), 0);
    // Searches afresh each round, since a task may start or cancel timers and so change the
    // vector.
    for (;;) {
        const auto next = std::min_element(d.timers.begin(), d.timers.end(), firesBefore);
        if (next == d.timers.end() || (*next)->dueUs > target) break;
        const std::shared_ptr<ManualTimer> t = *next;
        d.elapsedUs = std::max(d.elapsedUs, t->dueUs);
        ++t->tick;
        if (t->periodic) {
            // Rescheduled before the task runs, so that the task can cancel it. Counting from the
            // due time keeps every firing: a 10 ms timer advanced by 35 ms fires at 10, 20 and 30,
            // and is next due at 40. The new seq puts it behind timers already waiting for that
            // moment.
            t->dueUs += t->intervalUs;
            t->seq = d.nextSeq++;
            // Each firing runs a fresh copy, so changes a mutable task makes to its own captures
            // do not carry over.
            auto run = t->periodicTask;
            guardCallback(u"a timer", [&] { run(TimerHandle(t)); });
        } else {
            t->active = false;
            t->owner = nullptr;
            // Erased before the task runs: a timer started by the task could invalidate the
            // iterator.
            d.timers.erase(next);
            auto run = std::move(t->task);
            guardCallback(u"a timer", run);
        }
    }
    d.elapsedUs = target;
}

int ManualClock::pendingCount() const {
    return static_cast<int>(impl_->timers.size());
}

std::optional<std::chrono::microseconds> ManualClock::untilNextDue() const {
    const Impl& d = *impl_;
    const auto next = std::min_element(d.timers.begin(), d.timers.end(), firesBefore);
    if (next == d.timers.end()) return std::nullopt;
    return std::chrono::microseconds(std::max<std::int64_t>((*next)->dueUs - d.elapsedUs, 0));
}

// ---- the current clock

namespace {
// Returns a reference to the pointer, so overrides can write it.
Clock*& installed() {
    static Clock* clock = nullptr;
    return clock;
}
} // namespace

Clock& currentClock() {
    static QtClock system;
    Clock* c = installed();
    return c ? *c : system;
}

ClockOverride::ClockOverride(Clock& clock)
    : previous_(installed()) {
    // Only the address is kept: the clock must outlive the override.
    installed() = &clock;
}

ClockOverride::~ClockOverride() {
    // Nested overrides must end in reverse order, as scopes do, or an earlier clock is put back
    // too soon.
    installed() = previous_;
}

} // namespace base
