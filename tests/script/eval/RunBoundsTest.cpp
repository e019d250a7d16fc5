#include "ScriptFixture.h"
#include "base/Clock.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A timer whose callback fails at every tick shows its failure once; the ticks after it are counted, with a line
// at 10, 100 and 1000 repeats, so that a failing 1 ms timer costs a count a tick instead of a toast.
TEST(RunBounds, ATimerFailingAtEveryTickIsReportedOnceThenCounted) {
    base::ManualClock clock;
    base::ClockOverride use(clock);
    ScriptApp app;
    app.load(u"var ok = 0;\nmain() { timer(1, (t, n) { throw 'x'; }); timer(0, (t, n) { missing(); });"
             u" timer(-5, (t, n) { ok = ok + 1; }); }"_s);
    app.call(u"main"_s);
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(app.var(u"ok"_s).toInt(), 1000);
    // Each failure is a log line or two and a red toast, once.
    EXPECT_EQ(app.host->toasts.size(), 2) << app.host->toasts.join(u'|').toStdString();
    QStringList counted;
    for (const QString& line : app.host->logs)
        if (line.startsWith(u"定时器回调重复出错"_s)) counted << line;
    EXPECT_EQ(counted, QStringList({u"定时器回调重复出错，同样的报告已略去 10 次"_s,
                                    u"定时器回调重复出错，同样的报告已略去 10 次"_s,
                                    u"定时器回调重复出错，同样的报告已略去 100 次"_s,
                                    u"定时器回调重复出错，同样的报告已略去 100 次"_s}))
        << app.host->logs.join(u'|').toStdString();
    EXPECT_LE(app.host->logs.size(), 4 + 4);
}

} // namespace
