/*
 * Feeds made-up pointer input to an offscreen host and checks which handlers hear it, in what
 * order and with what details. The handlers append text to a log that the test owns, and comparing
 * the whole log catches missing, extra and misordered calls alike. The tests go from raw listener
 * events through hit testing and pressure gestures to recognisers that are kept across rebuilds.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace kit;
using namespace std::chrono_literals;

namespace {

using Log = std::vector<std::string>;

const char* name(PointerEventType t) {
    switch (t) {
    case PointerEventType::down:
        return "down";
    case PointerEventType::move:
        return "move";
    case PointerEventType::up:
        return "up";
    case PointerEventType::cancel:
        return "cancel";
    case PointerEventType::hover:
        return "hover";
    case PointerEventType::scroll:
        return "scroll";
    default:
        return "other";
    }
}

// Prints an event as one line, so that a single string comparison covers all the fields shown. A
// kind other than mouse reads as touch, and %g prints 110.0 as 110.
std::string describe(const PointerEvent& e) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s #%d %s b%d global %g,%g local %g,%g", name(e.type), e.pointer,
                  e.kind == PointerDeviceKind::mouse ? "mouse" : "touch", e.buttons, e.position.dx, e.position.dy,
                  e.localPosition.dx, e.localPosition.dy);
    return buf;
}

// A listener over the right half of the view, so that local positions are 100 left of global ones.
TEST(Listener, RawEventsWithIdsKindsButtonsAndPositions) {
    OffscreenHost host({200, 100});
    Log log;
    const auto record = [&log](const PointerEvent& e) { log.push_back(describe(e)); };
    host.setRoot(make<Row>({.children = {
                                make<SizedBox>({.width = 100, .height = 100}),
                                make<Listener>({.behavior = HitTestBehavior::opaque,
                                                .onPointerDown = record,
                                                .onPointerMove = record,
                                                .onPointerUp = record,
                                                .onPointerCancel = record,
                                                .onPointerHover = record,
                                                .onPointerSignal = record,
                                                .child = make<SizedBox>({.width = 100, .height = 100})}),
                            }}));
    host.pointerDown({110, 10});
    host.pointerMove({120, 20});
    // The release is given no position: it is reported where the last move left the pointer, at
    // 120,20, with no button down.
    host.pointerUp();
    // The 1 passed here is not the number logged: this second press appears as #2 in the expected
    // log, with the secondary button as b2.
    host.pointerDown({150, 50}, 1, PointerDeviceKind::mouse, kSecondaryButton);
    host.pointerCancel();
    host.hover({130, 30});
    host.hover({30, 30}); // outside: not heard
    host.scroll({140, 40}, {0, 10});
    // A press outside is not routed to the listener, even when it moves over it.
    host.pointerDown({10, 10});
    host.pointerMove({150, 10});
    host.pointerUp();
    // Taking 100 from a global x gives the local one, as 110 gives 10, while y stays the same. The
    // cancel still carries the held button, b2, where the up carries b0.
    EXPECT_EQ(log, (Log{"down #1 touch b1 global 110,10 local 10,10", "move #1 touch b1 global 120,20 local 20,20",
                        "up #1 touch b0 global 120,20 local 20,20", "down #2 mouse b2 global 150,50 local 50,50",
                        "cancel #2 mouse b2 global 150,50 local 50,50", "hover #0 mouse b0 global 130,30 local 30,30",
                        "scroll #0 mouse b0 global 140,40 local 40,40"}));
}

TEST(HitTestBehavior, WhichDetectorsHearAPressOnEmptySpace) {
    struct Case {
        std::optional<HitTestBehavior> inner;
        Log expected;
    };
    // An inner detector over empty space (a sized box paints nothing) on top of an outer one that fills the view.
    const std::vector<Case> cases{
        {std::nullopt, {"outer"}},                  // defers to its child, which is not hit
        {HitTestBehavior::deferToChild, {"outer"}}, // the same, said explicitly
        {HitTestBehavior::opaque, {"inner"}},       // hit itself; the outer's tap loses the arena
        {HitTestBehavior::translucent, {"inner"}},  // hit too; translucency lets targets behind it be hit as well
    };
    for (const Case& c : cases) {
        OffscreenHost host({100, 100});
        Log log;
        host.setRoot(make<GestureDetector>(
            {.behavior = HitTestBehavior::opaque,
             .onTap = [&log] { log.push_back("outer"); },
             .child = make<Align>(
                 {.child = make<GestureDetector>({.behavior = c.inner,
                                                  .onTap = [&log] { log.push_back("inner"); },
                                                  .child = make<SizedBox>({.width = 50, .height = 50})})})}));
        // The inner 50 x 50 box is centred at 25..75, so the tap falls within the bounds of both
        // detectors. A single log entry means that just one of them won.
        host.tap({50, 50});
        EXPECT_EQ(log, c.expected) << (c.inner ? int(*c.inner) : -1);
    }
}

TEST(ForcePress, StartsPeaksAndEndsWithPressureOnly) {
    OffscreenHost host({100, 100});
    Log log;
    const auto record = [&log](const char* what) {
        return [&log, what](const ForcePressDetails& d) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%s %.2f", what, d.pressure);
            log.push_back(buf);
        };
    };
    host.setRoot(make<GestureDetector>({.onForcePressStart = record("start"),
                                        .onForcePressPeak = record("peak"),
                                        .onForcePressUpdate = record("update"),
                                        .onForcePressEnd = record("end"),
                                        .child = make<ColoredBox>({})}));
    // Dispatches whole events, because the pressure and its range have to be set by hand. A
    // maximum equal to the minimum of 0 stands for a device without a range.
    const auto press = [&](PointerEventType type, int pointer, double pressure, double max) {
        host.dispatch({.type = type,
                       .pointer = pointer,
                       .position = {50, 50},
                       .buttons = kPrimaryButton,
                       .pressure = pressure,
                       .pressureMin = 0,
                       .pressureMax = max});
    };
    // The same literal is on both sides of the comparison, so it is exact: the first sample is the
    // down, the others are moves.
    for (double p : {0.1, 0.3, 0.5, 0.9, 0.6})
        press(p == 0.1 ? PointerEventType::down : PointerEventType::move, 1, p, 1);
    press(PointerEventType::up, 1, 0, 1);
    // 0.1 and 0.3 are too light to start. 0.5 starts without an update, 0.9 gives the peak and
    // then an update, and 0.6 an update alone. The end repeats the last pressure of the press,
    // 0.60, not the 0 sent with the up.
    EXPECT_EQ(log, (Log{"start 0.50", "peak 0.90", "update 0.90", "update 0.60", "end 0.60"}));
    // A device without a pressure range never starts one.
    log.clear();
    for (double p : {0.1, 0.9})
        press(p == 0.1 ? PointerEventType::down : PointerEventType::move, 2, p, 0);
    press(PointerEventType::up, 2, 0, 0);
    EXPECT_TRUE(log.empty());
}

// A recogniser given by name survives rebuilds that keep the name, and is configured anew each time.
TEST(RawGestureDetector, KeepsRecognisersByNameAndReconfiguresThem) {
    OffscreenHost host({100, 100});
    Log log;
    int created = 0;
    // Builds a new widget on each call. Its tap entry pairs a function that makes the recogniser
    // with one that sets its callback. The label is captured by copy, because the callback
    // outlives the argument it came from.
    const auto tree = [&](const std::string& label, bool withTap) {
        std::map<std::string, GestureRecognizerFactory> gestures;
        if (withTap)
            gestures["tap"] = {[&created](GestureArenaManager& arena) {
                                   ++created;
                                   return std::make_unique<TapGestureRecognizer>(arena);
                               },
                               [&log, label](GestureRecognizer& r) {
                                   static_cast<TapGestureRecognizer&>(r).onTap = [&log, label] {
                                       log.push_back(label);
                                   };
                               }};
        return make<RawGestureDetector>({.gestures = gestures, .child = make<ColoredBox>({})});
    };
    host.setRoot(tree("first", true));
    host.tap({50, 50});
    host.setRoot(tree("second", true));
    host.tap({50, 50});
    // Without the name in the map the recogniser goes away, so the third tap logs nothing.
    host.setRoot(tree("third", false));
    host.tap({50, 50});
    EXPECT_EQ(log, (Log{"first", "second"}));
    // One construction served two trees, yet the second tap logged the new label: the recogniser
    // was kept and only its callback replaced.
    EXPECT_EQ(created, 1);
}

} // namespace
