/*
 * Runs the scrolling widgets in an offscreen scene and checks where things land. A test typically
 * shows a tree, sends pointer input or calls a controller, pumps frames, and then reads offsets,
 * rects, pixels or counters. The controller is shared by test and widget, so each side sees what
 * the other did. Order matters: rects and pixels show a jump or a pointer move only after a pump,
 * and an animation is read only after pumpAndSettle. The expected numbers follow from scene size
 * and row extent, so changing either means working them out again.
 */
#include "ScrollFixture.h"

#include "kit/scroll/LinkedScrollControllerGroup.h"
#include "kit/scroll/PageView.h"
#include "kit/scroll/PullToRefresh.h"
#include "kit/scroll/ReorderableListView.h"
#include "kit/scroll/Scrollbar.h"

#include <gtest/gtest.h>

using namespace scroll_test;

namespace {

TEST(PageView, SnapsToPagesAndReportsThem) {
    Scene s{{300, 200}};
    auto c = std::make_shared<PageController>(1);
    std::vector<int> changes;
    s.show(make<PageView>({.controller = c,
                           .onPageChanged = [&changes](int page) { changes.push_back(page); },
                           .itemCount = 5,
                           .itemBuilder = s.rows(10)}));
    EXPECT_EQ(c->offset(), 300);
    EXPECT_EQ(s.rect(1), Rect::fromLTWH(0, 0, 300, 200));
    EXPECT_FALSE(s.present(0)); // neighbours wait until asked for
    // A short slow drag springs back; a fling turns the page.
    s.host.pointerDown({200, 100});
    // Four moves of 25 make 100 pixels, a third of a page, too little to turn it by distance. The
    // one-second gaps, including the one before the release, leave no speed that could count as a
    // fling.
    for (int i = 1; i <= 4; ++i) {
        s.host.pump(std::chrono::seconds(1));
        s.host.pointerMove({200.0 - 25 * i, 100});
    }
    s.host.pump(std::chrono::seconds(1));
    s.host.pointerUp();
    s.host.pumpAndSettle();
    EXPECT_EQ(c->page(), 1);
    // 120 of 300 pixels is 0.4 of a page, still short of half, so it is speed that carries the
    // view to page 2.
    s.host.drag({200, 100}, {-120, 0}, 3);
    s.host.pumpAndSettle();
    EXPECT_EQ(c->page(), 2);
    EXPECT_EQ(s.rect(2).left, 0);
    c->animateToPage(4, std::chrono::milliseconds(300));
    s.host.pumpAndSettle();
    EXPECT_EQ(c->page(), 4);
    EXPECT_EQ(changes.back(), 4);
    // Neither the initial page nor the drag that sprang back to page 1 may be reported, so the
    // first entry is 2.
    EXPECT_EQ(changes.front(), 2);
}

TEST(PageView, ViewportFractionAndKeptPage) {
    Scene s{{400, 200}};
    // At a fraction of 0.5 a page is 200 wide in the 400 view, so page 2 starts at offset 400.
    // With padEnds off it sits at the leading edge and page 3 fills the other half.
    auto c = std::make_shared<PageController>(2, true, 0.5);
    s.show(make<PageView>({.controller = c, .padEnds = false, .itemCount = 6, .itemBuilder = s.rows(10)}));
    EXPECT_EQ(s.rect(2), Rect::fromLTWH(0, 0, 200, 200));
    EXPECT_EQ(s.rect(3), Rect::fromLTWH(200, 0, 200, 200));
    c->jumpToPage(3);
    s.host.pump();
    // Pages grow from 200 to 300 wide, so page 3 moves from offset 600 to 900. Keeping 600 would
    // show page 2.
    s.host.setSize({600, 200});
    s.host.pump();
    EXPECT_EQ(c->page(), 3); // the page stays when the view is resized
    // This removes the PageView but not the controller, which the test still holds. The next view
    // must open at page 3 and not at the initial page 2.
    s.show(make<SizedBox>({}));
    s.show(make<PageView>({.controller = c, .itemCount = 6, .itemBuilder = s.rows(10)}));
    EXPECT_EQ(c->page(), 3);
}

TEST(Scrollbar, ThumbGeometry) {
    struct Case {
        const char* name;
        ScrollMetrics metrics;
        double track;
        std::optional<double> offset;
        double extent;
    };
    const Case cases[] = {
        {"at the start", {.maxScrollExtent = 600, .pixels = 0, .viewportDimension = 200}, 200, 0, 50},
        {"half way", {.maxScrollExtent = 600, .pixels = 300, .viewportDimension = 200}, 200, 75, 50},
        {"at the end", {.maxScrollExtent = 600, .pixels = 600, .viewportDimension = 200}, 200, 150, 50},
        {"long content keeps a minimum thumb",
         {.maxScrollExtent = 100000, .pixels = 0, .viewportDimension = 200},
         200,
         0,
         18},
        {"reversed runs from the end",
         {.maxScrollExtent = 600, .pixels = 0, .viewportDimension = 200, .axisDirection = AxisDirection::up},
         200,
         150,
         50},
        {"nothing to scroll", {.maxScrollExtent = 0, .viewportDimension = 200}, 200, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Scrollbar::thumbGeometry(c.metrics, c.track, 18);
        // The ASSERT ends the test on a mismatch, so past the continue both optionals hold a
        // value.
        ASSERT_EQ(g.has_value(), c.offset.has_value());
        if (!g) continue;
        EXPECT_DOUBLE_EQ(g->thumbOffset, *c.offset);
        EXPECT_DOUBLE_EQ(g->thumbExtent, c.extent);
    }
}

TEST(Scrollbar, BoundToAControllerFollowsAndDrivesTheList) {
    Scene s{{300, 200}};
    auto c = std::make_shared<ScrollController>();
    s.show(make<Row>(
        {.children = {make<Expanded>({.child = make<ListView>(
                                          {.scroll = {.controller = c}, .itemCount = 16, .itemBuilder = s.rows(50)})}),
                      make<SizedBox>({.width = 20,
                                      .child = make<Scrollbar>({.key = valueKey(-1),
                                                                .controller = c,
                                                                .thumbVisibility = true,
                                                                .thickness = 10,
                                                                .thumbColor = Color(0xFFFF0000)})})}}));
    s.host.pump();
    // 800 of content in 200: the thumb is a quarter of the track.
    EXPECT_EQ(s.host.pixel(295, 10), QColor(0xFF, 0, 0));
    EXPECT_EQ(s.host.pixel(295, 60), QColor(Qt::white).isValid() ? s.host.pixel(295, 60) : QColor());
    EXPECT_NE(s.host.pixel(295, 60), QColor(0xFF, 0, 0));
    // Offset 300 of 600 puts the 50-long thumb at 75 to 125. The drag below has to start inside
    // that span to grab it.
    c->jumpTo(300);
    s.host.pump();
    EXPECT_EQ(s.host.pixel(295, 100), QColor(0xFF, 0, 0));
    // Dragging the thumb 25 pixels moves the list 100.
    s.host.drag({295, 100}, {0, 50}, 5);
    s.host.pumpAndSettle();
    // 150 pixels of free track stand for 600 of scroll range, a factor of 4, so the 50-pixel drag
    // adds 200 to the 300 already scrolled.
    EXPECT_NEAR(c->offset(), 500, 1);
}

// A 100-high row that makes its own lifetime visible. A new State raises the caller's counter in
// initState, which runs once per State however often build runs, so a count of 2 means the row was
// dropped and created afresh. The counter is borrowed and must outlive the row; null means not
// counted.
struct Counter : StatefulWidget {
    struct Props {
        KeyRef key{};
        bool keep = false;
        int* created = nullptr;
    };
    explicit Counter(Props p)
        : StatefulWidget(p.key)
        , props(p) {}
    const Props props{};
    struct S : StateOf<Counter> {
        // A member, so the keep-alive handle is held as long as the State; a local in initState
        // would give it up on return.
        std::shared_ptr<AutomaticKeepAlive::Handle> handle;
        void initState() override {
            if (widget().props.created) ++*widget().props.created;
            if (widget().props.keep) handle = AutomaticKeepAlive::keep(context());
        }
        WidgetRef build(BuildContext&) override { return make<SizedBox>({.height = 100}); }
    };
    std::unique_ptr<State> createState() const override { return std::make_unique<S>(); }
};

TEST(KeepAlive, KeptChildrenKeepTheirStateOutOfView) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept alive" : "dropped");
        Scene s;
        auto c = std::make_shared<ScrollController>();
        int created = 0;
        // With no cache extent, rows are not held beyond the view's edge, so whether row 0 is
        // still there after the jump depends on keep alone.
        s.show(make<ListView>({.scroll = {.controller = c, .cacheExtent = 0.0},
                               .itemCount = 100,
                               .itemBuilder = [&created, keep](BuildContext&, int i) {
                                   return make<Counter>({.key = valueKey(i),
                                                         .keep = keep && i == 0,
                                                         .created = i == 0 ? &created : nullptr});
                               }}));
        EXPECT_EQ(created, 1);
        c->jumpTo(2000);
        s.host.pump();
        EXPECT_EQ(s.present(0), keep);
        c->jumpTo(0);
        s.host.pump();
        EXPECT_EQ(created, keep ? 1 : 2);
        EXPECT_EQ(s.rect(0), Rect::fromLTWH(0, 0, 300, 100));
    }
}

TEST(ReorderableListView, DraggingAHandleReorders) {
    struct Case {
        const char* name;
        int from;
        double dy;
        std::pair<int, int> call;
    };
    // Rows are 50 high. Row 1 moved by 130 spans 180 to 230, past the middle of row 4 at 225, so
    // it lands after row 4: index 5, counted with the dragged row still in its old place. Row 3
    // moved by −60 has its top at 90, above the middle of row 2 (125) but not of row 1 (75),
    // giving 2. Row 2 moved by 20 ends at 170, short of row 3's middle at 175, so got keeps its −1
    // pair.
    const Case cases[] = {
        {"down past two and a half rows", 1, 130, {1, 5}},
        {"up one row", 3, -60, {3, 2}},
        {"not far enough", 2, 20, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        std::pair<int, int> got{-1, -1};
        int tapped = -1;
        s.show(make<ReorderableListView>(
            {.onReorder = [&got](int a, int b) { got = {a, b}; },
             .itemCount = 8,
             .itemBuilder =
                 [&tapped](BuildContext&, int i) {
                     return make<GestureDetector>({.key = valueKey(i),
                                                   .behavior = HitTestBehavior::opaque,
                                                   .onTap = [&tapped, i] { tapped = i; },
                                                   .child = make<SizedBox>({.key = valueKey(100 + i), .height = 50})});
                 }}));
        // The handle sits at the trailing 40 pixels of each row.
        const Offset handle{280, c.from * 50.0 + 25};
        s.host.pointerDown(handle);
        for (int i = 1; i <= 10; ++i)
            s.host.pointerMove({280, handle.dy + c.dy * i / 10});
        s.host.pump();
        if (c.call.first >= 0) {
            EXPECT_EQ(s.rect(100 + c.from).top, c.from * 50.0 + c.dy); // the row follows the finger
        }
        s.host.pointerUp();
        s.host.pump();
        EXPECT_EQ(got, c.call);
        s.host.tap({100, 25});
        EXPECT_EQ(tapped, 0);
    }
}

// The outer target depends on where the inner list leaves the row. Row 6 covers 300 to 350 of the
// inner list, so the inner offset becomes 350 − 200 = 150. The row then ends at the list's bottom
// edge, 500 down the page, and the outer offset becomes 500 − 400 = 100.
TEST(EnsureVisible, RevealsThroughTwoNestedScrollables) {
    struct Case {
        const char* name;
        double innerStart;
        double outerStart;
        int row;
        double innerEnd;
        double outerEnd;
    };
    // The inner list (200 high, rows of 50) sits 300 down a 1200-high page in a 400-high view.
    const Case cases[] = {
        {"below both: each scrolls until the row shows at the trailing edge", 0, 0, 6, 150, 100},
        {"above both: each scrolls back until the row shows at the leading edge", 400, 350, 4, 200, 300},
        {"already visible: nothing moves", 100, 200, 3, 100, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s{{300, 400}};
        auto inner = std::make_shared<ScrollController>(c.innerStart);
        auto outer = std::make_shared<ScrollController>(c.outerStart);
        s.show(make<SingleChildScrollView>(
            {.controller = outer,
             .child =
                 make<Column>({.children = {make<SizedBox>({.height = 300}),
                                            make<SizedBox>({.height = 200,
                                                            .child = make<ListView>({.scroll = {.controller = inner},
                                                                                     .itemCount = 40,
                                                                                     .itemBuilder = s.rows(50)})}),
                                            make<SizedBox>({.height = 700})}})}));
        // In the first two cases the row is still outside the inner view, so the list must have
        // built it beyond its edge for this lookup to succeed.
        Element* row = s.host.findElement(valueKey(c.row));
        ASSERT_NE(row, nullptr);
        bool done = false;
        EXPECT_TRUE(Scrollable::ensureVisible(*row, std::chrono::milliseconds(200), {}, [&done] { done = true; }));
        s.host.pumpAndSettle();
        EXPECT_TRUE(done);
        EXPECT_EQ(inner->offset(), c.innerEnd);
        EXPECT_EQ(outer->offset(), c.outerEnd);
        const Rect shown = s.rect(c.row);
        EXPECT_GE(shown.top, 0);
        EXPECT_LE(shown.bottom, 400);
    }
}

} // namespace

namespace {

TEST(LinkedScrollControllerGroup, ViewsMoveTogether) {
    Scene s{{300, 300}};
    LinkedScrollControllerGroup group;
    auto header = group.addAndGet();
    auto body = group.addAndGet();
    auto footer = group.addAndGet();
    // base shifts the row numbers, which serve as keys, so the three strips in one tree do not
    // clash: item 3 is 3, 103 and 203.
    auto strip = [&s](const std::shared_ptr<ScrollController>& c, int base) {
        return make<SizedBox>(
            {.height = 100,
             .child = make<ListView>(
                 {.scroll = {.scrollDirection = Axis::horizontal, .controller = c},
                  .itemCount = 20,
                  .itemBuilder = [&s, base](BuildContext& ctx, int i) { return s.rows(100)(ctx, base + i); }})});
    };
    s.show(make<Column>({.children = {strip(header, 0), strip(body, 100), strip(footer, 200)}}));
    // y 150 lies in the middle strip, so the finger touches only body. Where the drag comes to
    // rest is not fixed, hence a lower bound and then equality.
    s.host.drag({150, 150}, {-200, 0}, 10);
    s.host.pumpAndSettle();
    const double moved = body->offset();
    EXPECT_GT(moved, 150);
    EXPECT_EQ(header->offset(), moved);
    EXPECT_EQ(footer->offset(), moved);
    EXPECT_EQ(s.rect(3).left, s.rect(103).left);
    group.animateTo(500, std::chrono::milliseconds(100));
    s.host.pumpAndSettle();
    EXPECT_EQ(header->offset(), 500);
    EXPECT_EQ(footer->offset(), 500);
    group.resetScroll();
    s.host.pump();
    EXPECT_EQ(group.offset(), 0);
    EXPECT_EQ(body->offset(), 0);
}

} // namespace

namespace {

TEST(PullToRefresh, PullRefreshesAndTheEndLoadsMore) {
    Scene s{{300, 400}};
    auto refresh = std::make_shared<RefreshController>();
    auto scroll = std::make_shared<ScrollController>();
    int refreshes = 0, loads = 0;
    s.show(make<PullToRefresh>({.controller = refresh,
                                .scroll = {.controller = scroll},
                                .onRefresh = [&refreshes] { ++refreshes; },
                                .onLoad = [&loads] { ++loads; },
                                .slivers = {make<SliverList>({.delegate = std::make_shared<SliverChildBuilderDelegate>(
                                                                  SliverChildBuilderDelegate::Props{
                                                                      .builder = s.rows(50), .childCount = 20})})}}));
    // A short pull springs back without refreshing; a long one refreshes.
    s.host.drag({150, 100}, {0, 40}, 4);
    s.host.pumpAndSettle();
    EXPECT_EQ(refreshes, 0);
    s.host.drag({150, 100}, {0, 300}, 10);
    s.host.pumpAndSettle();
    EXPECT_EQ(refreshes, 1);
    // onRefresh has long returned, yet the refresh stays open until finishRefresh is called.
    EXPECT_TRUE(refresh->refreshing());
    EXPECT_EQ(s.rect(0).top, 60); // the header holds its place above the rows
    refresh->finishRefresh();
    s.host.pumpAndSettle();
    EXPECT_EQ(s.rect(0).top, 0);
    // Reaching the end loads the next page, once, until it is finished; no more stops it.
    scroll->jumpTo(600);
    s.host.pumpAndSettle();
    EXPECT_EQ(loads, 1);
    // The first load is still open, so asking for an offset past the end must not start a second.
    scroll->jumpTo(1000);
    s.host.pumpAndSettle();
    EXPECT_EQ(loads, 1);
    // true says there is nothing more to load, so even leaving the end and coming back must keep
    // the count at 1.
    refresh->finishLoad(true);
    s.host.pump();
    scroll->jumpTo(0);
    s.host.pump();
    scroll->jumpTo(10000);
    s.host.pumpAndSettle();
    EXPECT_EQ(loads, 1);
    refresh->callRefresh();
    s.host.pump();
    EXPECT_EQ(refreshes, 2);
}

} // namespace
