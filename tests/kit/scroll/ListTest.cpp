/*
 * Drives list views, their controllers and their scroll notifications through an offscreen host
 * and compares row rectangles and offsets with hand-worked numbers. A test shows a tree in a
 * Scene, moves it by a controller call, a drag or the wheel, pumps so that layout catches up, and
 * reads the geometry back by row key. The default view is 300 by 600. Rows made by the Scene's
 * builder point back to that Scene, so it has to outlive the tree it shows.
 */
#include "ScrollFixture.h"

#include <gtest/gtest.h>

using namespace scroll_test;

namespace {

std::shared_ptr<ScrollController> controller(double initial = 0) {
    return std::make_shared<ScrollController>(initial);
}

// Rows are 50 high, so the content is 50 * count. An empty itemExtent leaves the list to measure
// its rows, while a value gives it their height up front. The builder holds a pointer to `s`.
WidgetRef list(Scene& s, std::shared_ptr<ScrollController> c, int count = 100000, std::optional<double> itemExtent = {},
               ScrollPhysicsRef physics = {}) {
    return make<ListView>({.scroll = {.controller = std::move(c), .physics = std::move(physics)},
                           .itemExtent = itemExtent,
                           .itemCount = count,
                           .itemBuilder = s.rows(50)});
}

TEST(ListView, BuildsOnlyTheVisibleRowsAndTheCache) {
    for (std::optional<double> extent : {std::optional<double>{}, std::optional<double>{50.0}}) {
        SCOPED_TRACE(extent ? "fixed extent" : "measured rows");
        Scene s;
        auto c = controller();
        // Row 16 starts at 800, inside the 850 that are built, and row 17 starts exactly at 850,
        // which already counts as outside.
        s.show(list(s, c, 100000, extent));
        // 600 visible plus 250 of cache after: rows 0..16.
        EXPECT_TRUE(s.present(0));
        EXPECT_TRUE(s.present(16));
        EXPECT_FALSE(s.present(17));
        EXPECT_EQ(s.rect(3), Rect::fromLTWH(0, 150, 300, 50));
        // The window becomes 50000 - 250 to 50600 + 250, that is 49750 to 50850. Dividing by 50
        // gives rows 995 up to, but not including, 1017. The pump is needed before looking, since
        // rows are built and dropped during a frame.
        c->jumpTo(50000);
        s.host.pump();
        // Rows 995..1016 are within the window; the first rows are gone.
        EXPECT_FALSE(s.present(0));
        EXPECT_FALSE(s.present(994));
        EXPECT_TRUE(s.present(995));
        EXPECT_TRUE(s.present(1016));
        EXPECT_FALSE(s.present(1017));
        EXPECT_EQ(s.rect(1000), Rect::fromLTWH(0, 0, 300, 50));
        // 1016 - 995 + 1 = 22. The count works because the rows are the only SizedBox widgets this
        // tree holds, so it also catches stray rows that the key checks miss.
        EXPECT_EQ(s.host.findElementsOfType<SizedBox>().size(), 22u);
    }
}

TEST(ListView, ExtentClampsOffsetsAndReverseStartsAtTheBottom) {
    Scene s;
    auto c = controller();
    s.show(list(s, c, 20));
    // Far past the end on purpose: the offset is read only after the pump, when it has to be back
    // at the largest valid value.
    c->jumpTo(5000);
    s.host.pump();
    EXPECT_EQ(c->offset(), 400); // 20 rows of 50 in 600
    EXPECT_EQ(c->position()->maxScrollExtent(), 400);

    Scene r;
    // Reversed, row 0 sits against the bottom edge at 600 - 50 = 550 and later rows stack upwards,
    // so row 2 starts at 600 - 150 = 450.
    r.show(make<ListView>({.scroll = {.reverse = true}, .itemCount = 3, .itemBuilder = r.rows(50)}));
    EXPECT_EQ(r.rect(0), Rect::fromLTWH(0, 550, 300, 50));
    EXPECT_EQ(r.rect(2), Rect::fromLTWH(0, 450, 300, 50));
}

TEST(ListView, SeparatedAndHorizontal) {
    Scene s;
    // Separators get keys from 100 up so that they cannot clash with row keys. Along the axis come
    // row 0 at 0, separator 100 at 40, row 1 at 50, separator 101 at 90 and row 2 at 100. Across
    // it the list stretches the children to the full 600, whatever height they ask for.
    s.show(make<ListView>({.scroll = {.scrollDirection = Axis::horizontal},
                           .itemCount = 3,
                           .itemBuilder = s.rows(40),
                           .separatorBuilder = [](BuildContext&, int i) {
                               return make<SizedBox>({.key = valueKey(100 + i), .width = 10});
                           }}));
    EXPECT_EQ(s.rect(0), Rect::fromLTWH(0, 0, 40, 600));
    EXPECT_EQ(s.rect(100), Rect::fromLTWH(40, 0, 10, 600));
    EXPECT_EQ(s.rect(1), Rect::fromLTWH(50, 0, 40, 600));
    EXPECT_EQ(s.rect(2), Rect::fromLTWH(100, 0, 40, 600));
    // Separators go between rows only, so three rows have two of them and none follows the last.
    EXPECT_FALSE(s.present(102));
}

TEST(ListView, ShrinkWrapTakesTheContentExtent) {
    Scene s;
    // The box below the list shows how high the list made itself: 10 + 3 * 50 + 10 = 170. The
    // padding also narrows the rows to 300 - 20 = 280.
    s.show(make<Column>({.children = {make<ListView>({.scroll = {.shrinkWrap = true},
                                                      .padding = EdgeInsets::all(10),
                                                      .itemCount = 3,
                                                      .itemBuilder = s.rows(50)}),
                                      make<SizedBox>({.key = valueKey(-1), .height = 20})}}));
    EXPECT_EQ(s.rect(0), Rect::fromLTWH(10, 10, 280, 50));
    EXPECT_EQ(s.rect(-1).top, 170);
}

TEST(ListView, DragsFlingsAndTapsOnRows) {
    Scene s;
    auto c = controller();
    int taps = 0;
    // Opaque behaviour lets the detector take the hit itself, since the plain SizedBox inside has
    // nothing to be hit. Tap and drag then compete for the same pointer.
    s.show(make<ListView>({.scroll = {.controller = c}, .itemCount = 100, .itemBuilder = [&taps](BuildContext&, int i) {
                               return make<GestureDetector>(
                                   {.behavior = HitTestBehavior::opaque,
                                    .onTap = [&taps] { ++taps; },
                                    .child = make<SizedBox>({.key = valueKey(i), .height = 50})});
                           }}));
    s.host.tap({100, 75});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(c->offset(), 0);

    // A slow drag moves the content with the finger and stops with it.
    s.host.pointerDown({100, 400});
    // Ten moves of 20 take the finger from 400 to 200, one second apart so that the speed stays
    // near 20 per second.
    for (int i = 1; i <= 10; ++i) {
        s.host.pump(std::chrono::seconds(1));
        s.host.pointerMove({100, 400.0 - 20 * i});
    }
    // A last second without movement before the release leaves no speed for a fling, so the offset
    // stays at the 200 the finger covered. The tap count must not change either, as the drag has
    // won the pointer.
    s.host.pump(std::chrono::seconds(1));
    s.host.pointerUp();
    s.host.pumpAndSettle();
    EXPECT_NEAR(c->offset(), 200, 1);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(s.rect(4).top, 0);

    // A quick one flings on past the finger.
    const double before = c->offset();
    // The finger accounts for 200 of the distance, so passing 300 needs at least another 100 from
    // the fling after release.
    s.host.drag({100, 400}, {0, -200}, 4);
    s.host.pumpAndSettle();
    EXPECT_GT(c->offset(), before + 300);
}

TEST(ListView, BouncingOverscrollSpringsBack) {
    Scene s;
    auto c = controller();
    std::vector<double> overscrolls;
    // The listener returns false so that the notification carries on to listeners further up.
    s.show(make<NotificationListener<ScrollUpdateNotification>>(
        {.onNotification =
             [&overscrolls](const ScrollUpdateNotification& n) {
                 overscrolls.push_back(n.metrics.pixels);
                 return false;
             },
         .child = list(s, c, 100, {}, std::make_shared<BouncingScrollPhysics>())}));
    // The finger goes down by 140 in all while the list is already at its start. The offset must
    // become negative but stay short of -100, which shows that overscroll follows the finger only
    // in part.
    s.host.pointerDown({100, 100});
    s.host.pointerMove({100, 140});
    s.host.pointerMove({100, 240});
    EXPECT_LT(c->offset(), -20);
    EXPECT_GT(c->offset(), -100); // resistance
    s.host.pointerUp();
    s.host.pumpAndSettle();
    EXPECT_NEAR(c->offset(), 0, 0.01);
    EXPECT_FALSE(overscrolls.empty());
}

TEST(ListView, NeverScrollableIgnoresDragsButNotTheController) {
    Scene s;
    auto c = controller();
    s.show(list(s, c, 100, {}, std::make_shared<NeverScrollableScrollPhysics>()));
    s.host.drag({100, 400}, {0, -200});
    s.host.pumpAndSettle();
    EXPECT_EQ(c->offset(), 0);
    // The physics decides about user input only, so a jump made in code still takes effect where
    // the drag just before did nothing.
    c->jumpTo(120);
    s.host.pump();
    EXPECT_EQ(c->offset(), 120);
}

TEST(ListView, WheelScrollsWithinTheExtent) {
    Scene s;
    auto c = controller();
    // Twenty rows make 1000 of content in 600, so offsets run from 0 to 400. The turns ask for
    // 120, then 1120, then -600, and the last two stop at the limits.
    s.show(list(s, c, 20));
    s.host.scroll({100, 100}, {0, 120});
    s.host.pump();
    EXPECT_EQ(c->offset(), 120);
    s.host.scroll({100, 100}, {0, 1000});
    s.host.pump();
    EXPECT_EQ(c->offset(), 400);
    s.host.scroll({100, 100}, {0, -1000});
    s.host.pump();
    EXPECT_EQ(c->offset(), 0);
}

// A list inside a scrolling page takes the wheel alone while it can move; at its end the page moves.
TEST(ListView, AWheelTurnMovesTheInnermostViewThatCanMove) {
    Scene s;
    auto inner = controller(), outer = controller();
    // The inner list has 500 of content in a box of 300 and can move by 200. The page has 2300 in
    // 600 and can move by 1700.
    s.show(make<SingleChildScrollView>(
        {.controller = outer,
         .child = make<Column>({.children = {make<SizedBox>({.height = 300, .child = list(s, inner, 10)}),
                                             make<SizedBox>({.height = 2000})}})}));
    // Offsets carry over from one turn to the next, so the order matters. The turn of 1000 uses up
    // the 80 the inner list has left and the rest is dropped, not passed on. Only the following
    // turn, which finds the inner list at its end, moves the page. After that the inner box spans
    // -120 to 180, so the pointer at 100 is still over it for the turn back.
    struct Turn {
        double dy, inner, outer;
    } turns[] = {{120, 120, 0}, {1000, 200, 0}, {120, 200, 120}, {-50, 150, 120}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.dy);
        s.host.scroll({100, 100}, {0, t.dy});
        s.host.pump();
        EXPECT_EQ(inner->offset(), t.inner);
        EXPECT_EQ(outer->offset(), t.outer);
    }
}

TEST(ScrollController, AnimatesListensAndFollowsSeveralViews) {
    Scene s;
    auto c = controller(100);
    int heard = 0;
    c->addListener([&heard] { ++heard; });
    // Both lists attach to the same controller, giving it two positions that each start at the
    // initial 100. From here on the test reads positions one by one.
    s.show(make<Row>(
        {.children = {make<Expanded>({.child = list(s, c, 100)}), make<Expanded>({.child = list(s, c, 100)})}}));
    ASSERT_EQ(c->positions().size(), 2u);
    EXPECT_EQ(c->positions()[0]->pixels(), 100);
    EXPECT_EQ(c->positions()[1]->pixels(), 100);
    // At most 116 of the 200 milliseconds have passed when the middle value is read, so it must
    // lie strictly between the two ends.
    c->animateTo(400, std::chrono::milliseconds(200));
    s.host.pump(std::chrono::milliseconds(16));
    s.host.pump(std::chrono::milliseconds(100));
    const double middle = c->positions()[0]->pixels();
    EXPECT_GT(middle, 100);
    EXPECT_LT(middle, 400);
    s.host.pumpAndSettle();
    EXPECT_EQ(c->positions()[0]->pixels(), 400);
    EXPECT_EQ(c->positions()[1]->pixels(), 400);
    EXPECT_GT(heard, 2);
}

TEST(ScrollController, KeepsTheOffsetForANewView) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        Scene s;
        // 30 is the initial offset and the flag says whether the last offset is remembered, so the
        // second list opens at 250 with it and at 30 without.
        auto c = std::make_shared<ScrollController>(30, keep);
        s.show(list(s, c, 100));
        c->jumpTo(250);
        s.host.pump();
        // Replacing the list takes its position off the controller, so the list shown afterwards
        // has to attach a new one.
        s.show(make<SizedBox>({}));
        EXPECT_FALSE(c->hasClients());
        s.show(list(s, c, 100));
        EXPECT_EQ(c->offset(), keep ? 250 : 30);
    }
}

TEST(ScrollNotifications, StartUpdatesEndAndDepth) {
    Scene s;
    std::vector<std::string> log;
    auto c = controller();
    // The list lies inside the scrolling page, and the listener is outside both. A notification
    // from the list passes one enclosing scroll view on its way up, which gives depth 1.
    auto inner = make<SizedBox>({.height = 200, .child = list(s, c, 100)});
    s.show(make<NotificationListener<ScrollNotification>>(
        {.onNotification =
             [&log](const ScrollNotification& n) {
                 // Kinds other than these three leave the string empty and are kept out of the
                 // log.
                 std::string kind = dynamic_cast<const ScrollStartNotification*>(&n)    ? "start"
                                    : dynamic_cast<const ScrollUpdateNotification*>(&n) ? "update"
                                    : dynamic_cast<const ScrollEndNotification*>(&n)    ? "end"
                                                                                        : "";
                 if (!kind.empty()) log.push_back(kind + std::to_string(n.depth));
                 return false;
             },
         .child = make<SingleChildScrollView>(
             {.child = make<Column>({.children = {inner, make<SizedBox>({.height = 2000})}})})}));
    // The jump reports its start, update and end before it returns, so the log is complete without
    // a pump.
    c->jumpTo(100);
    EXPECT_EQ(log, (std::vector<std::string>{"start1", "update1", "end1"}));
}

} // namespace
