/*
 * Checks the animation stack from the bottom up: easing curves, frame callbacks, tickers,
 * controllers and their run futures, springs, and the animations and tweens derived from a
 * controller. Time comes from a manual clock, so a test plays a run by stepping frames of chosen
 * length and can compare values with exact fractions of the duration. The pattern is to start a
 * run, play one frame that sets its start time, and then step forward. Broad behaviour is held in
 * tables of cases, while single tests cover order, lifetime and calls made from inside callbacks.
 * Listener results are gathered in vectors, so both the values and their order are checked.
 */
#include "KitPrinters.h"
#include "base/Clock.h"
#include "kit/animation/AnimationController.h"
#include "kit/animation/Ticker.h"
#include "kit/animation/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kit;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// A scheduler whose frames read the manual clock.
struct Frames {
    // The order of these members matters: the override is built from the clock and must also be
    // destroyed before it, and the scheduler comes last so that it lives wholly within the
    // override.
    base::ManualClock clock;
    base::ClockOverride use{clock};
    Scheduler scheduler{std::make_shared<ClockTimeSource>()};

    // The clock moves before the frame is handled, so callbacks see the new time. A step of zero
    // plays a frame at the present time, which is how the tests give a fresh run its start.
    void frame(std::chrono::microseconds step = 0us) {
        clock.advance(step);
        scheduler.handleFrame();
    }
};

// One coordinate of a cubic Bézier whose end points are 0 and 1; the term for the start point is
// zero and is left out. With p1 = 0, p2 = 1 and u = 0.5 it gives 0 + 0.375 + 0.125 = 0.5.
double bezier(double p1, double p2, double u) {
    const double v = 1 - u;
    return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
}

// One sample of a curve: the name is resolved through Curves::byName, so a row also depends on
// that spelling being in the named table.
struct CurveCase {
    const char* name;
    double t;
    double expected;
};

// Values worked out by hand from the closed forms.
const CurveCase kClosedForms[] = {
    {"linear", 0.3, 0.3},         {"decelerate", 0.5, 0.75},        {"decelerate", 0.1, 0.19},
    {"bounceOut", 0.5, 0.765625}, {"bounceOut", 0.2, 0.3025},       {"bounceOut", 0.9, 0.988125},
    {"bounceIn", 0.5, 0.234375},  {"bounceInOut", 0.25, 0.1171875}, {"bounceInOut", 0.75, 0.8828125},
    {"elasticOut", 0.25, 1.125},  {"elasticOut", 0.5, 1.0},         {"elasticIn", 0.75, -0.125},
    {"elasticIn", 0.5, 0.0},      {"elasticInOut", 0.375, -0.0625}, {"elasticInOut", 0.625, 1.0625},
};

// As a worked row, decelerate at 0.1 is 1 - 0.9 * 0.9 = 0.19, and bounceIn at 0.5 is 1 minus
// bounceOut at 0.5, or 1 - 0.765625 = 0.234375.
TEST(Curves, ClosedFormsGiveTheirValues) {
    for (const auto& c : kClosedForms) {
        const auto curve = Curves::byName(QString::fromUtf8(c.name));
        // An assertion rather than an expectation, because the next line dereferences the curve;
        // an unknown name ends the test here.
        ASSERT_TRUE(curve) << c.name;
        EXPECT_NEAR(curve->transform(c.t), c.expected, 1e-9) << c.name << " at " << c.t;
    }
}

// The Bézier forms only approximate Penner's equations (by up to 0.19, for easeOutCirc), but a wrong, swapped or
// mirrored control point strays further than that.
struct PennerCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture. They can still read
    // the constants below, which have namespace scope.
    double (*f)(double);
};

constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;
// The in-out form uses this larger factor, about 2.59491, in both of its halves; using kBack there
// would give a different reference curve.
constexpr double kBackInOut = kBack * 1.525;
// Reference formulas for t strictly between 0 and 1. Some do not meet the ends exactly: the one
// for easeInExpo gives 2^-10 at t = 0, not 0.
const PennerCase kPenner[] = {
    {"easeInSine", [](double t) { return 1 - std::cos(t * kPi / 2); }},
    {"easeOutSine", [](double t) { return std::sin(t * kPi / 2); }},
    {"easeInOutSine", [](double t) { return (1 - std::cos(kPi * t)) / 2; }},
    {"easeInQuad", [](double t) { return t * t; }},
    {"easeOutQuad", [](double t) { return 1 - (1 - t) * (1 - t); }},
    {"easeInOutQuad", [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(2 - 2 * t, 2) / 2; }},
    {"easeInCubic", [](double t) { return t * t * t; }},
    {"easeOutCubic", [](double t) { return 1 - std::pow(1 - t, 3); }},
    {"easeInOutCubic", [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(2 - 2 * t, 3) / 2; }},
    {"easeInQuart", [](double t) { return std::pow(t, 4); }},
    {"easeOutQuart", [](double t) { return 1 - std::pow(1 - t, 4); }},
    {"easeInOutQuart", [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(2 - 2 * t, 4) / 2; }},
    {"easeInQuint", [](double t) { return std::pow(t, 5); }},
    {"easeOutQuint", [](double t) { return 1 - std::pow(1 - t, 5); }},
    {"easeInOutQuint", [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(2 - 2 * t, 5) / 2; }},
    {"easeInExpo", [](double t) { return std::pow(2, 10 * t - 10); }},
    {"easeOutExpo", [](double t) { return 1 - std::pow(2, -10 * t); }},
    {"easeInOutExpo",
     [](double t) { return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, 10 - 20 * t)) / 2; }},
    {"easeInCirc", [](double t) { return 1 - std::sqrt(1 - t * t); }},
    {"easeOutCirc", [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
    {"easeInOutCirc",
     [](double t) {
         // Splitting at 0.5 keeps both roots real: 4t² stays below 1 in the first half and 2 - 2t
         // lies between 0 and 1 in the second. At t = 0.5 the second branch gives (0 + 1) / 2 =
         // 0.5, where the halves meet.
         return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(2 - 2 * t, 2)) + 1) / 2;
     }},
    {"easeInBack", [](double t) { return (kBack + 1) * t * t * t - kBack * t * t; }},
    {"easeOutBack", [](double t) { return 1 + (kBack + 1) * std::pow(t - 1, 3) + kBack * std::pow(t - 1, 2); }},
    {"easeInOutBack",
     [](double t) {
         // Doubling t lets each half run over a full unit: u goes from 0 to 1 in the first, and u
         // - 2 from -1 to 0 in the second. At t = 0.5, u - 2 is -1 and the second branch gives (-1
         // + 2) / 2 = 0.5.
         const double u = 2 * t;
         return t < 0.5 ? u * u * ((kBackInOut + 1) * u - kBackInOut) / 2
                        : ((u - 2) * (u - 2) * ((kBackInOut + 1) * (u - 2) + kBackInOut) + 2) / 2;
     }},
};

TEST(Curves, BezierFormsFollowThePennerEquations) {
    for (const auto& c : kPenner) {
        const auto curve = Curves::byName(QString::fromUtf8(c.name));
        ASSERT_TRUE(curve) << c.name;
        // Samples 0.1 to 0.9. The ends are left to the test of the named table, which demands 0
        // and 1 there.
        for (int i = 1; i < 10; ++i) {
            const double t = i / 10.0;
            EXPECT_NEAR(curve->transform(t), c.f(t), 0.2) << c.name << " at " << t;
        }
    }
    // Back overshoots below the start going in and past the end coming out.
    EXPECT_LT(Curves::easeInBack->transform(0.2), 0.0);
    // The signs need checks of their own because the loop's tolerance is too wide to prove them:
    // the formula for easeInBack at 0.2 gives about -0.046, so a curve that never went below zero
    // could still pass there.
    EXPECT_GT(Curves::easeOutBack->transform(0.8), 1.0);
    EXPECT_LT(Curves::easeInOutBack->transform(0.1), 0.0);
    EXPECT_GT(Curves::easeInOutBack->transform(0.9), 1.0);
}

// Avoids solving for the parameter in the test. It picks u, computes the point (x, y) from it, and
// demands that transform(x) finds y again. For {0.42, 0, 1, 1} at u = 0.5, x is 0.1575 + 0.375 +
// 0.125 = 0.6575 and y is 0.5.
TEST(Curves, CubicSolvesItsBezierExactly) {
    // Each row is x1, y1, x2, y2. Some are hard to invert: with {1, 0, 0, 1} the slope of x is
    // zero at u = 0.5, and with {0, 0, 0, 0} it is zero at the start. {0.68, -0.55, 0.265, 1.55}
    // has control points outside 0 to 1 in y.
    const double points[][4] = {
        {0.25, 0.1, 0.25, 1.0}, {0.42, 0.0, 1.0, 1.0}, {0.68, -0.55, 0.265, 1.55},
        {1.0, 0.0, 0.0, 1.0},   {0.0, 0.0, 0.0, 0.0},  {0.18, 1.0, 0.04, 1.0},
    };
    for (const auto& p : points) {
        const Cubic curve(p[0], p[1], p[2], p[3]);
        for (int i = 1; i < 20; ++i) {
            const double u = i / 20.0;
            EXPECT_NEAR(curve.transform(bezier(p[0], p[2], u)), bezier(p[1], p[3], u), 1e-7)
                << p[0] << "," << p[1] << "," << p[2] << "," << p[3] << " u=" << u;
        }
    }
}

TEST(Curves, CssTimingFunctionsAtKnownPoints) {
    // CSS "ease" passes 0.8024 at the halfway mark; ease-in-out is symmetric about it.
    EXPECT_NEAR(Curves::ease->transform(0.5), 0.8024033877399112, 1e-6);
    EXPECT_NEAR(Curves::easeInOut->transform(0.5), 0.5, 1e-9);
    // Symmetry about the middle means f(1 - t) = 1 - f(t), so the two values must add up to 1
    // whatever each of them is.
    EXPECT_NEAR(Curves::easeInOut->transform(0.2) + Curves::easeInOut->transform(0.8), 1.0, 1e-9);
    EXPECT_NEAR(Curves::slowMiddle->transform(0.5), 0.5, 1e-9);
    // Bounds rather than values: easing in lags behind linear at the halfway mark and easing out
    // is ahead of it.
    EXPECT_GT(Curves::easeIn->transform(0.5), 0.0);
    EXPECT_LT(Curves::easeIn->transform(0.5), 0.5);
    EXPECT_GT(Curves::easeOut->transform(0.5), 0.5);
}

TEST(Curves, NamedTableHasFortyOneRoundTrippingCurvesThatFixTheEnds) {
    const auto& table = Curves::named();
    // Must stop the test when it fails, since table[33], front() and back() below rely on the rows
    // being there. Adding a curve means changing this count, and an insertion before fastOutSlowIn
    // also moves its index.
    ASSERT_EQ(table.size(), 41u);
    EXPECT_EQ(table.front().name, u"linear"_s);
    EXPECT_EQ(table[33].name, u"fastOutSlowIn"_s);
    EXPECT_EQ(table.back().name, u"elasticInOut"_s);
    for (const auto& row : table) {
        // Compares pointers, not shapes: a lookup by name must return the very instance in the
        // row, because nameOf in turn recognises a curve by its instance.
        EXPECT_EQ(Curves::byName(row.name), row.curve) << row.name.toStdString();
        EXPECT_EQ(Curves::nameOf(row.curve), row.name);
        EXPECT_DOUBLE_EQ(row.curve->transform(0.0), 0.0) << row.name.toStdString();
        EXPECT_DOUBLE_EQ(row.curve->transform(1.0), 1.0) << row.name.toStdString();
    }
}

TEST(Curves, OnlyTheSharedInstancesHaveNames) {
    // A Cubic built on the spot has no name, whatever its control points are. Null has none
    // either, and lookup by name is case-sensitive and finds nothing for a null string.
    EXPECT_FALSE(Curves::nameOf(std::make_shared<Cubic>(0.4, 0.0, 0.2, 1.0)));
    EXPECT_FALSE(Curves::nameOf(nullptr));
    EXPECT_FALSE(Curves::byName(u"EaseIn"_s));
    EXPECT_FALSE(Curves::byName(QString()));
}

// Interval holds 0 before its start and 1 after its end, and rescales between them: 0.5 becomes
// (0.5 - 0.25) / 0.5 = 0.5. Threshold already counts its own limit as passed, hence 0 at 0.49 and
// 1 at 0.5.
TEST(Curves, IntervalThresholdAndFlipped) {
    const Interval interval(0.25, 0.75, Curves::linear);
    EXPECT_DOUBLE_EQ(interval.transform(0.2), 0.0);
    EXPECT_DOUBLE_EQ(interval.transform(0.5), 0.5);
    EXPECT_DOUBLE_EQ(interval.transform(0.8), 1.0);
    EXPECT_DOUBLE_EQ(Threshold(0.5).transform(0.49), 0.0);
    EXPECT_DOUBLE_EQ(Threshold(0.5).transform(0.5), 1.0);
    // Flipping computes 1 - f(1 - t), so bounceIn gives 1 - 0.234375 = 0.765625 at 0.5, the value
    // of bounceOut there.
    EXPECT_NEAR(FlippedCurve(Curves::bounceIn).transform(0.5), Curves::bounceOut->transform(0.5), 1e-12);
}

// ---- controller ----

struct Recorder {
    // Statuses and values are kept apart, so their order relative to each other is not recorded.
    // Values get one entry per notification, repeats included.
    std::vector<AnimationStatus> statuses;
    std::vector<double> values;
    // The listeners hold the recorder and the controller by address, so neither may be moved or
    // destroyed while the controller can still notify. Call this before starting a run, or the
    // first status is missed.
    void watch(AnimationController& c) {
        c.addStatusListener([this](AnimationStatus s) { statuses.push_back(s); });
        c.addListener([this, &c] { values.push_back(c.value()); });
    }
};

using S = AnimationStatus;

// Cancelled frame callbacks never run, whichever of many they are, and a cancel of one already gone changes
// nothing; the scheduler holds callbacks only while one is still to run.
TEST(Scheduler, CancelledFrameCallbacksNeverRun) {
    Frames f;
    std::vector<int> ran;
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i)
        ids.push_back(f.scheduler.scheduleFrameCallback([&ran, i](Duration) { ran.push_back(i); }));
    // Cancels the first, a middle and the last callback, then the middle one again. The repeat
    // must not disturb those left, which then run in the order they were scheduled: 1, 2, 4.
    for (int i : {0, 3, 5, 3})
        f.scheduler.cancelFrameCallback(ids[i]);
    EXPECT_TRUE(f.scheduler.hasTransientCallbacks());
    f.frame();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 4}));
    EXPECT_FALSE(f.scheduler.hasTransientCallbacks());

    const int only = f.scheduler.scheduleFrameCallback([&ran](Duration) { ran.push_back(9); });
    f.scheduler.cancelFrameCallback(only);
    EXPECT_FALSE(f.scheduler.hasTransientCallbacks()) << "the one callback left was cancelled";
    f.scheduler.cancelFrameCallback(ids[1]); // ran in the last frame
    f.frame();
    // Still the three entries of the first frame: neither the cancelled 9 nor a second 1 was
    // added.
    EXPECT_EQ(ran.size(), 3u);
}

// A ticker destroyed in the middle of a frame, by its own tick or by another's, is never called again: neither later
// in that frame nor after (the memory-checked run shows nothing reads it once gone).
TEST(TickerLifetime, DestroyedInAFrameNeverTicksAgain) {
    Frames f;
    // All three slots exist before any lambda refers to them by index, so the vector does not
    // reallocate while tickers are running.
    std::vector<std::unique_ptr<Ticker>> tickers(3);
    std::vector<int> ticks(3, 0);
    tickers[0] = std::make_unique<Ticker>(f.scheduler, [&](Duration) {
        ++ticks[0];
        tickers[2].reset(); // a later ticker of the same frame
    });
    tickers[1] = std::make_unique<Ticker>(f.scheduler, [&](Duration) {
        ++ticks[1];
        // Must stay the last statement of the callback: once the ticker is gone, the lambda and
        // its captures may be gone with it.
        tickers[1].reset(); // itself, while it ticks
    });
    tickers[2] = std::make_unique<Ticker>(f.scheduler, [&](Duration) { ++ticks[2]; });
    // The expected counts depend on this starting order. Ticker 0 runs first and removes ticker 2
    // before its turn, leaving it at 0; ticker 1 removes itself after one tick; ticker 0 goes on
    // to tick in the second frame too.
    for (auto& t : tickers)
        t->start();
    f.frame();
    f.frame(16ms);
    EXPECT_EQ(ticks, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(tickers[1], nullptr);
    EXPECT_EQ(tickers[2], nullptr);
}

TEST(AnimationController, StepsThreeHundredMillisecondsFrameByFrame) {
    Frames f;
    AnimationController c(f.scheduler, {.duration = 300ms});
    Recorder r;
    r.watch(c);
    c.forward();
    EXPECT_EQ(c.status(), S::forward);
    f.frame(); // the first frame fixes the start time
    for (int i = 1; i <= 6; ++i)
        f.frame(50ms);
    // Seven frames give seven values, the first being the 0.0 of the frame that sets the start.
    // Exact comparison holds because each value is elapsed time divided by duration; adding up
    // steps of 50 / 300 could drift in the last digits.
    EXPECT_EQ(r.values, (std::vector<double>{0.0, 50 / 300.0, 100 / 300.0, 0.5, 200 / 300.0, 250 / 300.0, 1.0}));
    EXPECT_EQ(r.statuses, (std::vector<S>{S::forward, S::completed}));
    EXPECT_FALSE(c.isTicking());
    EXPECT_FALSE(f.scheduler.hasTransientCallbacks());
}

// One script for a controller: it is built with the options, act is called once, then a frame is
// played per step. The statuses and the final value are compared afterwards.
struct ControllerCase {
    const char* name;
    AnimationController::Options options;
    std::function<void(AnimationController&)> act;
    // Time advanced before each frame, not time since the start: {0ms, 200ms, 300ms} puts the last
    // frame at 500 ms. A leading 0ms is the frame that sets the start time.
    std::vector<std::chrono::milliseconds> steps;
    // Holds changes only. A controller built at 1.0 already counts as completed, so forward() on
    // it adds nothing, and a zero duration reports completed without forward before it.
    std::vector<S> statuses;
    double value;
};

const std::vector<ControllerCase>& controllerCases() {
    // Durations cover the full range and shrink with the distance left: forward(0.5) with 400 ms
    // has 200 ms to go, so 100 ms later it is at 0.75. A repeat with reverse turns after each
    // period: 125 ms into a period of 100 ms is 25 ms on the way down, again 0.75. Between 0.5 and
    // 1.0 with a period of 200 ms, 500 ms is halfway up the third leg: 0.5 + 0.25 = 0.75.
    static const std::vector<ControllerCase> cases{
        {"reverse uses its own duration",
         {.duration = 300ms, .reverseDuration = 100ms, .value = 1.0},
         [](AnimationController& c) { c.reverse(); },
         {0ms, 50ms},
         {S::reverse},
         0.5},
        {"reverse ends dismissed",
         {.duration = 300ms, .reverseDuration = 100ms, .value = 1.0},
         [](AnimationController& c) { c.reverse(); },
         {0ms, 100ms},
         {S::reverse, S::dismissed},
         0.0},
        {"forward from a value takes the share of time left",
         {.duration = 400ms},
         [](AnimationController& c) { c.forward(0.5); },
         {0ms, 100ms},
         {S::forward},
         0.75},
        {"animateTo scales the duration by the distance",
         {.duration = 400ms},
         [](AnimationController& c) { c.animateTo(0.5); },
         {0ms, 200ms},
         {S::forward, S::completed},
         0.5},
        {"animateTo with a curve and a duration",
         {.duration = 400ms},
         [](AnimationController& c) { c.animateTo(1.0, 100ms, Curves::decelerate); },
         {0ms, 50ms},
         {S::forward},
         0.75},
        {"forward when already at the end only reports completion",
         {.duration = 300ms, .value = 1.0},
         [](AnimationController& c) { c.forward(); },
         {},
         {},
         1.0},
        {"zero duration jumps", {}, [](AnimationController& c) { c.forward(); }, {}, {S::completed}, 1.0},
        {"stop keeps the value and the status",
         {.duration = 100ms},
         [](AnimationController& c) {
             // Stopped before any frame, so the value never leaves 0.0. The status stays forward
             // although nothing is running, and the later frames must not move it.
             c.forward();
             c.stop();
         },
         {0ms, 50ms},
         {S::forward},
         0.0},
        {"setValue stops and settles the status",
         {.duration = 100ms},
         [](AnimationController& c) {
             // Setting the value ends the run, and the status then follows from where the value
             // lies: at the upper bound it is completed. The frames that follow must not pull it
             // back.
             c.forward();
             c.setValue(1.0);
         },
         {0ms, 50ms},
         {S::forward, S::completed},
         1.0},
        {"bounds clamp the value",
         {.duration = 100ms, .lowerBound = -1.0, .upperBound = 2.0},
         [](AnimationController& c) { c.setValue(5.0); },
         {},
         {S::completed},
         2.0},
        {"repeat wraps around",
         {.duration = 100ms},
         [](AnimationController& c) { c.repeat(); },
         {0ms, 50ms, 100ms},
         {S::forward},
         0.5},
        {"repeat with reverse turns at each end",
         {.duration = 100ms},
         [](AnimationController& c) { c.repeat(std::nullopt, std::nullopt, true); },
         {0ms, 125ms},
         {S::forward, S::reverse},
         0.75},
        {"repeat from the end starts over",
         {.duration = 100ms, .value = 1.0},
         [](AnimationController& c) { c.repeat(); },
         {0ms, 25ms},
         {S::forward},
         0.25},
        {"repeat with reverse from the end turns down",
         {.duration = 100ms, .value = 1.0},
         [](AnimationController& c) { c.repeat(std::nullopt, std::nullopt, true); },
         {0ms, 25ms},
         {S::reverse},
         0.75},
        {"repeat between bounds of its own",
         {.duration = 100ms},
         [](AnimationController& c) { c.repeat(0.5, 1.0, true, 200ms); },
         {0ms, 200ms, 300ms},
         {S::forward, S::reverse, S::forward},
         0.75},
    };
    return cases;
}

TEST(AnimationController, StatusSequencesAndValues) {
    for (const auto& tc : controllerCases()) {
        Frames f;
        AnimationController c(f.scheduler, tc.options);
        Recorder r;
        // The recorder is attached before act, since some cases change status inside that call and
        // play no frame at all.
        r.watch(c);
        tc.act(c);
        for (auto step : tc.steps)
            f.frame(step);
        EXPECT_EQ(r.statuses, tc.statuses) << tc.name;
        EXPECT_NEAR(c.value(), tc.value, 1e-9) << tc.name;
    }
}

TEST(AnimationController, DisposedControllerNeverTicksAgain) {
    Frames f;
    auto c = AnimationController::create(f.scheduler, {.duration = 300ms});
    Recorder r;
    r.watch(*c);
    c->forward();
    f.frame();
    f.frame(100ms);
    c->dispose();
    // A copy, so that it can be compared with the recorder's list after more frames and further
    // calls on the disposed controller.
    const auto seen = r.values;
    for (int i = 0; i < 5; ++i)
        f.frame(100ms);
    // Starting a run after dispose must be ignored: no notification and no callback left with the
    // scheduler.
    c->forward();
    c->repeat();
    f.frame(100ms);
    EXPECT_EQ(r.values, seen);
    EXPECT_FALSE(f.scheduler.hasTransientCallbacks());
    EXPECT_TRUE(c->isDisposed());
}

TEST(AnimationController, DestroyedWhileAFrameIsPendingIsSafe) {
    Frames f;
    auto c = std::make_unique<AnimationController>(f.scheduler, AnimationController::Options{.duration = 100ms});
    c->forward();
    // The run had asked for a frame that has not come yet. Destruction must withdraw that request,
    // or the next frame would call into a dead controller.
    c.reset();
    f.frame(50ms);
    EXPECT_EQ(f.scheduler.frameCount(), 1);
}

TEST(AnimationController, StatusListenerMayTurnTheAnimationAround) {
    Frames f;
    AnimationController c(f.scheduler, {.duration = 100ms});
    int turns = 0;
    c.addStatusListener([&](AnimationStatus s) {
        // Calls reverse() while the completed status is still being delivered, inside the frame
        // that ended the forward run. The new run must survive the end of the old one, and the
        // counter allows just one turn.
        if (s == S::completed && turns++ == 0) c.reverse();
    });
    c.forward();
    f.frame();
    f.frame(100ms);
    EXPECT_EQ(c.status(), S::reverse);
    f.frame(16ms); // the reverse run starts its clock here
    f.frame(50ms);
    EXPECT_NEAR(c.value(), 0.5, 1e-9);
}

TEST(AnimationController, StatusListenersRemovedOrDestroyedByAnEarlierOneAreNotCalled) {
    Frames f;
    auto c = AnimationController::create(f.scheduler, {.duration = 100ms});
    std::vector<std::string> heard;
    // Builds a listener that notes its name on completion alone, so the forward status at the
    // start leaves no entry.
    const auto hear = [&heard](const char* who) {
        return [&heard, who](S s) {
            if (s == S::completed) heard.emplace_back(who);
        };
    };
    // Captured by reference in the first listener and filled in further down, so the listener sees
    // the real id by the time it runs.
    int later = 0;
    // As a route below follows the route above: the page that goes with it takes its follower along.
    auto follower = std::make_shared<SwitchableAnimation>();
    // Registered before the others and so notified first. It removes one listener and destroys
    // another, the follower's only owner being this test, while the controller is still going
    // through its list. The last listener must be neither skipped nor lost.
    c->addStatusListener([&](S s) {
        if (s != S::completed) return;
        heard.emplace_back("first");
        c->removeStatusListener(later);
        follower.reset();
    });
    follower->setParent(c);
    follower->addStatusListener(hear("follower"));
    later = c->addStatusListener(hear("later"));
    c->addStatusListener(hear("last"));
    c->forward();
    f.frame();
    f.frame(100ms);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "last"}));
}

TEST(AnimationController, TickerStartsItsClockAtTheFirstFrame) {
    Frames f;
    AnimationController c(f.scheduler, {.duration = 100ms});
    c.forward();
    // If the run were timed from forward(), this second would exceed its 100 ms and the first
    // frame would already end it.
    f.clock.advance(1s); // time before the first frame does not count
    f.frame();
    EXPECT_DOUBLE_EQ(c.value(), 0.0);
    f.frame(25ms);
    EXPECT_DOUBLE_EQ(c.value(), 0.25);
}

enum class Outcome { pending, completed, canceled };

// Two flags make three outcomes: a run that is neither completed nor canceled is still pending.
Outcome outcomeOf(const TickerFuture& f) {
    return f.isCompleted() ? Outcome::completed : f.isCanceled() ? Outcome::canceled : Outcome::pending;
}

// The act starts a run, drives it as far as the case needs and returns the future of the first
// run, even when another has replaced it.
struct FutureCase {
    const char* name;
    std::function<TickerFuture(AnimationController&, Frames&)> act;
    Outcome outcome;
    int completions; // how often whenComplete ran
    int endings;     // how often whenCompleteOrCancel ran
};

TEST(TickerFuture, TellsHowEachRunEnded) {
    const FutureCase cases[] = {
        {"a run that reaches its end",
         [](AnimationController& c, Frames& f) {
             auto run = c.forward();
             f.frame();
             f.frame(100ms);
             return run;
         },
         Outcome::completed, 1, 1},
        {"stopped midway",
         [](AnimationController& c, Frames& f) {
             auto run = c.forward();
             f.frame();
             f.frame(50ms);
             c.stop();
             return run;
         },
         Outcome::canceled, 0, 1},
        {"replaced by another run",
         [](AnimationController& c, Frames& f) {
             auto run = c.forward();
             f.frame();
             f.frame(50ms);
             // Reversing from 0.5 takes 50 ms, so the frames below bring the second run to its
             // end. That must not turn the canceled first future into a completed one.
             c.reverse();
             f.frame(16ms);
             f.frame(100ms);
             return run;
         },
         Outcome::canceled, 0, 1},
        {"still running",
         [](AnimationController& c, Frames& f) {
             auto run = c.forward();
             f.frame();
             f.frame(50ms);
             return run;
         },
         Outcome::pending, 0, 0},
        {"a repetition never completes",
         [](AnimationController& c, Frames& f) {
             auto run = c.repeat();
             f.frame();
             for (int i = 0; i < 5; ++i)
                 f.frame(100ms);
             return run;
         },
         Outcome::pending, 0, 0},
        {"disposed midway",
         [](AnimationController& c, Frames& f) {
             auto run = c.forward();
             f.frame();
             c.dispose();
             return run;
         },
         Outcome::canceled, 0, 1},
        {"a call on a disposed controller",
         [](AnimationController& c, Frames&) {
             c.dispose();
             return c.forward();
         },
         Outcome::canceled, 0, 1},
        {"zero duration completes at once",
         [](AnimationController& c, Frames&) {
             c.setDuration(0ms);
             return c.forward();
         },
         Outcome::completed, 1, 1},
    };
    for (const auto& tc : cases) {
        // Before the controller: a run still going ends when the controller goes, and its callbacks count then.
        int completions = 0, endings = 0;
        Frames f;
        AnimationController c(f.scheduler, {.duration = 100ms});
        const TickerFuture run = tc.act(c, f);
        // Attached after act, so for a run that has already ended the callback must run at once;
        // the counts are read straight afterwards with no frame between.
        run.whenComplete([&] { ++completions; });
        run.whenCompleteOrCancel([&] { ++endings; });
        EXPECT_EQ(outcomeOf(run), tc.outcome) << tc.name;
        EXPECT_EQ(completions, tc.completions) << tc.name;
        EXPECT_EQ(endings, tc.endings) << tc.name;
    }
}

TEST(TickerFuture, WaitersRunWhenTheRunEnds) {
    Frames f;
    AnimationController c(f.scheduler, {.duration = 100ms});
    std::vector<double> seenAt;
    // Attached before the run ends, unlike in the table above. The waiter must run once, and must
    // already see the final value 1.0.
    c.forward().whenComplete([&] { seenAt.push_back(c.value()); });
    f.frame();
    f.frame(50ms);
    EXPECT_TRUE(seenAt.empty());
    f.frame(50ms);
    EXPECT_EQ(seenAt, std::vector<double>{1.0});
}

TEST(AnimationController, RepeatWithoutAPeriodHoldsAtItsEnd) {
    Frames f;
    AnimationController c(f.scheduler, {.duration = 0ms});
    // With a period of zero there is no position to wrap to, so the repeat finishes immediately at
    // the upper bound instead of asking for frames without end.
    const auto run = c.repeat();
    EXPECT_TRUE(run.isCompleted());
    EXPECT_DOUBLE_EQ(c.value(), 1.0);
    EXPECT_FALSE(f.scheduler.hasTransientCallbacks());
}

// The sign of the velocity picks the bound: 1.0 for a positive one, 0.0 for a negative one.
TEST(AnimationController, FlingSettlesOnTheBoundItIsThrownAt) {
    for (const double velocity : {1.0, -1.0, 5.0}) {
        Frames f;
        AnimationController c(f.scheduler, {.duration = 300ms, .value = 0.5});
        Recorder r;
        r.watch(c);
        const auto run = c.fling(velocity);
        f.frame();
        int frames = 0;
        // The cap of 200 ends the loop if the fling never settles. The tighter check below asks
        // for fewer than 60 frames of 16 ms, under 960 ms.
        while (c.isTicking() && frames++ < 200)
            f.frame(16ms);
        const double bound = velocity > 0 ? 1.0 : 0.0;
        EXPECT_TRUE(run.isCompleted()) << velocity;
        EXPECT_DOUBLE_EQ(c.value(), bound) << velocity;
        EXPECT_LT(frames, 60) << velocity;
        // The comparison turns with the direction, so this proves the value never moves back from
        // its bound. Equal neighbours are allowed.
        EXPECT_TRUE(std::is_sorted(r.values.begin(), r.values.end(), [velocity](double a, double b) {
            return velocity > 0 ? a < b : a > b;
        })) << velocity;
        EXPECT_EQ(r.statuses.back(), velocity > 0 ? S::completed : S::dismissed) << velocity;
    }
}

TEST(AnimationController, VelocityIsTheSlopeOfTheRunInUnitsPerSecond) {
    Frames f;
    AnimationController c(f.scheduler, {.duration = 200ms});
    EXPECT_DOUBLE_EQ(c.velocity(), 0);
    c.forward();
    f.frame();
    f.frame(50ms);
    // One unit in 200 ms is 5 units per second.
    EXPECT_NEAR(c.velocity(), 5.0, 1e-6);
    // Starts from 0.25, reached after 50 of 200 ms, and has its own duration, so it takes the full
    // 100 ms. The 16 ms frame only sets its start, and the next one lands halfway at t = 0.5,
    // where the slope is -2.5.
    c.animateTo(0.0, 100ms, Curves::decelerate);
    f.frame(16ms);
    f.frame(50ms);
    // d/dt of 0.25 * (1 - (1 - t)^2) over 0.1 s at t = 0.5, towards 0.
    EXPECT_NEAR(c.velocity(), -0.25 * 2 * 0.5 / 0.1, 1e-4);
    c.stop();
    EXPECT_DOUBLE_EQ(c.velocity(), 0);
}

TEST(SpringSimulation, EachDampingStartsWhereToldAndComesToRest) {
    struct Case {
        const char* name;
        SpringDescription spring;
    };
    const Case cases[] = {{"critical", SpringDescription::withDampingRatio(1, 100, 1)},
                          {"over", SpringDescription::withDampingRatio(1, 100, 2)},
                          {"under", SpringDescription::withDampingRatio(1, 100, 0.3)}};
    for (const auto& tc : cases) {
        // Start 0, end 1 and starting velocity 2, as the checks at time 0 and time 10 confirm.
        const SpringSimulation sim(tc.spring, 0, 1, 2);
        EXPECT_NEAR(sim.x(0), 0, 1e-12) << tc.name;
        EXPECT_NEAR(sim.dx(0), 2, 1e-12) << tc.name;
        // The velocity is the slope of the position.
        EXPECT_NEAR(sim.dx(0.1), (sim.x(0.1 + 1e-6) - sim.x(0.1 - 1e-6)) / 2e-6, 1e-4) << tc.name;
        EXPECT_FALSE(sim.isDone(0)) << tc.name;
        EXPECT_TRUE(sim.isDone(10)) << tc.name;
        // At rest means close to the target, not exactly on it, hence the wide tolerance compared
        // with the one at the start.
        EXPECT_NEAR(sim.x(10), 1, 1e-3) << tc.name;
    }
    // Only the underdamped spring overshoots.
    const SpringSimulation under(SpringDescription::withDampingRatio(1, 100, 0.3), 0, 1, 0);
    // This spring starts with no velocity, so passing 1.0 comes from its low damping and not from
    // an initial push.
    EXPECT_GT(under.x(0.3), 1.0);
}

TEST(ReverseAnimation, RunsItsParentBackwards) {
    Frames f;
    auto c = AnimationController::create(f.scheduler, {.duration = 100ms});
    ReverseAnimation reversed(c);
    std::vector<S> heard;
    reversed.addStatusListener([&](S s) { heard.push_back(s); });
    // The parent stands dismissed at 0.0, so the reversed view is completed at 1.0 before anything
    // has run. Values become 1 - v and statuses swap: forward is heard as reverse, completed as
    // dismissed.
    EXPECT_EQ(reversed.status(), S::completed);
    EXPECT_DOUBLE_EQ(reversed.value(), 1.0);
    c->forward();
    f.frame();
    f.frame(25ms);
    EXPECT_DOUBLE_EQ(reversed.value(), 0.75);
    f.frame(75ms);
    EXPECT_EQ(heard, (std::vector<S>{S::reverse, S::dismissed}));
}

TEST(TickerGroup, MutesItsTickersAndEndsThemForGood) {
    Frames f;
    // Declared before the tickers that are given its address, so it outlives them.
    TickerGroup group;
    std::vector<Duration> heard;
    Ticker ticker(f.scheduler, [&](Duration d) { heard.push_back(d); }, &group);
    ticker.start();
    f.frame();
    group.setMuted(true);
    EXPECT_TRUE(ticker.muted());
    f.frame(10ms); // muted: time passes unheard
    group.setMuted(false);
    f.frame(10ms);
    // Muting silences the callback but does not stop the ticker's clock: the tick after unmuting
    // reports 20 ms, not 10 ms.
    EXPECT_EQ(heard, (std::vector<Duration>{0ms, 20ms}));
    EXPECT_EQ(group.liveCount(), 1);
    group.disposeAll();
    EXPECT_TRUE(ticker.isDisposed());
    // Disposal by the group is final: a later start is ignored and asks for no frame.
    ticker.start();
    EXPECT_FALSE(ticker.isActive());
    EXPECT_FALSE(f.scheduler.hasTransientCallbacks());
    // A ticker made for an ended group starts out ended.
    Ticker late(f.scheduler, [](Duration) {}, &group);
    late.start();
    EXPECT_FALSE(late.isActive());
}

// ---- curved animations and tweens ----

TEST(CurvedAnimation, KeepsItsDirectionUntilTheRunEnds) {
    Frames f;
    auto c = AnimationController::create(f.scheduler, {.duration = 100ms});
    CurvedAnimation curved(c, Curves::easeIn, Curves::easeOut);
    c->forward();
    f.frame();
    f.frame(50ms);
    EXPECT_DOUBLE_EQ(curved.value(), Curves::easeIn->transform(0.5));
    // Switching curves here would make the value jump, as easeIn is below 0.5 at the halfway mark
    // and easeOut above it. The direction taken at the start therefore lasts until the run reaches
    // an end.
    c->reverse(); // turned midway: still the forward curve
    EXPECT_DOUBLE_EQ(curved.value(), Curves::easeIn->transform(0.5));
    f.frame(16ms);
    f.frame(50ms);
    EXPECT_EQ(c->status(), S::dismissed);
    // The controller was dismissed, so this is a new run that begins in reverse, and the reverse
    // curve applies from its start.
    c->reverse(1.0);
    f.frame(16ms);
    f.frame(50ms);
    EXPECT_DOUBLE_EQ(curved.value(), Curves::easeOut->transform(0.5));
}

TEST(Tween, InterpolatesEachValueType) {
    EXPECT_DOUBLE_EQ(Tween<double>(10, 20).transform(0.25), 12.5);
    // Whole numbers are rounded, not cut off: 2.6 becomes 3.
    EXPECT_EQ(Tween<int>(0, 10).transform(0.26), 3);
    EXPECT_EQ(Tween<Offset>({0, 0}, {10, -10}).transform(0.5), (Offset{5, -5}));
    EXPECT_EQ(Tween<Size>({10, 20}, {20, 40}).transform(0.5), (Size{15, 30}));
    EXPECT_EQ(Tween<Rect>(Rect::fromLTWH(0, 0, 10, 10), Rect::fromLTWH(10, 10, 30, 30)).transform(0.5),
              Rect::fromLTWH(5, 5, 20, 20));
    EXPECT_EQ(Tween<Alignment>(Alignment::topLeft(), Alignment::bottomRight()).transform(0.5), Alignment::center());
    EXPECT_EQ(Tween<EdgeInsets>(EdgeInsets::zero(), EdgeInsets::all(8)).transform(0.25), EdgeInsets::all(2));
    EXPECT_EQ(Tween<BorderRadius>(BorderRadius::zero(), BorderRadius::circular(10)).transform(0.5),
              BorderRadius::circular(5));
    EXPECT_EQ(Tween<Color>(Color{0xFF000000}, Color{0xFFFFFFFF}).transform(1.0), Color{0xFFFFFFFF});
    EXPECT_EQ(ConstantTween<int>(7).transform(0.5), 7);
}

TEST(Tween, AnimatesAndChainsCurvesAndSequences) {
    Frames f;
    auto c = AnimationController::create(f.scheduler, {.duration = 100ms});
    const auto width = Tween<double>(100, 200).animate(c);
    // The curve is applied first and the tween to its result: decelerate(0.5) is 0.75, which maps
    // to 7.5.
    const auto eased = chain(Tween<double>(0, 10), Curves::decelerate)->animate(c);
    // Weights are shares of their total, here 4, so the parts cover 0 to 0.25, 0.25 to 0.75 and
    // 0.75 to 1. At 0.125 the first is half done, giving 0.5; 0.875 is halfway down the last; 1.0
    // still belongs to the last part and gives 0.
    const TweenSequence<double> seq({{std::make_shared<Tween<double>>(0, 1), 1.0},
                                     {std::make_shared<ConstantTween<double>>(1), 2.0},
                                     {std::make_shared<Tween<double>>(1, 0), 1.0}});
    int heard = 0;
    width->addListener([&] { ++heard; });
    c->forward();
    f.frame();
    f.frame(50ms);
    EXPECT_DOUBLE_EQ(width->value(), 150);
    EXPECT_DOUBLE_EQ(eased->value(), 7.5);
    EXPECT_EQ(width->status(), S::forward);
    // One notification for each of the two frames; forward() alone does not notify value
    // listeners.
    EXPECT_EQ(heard, 2);
    EXPECT_DOUBLE_EQ(seq.transform(0.125), 0.5);
    EXPECT_DOUBLE_EQ(seq.transform(0.5), 1.0);
    EXPECT_DOUBLE_EQ(seq.transform(0.875), 0.5);
    EXPECT_DOUBLE_EQ(seq.transform(1.0), 0.0);
}

} // namespace
