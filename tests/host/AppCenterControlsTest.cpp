/*
 * Checks two controls of the application centre: the menu tile with its badge, and the view that
 * sends its children out on a half circle. The pure calculations, the cut of the badge label and
 * the placement of a child, are tested directly with tables. The rest is rendered off screen and
 * judged by texts, pixels and the animation's value. The animation is reached through a key
 * fetched anew from a function, because the answer changes as views come and go.
 */
#include "host/widgets/AppCenterTipsAnimation.h"
#include "host/widgets/WMenuItem.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

// The texts come in the order of the element tree, which is why the tile's badge is expected
// before its name.
QStringList shownTexts(const OffscreenHost& host) {
    QStringList out;
    for (auto* e : host.findElementsOfType<Text>())
        out << static_cast<const Text&>(e->widget()).props.data;
    return out;
}

TEST(MenuTile, BadgeLabelIsCutToThreeCharacters) {
    // A label of exactly three characters stays whole, and an absent one gives the same empty
    // string as an empty one.
    const struct {
        std::optional<QString> text;
        QString shown;
    } cases[] = {{u"五个字标签"_s, u"五个字"_s},
                 {u"abc"_s, u"abc"_s},
                 {u"新"_s, u"新"_s},
                 {u""_s, u""_s},
                 {std::nullopt, u""_s}};
    for (const auto& c : cases)
        EXPECT_EQ(WMenuItem::badgeLabel(c.text), c.shown) << c.text.value_or(u"(absent)"_s).toStdString();
}

TEST(MenuTile, ShowsItsTextAndBadgeAndAnswersATap) {
    OffscreenHost host({96, 96});
    int taps = 0;
    const auto tile = [&](std::optional<QString> text, std::optional<QString> badge) {
        return make<SizedBox>({.width = 96,
                               .height = 96,
                               .child = make<WMenuItem>({.key = valueKey(u"tile"),
                                                         .text = std::move(text),
                                                         .badgeText = std::move(badge),
                                                         .onTap = [&taps] { ++taps; },
                                                         .badgeColor = Color(0xFFFF0000),
                                                         .icon = IconData::material(0xe88a)})});
    };
    host.setRoot(tile(u"商品列表"_s, u"限时新品"_s));
    host.pumpAndSettle();
    EXPECT_EQ(shownTexts(host), (QStringList{u"限时新"_s, u"商品列表"_s}));
    // The badge is red near the icon's upper right corner.
    const QImage withBadge = host.image();
    host.tapKey(valueKey(u"tile"));
    host.pumpAndSettle();
    EXPECT_EQ(taps, 1);

    // No text and no badge: only the icon (the name's place stays empty).
    host.setRoot(tile(std::nullopt, std::nullopt));
    host.pumpAndSettle();
    // The name keeps its Text with an empty string, while an absent badge builds no Text at all.
    EXPECT_EQ(shownTexts(host), QStringList{u""_s});
    const QImage plain = host.image();
    int red = 0;
    // The upper right quarter of the 96 × 96 tile: x from 48 to 95 and y from 0 to 47.
    for (int y = 0; y < 48; ++y)
        for (int x = 48; x < 96; ++x) {
            const QColor a = withBadge.pixelColor(x, y), b = plain.pixelColor(x, y);
            // A pixel counts only if it is red with the badge and not red without it, so the
            // icon's own colour cannot pass for a badge.
            if (a.red() > 200 && a.green() < 80 && !(b.red() > 200 && b.green() < 80)) ++red;
        }
    EXPECT_GT(red, 20);
}

// Child i of n stands at the angle i·π/(n + 1), with negative dy pointing up: 1 of 1 is at π/2,
// straight above. Opacity rises as r/50 up to radius 50, then falls to 0 at the bound of 180: at
// 25 it is 0.5, at 100 it is 1 − 50/130, about 0.62.
TEST(TipsAnimation, ChildrenStandOnAHalfCircleAndFade) {
    const double b = AppCenterTipsAnimationState::kUpperBound;
    const struct {
        int i, n;
        double r;
        double dx, dy, opacity;
    } cases[] = {
        {1, 1, 100, 0, -100, 1 - 50.0 / 130}, // one child goes straight up
        {1, 3, 50, 50 * std::cos(std::numbers::pi / 4), -50 * std::sin(std::numbers::pi / 4), 1},
        {3, 3, 25, 25 * std::cos(3 * std::numbers::pi / 4), -25 * std::sin(3 * std::numbers::pi / 4), 0.5},
        {2, 2, 180, 180 * std::cos(2 * std::numbers::pi / 3), -180 * std::sin(2 * std::numbers::pi / 3), 0},
    };
    for (const auto& c : cases) {
        const auto p = FlowAnimatedCircle::placement(c.i, c.n, c.r, b);
        EXPECT_NEAR(p.offset.dx, c.dx, 1e-9) << c.i << "/" << c.n << " at " << c.r;
        EXPECT_NEAR(p.offset.dy, c.dy, 1e-9) << c.i << "/" << c.n << " at " << c.r;
        EXPECT_NEAR(p.opacity, c.opacity, 1e-9) << c.i << "/" << c.n << " at " << c.r;
    }
}

TEST(TipsAnimation, PlaysOnceThroughItsKeyAndRestsAtZero) {
    // Nothing shown: the key finds no state.
    EXPECT_EQ(kAppCenterTipsAnimationState()->currentState(), nullptr);

    OffscreenHost host({400, 400});
    const auto child =
        make<Center>({.child = make<SizedBox>(
                          {.width = 20, .height = 20, .child = make<ColoredBox>({.color = Color(0xFF00C000)})})});
    host.setRoot(make<Center>({.child = std::make_shared<AppCenterTipsAnimation>(WidgetList{child})}));
    host.pumpAndSettle();
    auto* state = kAppCenterTipsAnimationState()->currentState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->value(), 0);
    // The limits are loose so that a child blended with what lies behind it still counts as green.
    const auto green = [&](double x, double y) {
        const QColor c = host.pixel(x, y);
        return c.green() > 150 && c.red() < 100;
    };
    // At rest the child is not drawn.
    EXPECT_FALSE(green(200, 200));

    state->playAnimation();
    // This frame shows the start value; the run goes down from 180 to 0.
    host.pump();
    EXPECT_DOUBLE_EQ(state->value(), 180);
    // Half way the child stands about 90 pixels straight above the icon, fully drawn.
    host.pump(std::chrono::milliseconds(1250));
    // Halfway is 90 of 180; the margin of 2 allows for the rounding of time to frames.
    EXPECT_NEAR(state->value(), 90, 2);
    // The value is also the radius, so the single child has to be that many pixels above the
    // centre at 200.
    EXPECT_TRUE(green(200, 200 - state->value()));
    EXPECT_FALSE(green(200, 200));
    // A second call starts again from the top.
    state->playAnimation();
    host.pump();
    EXPECT_DOUBLE_EQ(state->value(), 180);
    host.pumpAndSettle();
    EXPECT_EQ(state->value(), 0);
    EXPECT_TRUE(host.errors().empty());

    host.setRoot(make<SizedBox>());
    host.pumpAndSettle();
    // Removing the view clears the key's state, so callers must check for null.
    EXPECT_EQ(kAppCenterTipsAnimationState()->currentState(), nullptr);
}

// The home being left still shows its view while the next one builds its own: both live side by side, and the
// newest is the one that plays.
TEST(TipsAnimation, AnOlderViewStaysWhileTheNewestPlays) {
    OffscreenHost host({400, 400});
    const auto older = std::make_shared<AppCenterTipsAnimation>(WidgetList{});
    host.setRoot(make<Row>({.children = {older}}));
    host.pumpAndSettle();
    auto* olderState = kAppCenterTipsAnimationState()->currentState();
    ASSERT_NE(olderState, nullptr);
    const auto newer = std::make_shared<AppCenterTipsAnimation>(WidgetList{});
    // The same older widget stays in first place, so its state is kept while the newer one is
    // added.
    host.setRoot(make<Row>({.children = {older, newer}}));
    host.pumpAndSettle();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(host.errors().empty()) << host.errors().front().toStdString();
    auto* newerState = kAppCenterTipsAnimationState()->currentState();
    ASSERT_NE(newerState, nullptr);
    EXPECT_NE(newerState, olderState);
    newerState->playAnimation();
    host.pump();
    EXPECT_DOUBLE_EQ(newerState->value(), 180);
    // Only the newest state was played; the older one must not move with it.
    EXPECT_EQ(olderState->value(), 0);
    host.setRoot(make<SizedBox>());
    host.pumpAndSettle();
}

} // namespace
