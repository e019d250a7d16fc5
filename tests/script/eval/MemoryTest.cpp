#include "ScriptFixture.h"
#include "base/Sanitizer.h"
#include "script/eval/Eval.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Address space in use now, from the kernel's own account.
rlim_t addressSpaceInUse() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) return line.mid(7).trimmed().split(' ').front().toULongLong() * 1024;
    return 0;
}

// Caps the address space a little above what is in use, as `ulimit -v` does, until it goes.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(rlim_t headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        const rlimit cap{addressSpaceInUse() + headroom, saved_.rlim_max};
        active_ = cap.rlim_cur > headroom && setrlimit(RLIMIT_AS, &cap) == 0;
    }
    ~AddressSpaceCap() {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

} // namespace

TEST(Memory, AScriptThatExhaustsMemoryEndsWithOneReportAndTheNextRunWorks) {
    // The address-space cap that makes the allocation fail cannot hold beside the sanitizer's own reservations.
    if (VARN_ASAN) GTEST_SKIP() << "exhausting memory is not tried under AddressSanitizer";
    StaticTable extra;
    extra.emplace_back(u"push"_s, hostFunction([](std::span<const base::Value> a) {
                           a[0].asList()->append(a[1]);
                           return base::Value();
                       }));
    ScriptApp app(std::move(extra));
    app.load(uR"(
grow() {
  var rows = [];
  var i = 0;
  while (true) {
    push(rows, [i, 'row', {'k': i}]);
    i = i + 1;
  }
}
answer() {
  return 1 + 2;
}
)"_s);
    {
        AddressSpaceCap cap(64u << 20);
        ASSERT_TRUE(cap.active());
        app.call(u"grow"_s);
    }
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
    ASSERT_EQ(app.host->logs.size(), 1) << app.host->logs.mid(0, 3).join(u'\n').toStdString();
    EXPECT_TRUE(app.host->logs.front().contains(u"Out of Memory"_s));
    EXPECT_EQ(app.call(u"answer"_s).toInt(), 3);
}

// An application's table holds its functions; once nobody holds the application, table and functions go.
TEST(Memory, AnApplicationThatGoesTakesItsFunctionsWithIt) {
    std::weak_ptr<ScriptRunTimeLib> gone;
    {
        ScriptApp app;
        app.load(
            u"var n = 1;\nf() { return n; }\ng() { return f() + 1; }\nmain() { var h = () => g(); return h(); }"_s);
        EXPECT_EQ(app.call(u"main"_s).toInt(), 2);
        gone = app.lib;
    }
    EXPECT_TRUE(gone.expired());
}

// A closure kept in a top-level variable refers to the blocks that hold it; they go with the application anyway.
TEST(Memory, ClosuresInTopLevelVariablesGoWithTheApplication) {
    struct Token final : base::HostObject {
        explicit Token(bool& gone)
            : gone(gone) {}
        ~Token() override { gone = true; }
        QString typeName() const override { return u"Token"_s; }
        bool& gone;
    };
    bool gone = false;
    {
        StaticTable extra;
        extra.emplace_back(u"token"_s, hostFunction([&gone](std::span<const base::Value>) {
                               return base::Value(base::Ref<base::HostObject>(new Token(gone)));
                           }));
        ScriptApp app(std::move(extra));
        app.load(u"var kept = token();\nvar f = () => kept;\nvar g = (x) { return f(); };"_s);
        EXPECT_FALSE(gone);
    }
    EXPECT_TRUE(gone);
}

// A run waiting in `wait` when its application closes ends then, quietly: nothing waits on a clock that may never
// fire with the application in its frames.
TEST(Memory, ARunWaitingWhenItsApplicationClosesEndsAndLetsItGo) {
    base::ManualClock clock;
    const base::ClockOverride use(clock);
    std::weak_ptr<ScriptRunTimeLib> gone;
    {
        ScriptApp app;
        app.load(u"waiting() { print('before'); wait(60000); print('after'); }"_s);
        gone = app.lib;
        // Started and left to run on its own, as an event's run is.
        (void)runEvent(app.lib, app.lib->read(u"waiting"_s), {});
        EXPECT_EQ(app.printed, QStringList{u"before"_s});
        app.lib->close();
        EXPECT_EQ(clock.pendingCount(), 0);
        EXPECT_EQ(app.printed, QStringList{u"before"_s});
        EXPECT_TRUE(app.host->logs.isEmpty()) << app.host->logs.join(u'\n').toStdString();
        EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
    }
    EXPECT_TRUE(gone.expired());
}

// The wait still ends when its time has passed.
TEST(Memory, AWaitGoesOnWhenItsTimeHasPassed) {
    base::ManualClock clock;
    const base::ClockOverride use(clock);
    ScriptApp app;
    app.load(u"waiting() { wait(500); print('after'); }"_s);
    (void)runEvent(app.lib, app.lib->read(u"waiting"_s), {});
    clock.advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(app.printed.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(app.printed, QStringList{u"after"_s});
}

#if VARN_ASAN
namespace {

// Hands out the frame it is awaited in, and goes on at once.
struct HandOutFrame {
    std::coroutine_handle<>* frame;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> h) const noexcept {
        *frame = h;
        return false;
    }
    void await_resume() const noexcept {}
};

script_eval::Eval<int> stepHandingOutItsFrame(std::coroutine_handle<>* frame) {
    co_await HandOutFrame{frame};
    co_return 1;
}

} // namespace

// Frames go back to a pool; under the address checker a read of one that went back is reported like any freed memory.
TEST(MemoryDeathTest, AReadOfAFinishedStepsFrameIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::coroutine_handle<> frame;
            {
                const script_eval::Eval<int> finished = stepHandingOutItsFrame(&frame);
                EXPECT_TRUE(finished.done());
            }
            const volatile char first = *static_cast<const volatile char*>(frame.address());
            (void)first;
        },
        "heap-use-after-free");
}
#endif
