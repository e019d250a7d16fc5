/*
 * Plays pointer gestures against draggables and drop targets and compares the callbacks, logged as
 * short strings, with an exact sequence. Board supplies the usual scene, a card and two targets,
 * and its fields choose the data and the kind of draggable. Pixels show where the feedback is and
 * what stands in for the card. The later tests build trees of their own for removal in mid-drag
 * and for move and update details. Frames are pumped between moves, so rebuilds appear in the log
 * in their place.
 */
#include "kit/widgets/DragAndDrop.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Layout.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

using Log = std::vector<std::string>;

// The pointer form of any_cast gives null for another type, so unexpected data shows up in the log
// as "?" instead of throwing.
std::string text(const std::any& a) {
    const auto* s = std::any_cast<std::string>(&a);
    return s ? *s : "?";
}

// A draggable card at the top left and two targets to its right: "A" accepts only "card", "B" accepts anything.
struct Board {
    OffscreenHost host{{300, 100}};
    Log log;
    // This and the data are read when tree() runs, so they have to be set before show().
    bool longPress = false;
    std::string data = "card";

    // The callbacks capture this Board, so it must stay in place while its tree is shown. A target
    // that is not picky gets no onWillAccept at all, which tests that leaving it out means
    // accepting.
    WidgetRef target(const std::string& name, bool picky) {
        DragTarget::Props p{
            .builder =
                [this, name](BuildContext&, const std::vector<std::any>& in, const std::vector<std::any>& out) {
                    // The first list holds data the target would take, the second data it refused:
                    // "A builds 0/1" is a refused card hovering over A. Builds with nothing
                    // hovering are left out of the log, or the first build and the one after a
                    // leave would clutter it.
                    if (!in.empty() || !out.empty())
                        log.push_back(name + " builds " + std::to_string(in.size()) + "/" + std::to_string(out.size()));
                    return make<ColoredBox>({.color = Colors::white});
                },
            .onAccept = [this, name](const std::any& d) { log.push_back(name + " accept " + text(d)); },
            .onLeave = [this, name](const std::any& d) { log.push_back(name + " leave " + text(d)); },
        };
        if (picky)
            p.onWillAccept = [this, name](const std::any& d) {
                log.push_back(name + " will " + text(d));
                return text(d) == "card";
            };
        return make<DragTarget>(std::move(p));
    }

    WidgetRef tree() {
        Draggable::Props p{
            .child = make<ColoredBox>({.color = Colors::red}),
            .feedback = make<SizedBox>({.width = 20, .height = 20, .child = make<ColoredBox>({.color = Colors::blue})}),
            .childWhenDragging = make<ColoredBox>({.color = Colors::green}),
            .data = std::any(data),
            .onDragStarted = [this] { log.push_back("started"); },
            .onDraggableCanceled = [this](Offset, Offset) { log.push_back("canceled"); },
            .onDragEnd = [this](const DraggableDetails& d) { log.push_back(d.wasAccepted ? "end+" : "end-"); },
            .onDragCompleted = [this] { log.push_back("completed"); },
        };
        WidgetRef card = longPress ? make<LongPressDraggable>(std::move(p)) : make<Draggable>(std::move(p));
        return make<Stack>(
            {.children = {
                 make<Positioned>({.left = 0, .top = 0, .width = 50, .height = 50, .child = card}),
                 make<Positioned>({.left = 100, .top = 0, .width = 100, .height = 100, .child = target("A", true)}),
                 make<Positioned>({.left = 200, .top = 0, .width = 100, .height = 100, .child = target("B", false)}),
             }});
    }
    void show() { host.setRoot(tree()); }
    // The pump lets the tree rebuild for this position before the next event or pixel check.
    void moveTo(Offset at) {
        host.pointerMove(at);
        host.pump(16ms);
    }
};

TEST(DragAndDrop, DropOnAnAcceptingTarget) {
    Board b;
    b.show();
    b.host.pointerDown({25, 25});
    b.host.pump(16ms);
    b.moveTo({65, 25});
    // The child gives way to its dragging stand-in and the feedback follows the pointer, its corner where the
    // card's was.
    EXPECT_EQ(b.host.pixel(5, 45), Colors::green.toQColor());
    // The pointer has moved 40 to the right, so the feedback's corner went from (0, 0) to (40, 0)
    // and its 20 by 20 square covers this point.
    EXPECT_EQ(b.host.pixel(45, 5), Colors::blue.toQColor());
    b.moveTo({150, 50});
    // A second move inside the same target adds nothing to the log: the question and the rebuild
    // belong to entering.
    b.moveTo({160, 50});
    b.host.pointerUp();
    b.host.pump();
    // Acceptance comes before the draggable's own end and completion, and a drop does not count as
    // leaving.
    EXPECT_EQ(b.log, (Log{"started", "A will card", "A builds 1/0", "A accept card", "end+", "completed"}));
    EXPECT_EQ(b.host.pixel(5, 45), Colors::red.toQColor());
}

TEST(DragAndDrop, LeavingARejectingTargetAndDroppingNowhere) {
    Board b;
    b.data = "coin";
    b.show();
    b.host.pointerDown({25, 25});
    b.moveTo({65, 25});
    b.moveTo({150, 50}); // over A, which refuses coins
    b.moveTo({250, 50}); // over B
    // Still within B, so nothing is logged for it.
    b.moveTo({250, 99});
    b.moveTo({60, 60}); // over nothing
    b.host.pointerUp();
    b.host.pump();
    // A refusing target still hears the leave. The end is reported before the cancel.
    EXPECT_EQ(b.log, (Log{"started", "A will coin", "A builds 0/1", "A leave coin", "B builds 1/0", "B leave coin",
                          "end-", "canceled"}));
}

TEST(DragAndDrop, LongPressDraggableWaitsForTheLongPress) {
    Board b;
    b.longPress = true;
    b.show();
    // Moving at once is no drag.
    b.host.drag({25, 25}, {200, 0});
    EXPECT_TRUE(b.log.empty());
    b.host.pointerDown({25, 25});
    // Holding still is enough to start the drag; no movement is needed.
    b.host.pump(600ms);
    EXPECT_EQ(b.log, (Log{"started"}));
    b.moveTo({250, 50});
    b.host.pointerUp();
    b.host.pump();
    EXPECT_EQ(b.log, (Log{"started", "B builds 1/0", "B accept card", "end+", "completed"}));
}

TEST(DragAndDrop, WithoutAnOverlayTheDraggableDrawsItsFeedback) {
    Board b;
    // Sets the tree directly on the binding instead of through the host's setRoot, which leaves
    // the draggable without an overlay for its feedback.
    b.host.binding().setRootWidget(b.tree());
    b.host.pump();
    b.host.pointerDown({25, 25});
    b.host.pump(16ms);
    // The feedback keeps the card's place relative to the pointer; drawn by the card, it lies under what is painted
    // after the card (the targets), so it is looked for over empty space.
    b.moveTo({75, 60});
    // The card was gripped 25 in from its corner, so the feedback starts at (50, 35) and reaches
    // (70, 55), in the gap between the card and the targets.
    EXPECT_EQ(b.host.pixel(60, 45), Colors::blue.toQColor());
    EXPECT_EQ(b.host.pixel(45, 30), Colors::green.toQColor());
    b.host.pointerUp();
    b.host.pump();
    EXPECT_NE(b.host.pixel(60, 45), Colors::blue.toQColor());
    EXPECT_EQ(b.log, (Log{"started", "end-", "canceled"}));
}

TEST(DragAndDrop, RemovingTheDraggableMidDragEndsItQuietly) {
    Board b;
    b.show();
    b.host.pointerDown({25, 25});
    b.moveTo({65, 25});
    b.moveTo({250, 50});
    // Replaces the whole tree while the card hovers over B, so both the draggable and its target
    // vanish before the release.
    b.host.setRoot(make<ColoredBox>({.color = Colors::white}));
    b.host.pointerUp();
    b.host.pump();
    for (const char* quiet : {"end+", "end-", "canceled", "completed", "B accept card"})
        EXPECT_EQ(std::count(b.log.begin(), b.log.end(), quiet), 0) << quiet;
    EXPECT_TRUE(b.host.errors().empty());
    EXPECT_EQ(b.host.pixel(255, 55), Colors::white.toQColor());
}

// A draggable that moves its own child out of the tree keeps the drag going: the feedback follows, the targets
// hear it and the callbacks run as for any drag.
TEST(DragAndDrop, ADragThatOutlivesItsDraggableStillDropsAndCancels) {
    for (const bool overB : {true, false}) {
        SCOPED_TRACE(overB ? "dropped on B" : "dropped nowhere");
        Board b;
        bool removed = false;
        // Called twice: once with the draggable and, after the drag has started, with an empty box
        // in its place. The start callback flips the flag that decides.
        const auto tree = [&] {
            Draggable::Props p{
                .child = make<ColoredBox>({.color = Colors::red}),
                .feedback =
                    make<SizedBox>({.width = 20, .height = 20, .child = make<ColoredBox>({.color = Colors::blue})}),
                .data = std::any(std::string("card")),
                .outlivesRemoval = true,
                .onDragStarted = [&] { removed = true; },
                .onDraggableCanceled = [&](Offset, Offset) { b.log.push_back("canceled"); },
                .onDragCompleted = [&] { b.log.push_back("completed"); },
            };
            WidgetRef card = removed ? make<SizedBox>({}) : make<Draggable>(std::move(p));
            return make<Stack>(
                {.children = {
                     make<Positioned>({.left = 0, .top = 0, .width = 50, .height = 50, .child = card}),
                     make<Positioned>(
                         {.left = 200, .top = 0, .width = 100, .height = 100, .child = b.target("B", false)})}});
        };
        b.host.setRoot(tree());
        b.host.pointerDown({25, 25});
        b.moveTo({65, 25});
        // Without this the second setRoot would keep the draggable and the case would prove
        // nothing.
        ASSERT_TRUE(removed);
        b.host.setRoot(tree());
        b.moveTo({overB ? 250.0 : 150.0, 50});
        // The feedback goes on following the pointer.
        EXPECT_EQ(b.host.pixel(overB ? 235 : 135, 30), Colors::blue.toQColor());
        b.host.pointerUp();
        b.host.pump();
        // The start is absent here because its callback just sets the flag, and no onDragEnd is
        // given.
        EXPECT_EQ(b.log, overB ? (Log{"B builds 1/0", "B accept card", "completed"}) : (Log{"canceled"}));
        EXPECT_TRUE(b.host.errors().empty());
    }
}

} // namespace

namespace {

// A target hears every move over it with the data and where the feedback's corner is; the draggable hears the drag's
// updates and, at the end, the drop's place.
TEST(DragAndDrop, MovesOverATargetCarryTheDataAndTheFeedbackCorner) {
    OffscreenHost host({300, 100});
    Log log;
    Offset endedAt{};
    host.setRoot(make<Row>(
        {.children = {
             make<SizedBox>({.width = 50,
                             .height = 50,
                             .child = make<Draggable>({
                                 .child = make<ColoredBox>({}),
                                 .feedback = make<SizedBox>({.width = 10, .height = 10}),
                                 .data = std::any(7),
                                 .dragAnchor = DragAnchor::pointer,
                                 .feedbackOffset = {-5, -5},
                                 .onDragUpdate =
                                     [&log](const DragUpdateDetails& d) {
                                         log.push_back("update " + std::to_string(int(d.delta.dx)));
                                     },
                                 .onDragEnd = [&endedAt](const DraggableDetails& d) { endedAt = d.offset; },
                             })}),
             make<SizedBox>(
                 {.width = 100,
                  .height = 100,
                  .child = make<DragTarget>({
                      .builder = [](BuildContext&, const auto&, const auto&) { return make<ColoredBox>({}); },
                      .onMove =
                          [&log](const DragTargetDetails& d) {
                              log.push_back("move " + std::to_string(std::any_cast<int>(d.data)) + " at " +
                                            std::to_string(int(d.offset.dx)));
                          },
                  })}),
         }}));
    host.pointerDown({25, 25});
    // The target spans x from 50 to 150, so the first move is already over it.
    for (double x : {65.0, 80.0, 95.0}) {
        host.pointerMove({x, 25});
        host.pump(std::chrono::milliseconds(16));
    }
    host.pointerUp();
    host.pump();
    // At each step the target hears the move before the draggable hears its update. With the
    // pointer as anchor and an offset of -5, the corner is at 65 - 5 = 60, then 75 and 90. The
    // first update carries the whole 40 since the press at 25.
    EXPECT_EQ(log, (Log{"move 7 at 60", "update 40", "move 7 at 75", "update 15", "move 7 at 90", "update 15"}));
    // The end reports the feedback's corner, not the pointer: (95 - 5, 25 - 5).
    EXPECT_EQ(endedAt, (Offset{90, 20}));
}

} // namespace
