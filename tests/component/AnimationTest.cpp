// The animation wrapper: each motion family over its table, and play and stop on the host's clock.
#include "LayoutScene.h"

#include "component/middleWidget/AnimationMotion.h"
#include "component/widget/AnimationT.h"
#include "kit/animation/AnimationController.h"
#include "kit/animation/Curves.h"

namespace {

using enum AnimationType;

// The movement tests give distances in x and y. The elastic test reuses the struct for a unit
// axis, such as {0, -1}, so that one signed number describes a move in any direction.
struct Shift {
    AnimationType type;
    double x, y; // the start displacement, or the end one for the exits
};

// The ramp is linear, so opacity 0.5 falls at half its share whichever way it runs: a share of
// 0.65 puts it at 0.325, both for an entry rising from 0 and an exit falling from 1.
double rampAt(double share) {
    return share / 2; // the controller value halfway through an opacity ramp over `share`
}

TEST(AnimationMotions, MovesCoverTheirDistanceOnTheirCurve) {
    struct Family {
        std::vector<Shift> types;
        kit::CurveRef curve;
        double rampShare; // 0: fully opaque throughout
        bool entering;
    };
    // The sign is where the frame sits, not where it heads: FadeInUp starts at dy 100 and travels
    // to 0, while FadeOutUp starts at 0 and travels to -100. BounceIn types cover 75 rather than
    // 100.
    const std::vector<Family> families = {
        {{{FadeInUp, 0, 100}, {FadeInDown, 0, -100}, {FadeInLeft, -100, 0}, {FadeInRight, 100, 0}},
         kit::Curves::easeOut,
         0.65,
         true},
        {{{FadeOutUp, 0, -100}, {FadeOutDown, 0, 100}, {FadeOutLeft, -100, 0}, {FadeOutRight, 100, 0}},
         kit::Curves::easeOut,
         0.65,
         false},
        {{{BounceInUp, 0, 75}, {BounceInDown, 0, -75}, {BounceInLeft, -75, 0}, {BounceInRight, 75, 0}},
         kit::Curves::bounceOut,
         0.65,
         true},
        {{{SlideInUp, 0, 100}, {SlideInDown, 0, -100}, {SlideInLeft, -100, 0}, {SlideInRight, 100, 0}},
         kit::Curves::easeOut,
         0,
         true},
    };
    for (const auto& f : families)
        for (const auto& s : f.types) {
            const std::string name = std::to_string(static_cast<int>(s.type));
            // Picks which end carries the displacement. With 1, FadeInUp must start at dy 100 and
            // end at 0; with 0, FadeOutUp must start at 0 and end at -100.
            const double startShare = f.entering ? 1 : 0;
            const AnimationFrame start = animationFrame(s.type, 0), end = animationFrame(s.type, 1);
            EXPECT_DOUBLE_EQ(start.dx, s.x * startShare) << name;
            EXPECT_DOUBLE_EQ(start.dy, s.y * startShare) << name;
            EXPECT_DOUBLE_EQ(end.dx, s.x * (1 - startShare)) << name;
            EXPECT_DOUBLE_EQ(end.dy, s.y * (1 - startShare)) << name;
            const double c = f.curve->transform(0.4);
            const AnimationFrame mid = animationFrame(s.type, 0.4);
            // One axis is zero in each row, so the sum is the moving one. An entry has the
            // uncovered part left, so FadeInLeft expects -100 * (1 - c), while an exit has covered
            // x * c or y * c.
            EXPECT_NEAR(mid.dx + mid.dy, (s.x + s.y) * (f.entering ? 1 - c : c), 1e-9) << name;
            if (f.rampShare > 0) {
                EXPECT_NEAR(animationFrame(s.type, rampAt(f.rampShare)).opacity, 0.5, 1e-9) << name;
                EXPECT_DOUBLE_EQ(start.opacity, f.entering ? 0 : 1) << name;
                EXPECT_DOUBLE_EQ(end.opacity, f.entering ? 1 : 0) << name;
            } else {
                EXPECT_DOUBLE_EQ(start.opacity, 1) << name;
            }
        }
}

TEST(AnimationMotions, ElasticMovesRunEvenlyThenSettleFromAHundredOut) {
    // Start, the end of the even 30%, and the place: along each type's axis.
    const std::vector<Shift> types = {
        {ElasticInUp, 0, 1}, {ElasticInDown, 0, -1}, {ElasticInLeft, -1, 0}, {ElasticInRight, 1, 0}};
    for (const auto& s : types) {
        // Projects the frame onto the type's axis, which folds the four directions into one set of
        // expectations: positive means still on the starting side, negative means past the resting
        // place.
        auto along = [&](double t) {
            const AnimationFrame f = animationFrame(s.type, t);
            return f.dx * s.x + f.dy * s.y;
        };
        // ElasticInUp crosses its place during the even part, going from 200 to -100, so its
        // midpoint is 50. The other three stop short at 100 and have 150 as midpoint.
        const double via = s.type == ElasticInUp ? -100 : 100;
        EXPECT_DOUBLE_EQ(along(0), 200);
        EXPECT_NEAR(along(0.15), (200 + via) / 2, 1e-9) << "even over the first 30%";
        EXPECT_NEAR(along(0.3), via, 1e-9);
        // The last 70% is rescaled to a full run of the elastic curve, so controller value 0.65 is
        // that curve's halfway point, applied to the distance left at 0.3.
        EXPECT_NEAR(along(0.3 + 0.7 * 0.5), via * (1 - kit::Curves::elasticOut->transform(0.5)), 1e-9);
        EXPECT_NEAR(along(1), 0, 1e-9);
        EXPECT_NEAR(animationFrame(s.type, rampAt(0.45)).opacity, 0.5, 1e-9);
    }
}

TEST(AnimationMotions, FadesScalesAndTurns) {
    const double e = kit::Curves::easeOut->transform(0.5);
    // An angle in radians that falls from 1.5 to 0 along the bounce curve. The flips show it as
    // cos(turn), hence cos(1.5) at the start and a full scale of 1 at the end.
    const double turn = 1.5 * (1 - kit::Curves::bounceOut->transform(0.5));
    struct Case {
        AnimationType type;
        AnimationFrame at0, atHalf, at1;
    };
    // Fields a row leaves out keep the defaults of AnimationFrame and are still compared, so a
    // flip that also changed the other axis would fail. A ramp over 0.65 has reached 0.5 / 0.65,
    // about 0.77, at halfway.
    const std::vector<Case> cases = {
        {FadeIn, {.opacity = 0}, {.opacity = e}, {.opacity = 1}},
        {FadeOut, {.opacity = 1}, {.opacity = 1 - e}, {.opacity = 0}},
        {ZoomIn, {.opacity = 0, .scale = 0}, {.opacity = 0.5 / 0.65, .scale = e}, {.opacity = 1, .scale = 1}},
        {ZoomOut, {.opacity = 1, .scale = 1}, {.opacity = 1 - 0.5 / 0.65, .scale = 1 - e}, {.opacity = 0, .scale = 0}},
        {ElasticIn,
         {.opacity = 0, .scale = 0},
         {.opacity = 1, .scale = kit::Curves::elasticOut->transform(0.5)},
         {.opacity = 1, .scale = 1}},
        {FlipInX,
         {.opacity = 0, .scaleY = std::cos(1.5)},
         {.opacity = 0.5 / 0.65, .scaleY = std::cos(turn)},
         {.opacity = 1}},
        {FlipInY,
         {.opacity = 0, .scaleX = std::cos(1.5)},
         {.opacity = 0.5 / 0.65, .scaleX = std::cos(turn)},
         {.opacity = 1}},
        {JelloIn,
         {.opacity = 0, .scaleX = 2.5, .scaleY = std::cos(1.5)},
         {.opacity = 0.5 / 0.65, .scaleX = 1 + turn, .scaleY = std::cos(turn)},
         {.opacity = 1}},
    };
    auto expectFrame = [](const AnimationFrame& a, const AnimationFrame& b, const std::string& what) {
        EXPECT_NEAR(a.opacity, b.opacity, 1e-9) << what;
        EXPECT_NEAR(a.scale, b.scale, 1e-9) << what;
        EXPECT_NEAR(a.scaleX, b.scaleX, 1e-9) << what;
        EXPECT_NEAR(a.scaleY, b.scaleY, 1e-9) << what;
        EXPECT_EQ(a.dx + a.dy, 0) << what;
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.type));
        expectFrame(animationFrame(c.type, 0), c.at0, name + " at 0");
        expectFrame(animationFrame(c.type, 0.5), c.atHalf, name + " halfway");
        expectFrame(animationFrame(c.type, 1), c.at1, name + " at 1");
    }
}

TEST(AnimationWrapper, PlaysOnceLoopsAndStopsOnTheClock) {
    LayoutScene s(uR"({"componentType":"AnimationT","componentAlias":"anim","type":"FadeIn","animate":true,
        "manualTrigger":false,"duration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":800,"microseconds":0},
        "child":{"componentType":"SizedBoxT","width":20,"height":20}})"_s);
    auto* anim = static_cast<AnimationT*>(s.byAlias.at(u"anim"_s));
    auto ctr = anim->ctr.lock();
    ASSERT_TRUE(ctr) << "the view handed its controller over at its first build";
    s.host.pumpAndSettle();
    EXPECT_DOUBLE_EQ(ctr->value(), 1);

    anim->play(false);
    // Gives the new run a frame before time moves, so that the next 400 ms count against its 800
    // ms and land near 0.5.
    s.host.pump(std::chrono::milliseconds(0));
    s.host.pump(std::chrono::milliseconds(400));
    EXPECT_NEAR(ctr->value(), 0.5, 0.05) << "a finished run replays from its start";
    s.host.pumpAndSettle();
    EXPECT_DOUBLE_EQ(ctr->value(), 1);

    anim->play(true);
    // Ten fixed steps make 3000 ms, nearly four passes of 800 ms. Settling cannot be used here,
    // since a loop keeps ticking until stop is called.
    for (int i = 0; i < 10; ++i)
        s.host.pump(std::chrono::milliseconds(300));
    EXPECT_TRUE(ctr->isTicking()) << "a loop runs without end";
    anim->stop();
    s.host.pumpAndSettle();
    EXPECT_DOUBLE_EQ(ctr->value(), 1) << "stop finishes the pass and holds the end";
    EXPECT_FALSE(ctr->isTicking());

    // Once the view has gone, the methods reach no controller.
    ctr.reset();
    // The test's own shared reference had to be released first, or expired() would stay false
    // after the view let go of the controller.
    s.host.setRoot(kit::make<kit::SizedBox>({.width = 0.0, .height = 0.0}));
    s.host.pump();
    EXPECT_TRUE(anim->ctr.expired());
    anim->play(true);
    anim->stop();
    EXPECT_TRUE(s.host.errors().empty());
}

TEST(AnimationWrapper, ManualTriggerWaitsUnlessTheDelayIsZero) {
    for (const int delayMs : {500, 0}) {
        LayoutScene s(uR"({"componentType":"AnimationT","componentAlias":"anim","type":"FadeIn","animate":true,
            "manualTrigger":true,"duration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":200,"microseconds":0},
            "delay":{"hours":0,"minutes":0,"seconds":0,"milliseconds":%1,"microseconds":0},
            "child":{"componentType":"SizedBoxT","width":20,"height":20}})"_s.arg(delayMs));
        // Longer than the 500 ms delay and the 200 ms run together, so a value still at 0 shows
        // that the animation was never started, not that it was pending.
        s.host.pump(std::chrono::milliseconds(1000));
        s.host.pumpAndSettle();
        auto ctr = static_cast<AnimationT*>(s.byAlias.at(u"anim"_s))->ctr.lock();
        ASSERT_TRUE(ctr);
        EXPECT_DOUBLE_EQ(ctr->value(), delayMs == 0 ? 1 : 0) << delayMs;
    }
}

} // namespace
