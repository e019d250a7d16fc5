// Scripts run on the caller's stack until a call really waits; then the run goes on from the waiting point. Each
// program here waits at a different point of a different construct and must still give the value it gives
// without waits.
#include "ScriptFixture.h"

#include <gtest/gtest.h>

using base::Value;

namespace {

// wait(x) yields x in a later turn of the event loop.
Value waitLater(std::span<const Value> a) {
    // The posted lambda and the PendingValue each take a copy of done, and completing the one ends
    // the wait on the other. The argument is copied into x first because the span only views the
    // caller's arguments, and the lambda runs after this function has returned.
    base::Completer<Value> done;
    Value x = a.empty() ? Value() : a[0];
    base::currentClock().post([done, x] { done.complete(x); });
    return Value(base::Ref<base::HostObject>(new PendingValue(done)));
}

// The control for waitLater: the same value for the same arguments, but handed back in the call
// itself.
Value waitNot(std::span<const Value> a) {
    return a.empty() ? Value() : a[0];
}

struct WaitCase {
    const char* program; // declares main()
    const char* text;    // text form of main's result
};

class Waiting : public ::testing::TestWithParam<WaitCase> {};

TEST_P(Waiting, GivesTheSameValueWhetherOrNotTheCallWaits) {
    const WaitCase& c = GetParam();
    for (bool later : {false, true}) {
        // Each pass gets a fresh app, since some programs change their own script (f = null) and
        // would spoil the second pass.
        ScriptApp app({{QStringLiteral("wait"), hostFunction(later ? waitLater : waitNot)}});
        app.load(QString::fromUtf8(c.program));
        EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QString::fromUtf8(c.text))
            << c.program << (later ? " (waiting)" : " (at once)");
        EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
        EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'\n').toStdString();
        // The nesting count has to be back at zero on both paths, also when the run left the stack
        // at a wait and went on later.
        EXPECT_EQ(evalDepth(), 0);
    }
}

// The rows put the wait in an operand, a condition, an argument, a default value, an index, a
// comparator and so on. In the while row the bound waits again at each check and s = 0 + 1 + 2 =
// 3; l[wait(0)] += 2 turns [1, 2] into [3, 2]. In the listSort row the wait happens inside the
// comparator, while the sort is under way.
INSTANTIATE_TEST_SUITE_P(
    Table, Waiting,
    ::testing::Values(
        WaitCase{"main() { return wait(1) + 2; }", "3"}, WaitCase{"main() { return 2 + wait(1); }", "3"},
        WaitCase{"main() { return wait(false) && x; }", "false"}, WaitCase{"main() { return wait(null) ?? 3; }", "3"},
        WaitCase{"main() { var a = wait(1); var b = wait(2), c = 3; return a + b + c; }", "6"},
        WaitCase{"main() { var s = 0; var i = 0; while (i < wait(3)) { s = s + wait(i); i = i + 1; } return s; }", "3"},
        WaitCase{"main() { var r = 0; for (var i = 0; i < 3; i++) { r = r + wait(i); } return r; }", "3"},
        WaitCase{"main() { var r = ''; for (var e in wait([1, 2])) { r = r + '$e'; } return r; }", "12"},
        WaitCase{"f(a, [b = 2]) { return a + b; }\nmain() { return f(wait(1)); }", "3"},
        WaitCase{"f(a, [b = 2, c]) { return '$a$b$c'; }\nmain() { return f(1, wait(null), 3); }", "1null3"},
        WaitCase{"f(a, [b]) { return a + b; }\nmain() { return f(1, wait(2)); }", "3"},
        WaitCase{"f(a, [b = 0]) { return b; }\ng(x) => f(x, wait(x + 1));\nmain() { return g(2); }", "3"},
        WaitCase{"var k = 'k';\nf([d = wait(k)]) => d;\nmain() { return f(); }", "k"},
        WaitCase{"g() { wait(0); return 3; }\nmain() { var x = g(); return x; }", "3"},
        WaitCase{"f(a, b) { wait(0); return a - b; }\nmain() { return [f(5, 2), f(1, 1)]; }", "[3, 0]"},
        WaitCase{"f(n) { if (n < 1) return wait(0); return f(n - 1) + wait(n); }\nmain() { return f(3); }", "6"},
        WaitCase{"main() { var l = [3, 1, 2]; listSort(l, (a, b) => wait(a) - b); return l; }", "[1, 2, 3]"},
        WaitCase{"main() { var m = {}; m[wait('k')] = wait(3); return m['k']; }", "3"},
        WaitCase{"main() { var l = [wait(1), 2]; l[wait(0)] += 2; return l; }", "[3, 2]"},
        WaitCase{"main() { return '${wait(1)}-${wait(2)}'; }", "1-2"},
        WaitCase{"main() { if (wait(true)) { return wait(3); } return 0; }", "3"},
        WaitCase{"main() { if (wait(false)) return 0; else { var r = wait(4); return r - 1; } }", "3"},
        WaitCase{"main() { return wait(true) ? wait(3) : 0; }", "3"},
        WaitCase{"main() { var x = 1; x += wait(2); x++; return x; }", "4"},
        WaitCase{"main() { var m = {'a': {'b': 3}}; return wait(m)['a'].b; }", "3"},
        WaitCase{"main() { var f = (x) => wait(x) + 1; return f(2); }", "3"},
        WaitCase{"main() { var r = 0; switch (wait(2)) { case 1: r = 1; break; case 2: r = wait(3); } return r; }",
                 "3"},
        WaitCase{"fib(n) { if (n < 2) return wait(n); return fib(n - 1) + fib(n - 2); }\nmain() => fib(10);", "55"},
        // A function that lets go of the last reference to itself runs on to its end.
        WaitCase{"f() { f = null; var x = wait(1); return x + 1; }\nmain() { return f(); }", "2"},
        WaitCase{"main() { var g; g = () { g = null; return wait(3); }; return g(); }", "3"}));

TEST(Waiting, AScriptWithoutWaitsFinishesWithoutAnEventLoopTurn) {
    // However slowly the machine runs it, a script this short stays within one turn.
    HeldTimeClock clock;
    ScriptApp app;
    // fib(15) is 610 and the loop adds 0 to 19, which is 190, so main gives 800.
    app.load(QStringLiteral("fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
                            "main() { var s = 0; for (var i = 0; i < 20; i++) { s = s + i; } return fib(15) + s; }"));
    // runEvent is used instead of app.call so that the task can be looked at before runTask gets
    // to it. Being ready right after the start shows that the run didn't put itself off to a later
    // turn.
    auto task = runEvent(app.lib, app.lib->read(QStringLiteral("main")), {});
    EXPECT_TRUE(task.isReady());
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
    EXPECT_EQ(base::textForm(testing_support::runTask(std::move(task))), QStringLiteral("800"));
}

TEST(Waiting, AFailureAfterAWaitIsReportedAndTheRunGoesOn) {
    ScriptApp app({{QStringLiteral("wait"), hostFunction(waitLater)}});
    // The division fails once the wait has given 1. The failure ends that statement alone: main
    // still reaches its return, and the second wait gives 3.
    app.load(QStringLiteral("main() { var a = wait(1) ~/ 0; return wait(3); }"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("3"));
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    // The tip quotes the failing expression as the script wrote it, with wait(1) and not the value
    // it gave.
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|运算表达式执行失败\nwait(1) ~/ 0\n")))
        << app.host->tipsSeen[0].toStdString();
}

TEST(Waiting, AnApplicationClosedWhileARunWaitsStopsTheRunAtItsNextStep) {
    base::Completer<Value> later;
    ScriptApp app({{QStringLiteral("wait"), waitsFor(later)}});
    app.load(QStringLiteral("var i = 0; main() { while (true) { i = i + wait(); } }\nsecond() { wait(); i = -1; }"));
    auto first = runEvent(app.lib, app.lib->read(QStringLiteral("main")), {});
    auto second = runEvent(app.lib, app.lib->read(QStringLiteral("second")), {});
    // The app is closed before the completer is completed, within one turn, so both runs wake up
    // in a closed app.
    base::currentClock().post([&] {
        app.lib->close();
        later.complete(Value(1));
    });
    // A stopped run gives null. Without the stop, while (true) in main would go on and this call
    // wouldn't return.
    EXPECT_TRUE(testing_support::runTask(std::move(first)).isNull());
    EXPECT_TRUE(testing_support::runTask(std::move(second)).isNull());
    // The addition that was waiting still finishes, 0 + 1, and is stored; the loop doesn't go
    // round again.
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("i"))), QStringLiteral("1"));
    EXPECT_TRUE(app.host->tipsSeen.isEmpty());
    EXPECT_EQ(evalDepth(), 0);
}

TEST(Waiting, RecursionThroughDeeplyNestedSourceEndsInOneReport) {
    // Each level nests far on the thread's stack; the run must stop with a report, not overflow it.
    QString expr = QStringLiteral("f(n + 1)");
    // One call of f passes through 150 additions before it reaches the next call. f has no end
    // condition, so the depth check has to end the recursion.
    for (int i = 0; i < 150; ++i)
        expr = QStringLiteral("(") + expr + QStringLiteral(" + 0)");
    ScriptApp app;
    app.load(QStringLiteral("var after = 0; f(n) { return ") + expr +
             QStringLiteral("; }\nmain() { f(0); after = 1; return after; }"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("null"));
    // One report for the whole recursion, not one for each level that unwinds. It ends main too,
    // which is why the result is null and not 1.
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    EXPECT_TRUE(app.host->tipsSeen[0].contains(QStringLiteral("Stack Overflow")));
    EXPECT_EQ(evalDepth(), 0);
}

TEST(Waiting, InterleavedCallsKeepTheirOwnArgumentsAndShareTheScriptsVariables) {
    // Three events run one function at once; their waits end in the reverse order.
    std::vector<base::Completer<Value>> pending;
    ScriptApp app({{QStringLiteral("wait"), hostFunction([&pending](std::span<const Value>) {
                        pending.emplace_back();
                        return Value(base::Ref<base::HostObject>(new PendingValue(pending.back())));
                    })}});
    // n belongs to the script and mine to the call. The runs set mine to 1, 2 and 3 before they
    // wait, and n is 3 when the first of them wakes, so tag a gives a1/3.
    app.load(
        QStringLiteral("var n = 0;\nvar order = '';\n"
                       "step(tag) { n = n + 1; var mine = n; wait(); order = order + tag; return '$tag$mine/$n'; }"));
    std::vector<QCoro::Task<Value>> runs;
    for (const char* tag : {"a", "b", "c"})
        runs.push_back(runEvent(app.lib, app.lib->read(QStringLiteral("step")), {Value(QString::fromLatin1(tag))}));
    // Three completers exist before the event loop has turned: runEvent carries a run up to its
    // first wait at once.
    ASSERT_EQ(pending.size(), 3u);
    base::currentClock().post([&pending] {
        for (auto it = pending.rbegin(); it != pending.rend(); ++it)
            it->complete(Value());
    });
    QStringList results;
    // Results are gathered in start order, while the script's order variable records the finishing
    // order, c first.
    for (auto& run : runs)
        results << base::textForm(testing_support::runTask(std::move(run)));
    EXPECT_EQ(results, (QStringList{QStringLiteral("a1/3"), QStringLiteral("b2/3"), QStringLiteral("c3/3")}));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("order"))), QStringLiteral("cba"));
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
    EXPECT_EQ(evalDepth(), 0);
}

} // namespace
