/*
 * Plays scripted pointer steps against GestureDetector trees in an offscreen host and checks which
 * callbacks fire, in what order and with what numbers. Each table row joins a tree builder, a list
 * of steps and the expected log. The test body builds the tree around a fresh log, run() sends the
 * steps and moves time on after each, and the bound callbacks append strings that are compared as
 * a whole. The builders capture the log by reference, so the log has to exist before the tree is
 * built.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"

#include <gtest/gtest.h>

#include "support/NamedCase.h"
#include <cstdio>

using namespace kit;
using namespace std::chrono_literals;

namespace {

using testing_support::PrintTo;

using Log = std::vector<std::string>;

std::string fmt(const char* name, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %.2f", name, v);
    return buf;
}

// One step of a pointer script; fingers are named by number and each press gets its own pointer id.
struct Step {
    // Only down and move read the position, and only wait reads ms. Buttons and kind count on a
    // down alone, as run() passes them nowhere else.
    enum Op { down, move, up, cancel, wait } op;
    Offset at{};
    int finger = 1;
    std::chrono::milliseconds ms{0};
    int buttons = kPrimaryButton;
    PointerDeviceKind kind = PointerDeviceKind::touch;
};
// Leaves buttons and kind at their defaults, so a plain press is a primary touch.
Step D(double x, double y, int f = 1) {
    return {Step::down, {x, y}, f};
}
Step M(double x, double y, int f = 1) {
    return {Step::move, {x, y}, f};
}
Step U(int f = 1) {
    return {Step::up, {}, f};
}
Step C(int f = 1) {
    return {Step::cancel, {}, f};
}
// The finger is filled in only because ms follows it in the aggregate; a wait touches no pointer.
Step W(int ms) {
    return {Step::wait, {}, 1, std::chrono::milliseconds(ms)};
}
// The empty braces keep ms at zero. The press uses finger 1, so a plain U() releases it.
Step mouseDown(double x, double y, int buttons) {
    return {Step::down, {x, y}, 1, {}, buttons, PointerDeviceKind::mouse};
}

// Every step is followed by a pump, so time passes even without a W. Two moves of 20 pixels come
// 16 ms apart, which is 20 / 0.016 = 1250 pixels a second, the velocity expected in the hEnd entry
// of the drag row.
void run(OffscreenHost& host, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.op) {
        case Step::down:
            host.pointerDown(s.at, s.finger, s.kind, s.buttons);
            break;
        case Step::move:
            host.pointerMove(s.at, s.finger);
            break;
        case Step::up:
            host.pointerUp(s.finger);
            break;
        case Step::cancel:
            host.pointerCancel(s.finger);
            break;
        case Step::wait:
            // No event is sent; the waiting itself is done by the pump after the switch.
            break;
        }
        // A wait passes its whole length in a single pump rather than frame by frame, while any
        // other step takes 16 ms. D, U, W(100) therefore ends 132 ms after the script began, too
        // early for the single tap that a bound double tap holds back.
        host.pump(s.op == Step::wait ? std::chrono::duration_cast<Duration>(s.ms) : Duration(16ms));
    }
}

WidgetRef box() {
    return make<ColoredBox>({.color = Colors::orange});
}

// A detector logging its taps, double taps and long presses.
WidgetRef presses(Log& log, bool doubleTap, bool longPress, WidgetRef child = box()) {
    // The tap callbacks are bound in every variant, so the flags change only what the tap has to
    // compete with.
    GestureDetector::Props p{
        .onTapDown = [&log](const TapDownDetails&) { log.push_back("tapDown"); },
        .onTap = [&log] { log.push_back("tap"); },
        .onTapCancel = [&log] { log.push_back("tapCancel"); },
        .child = std::move(child),
    };
    // Binding these is what makes the tap wait. Without them a tap reports down at once; with them
    // nothing is logged until a second tap arrives or can no longer come, and then tapDown and tap
    // arrive together. Two presses at (50, 50) and (55, 52) pair up, while (20, 20) and (180, 180)
    // stay two single taps.
    if (doubleTap) {
        p.onDoubleTapDown = [&log](const TapDownDetails&) { log.push_back("doubleTapDown"); };
        p.onDoubleTap = [&log] { log.push_back("doubleTap"); };
        p.onDoubleTapCancel = [&log] { log.push_back("doubleTapCancel"); };
    }
    // The rows bracket the delay: a press held for 200 ms is still a tap, one held for 600 ms
    // cancels the tap and then starts the long press. tapDown has been logged by then, so it must
    // be followed by tapCancel.
    if (longPress) {
        p.onLongPressStart = [&log](const LongPressStartDetails&) { log.push_back("longPressStart"); };
        p.onLongPress = [&log] { log.push_back("longPress"); };
        // The offset is measured from where the press began, not from the previous move: pressed
        // at x = 50 and moved to 60, it logs 10.
        p.onLongPressMoveUpdate = [&log](const LongPressMoveUpdateDetails& d) {
            log.push_back(fmt("longPressMove", d.offsetFromOrigin.dx));
        };
        p.onLongPressEnd = [&log](const LongPressEndDetails&) { log.push_back("longPressEnd"); };
        p.onLongPressUp = [&log] { log.push_back("longPressUp"); };
    }
    return make<GestureDetector>(std::move(p));
}

// Wraps another detector so that both compete for one pointer. In the drag row the first 20 pixel
// move makes the child's tap give up, and the drag then reports both moves in full, 20 and 20,
// with nothing lost to the slop.
WidgetRef horizontalDrag(Log& log, WidgetRef child) {
    return make<GestureDetector>({
        .onHorizontalDragStart = [&log](const DragStartDetails&) { log.push_back("hStart"); },
        .onHorizontalDragUpdate = [&log](const DragUpdateDetails& d) { log.push_back(fmt("h", d.primaryDelta)); },
        .onHorizontalDragEnd = [&log](const DragEndDetails& d) { log.push_back(fmt("hEnd", d.primaryVelocity)); },
        .child = std::move(child),
    });
}

// The horizontal side logs only its start, enough to show if the wrong axis won. The move from
// (50, 50) to (55, 80) is 5 across and 30 down, so the vertical drag takes it; that move is spent
// on winning, and only the next one, from 80 to 100, is logged as 20.
WidgetRef axes(Log& log) {
    return make<GestureDetector>({
        .onHorizontalDragStart = [&log](const DragStartDetails&) { log.push_back("hStart"); },
        .onVerticalDragStart = [&log](const DragStartDetails&) { log.push_back("vStart"); },
        .onVerticalDragUpdate = [&log](const DragUpdateDetails& d) { log.push_back(fmt("v", d.primaryDelta)); },
        .child = box(),
    });
}

// The scale is the finger distance over the distance at the start. In the pinch row the fingers
// begin 20 apart and each move adds 10: 30 / 20 = 1.5, then 2, 2.5, 3 and 70 / 20 = 3.5. The count
// in scaleEnd is of the fingers still down, so lifting one of two ends with 1, starts a new
// gesture with 1, and lifting the last ends with 0.
WidgetRef scale(Log& log, WidgetRef child) {
    return make<GestureDetector>({
        .onScaleStart = [&log](const ScaleStartDetails& d) { log.push_back(fmt("scaleStart", d.pointerCount)); },
        .onScaleUpdate = [&log](const ScaleUpdateDetails& d) { log.push_back(fmt("scale", d.scale)); },
        .onScaleEnd = [&log](const ScaleEndDetails& d) { log.push_back(fmt("scaleEnd", d.pointerCount)); },
        .child = std::move(child),
    });
}

// Logs dx alone, as the pan rows move sideways. Inside the scale, the moves from 50 to 70 and 90
// are used up in winning the pointer, so the first update is the 10 pixels from 90 to 100.
WidgetRef pan(Log& log) {
    return make<GestureDetector>({
        .onPanStart = [&log](const DragStartDetails&) { log.push_back("panStart"); },
        .onPanUpdate = [&log](const DragUpdateDetails& d) { log.push_back(fmt("pan", d.delta.dx)); },
        .onPanEnd = [&log](const DragEndDetails&) { log.push_back("panEnd"); },
        .child = box(),
    });
}

// Has no primary callback on purpose: a left click on this tree must leave the log empty.
WidgetRef buttons(Log& log) {
    return make<GestureDetector>({
        .onSecondaryTapDown = [&log](const TapDownDetails&) { log.push_back("secondaryDown"); },
        .onSecondaryTap = [&log] { log.push_back("secondaryTap"); },
        .onTertiaryTap = [&log] { log.push_back("tertiaryTap"); },
        .child = box(),
    });
}

// The angle is in radians. In the twist row the line from the first finger to the second turns
// from (40, 0) to (0, 40), a quarter turn, and logs 1.57.
WidgetRef rotation(Log& log) {
    return make<GestureDetector>({
        .onScaleUpdate = [&log](const ScaleUpdateDetails& d) { log.push_back(fmt("rotation", d.rotation)); },
        .child = box(),
    });
}

// The primary long press is bound as well, so a held right button that reached the wrong callback
// would show up in the log.
WidgetRef longPresses(Log& log) {
    return make<GestureDetector>({
        .onLongPress = [&log] { log.push_back("longPress"); },
        .onSecondaryLongPress = [&log] { log.push_back("secondaryLongPress"); },
        .onSecondaryLongPressUp = [&log] { log.push_back("secondaryLongPressUp"); },
        .child = box(),
    });
}

// Alone in its arena the pan need not pass the slop to win, so panStart carries the press
// position, 50, and not that of a later move. A stray panCancel would make the row fail.
WidgetRef panFromDown(Log& log) {
    return make<GestureDetector>({
        .onPanDown = [&log](const DragDownDetails& d) { log.push_back(fmt("panDown", d.localPosition.dx)); },
        .onPanStart = [&log](const DragStartDetails& d) { log.push_back(fmt("panStart", d.globalPosition.dx)); },
        .onPanCancel = [&log] { log.push_back("panCancel"); },
        .child = box(),
    });
}

// The tree is a function, not a widget, because its callbacks need the log that the test body
// creates only later.
struct Case {
    const char* name;
    std::function<WidgetRef(Log&)> tree;
    std::vector<Step> steps;
    Log expected;
};

class GestureSequence : public testing::TestWithParam<Case> {};

// Each row gets its own host and log, so no arena or timer state passes between rows. The whole
// log is compared, which makes an extra, missing or reordered callback a failure.
TEST_P(GestureSequence, CallbacksFollowThePointers) {
    const Case& c = GetParam();
    OffscreenHost host({200, 200});
    Log log;
    host.setRoot(c.tree(log));
    run(host, c.steps);
    EXPECT_EQ(log, c.expected) << c.name;
    // An error recorded by the host fails the row even when its log matches.
    EXPECT_TRUE(host.errors().empty());
}

// These adapters fix the flags and the nesting, so that a row can name its tree in one word and
// still match the function type in Case.
const auto tapOnly = [](Log& l) { return presses(l, false, false); };
const auto tapAndDouble = [](Log& l) { return presses(l, true, false); };
const auto tapAndLong = [](Log& l) { return presses(l, false, true); };
const auto tapInDrag = [](Log& l) { return horizontalDrag(l, presses(l, false, false)); };
const auto panInScale = [](Log& l) { return scale(l, pan(l)); };

INSTANTIATE_TEST_SUITE_P(
    Arena, GestureSequence,
    testing::Values(
        Case{"a lone tap reports down at once", tapOnly, {D(50, 50), U()}, {"tapDown", "tap"}},
        Case{"a tap that wanders past the slop is cancelled",
             tapOnly,
             {D(50, 50), M(80, 50), U()},
             {"tapDown", "tapCancel"}},
        Case{"a cancelled pointer cancels the tap", tapOnly, {D(50, 50), W(150), C()}, {"tapDown", "tapCancel"}},
        Case{"a tap inside a draggable parent", tapInDrag, {D(50, 50), W(50), U()}, {"tapDown", "tap"}},
        Case{"a drag inside the parent cancels the child's pending tap",
             tapInDrag,
             {D(50, 50), W(150), M(70, 50), M(90, 50), U()},
             {"tapDown", "tapCancel", "hStart", fmt("h", 20), fmt("h", 20), fmt("hEnd", 1250)}},
        Case{
            "with a double tap bound the single tap waits for the timeout", tapAndDouble, {D(50, 50), U(), W(100)}, {}},
        Case{"the waiting single tap comes once no second tap can",
             tapAndDouble,
             {D(50, 50), U(), W(400)},
             {"tapDown", "tap"}},
        Case{"two quick taps make a double tap and no single tap",
             tapAndDouble,
             {D(50, 50), U(), W(50), D(55, 52), U()},
             {"doubleTapDown", "doubleTap"}},
        Case{"two taps far apart are two single taps",
             tapAndDouble,
             {D(20, 20), U(), W(50), D(180, 180), U(), W(400)},
             {"tapDown", "tap", "tapDown", "tap"}},
        Case{"a second tap that drags away cancels the double tap",
             tapAndDouble,
             {D(50, 50), U(), W(50), D(50, 50), M(100, 50), U(), W(400)},
             {"doubleTapDown", "doubleTapCancel", "tapDown", "tap"}},
        Case{"a short press is a tap though a long press is bound",
             tapAndLong,
             {D(50, 50), W(200), U()},
             {"tapDown", "tap"}},
        Case{"a long press cancels the tap",
             tapAndLong,
             {D(50, 50), W(600), M(60, 50), U()},
             {"tapDown", "tapCancel", "longPressStart", "longPress", fmt("longPressMove", 10), "longPressEnd",
              "longPressUp"}},
        Case{"moving before the long press fires cancels both",
             tapAndLong,
             {D(50, 50), M(90, 50), W(600), U()},
             {"tapDown", "tapCancel"}},
        Case{"a drag mostly down is a vertical drag",
             [](Log& l) { return axes(l); },
             {D(50, 50), M(55, 80), M(58, 100), U()},
             {"vStart", fmt("v", 20)}},
        Case{"a pinch goes to the scale, not to the pan inside it",
             panInScale,
             {D(90, 100, 1), D(110, 100, 2), M(80, 100, 1), M(120, 100, 2), M(70, 100, 1), M(130, 100, 2),
              M(60, 100, 1), U(1), U(2)},
             {fmt("scaleStart", 2), fmt("scale", 1), fmt("scale", 1.5), fmt("scale", 2), fmt("scale", 2.5),
              fmt("scale", 3), fmt("scale", 3.5), fmt("scaleEnd", 1), fmt("scaleStart", 1), fmt("scaleEnd", 0)}},
        Case{"one finger moving goes to the pan inside the scale",
             panInScale,
             {D(50, 50), M(70, 50), M(90, 50), M(100, 50), U()},
             {"panStart", fmt("pan", 10), "panEnd"}},
        // Alone, the scale wins the first finger at once; the second finger starts a new gesture whose rotation
        // is that of the line between the two (clockwise on the screen is positive).
        Case{"a twist reports its rotation",
             [](Log& l) { return rotation(l); },
             {D(100, 100, 1), D(140, 100, 2), M(100, 140, 2), U(2), U(1)},
             {fmt("rotation", 0), fmt("rotation", 1.57)}},
        Case{"a right click is a secondary tap",
             [](Log& l) { return buttons(l); },
             {mouseDown(50, 50, kSecondaryButton), U()},
             {"secondaryDown", "secondaryTap"}},
        Case{"a middle click is a tertiary tap",
             [](Log& l) { return buttons(l); },
             {mouseDown(50, 50, kTertiaryButton), U()},
             {"tertiaryTap"}},
        Case{"a held right button is a secondary long press",
             [](Log& l) { return longPresses(l); },
             {mouseDown(50, 50, kSecondaryButton), W(600), U()},
             {"secondaryLongPress", "secondaryLongPressUp"}},
        Case{"a pan reports the press before it starts",
             [](Log& l) { return panFromDown(l); },
             {D(50, 50), M(70, 50), M(90, 50), U()},
             {fmt("panDown", 50), fmt("panStart", 50)}},
        Case{"a left click reaches no unbound primary tap",
             [](Log& l) { return buttons(l); },
             {mouseDown(50, 50, kPrimaryButton), U()},
             {}}));

} // namespace
