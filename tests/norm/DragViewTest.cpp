/*
 * Drives drag-and-drop views and a line frame in an offscreen host with scripted pointer events
 * and pumped frames, then checks callback logs, texts, pixels and icon rectangles. In the drag
 * tests the views append to one shared list, so the order of callbacks across views can be
 * compared as a whole. The drag model comes from dragModel(), outside the fixture, and the
 * callbacks write into it. The frame tests gather reported directions and sizes in vectors; they
 * must rebuild and pump first, since the first build shows neither handles nor a size report.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/DragAndDrop.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "norm/DragWidget.h"
#include "norm/LineFrame.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

// Readable failures for vectors of texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

class DragWidgetTest : public ::testing::Test {
protected:
    // A DragWidget that logs its callbacks as "<name>.<callback>". As a target it takes drops when `accepts`; when
    // dragged it goes to any target that takes it.
    WidgetRef view(const QString& name, double width, bool accepts, bool setsTarget = true) {
        // Each callback holds its own copy of this lambda, and with it the name, but reaches the
        // list through the fixture, which must be alive whenever a callback runs. For name B and
        // "dragLeave" the entry is "B.dragLeave".
        auto log = [this, name](const char* what) { calls.push_back(name + u'.' + QString::fromLatin1(what)); };
        return make<SizedBox>(
            {.width = width,
             .height = 100,
             .child = make<DragWidget>(
                 {.child = make<ColoredBox>({.color = Colors::grey, .child = make<Text>({.data = name})}),
                  .onDragCancel = [log] { log("cancel"); },
                  .onDragAccept = [log](DragData&, TipsNotifier&) { log("accept"); },
                  .onDragGoTarget =
                      [log](DragData&, TipsNotifier& tips) {
                          log("goTarget");
                          // DragFromOneViewOntoAnother looks for exactly this text while the
                          // pointer is over B, so the two literals must stay the same.
                          tips.setValue(u"松开放下"_s);
                          return true;
                      },
                  .onDragLeave = [log](DragData&, TipsNotifier&) { log("dragLeave"); },
                  .onDragStart =
                      [log, name](DragData& model, TipsNotifier&) {
                          log("start");
                          // Stored as a QString; std::any_cast in the tests throws if another type
                          // is put here, such as a string literal.
                          model.dragged = name;
                      },
                  .onTargetLeave = [log](DragData&, TipsNotifier&) { log("targetLeave"); },
                  .onTargetEnter =
                      [log, name, accepts, setsTarget](DragData& model, TipsNotifier&) {
                          log("targetEnter");
                          // With accepts true and setsTarget false the view agrees to the drop but
                          // leaves model.target alone, the mix that
                          // AcceptWithoutATargetBehavesAsLeaveAndCancel needs.
                          if (accepts && setsTarget) model.target = name;
                          return accepts;
                      }})});
    }
    // The row starts at the top left corner, so A covers x 0 to 150 and a 150 wide b covers x 150
    // to 300, both 100 high. The pointer positions rely on this: x 20 is in A, x 220 in b, and y
    // 50 is half their height.
    void show(WidgetRef b) {
        host.setRoot(make<DragFeedbackLayer>(
            {.child = make<Align>({.alignment = Alignment::topLeft(),
                                   .child = make<Row>({.mainAxisSize = MainAxisSize::min,
                                                       .children = {view(u"A"_s, 150, false), b}})})}));
    }
    // Presses inside A and moves, but does not release, so a test can look at the tips or clear
    // the log before it calls pointerUp.
    void dragTo(double x) {
        host.pointerDown({20, 50});
        moveTo(x);
    }
    // Moves in steps of 10 and pumps after each, so the views between get their enter and leave
    // calls. For x = 220 that is 20 moves, from 30 to 220 inclusive; an x below 30 makes none.
    void moveTo(double x) {
        for (double at = 30; at <= x; at += 10) {
            host.pointerMove({at, 50});
            host.pump(16ms);
        }
    }
    bool showsText(const QString& text) {
        for (Element* e : host.findElementsOfType<Text>())
            if (static_cast<const Text&>(e->widget()).props.data == text) return true;
        return false;
    }

    OffscreenHost host{{500, 300}};
    std::vector<QString> calls;
};

TEST_F(DragWidgetTest, DragFromOneViewOntoAnother) {
    show(view(u"B"_s, 150, true));
    dragTo(220);
    // Over B the tips say what B's callbacks set, on blue.
    EXPECT_TRUE(showsText(u"松开放下"_s));
    // The picture is for looking at; the result of save is not checked, so a failed write does not
    // fail the test.
    host.image().save(QDir::temp().filePath(u"norm_drag_over_target.png"_s));
    host.pointerUp();
    host.pumpAndSettle();
    // The drag is under way before it starts: the first look at A's own target finds no dragged view and is
    // refused without a word; leaving it is still told.
    EXPECT_EQ(calls, (std::vector<QString>{u"A.start"_s, u"A.targetLeave"_s, u"A.dragLeave"_s, u"B.targetEnter"_s,
                                           u"A.goTarget"_s, u"A.accept"_s}));
    EXPECT_EQ(std::any_cast<QString>(dragModel().dragged), u"A"_s);
    EXPECT_EQ(std::any_cast<QString>(dragModel().target), u"B"_s);
}

TEST_F(DragWidgetTest, TipsStartRedAndARefusedDropCancels) {
    show(view(u"B"_s, 150, false));
    host.pointerDown({20, 50});
    // A single move of 20 that stays inside A, so the tips still show their first text.
    host.pointerMove({40, 50});
    host.pump(16ms);
    EXPECT_TRUE(showsText(u"请拖动至有效区域。"_s));
    host.image().save(QDir::temp().filePath(u"norm_drag_tips.png"_s));
    // Begins at x 30 again, one step back from the 40 reached above, then crosses the border at
    // 150 into B, which refuses.
    moveTo(220);
    host.pointerUp();
    host.pumpAndSettle();
    // Stops the test here if nothing was logged, because back() on an empty vector is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), u"A.cancel"_s);
}

TEST_F(DragWidgetTest, AcceptWithoutATargetBehavesAsLeaveAndCancel) {
    show(view(u"B"_s, 150, true, false));
    dragTo(220);
    // Drops the entries made on the way to B, so the list below holds just what the release
    // causes.
    calls.clear();
    host.pointerUp();
    host.pumpAndSettle();
    EXPECT_EQ(calls, (std::vector<QString>{u"B.targetLeave"_s, u"A.cancel"_s}));
}

TEST_F(DragWidgetTest, ATargetRefusesAModelWithoutItsDraggedView) {
    // A plain draggable carrying the model with no DragWidget in it.
    dragModel().widget.reset();
    // The plain draggable has A's size and place, so the same dragTo(220) picks it up and ends
    // over B.
    host.setRoot(make<DragFeedbackLayer>(
        {.child = make<Align>(
             {.alignment = Alignment::topLeft(),
              .child = make<Row>({.mainAxisSize = MainAxisSize::min,
                                  .children = {make<Draggable>({.child = make<SizedBox>({.width = 150, .height = 100}),
                                                                .feedback = make<SizedBox>({.width = 10, .height = 10}),
                                                                .data = std::any(&dragModel())}),
                                               view(u"B"_s, 150, true)}})})}));
    dragTo(220);
    host.pointerUp();
    host.pumpAndSettle();
    // B would take the drop and logs its targetEnter even when it refuses, so an empty list means
    // that the refusal came before B's own callback was asked.
    EXPECT_TRUE(calls.empty());
}

class LineFrameTest : public ::testing::Test {
protected:
    // The padding puts the 200 by 40 frame at x 50 to 250 and y 50 to 90 of the host; the expected
    // pixels and rectangles below are worked out from these edges.
    void show(std::optional<std::vector<DirectionType>> direction, double size = 30) {
        host.setRoot(make<Align>(
            {.alignment = Alignment::topLeft(),
             .child = make<Padding>({.padding = EdgeInsets::all(50),
                                     .child = make<LineFrame>(
                                         {.key = valueKey(u"frame"_s),
                                          .child = make<SizedBox>({.width = 200, .height = 40}),
                                          .color = Colors::red,
                                          .directionSize = size,
                                          .direction = std::move(direction),
                                          .onDirection = [this](DirectionType d) { reported.push_back(d); },
                                          .onSizeOffset = [this](Size s, Offset o) { sizes.emplace_back(s, o); }})})}));
    }
    // Rebuilds the frame, as any change of its owner does.
    void rebuild() {
        // The lookup result is used unchecked, so show() must have run before.
        host.findElement(valueKey(u"frame"_s))->markNeedsBuild();
        host.pump(16ms);
    }
    std::vector<Rect> iconRects() {
        std::vector<Rect> out;
        for (Element* e : host.findElementsOfType<Icon>()) {
            // The size is local to the box; mapping its origin to global coordinates gives a
            // rectangle that can be compared with positions in the host.
            auto* box = static_cast<RenderBox*>(e->findRenderObject());
            out.push_back(Rect::fromOffsetSize(box->localToGlobal({0, 0}), box->size()));
        }
        return out;
    }
    OffscreenHost host{{400, 200}};
    std::vector<DirectionType> reported;
    std::vector<std::pair<Size, Offset>> sizes;
};

TEST_F(LineFrameTest, FirstBuildDrawsTheLinesOnlyAndLaterBuildsReportTheSize) {
    show(std::vector<DirectionType>{DirectionType::up});
    host.pump(16ms);
    EXPECT_TRUE(iconRects().empty());
    EXPECT_TRUE(sizes.empty());
    // Columns 50 and 249 are the first and last of the frame (50 + 200 - 1), and row 70 is half
    // its height, so the two pixels hit the left and right lines.
    EXPECT_EQ(host.pixel(50, 70), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(host.pixel(249, 70), QColor(0xF4, 0x43, 0x36));
    rebuild();
    EXPECT_EQ(iconRects().size(), 1u);
    // The report comes on a later turn.
    EXPECT_TRUE(sizes.empty());
    host.pump();
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].first, (Size{200, 40}));
    EXPECT_EQ(sizes[0].second, (Offset{50, 50}));
}

TEST_F(LineFrameTest, SideHandlesSitMidwayOnTheirEdges) {
    show(std::vector<DirectionType>{DirectionType::left, DirectionType::right}, 10);
    rebuild();
    const auto rects = iconRects();
    // With size 10 the right handle starts at 50 + 200 - 10 = 240, and both start at 50 + (40 -
    // 10) / 2 = 65 from the top.
    ASSERT_EQ(rects.size(), 2u);
    // Stacked right before left.
    EXPECT_EQ(rects[0], Rect::fromLTWH(50 + 190, 50 + 15, 10, 10));
    EXPECT_EQ(rects[1], Rect::fromLTWH(50, 50 + 15, 10, 10));
    show(std::nullopt);
    // The first build shows no handles anyway, so the rebuild is what ties their absence to the
    // missing direction list.
    rebuild();
    EXPECT_TRUE(iconRects().empty());
}

TEST_F(LineFrameTest, HoveringAHandleReportsItsDirectionAndTurnsItBlue) {
    show(std::vector<DirectionType>{DirectionType::up, DirectionType::rightDown});
    rebuild();
    // Looks the icon up on each call, so it reads the widget of the latest build and not one
    // replaced by a pump.
    const auto iconColor = [this] {
        return static_cast<const Icon&>(host.findElementsOfType<Icon>().front()->widget()).props.color;
    };
    EXPECT_EQ(iconColor(), Colors::black);
    // x 150 is the middle of the frame (50 + 100) and y 60 is 10 below its top edge, inside the 30
    // high handle for up. The later point at y 150 lies below the frame, which ends at 90.
    host.hover({150, 60});
    host.pump(16ms);
    EXPECT_EQ(iconColor(), Colors::blue);
    host.image().save(QDir::temp().filePath(u"norm_line_frame.png"_s));
    host.hover({150, 150});
    host.pump(16ms);
    EXPECT_EQ(iconColor(), Colors::black);
    EXPECT_EQ(reported, (std::vector<DirectionType>{DirectionType::up, DirectionType::no}));
    EXPECT_EQ(toString(DirectionType::rightDown), u"DirectionType.rightDown"_s);
}

} // namespace
