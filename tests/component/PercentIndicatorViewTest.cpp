// The percent ring and bar as a user sees them: how much of them is filled, from which side, where the bar lies
// in its row, the refusal of fractions outside 0..1, and the animation runs that end in the script event.
#include "ComponentScriptStub.h"

#include "engine/ComponentTypeError.h"
#include "kit/widgets/Layout.h"
#include "norm/TqNorm.h"

#include <cmath>
#include <numbers>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

// The limits leave room for slight shade differences, while the background grey both documents set
// (184, 199, 203) fails all three tests.
bool isProgressRed(const QColor& c) {
    return c.red() > 200 && c.green() < 110 && c.blue() < 110;
}

// The share of the bar's middle line, `from` to `to` in x, drawn in the progress colour.
double redShare(const AppScene& scene, double y, double from, double to) {
    // Samples sit at pixel centres: from 0 to 200 gives 200 readings at x = 0.5 to 199.5. An empty
    // range yields 0 instead of dividing by zero.
    int red = 0, all = 0;
    for (double x = from + 0.5; x < to; x += 1, ++all)
        if (isProgressRed(scene.host.pixel(x, y))) ++red;
    return all ? double(red) / all : 0;
}

// The progress colour at the ring's stroke, `degrees` clockwise from the top, of a ring of radius 60 and line 10
// at the top left corner.
bool ringRedAt(const AppScene& scene, double degrees) {
    // The ring's centre is (60, 60), and the middle of its 10-pixel stroke lies at radius 60 - 10
    // / 2 = 55. Since y grows downwards, the cosine is subtracted to put 0 degrees at the top; 90
    // degrees reads (115, 60).
    const double a = degrees * std::numbers::pi / 180;
    return isProgressRed(scene.host.pixel(60 + 55 * std::sin(a), 60 - 55 * std::cos(a)));
}

// `keys` must begin with a comma, as it is pasted before the closing brace. Some cases name a key
// that is already here, such as startAngle, reverse or animation, so they rely on the later entry
// winning. The id 3 is what byId(3) looks up.
QString ringDoc(const QString& keys) {
    return uR"({"componentType":"CircularPercentIndicatorT","componentId":3,"lineWidth":10.0,"startAngle":0.0,
        "radius":60.0,"fillColor":0,"backgroundColor":4290299851,"backgroundWidth":-1.0,"animation":false,
        "animationDuration":500,"addAutomaticKeepAlive":true,"reverse":false,"restartAnimation":false)"_s +
           keys + u"}"_s;
}

// Takes `keys` in the same form as ringDoc. No width is set here, so a case without one tests the
// stretched bar. The id 3 also appears in the name of the script function that the animation tests
// define.
QString barDoc(const QString& keys) {
    return uR"({"componentType":"LinearPercentIndicatorT","componentId":3,"fillColor":0,"lineHeight":10.0,
        "backgroundColor":4290299851,"animation":false,"animationDuration":500,"addAutomaticKeepAlive":true,
        "alignment":"start","restartAnimation":false)"_s +
           keys + u"}"_s;
}

// The whole message has to match, including how the refused number is written out.
bool logHas(const QString& text) {
    const auto list = TqNorm::printLogList();
    for (const auto& entry : *list)
        if (entry.log.toString() == text) return true;
    return false;
}

} // namespace

TEST(PercentRingView, ArcCoversItsFractionFromTheStartAngle) {
    struct Case {
        const char* what;
        QString keys;
        std::vector<double> red;
        std::vector<double> notRed;
    };
    // The angles keep 10 degrees away from the arc's ends, where edge smoothing could blur the
    // answer. Starting at 90, a quarter covers 90 to 180, so 100 to 170 are red while 80 and 270
    // are not.
    const Case cases[] = {
        {"empty", uR"(,"percent":0.0)"_s, {}, {10, 90, 180, 270, 350}},
        {"a quarter clockwise", uR"(,"percent":0.25)"_s, {10, 45, 80}, {100, 180, 270, 350}},
        {"a quarter counter-clockwise", uR"(,"percent":0.25,"reverse":true)"_s, {350, 315, 280}, {10, 90, 180}},
        {"started at 90 degrees", uR"(,"percent":0.25,"startAngle":90.0)"_s, {100, 135, 170}, {10, 80, 270}},
        {"full", uR"(,"percent":1.0)"_s, {10, 90, 180, 270, 350}, {}},
    };
    for (const auto& c : cases) {
        AppScene scene(ringDoc(c.keys));
        scene.show();
        for (double d : c.red)
            EXPECT_TRUE(ringRedAt(scene, d)) << c.what << " at " << d;
        for (double d : c.notRed)
            EXPECT_FALSE(ringRedAt(scene, d)) << c.what << " at " << d;
        EXPECT_TRUE(scene.host.errors().empty()) << c.what;
    }
}

TEST(PercentRingView, BackgroundRingTakesTheLineWidthWhenNegative) {
    // With width -1 the grey ring spans the whole 10-pixel stroke; with 2 only its middle.
    for (const auto& [keys, thick] :
         {std::pair{uR"(,"percent":0.0)"_s, true}, std::pair{uR"(,"percent":0.0,"backgroundWidth":2.0)"_s, false}}) {
        AppScene scene(ringDoc(keys));
        scene.show();
        // The mask drops the alpha byte; the rest is the backgroundColor from ringDoc, 4290299851
        // = 0xFFB8C7CB.
        const auto grey = [&](double y) { return (scene.host.pixel(60, y).rgb() & 0xFFFFFF) == 0xB8C7CBu; };
        // At x = 60 the stroke runs from y = 0 to 10. A 2-pixel ring around its middle covers only
        // 4 to 6, so y = 9 tells the two widths apart and y = 5 is grey for both.
        EXPECT_EQ(grey(9), thick) << keys.toStdString() << ": 1 pixel inside the stroke's inner edge";
        EXPECT_TRUE(grey(5)) << "the middle of the stroke is always grey";
    }
}

TEST(PercentRingView, RiderShowsOnlyWhileAnimated) {
    const QString rider = uR"(,"widgetIndicator":{"componentType":"SizedBoxT","componentId":5,"width":8.0,
        "height":8.0},"percent":0.5)"_s;
    for (const bool animated : {false, true}) {
        AppScene scene(ringDoc(rider + (animated ? uR"(,"animation":true)"_s : QString())));
        scene.show();
        // The LayoutId element serves as the sign that the rider was built.
        EXPECT_EQ(scene.host.findElementsOfType<kit::LayoutId>().size(), animated ? 1u : 0u) << animated;
    }
}

TEST(PercentIndicatorView, FractionsOutsideZeroToOneAreRefusedUntilBackInRange) {
    for (const QString& doc : {ringDoc(uR"(,"percent":0.5)"_s), barDoc(uR"(,"percent":0.5,"width":200.0)"_s)}) {
        AppScene scene(doc);
        scene.show();
        Component* indicator = scene.byId(3);
        // Two kinds of refusal are told apart: a value of the wrong type throws from setValue,
        // while a double out of range is accepted there and leads to a log entry and an empty
        // view.
        EXPECT_THROW(indicator->setValue(u"percent"_s, Value(1)), ComponentTypeError) << "an integer is no double";
        indicator->setValue(u"percent"_s, Value(1.2));
        scene.host.pump(std::chrono::milliseconds(16));
        EXPECT_TRUE(logHas(u"Percent value must be a double between 0.0 and 1.0, but it's 1.2"_s));
        // The point (60, 5) suits both documents: it is the top of the ring's stroke, where the
        // arc starts, and the middle line of the bar at 60 of 200. At 0.8 both fills cover it.
        EXPECT_FALSE(isProgressRed(scene.host.pixel(60, 5))) << "nothing is drawn";
        EXPECT_TRUE(scene.host.errors().empty()) << "the refusal is no error of the view";
        indicator->setValue(u"percent"_s, Value(0.8));
        scene.host.pump(std::chrono::milliseconds(16));
        EXPECT_TRUE(isProgressRed(scene.host.pixel(60, 5))) << "drawn again";
    }
}

TEST(PercentBarView, BarLiesInItsBoxAndRowAsConfigured) {
    // A leading and a trailing box of 50 each; the host is 400 wide.
    const QString sides = uR"(,"leading":{"componentType":"SizedBoxT","width":50.0,"height":10.0},
        "trailing":{"componentType":"SizedBoxT","width":50.0,"height":10.0})"_s;
    struct Case {
        const char* what;
        QString keys;
        double redFrom, redTo; // where the progress colour lies on the middle line
        double greyFrom, greyTo;
    };
    // The expected edges follow from the widths: 200 less 10 of padding on each side is 10 to 190;
    // a quarter of 200 from the right is 150 to 200; the host's 400 less two boxes of 50 is 50 to
    // 350. Equal grey bounds mean that there is no unfilled part to check.
    const Case cases[] = {
        {"palette padding, width 200: 180 long, 10 in", uR"(,"percent":1.0,"width":200.0,
            "padding":{"top":0.0,"right":10.0,"bottom":0.0,"left":10.0})"_s,
         10, 190, 0, 0},
        {"no padding fills the box", uR"(,"percent":0.5,"width":200.0)"_s, 0, 100, 100, 200},
        {"right to left", uR"(,"percent":0.25,"width":200.0,"isRTL":true)"_s, 150, 200, 0, 150},
        {"no width stretches between the sides", uR"(,"percent":1.0)"_s + sides, 50, 350, 0, 0},
    };
    for (const auto& c : cases) {
        AppScene scene(barDoc(c.keys));
        scene.show();
        // One pixel is left out on either side of each edge, so that a blended edge pixel does not
        // count.
        EXPECT_GT(redShare(scene, 5, c.redFrom + 1, c.redTo - 1), 0.99) << c.what;
        EXPECT_LT(redShare(scene, 5, c.redFrom - 9, c.redFrom - 1), 0.01) << c.what << ": before the fill";
        EXPECT_LT(redShare(scene, 5, c.redTo + 1, c.redTo + 9), 0.01) << c.what << ": after the fill";
        if (c.greyTo > c.greyFrom) {
            const QColor grey = scene.host.pixel((c.greyFrom + c.greyTo) / 2, 5);
            EXPECT_EQ(grey.rgb() & 0xFFFFFF, 0xB8C7CBu) << c.what << ": the unfilled part";
        }
    }
}

TEST(PercentBarView, AnimationRunsToEachValueAndReportsItsEnd) {
    AppScene scene(barDoc(uR"(,"percent":0.5,"width":200.0,"animation":true)"_s));
    // Defined before the tree is shown, so that the end of the first run is recorded too.
    auto* ended = scene.lib->define(u"__cpe3_onAnimationEnd"_s);
    // The root is set by hand because show() lets a run reach its end, as the restart test's count
    // right after it shows, and here the run must be seen halfway.
    scene.host.setRoot(kit::make<kit::Theme>(
        {.data = kit::ThemeData::light(),
         .child = kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = scene.root->builder()})}));
    // Half of the 500 ms run towards 0.5 fills 0.25 of the bar; the bounds allow 0.1 either way.
    scene.host.pump(std::chrono::milliseconds(250));
    const double halfway = redShare(scene, 5, 0, 200);
    EXPECT_GT(halfway, 0.15);
    EXPECT_LT(halfway, 0.35) << "a quarter of the way at half the time";
    EXPECT_TRUE(ended->calls.empty());
    scene.host.pumpAndSettle();
    EXPECT_NEAR(redShare(scene, 5, 0, 200), 0.5, 0.02);
    EXPECT_EQ(ended->calls.size(), 1u);

    // From the last value with animateFromLastPercent: half a run of 0.5 → 0.9 lies at 0.7.
    Component* bar = scene.byId(3);
    // Set before the percent, so that the run started by the new value already begins at 0.5.
    bar->setValue(u"animateFromLastPercent"_s, Value(true));
    bar->setValue(u"percent"_s, Value(0.9));
    // The first two pumps let the change be built and the run begin; only then do the 250 ms count
    // as half of it. The tolerance of 0.03 equals about 37 ms of this run.
    scene.host.pump(std::chrono::milliseconds(16));
    scene.host.pump();
    scene.host.pump(std::chrono::milliseconds(250));
    EXPECT_NEAR(redShare(scene, 5, 0, 200), 0.7, 0.03);
    scene.host.pumpAndSettle();
    EXPECT_EQ(ended->calls.size(), 2u);

    // Turning the animation off stops a run where it is.
    bar->setValue(u"animateFromLastPercent"_s, Value(false));
    bar->setValue(u"percent"_s, Value(0.4));
    scene.host.pump(std::chrono::milliseconds(16));
    scene.host.pump();
    scene.host.pump(std::chrono::milliseconds(250));
    bar->setValue(u"animation"_s, Value(false));
    scene.host.pumpAndSettle();
    EXPECT_NEAR(redShare(scene, 5, 0, 200), 0.2, 0.03);
    EXPECT_EQ(ended->calls.size(), 2u) << "a stopped run does not end";
}

TEST(PercentBarView, NotAnimatedAtFirstMeansNeverAnimated) {
    AppScene scene(barDoc(uR"(,"percent":0.5,"width":200.0)"_s));
    auto* ended = scene.lib->define(u"__cpe3_onAnimationEnd"_s);
    scene.show();
    Component* bar = scene.byId(3);
    // Switching the animation on after the view exists has no effect on it. A run from 0 would
    // have filled under 0.02 after these two frames, so 0.25 proves that the value was applied
    // directly.
    bar->setValue(u"animation"_s, Value(true));
    bar->setValue(u"percent"_s, Value(0.25));
    scene.host.pump(std::chrono::milliseconds(16));
    scene.host.pump(std::chrono::milliseconds(16));
    EXPECT_NEAR(redShare(scene, 5, 0, 200), 0.25, 0.02) << "shown at once";
    EXPECT_TRUE(ended->calls.empty());
}

TEST(PercentBarView, RestartRepeatsOnlyARunThatReachesTheEnd) {
    // Both runs finish, but only the one whose percent is 1.0 starts over; the one to 0.5 stays
    // where it ended.
    for (const auto& [percent, repeats] : {std::pair{0.5, false}, std::pair{1.0, true}}) {
        AppScene scene(barDoc(uR"(,"width":200.0,"animation":true,"restartAnimation":true,"percent":)"_s +
                              QString::number(percent, 'f', 1)));
        auto* ended = scene.lib->define(u"__cpe3_onAnimationEnd"_s);
        scene.show();
        EXPECT_EQ(ended->calls.size(), 1u) << percent;
        // The two pumps take 200 of the 500 ms, so a repeated run is still on its way: the bar is
        // not full and no second end has been reported.
        scene.host.pump(std::chrono::milliseconds(100));
        scene.host.pump(std::chrono::milliseconds(100));
        const double later = redShare(scene, 5, 0, 200);
        if (repeats)
            EXPECT_LT(later, 0.9) << "running again from 0";
        else
            EXPECT_NEAR(later, 0.5, 0.02);
        EXPECT_EQ(ended->calls.size(), 1u) << percent;
    }
}

TEST(PercentBarView, RunsOfNoLengthEndAtOnce) {
    // With restart on, percent 1.0 meets the condition for repeating, yet a run of 0 ms must not
    // loop: the bar stays full, the end is reported once and show() returns.
    for (const bool restart : {false, true}) {
        AppScene scene(barDoc(uR"(,"width":200.0,"animation":true,"percent":1.0,"animationDuration":0,
            "restartAnimation":)"_s +
                              (restart ? u"true"_s : u"false"_s)));
        auto* ended = scene.lib->define(u"__cpe3_onAnimationEnd"_s);
        scene.show();
        EXPECT_NEAR(redShare(scene, 5, 0, 200), 1.0, 0.01) << restart;
        EXPECT_EQ(ended->calls.size(), 1u) << restart;
        EXPECT_TRUE(scene.host.errors().empty()) << restart;
    }
}
