/*
 * Drives the tap and drag recognisers directly with hand-made pointer events, without a host or
 * widgets, and compares the callbacks they log. The harness stands in for the view: it offers a
 * down to both recognisers, closes the arena, passes later events to each and sweeps after an up.
 * A table covers the usual sequences, and separate tests look at who competes and at a recogniser
 * destroyed while its pointer is still down.
 */
#include "kit/gestures/Recognizers.h"

#include <gtest/gtest.h>

#include <QtCore/QString>

#include <memory>

using namespace kit;
using namespace std::chrono_literals;

namespace {

// The rows with a mouse button spell out all five fields; the helpers below leave buttons and kind
// at a primary touch.
struct Step {
    PointerEventType type;
    double x = 0, y = 0;
    int buttons = kPrimaryButton;
    PointerDeviceKind kind = PointerDeviceKind::touch;
};

Step down(double x, double y) {
    return {PointerEventType::down, x, y};
}
Step move(double x, double y) {
    return {PointerEventType::move, x, y};
}
Step up(double x, double y) {
    return {PointerEventType::up, x, y};
}
Step cancel() {
    return {PointerEventType::cancel};
}

// Casts to int, which drops any fraction; the scripts use whole coordinates.
std::string at(Offset p) {
    return std::to_string(int(p.dx)) + "," + std::to_string(int(p.dy));
}

// These are separate choices, not bit flags, and are compared by equality. dragFromDown binds the
// tap too, since only dragOnly leaves it out.
enum Recognisers { tapOnly = 1, dragOnly = 2, tapAndDrag = 3, tapAndUnboundDrag = 4, dragFromDown = 5 };

// Routes events as the view does: recognisers hear the down in hit-test order (the tap, being the deeper child,
// first), the arena closes after the down and is swept after the up.
struct Harness {
    // Before the recognisers, which may still report a cancel as they go.
    std::vector<std::string> log;
    // Both recognisers take the arena in their constructors, so it must be declared ahead of them;
    // members are destroyed in reverse order, so it also outlives them.
    GestureArenaManager arena;
    TapGestureRecognizer tap{arena};
    DragGestureRecognizer drag{arena, DragAxis::horizontal};

    // Which callbacks are set decides who competes, as a recogniser without any stays out of the
    // arena. The lambdas capture this, so a harness has to stay where it was built and must not be
    // copied or moved.
    explicit Harness(Recognisers which, int tapButton = kPrimaryButton) {
        if (which != dragOnly) {
            tap.button = tapButton;
            tap.onTapDown = [this](const TapDownDetails& d) { log.push_back("tapDown@" + at(d.globalPosition)); };
            tap.onTapUp = [this](const TapUpDetails& d) { log.push_back("tapUp@" + at(d.globalPosition)); };
            tap.onTap = [this] { log.push_back("tap"); };
            tap.onTapCancel = [this] { log.push_back("tapCancel"); };
        }
        // Leaves the drag without callbacks, though run() still offers it every pointer.
        if (which == tapOnly || which == tapAndUnboundDrag) return;
        if (which == dragFromDown) drag.dragStartBehavior = DragStartBehavior::down;
        drag.onStart = [this](const DragStartDetails& d) { log.push_back("start@" + at(d.globalPosition)); };
        drag.onUpdate = [this](const DragUpdateDetails& d) {
            log.push_back("update:" + std::to_string(int(d.primaryDelta)));
        };
        drag.onEnd = [this](const DragEndDetails& d) {
            log.push_back("end:" + std::to_string(int(d.primaryVelocity)));
        };
        drag.onCancel = [this] { log.push_back("cancel"); };
    }

    // Events are 10 ms apart, which gives the expected velocities. In the row with moves to 30, 40
    // and 50, the pointer covers 40 pixels from the down to the last move in 30 ms: 1333 a second.
    // A single move of 30 pixels in 10 ms gives 3000. The up adds neither distance nor time.
    void run(const std::vector<Step>& steps) {
        Duration t{0};
        for (const Step& s : steps) {
            PointerEvent e{.type = s.type, .pointer = 1, .kind = s.kind, .position = {s.x, s.y}, .buttons = s.buttons};
            // With no tree there is no transform, so local and global positions are the same.
            e.localPosition = e.position;
            e.timeStamp = t;
            t += 10ms;
            // Both must join before the close, because closing hands the pointer at once to a lone
            // member. A tap added after the drag had won could no longer contest it.
            if (e.type == PointerEventType::down) {
                tap.addPointer(e);
                drag.addPointer(e);
                arena.close(e.pointer);
                continue;
            }
            tap.handleEvent(e);
            drag.handleEvent(e);
            // The sweep follows the up so that both have heard it. In the row that moves only from
            // 10 to 15 neither has claimed the pointer by then, and the sweep settles it for the
            // tap. A cancel is not swept.
            if (e.type == PointerEventType::up) arena.sweep(e.pointer);
        }
    }
};

// tapButton comes last with a default, so only the secondary tap row has to give it.
struct GestureCase {
    const char* name;
    Recognisers recognisers;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    int tapButton = kPrimaryButton;
};

const std::vector<GestureCase>& gestureCases() {
    static const std::vector<GestureCase> cases{
        {"a lone tap", tapOnly, {down(10, 10), up(12, 11)}, {"tapDown@10,10", "tapUp@12,11", "tap"}},
        {"a tap that wanders off is cancelled",
         tapOnly,
         {down(10, 10), move(40, 10), up(40, 10)},
         {"tapDown@10,10", "tapCancel"}},
        {"a cancelled pointer cancels the tap", tapOnly, {down(10, 10), cancel()}, {"tapDown@10,10", "tapCancel"}},
        {"a tap inside a horizontal drag wins at the sweep",
         tapAndDrag,
         {down(10, 10), move(15, 10), up(15, 10)},
         {"tapDown@10,10", "tapUp@15,10", "tap"}},
        // The tap hears the move first and bows out; the drag, left alone, starts before it sees the move.
        {"a move past the slop hands the pointer to the drag before the tap reports down",
         tapAndDrag,
         {down(10, 10), move(30, 10), move(40, 10), move(50, 10), up(50, 10)},
         {"start@10,10", "update:20", "update:10", "update:10", "end:1333"}},
        {"a vertical move rules the tap out and leaves the drag the lone member",
         tapAndDrag,
         {down(10, 10), move(10, 40), up(10, 40)},
         {"start@10,10", "end:0"}},
        {"a drag from the down position reports the slop as its first update",
         dragFromDown,
         {down(10, 10), move(40, 10), up(40, 10)},
         {"start@10,10", "update:30", "end:3000"}},
        {"a lone drag wins as the arena closes, before the slop",
         dragOnly,
         {down(10, 10), move(20, 10), up(20, 10)},
         {"start@10,10", "update:10", "end:1000"}},
        {"a drag cancelled midway",
         tapAndDrag,
         {down(10, 10), move(40, 10), cancel()},
         {"start@10,10", "update:30", "cancel"}},
        {"a secondary button does not make a primary tap",
         tapOnly,
         {{PointerEventType::down, 10, 10, kSecondaryButton, PointerDeviceKind::mouse},
          {PointerEventType::up, 10, 10, 0, PointerDeviceKind::mouse}},
         {}},
        {"a secondary tap",
         tapOnly,
         {{PointerEventType::down, 10, 10, kSecondaryButton, PointerDeviceKind::mouse},
          {PointerEventType::up, 10, 10, 0, PointerDeviceKind::mouse}},
         {"tapDown@10,10", "tapUp@10,10", "tap"},
         kSecondaryButton},
    };
    return cases;
}

TEST(Gestures, SequencesOfPointerEventsGiveTheirCallbacks) {
    for (const auto& tc : gestureCases()) {
        // A new harness for each row gives it an empty arena and log, which lets every row reuse
        // pointer 1.
        Harness h(tc.recognisers, tc.tapButton);
        h.run(tc.steps);
        EXPECT_EQ(h.log, tc.expected) << tc.name;
    }
}

TEST(Gestures, OnlyRecognisersWithCallbacksCompete) {
    // With the drag unbound the tap is alone and wins as soon as the arena closes, before any up.
    Harness alone(tapAndUnboundDrag);
    alone.run({down(10, 10)});
    EXPECT_EQ(alone.log, (std::vector<std::string>{"tapDown@10,10"}));
    Harness contested(tapAndDrag);
    contested.run({down(10, 10)});
    // Two members are still undecided after the close, so nothing may be reported yet and the
    // arena stays open.
    EXPECT_TRUE(contested.log.empty());
    EXPECT_TRUE(contested.arena.hasArena(1));
}

TEST(Gestures, ARecogniserDestroyedMidGestureLeavesTheArenaToTheOthers) {
    GestureArenaManager arena;
    std::vector<std::string> log;
    TapGestureRecognizer tap(arena);
    tap.onTap = [&] { log.push_back("tap"); };
    // Held by pointer so that it can be destroyed in the middle of the gesture, while the arena
    // and the tap live on.
    auto drag = std::make_unique<DragGestureRecognizer>(arena, DragAxis::vertical);
    drag->onStart = [&](const DragStartDetails&) { log.push_back("start"); };
    PointerEvent e{.type = PointerEventType::down, .pointer = 7, .position = {5, 5}};
    tap.addPointer(e);
    drag->addPointer(e);
    arena.close(7);
    // Destroying the drag takes it out of an arena that is already closed, which leaves the tap as
    // the only member. No sweep is called in this test, so the tap has to win through this alone.
    drag.reset();
    e.type = PointerEventType::up;
    tap.handleEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
    EXPECT_FALSE(arena.hasArena(7));
}

} // namespace
