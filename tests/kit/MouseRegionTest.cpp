/*
 * Moves a mouse over widget trees in an off-screen view and checks which regions report entering
 * and leaving and which cursor results. The callbacks append to a log and the tracker's cursor
 * changes go to a second list, and both are compared with whole expected sequences, so a repeated
 * or missing event fails as surely as a wrong one. The second test replaces the region under the
 * mouse and follows the log alone.
 */
#include "kit/widgets/MouseRegion.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Layout.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// An outer region filling the view with an inner one in its top-left quarter.
struct Regions {
    // The order of the members matters: the tracker reference is taken from the host, and both
    // lists have to exist before the constructor installs callbacks that append to them.
    OffscreenHost host{{100, 100}};
    MouseTracker& tracker = host.services().mouseTracker();
    std::vector<std::string> log;
    std::vector<Qt::CursorShape> cursors;

    Regions(MouseCursor inner, MouseCursor outer, bool innerOpaque) {
        // Installed before the root is set, so that a cursor change during the first frame would
        // be recorded too.
        tracker.onCursorChange = [this](Qt::CursorShape s) { cursors.push_back(s); };
        const auto region = [this](std::string name, MouseCursor c, bool opaque, WidgetRef child) {
            return make<MouseRegion>({.onEnter = [this, name](const PointerEvent&) { log.push_back("enter " + name); },
                                      .onExit = [this, name](const PointerEvent&) { log.push_back("exit " + name); },
                                      .cursor = c,
                                      .opaque = opaque,
                                      .child = child});
        };
        host.setRoot(region(
            "outer", outer, true,
            make<Align>({.alignment = Alignment::topLeft(),
                         .child = make<SizedBox>(
                             {.width = 50, .height = 50, .child = region("inner", inner, innerOpaque, nullptr)})})));
        host.pump();
    }
};

TEST(MouseRegion, EnterExitAndCursorAsTheMouseMoves) {
    const auto click = MouseCursor::system(Qt::PointingHandCursor);
    const auto text = MouseCursor::system(Qt::IBeamCursor);
    struct Case {
        const char* name;
        MouseCursor inner, outer;
        bool innerOpaque;
        std::vector<std::string> log;
        std::vector<Qt::CursorShape> cursors;
    };
    // The mouse goes over the outer region, the inner one twice, then the outer one again. Click
    // within text therefore gives I-beam, hand, I-beam; a deferring inner region resolves to the
    // I-beam already showing and adds no second entry.
    const Case cases[] = {
        {"an opaque inner region leaves its ancestor entered",
         click,
         text,
         true,
         {"enter outer", "enter inner", "exit inner"},
         {Qt::IBeamCursor, Qt::PointingHandCursor, Qt::IBeamCursor}},
        {"a translucent inner region",
         click,
         text,
         false,
         {"enter outer", "enter inner", "exit inner"},
         {Qt::IBeamCursor, Qt::PointingHandCursor, Qt::IBeamCursor}},
        {"a deferring region takes the cursor of the region behind",
         MouseCursor::defer(),
         text,
         false,
         {"enter outer", "enter inner", "exit inner"},
         {Qt::IBeamCursor}},
        {"an uncontrolled region keeps the cursor as it was",
         MouseCursor::uncontrolled(),
         MouseCursor::defer(),
         false,
         {"enter outer", "enter inner", "exit inner"},
         {}},
    };
    for (const auto& tc : cases) {
        Regions r(tc.inner, tc.outer, tc.innerOpaque);
        // (80, 80) lies outside the inner 50 x 50 square, (10, 10) inside it.
        r.host.hover({80, 80});
        r.host.hover({10, 10});
        r.host.hover({20, 20}); // still inside: nothing new
        r.host.hover({80, 80});
        EXPECT_EQ(r.log, tc.log) << tc.name;
        EXPECT_EQ(r.cursors, tc.cursors) << tc.name;
    }
}

} // namespace

namespace {

// A region that goes while the mouse is over it is not told anything afterwards; the one that takes its place is
// entered on the next move.
TEST(MouseRegion, ARegionReplacedUnderTheMouseIsForgotten) {
    OffscreenHost host{{100, 100}};
    std::vector<std::string> log;
    const auto region = [&](int generation) {
        const std::string name = "region " + std::to_string(generation);
        return make<MouseRegion>({.key = valueKey(generation),
                                  .onEnter = [&log, name](const PointerEvent&) { log.push_back("enter " + name); },
                                  .onExit = [&log, name](const PointerEvent&) { log.push_back("exit " + name); },
                                  .opaque = true});
    };
    host.setRoot(region(1));
    host.hover({50, 50});
    for (int generation = 2; generation <= 4; ++generation) {
        // Gone first, so that its successor may well take its memory.
        host.setRoot(make<SizedBox>({}));
        host.setRoot(region(generation));
        // From generation 3 on the mouse is already at this very point, and the new region must be
        // entered all the same.
        host.hover({50, 51});
    }
    // A point outside the 100 x 100 view, so region 4 is left and logs the only exit; regions 1 to
    // 3 went without one.
    host.hover({150, 150});
    EXPECT_EQ(log, (std::vector<std::string>{"enter region 1", "enter region 2", "enter region 3", "enter region 4",
                                             "exit region 4"}));
    EXPECT_TRUE(host.errors().empty());
}

} // namespace
