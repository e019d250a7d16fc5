/*
 * Checks the mask that darkens a page around a highlighted control: how it is shown, drawn, tapped
 * and closed. CoachScene supplies a page with a button, and its show call hands the mark the
 * button's rect, a shape, a closing callback and an element of the page. The tests then tap or
 * close, pump frames, and compare visibility, counters and pixels. Closing takes time, so
 * visible() and the pixels are read after the fade has settled, except where the fade itself is
 * tested.
 */
#include "norm/CoachMark.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Overlay.h"
#include "kit/popup/ToastService.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

// A page under an overlay with one button at (100, 100), 80 by 40.
struct CoachScene {
    // The builder captures this, reads the page key and counts into buttonTaps, so a scene must
    // stay at one address while its host lives. The body runs after the members declared below are
    // initialised.
    CoachScene() {
        host.setRoot(make<Overlay>(
            {.initialEntries = {OverlayEntry::create({.builder = [this](BuildContext&) {
                 return make<Stack>(
                     {.children = {
                          make<ColoredBox>({.key = page, .color = Colors::white, .child = SizedBox::expand()}),
                          make<Positioned>({.left = 100,
                                            .top = 100,
                                            .child = make<GestureDetector>(
                                                {.onTap = [this] { ++buttonTaps; },
                                                 .child = make<ColoredBox>(
                                                     {.color = Colors::blue,
                                                      .child = make<SizedBox>({.width = 80, .height = 40})})})})}});
             }})}}));
    }
    // Looks up the page element, so the tree must already be built. The result is the mask's close
    // function, or an empty one when the mask is already visible. The note sits at y 160, below
    // the button's lower edge at 140.
    std::function<void()> show(BoxShape shape = BoxShape::circle) {
        return mark.show(
            {make<Positioned>(
                {.left = 100, .top = 160, .child = make<SizedBox>({.key = note, .width = 120, .height = 20})})},
            button, shape, [this] { ++closed; }, *host.findElement(page));
    }
    OffscreenHost host{{400, 300}};
    KeyRef page = valueKey(u"page"_s), note = valueKey(u"note"_s);
    const Rect button = Rect::fromLTWH(100, 100, 80, 40);
    CoachMark mark;
    int buttonTaps = 0;
    int closed = 0;
};

TEST(CoachMark, ATapInsideTheHoleReachesTheControlAndClosesTheMaskOnce) {
    CoachScene s;
    const auto close = s.show();
    ASSERT_TRUE(close != nullptr);
    s.host.pumpAndSettle();
    EXPECT_TRUE(s.mark.visible());
    EXPECT_FALSE(s.host.globalRect(s.note).isEmpty()) << "the views over the mask";
    EXPECT_FALSE(s.show() != nullptr) << "showing a visible mask does nothing";

    s.host.tap(s.button.center());
    s.host.pumpAndSettle();
    EXPECT_EQ(s.buttonTaps, 1) << "the touch reaches the highlighted control";
    EXPECT_FALSE(s.mark.visible());
    EXPECT_EQ(s.closed, 1) << "down and up both close: the callback runs once";
    EXPECT_TRUE(s.host.globalRect(s.note).isEmpty());
    EXPECT_TRUE(s.host.errors().empty());

    s.mark.close();
    EXPECT_EQ(s.closed, 1) << "closing a mask that is not shown does nothing";
}

TEST(CoachMark, ATapOutsideOnlyClosesTheMask) {
    CoachScene s;
    s.show(BoxShape::rectangle);
    s.host.pumpAndSettle();
    s.host.tap({20, 250});
    s.host.pumpAndSettle();
    EXPECT_FALSE(s.mark.visible());
    EXPECT_EQ(s.closed, 1);

    // Shown again, it reuses its entry; a tap on the button's corner (outside the oval) is the mask's.
    s.show();
    s.host.pumpAndSettle();
    // The corner is 38 across and 18 down from the button's centre at (140, 120), about 42 away.
    // That is inside the button's rect but outside a circle of radius 40.
    s.host.tap({102, 102});
    s.host.pumpAndSettle();
    // Covers both taps of this test: neither the one far away nor the one on the corner reached
    // the button.
    EXPECT_EQ(s.buttonTaps, 0);
    EXPECT_EQ(s.closed, 2);
}

TEST(CoachMark, DarkensAroundTheHoleAndFadesIn) {
    CoachScene s;
    s.show();
    // The first frame starts the fade and the second moves it on by 100 ms, so early is read part
    // way through.
    s.host.pump();
    s.host.pump(100ms);
    const int early = s.host.pixel(20, 20).red();
    s.host.pumpAndSettle();
    const QColor outside = s.host.pixel(20, 20), inside = s.host.pixel(140, 120);
    // The page is white, so at 80 % cover it still adds 255 × 0.2 = 51 to the red channel; the
    // limit of 100 leaves room for the grey itself.
    EXPECT_LT(outside.red(), 100) << "the dark grey at 80 %";
    EXPECT_GT(early, outside.red()) << "it fades in";
    EXPECT_EQ(inside, QColor(Colors::blue.value)) << "the control shows through the hole, sharp";
    // The circle's diameter is the mark's longest side; its edge is soft.
    EXPECT_GT(s.host.pixel(140, 90).red(), 240) << "clear inside the circle";
    // The button is 80 wide, so the circle has radius 40 around (140, 120) and its top edge is at
    // y 80. y 90 lies inside, y 60 outside, and y 80 on the edge, where the value must fall
    // between dark and clear.
    EXPECT_LT(s.host.pixel(140, 60).red(), 100) << "dark outside it";
    EXPECT_GT(s.host.pixel(140, 80).red(), s.host.pixel(140, 60).red() + 50) << "a soft edge";
    const auto close = s.mark.visible();
    s.mark.close();
    s.host.pump();
    s.host.pump(250ms);
    // visible() stays true until the fade has ended, so a mask that is closing still counts as
    // shown 250 ms after close().
    EXPECT_TRUE(s.mark.visible()) << "fading out";
    s.host.pumpAndSettle();
    EXPECT_FALSE(s.mark.visible());
    EXPECT_EQ(s.host.pixel(20, 20).red(), 255);
    EXPECT_TRUE(close);
}

TEST(CoachMark, AShownMaskOutlivesItsObjectUntilItCloses) {
    CoachScene s;
    auto mark = std::make_unique<CoachMark>();
    const auto close = mark->show({}, s.button, BoxShape::circle, [&s] { ++s.closed; }, *s.host.findElement(s.page));
    // Destroys the mark while its mask is up. The mask must go on taking taps and run the callback
    // without it.
    mark.reset();
    s.host.pumpAndSettle();
    EXPECT_LT(s.host.pixel(20, 20).red(), 100) << "still shown";
    s.host.tap({20, 250});
    s.host.pumpAndSettle();
    EXPECT_EQ(s.closed, 1);
    EXPECT_EQ(s.host.pixel(20, 20).red(), 255);
    close();
    EXPECT_EQ(s.closed, 1) << "its close function outlives it harmlessly";
    EXPECT_TRUE(s.host.errors().empty());
}

TEST(CoachMark, WithoutAnOverlayItGoesIntoTheToastLayer) {
    OffscreenHost host({300, 200});
    const auto page = valueKey(u"page"_s);
    host.setRoot(make<ColoredBox>({.key = page, .color = Colors::white}));
    CoachMark mark;
    int closed = 0;
    EXPECT_TRUE(mark.show(
                    {}, Rect::fromLTWH(10, 10, 40, 40), BoxShape::circle, [&closed] { ++closed; },
                    *host.findElement(page)) != nullptr);
    host.pumpAndSettle();
    // The page has no Overlay above it, so the mask becomes an entry of the host's toast layer.
    // The entry must be gone again once the fade out has settled.
    EXPECT_EQ(host.toasts().entryCount(), 1);
    EXPECT_LT(host.pixel(200, 150).red(), 100);
    host.tap({200, 150});
    host.pumpAndSettle();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.toasts().entryCount(), 0);
    EXPECT_EQ(host.pixel(200, 150).red(), 255);
}

} // namespace
