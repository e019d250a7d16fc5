/*
 * Shows and hides a tooltip by hover, mouse press and touch, with time moved by hand. TipScene
 * puts one tooltip around a 40 x 40 child in the middle of an overlay, and showing() looks for the
 * tip's text in the tree. The tests pump to either side of a wait or show duration and ask
 * showing() each time.
 */
#include "kit/material/Tooltip.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;
using std::chrono::milliseconds;

namespace {

// The child covers 130 to 170 both ways, so (150, 150) is on it and (5, 5) is off it. The tracker
// takes the host's binding and must stay declared after host.
struct TipScene {
    OffscreenHost host{{300, 300}};
    MouseTracker tracker{host.binding()};

    // Replaces any child in the props. The builder captures its own copy of them, because it can
    // run again after the constructor has returned.
    explicit TipScene(Tooltip::Props p) {
        p.child = make<SizedBox>({.width = 40, .height = 40});
        host.setRoot(make<Overlay>({.initialEntries = {OverlayEntry::create({.builder = [p](BuildContext&) {
                                        return make<Center>({.child = make<Tooltip>(p)});
                                    }})}}));
        host.pump();
    }
    // Looks for this exact string, so a scene with another message would never count as showing.
    bool showing() {
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == u"Hint"_s) return true;
        return false;
    }
};

TEST(Tooltip, HoverShowsAfterTheWaitAndExitHides) {
    TipScene s({.message = u"Hint"_s, .waitDuration = milliseconds(300)});
    s.host.hover({150, 150});
    s.host.pump(milliseconds(200));
    EXPECT_FALSE(s.showing());
    // Makes 400 ms in all, past the wait of 300 that the first 200 had not reached.
    s.host.pump(milliseconds(200));
    EXPECT_TRUE(s.showing());
    s.host.hover({5, 5});
    s.host.pump(milliseconds(150));
    s.host.pump();
    EXPECT_FALSE(s.showing());
}

// The tip is as large as its text, not the rest of the overlay below the child.
TEST(Tooltip, TheTipTakesTheSizeOfItsText) {
    TipScene s({.message = u"Hint"_s, .waitDuration = milliseconds(300)});
    // Sampled before the tip appears, to have the bare ground to compare with.
    const QColor ground = s.host.pixel(150, 280);
    s.host.hover({150, 150});
    s.host.pump(milliseconds(400));
    ASSERT_TRUE(s.showing());
    // Just below the child: the tip's grey; far below it and at the far left: the ground as before.
    EXPECT_NE(s.host.pixel(150, 190), ground);
    EXPECT_EQ(s.host.pixel(150, 280), ground);
    EXPECT_EQ(s.host.pixel(5, 190), ground);
}

// A press that opens a menu under the child must not find the tip over the menu.
TEST(Tooltip, AMousePressOnTheChildHidesTheTipAtOnce) {
    TipScene s({.message = u"Hint"_s, .waitDuration = milliseconds(300)});
    s.host.hover({150, 150});
    s.host.pump(milliseconds(400));
    ASSERT_TRUE(s.showing());
    s.host.pointerDown({150, 150}, 1, PointerDeviceKind::mouse);
    s.host.pump();
    EXPECT_FALSE(s.showing());
    s.host.pointerUp();
    // Longer than the wait, with the mouse still on the child: the tip must not come back by
    // itself after the press.
    s.host.pump(milliseconds(400));
    EXPECT_FALSE(s.showing());
}

TEST(Tooltip, TouchTriggers) {
    struct Case {
        const char* name;
        TooltipTriggerMode mode;
        milliseconds hold;
        bool shows;
    };
    const std::vector<Case> cases{
        {"long press", TooltipTriggerMode::longPress, milliseconds(600), true},
        {"short press", TooltipTriggerMode::longPress, milliseconds(100), false},
        {"tap", TooltipTriggerMode::tap, milliseconds(50), true},
        {"manual", TooltipTriggerMode::manual, milliseconds(600), false},
    };
    for (const Case& c : cases) {
        TipScene s({.message = u"Hint"_s, .showDuration = milliseconds(1500), .triggerMode = c.mode});
        s.host.pointerDown({150, 150});
        s.host.pump(c.hold);
        s.host.pointerUp();
        s.host.pump();
        EXPECT_EQ(s.showing(), c.shows) << c.name;
        // Outlasts the show duration of 1500 ms. In the cases that show nothing, it also proves
        // that no tip comes late.
        s.host.pump(milliseconds(1600));
        s.host.pump();
        EXPECT_FALSE(s.showing()) << c.name;
    }
}

} // namespace
