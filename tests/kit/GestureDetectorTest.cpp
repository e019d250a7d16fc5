#include "kit/widgets/GestureDetector.h"
#include "kit/host/OffscreenHost.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

struct Scene {
    OffscreenHost host{{200, 200}};
    ViewGestures gestures{host.binding()};
    std::vector<std::string> log;

    // A tappable box inside a horizontally draggable area, as a list item inside a swipeable page.
    void show(bool sharedArena) {
        WidgetRef inner = make<GestureDetector>(
            {.onTap = [this] { log.push_back("tap"); }, .child = make<ColoredBox>({.color = Colors::orange})});
        WidgetRef outer = make<GestureDetector>({
            .onHorizontalDragUpdate =
                [this](const DragUpdateDetails& d) { log.push_back("drag:" + std::to_string(int(d.primaryDelta))); },
            .onHorizontalDragEnd = [this](const DragEndDetails&) { log.push_back("end"); },
            .child = inner,
        });
        // The host offers its own arena to every tree; a tree set on the binding directly has none.
        if (sharedArena)
            host.setRoot(make<GestureArenaScope>({.arena = &gestures.arena(), .child = outer}));
        else
            host.binding().setRootWidget(outer);
        host.pump();
    }
};

TEST(GestureDetector, TapInsideADraggableParent) {
    Scene s;
    s.show(true);
    s.host.tap({50, 50});
    EXPECT_EQ(s.log, (std::vector<std::string>{"tap"}));
    s.log.clear();
    s.host.drag({50, 50}, {100, 0}, 5);
    EXPECT_EQ(s.log, (std::vector<std::string>{"drag:20", "drag:20", "drag:20", "drag:20", "drag:20", "end"}));
}

TEST(GestureDetector, DetectorsWithoutAnArenaScopeDecideAlone) {
    Scene s;
    s.show(false);
    s.host.tap({50, 50});
    // With no shared arena both detectors see the tap as theirs: the drag wins its own arena at once.
    EXPECT_EQ(s.log, (std::vector<std::string>{"tap", "end"}));
}

TEST(GestureDetector, UnboundGesturesDoNotCompete) {
    OffscreenHost host({100, 100});
    ViewGestures gestures(host.binding());
    int taps = 0;
    host.setRoot(make<GestureArenaScope>(
        {.arena = &gestures.arena(),
         .child = make<GestureDetector>({.onTap = [&] { ++taps; }, .child = make<ColoredBox>({})})}));
    host.pump();
    host.pointerDown({10, 10});
    host.pointerMove({20, 10});
    host.pointerUp();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(gestures.arena().hasArena(1));
    // The recogniser leaves the arena as the tree goes: the tree goes before the arena.
    host.setRoot(make<ColoredBox>({}));
}

} // namespace
