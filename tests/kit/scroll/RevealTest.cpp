/*
 * Checks how a scroll view brings a chosen child or page into view: ensureVisible with its
 * alignment policies, nested views and sticky headers, and page views whose pages are narrower
 * than the view. Tests set a starting offset through the controller, find the target's element by
 * key, ask for it to be revealed and read the final offset. The target must already be built, so
 * starting offsets keep it on screen or within the cache around it.
 */
#include "ScrollFixture.h"
#include "kit/scroll/PageView.h"
#include "kit/scroll/Scrollable.h"
#include "kit/scroll/Slivers.h"

#include <gtest/gtest.h>

using namespace scroll_test;

namespace {

// Rows of 50 in a 400-high list: row r spans [50 r, 50 r + 50].
TEST(EnsureVisible, AlignmentPolicies) {
    using P = ScrollPositionAlignmentPolicy;
    // `start` and `end` are scroll offsets before and after the reveal, and `alignment` runs from
    // 0 at the leading edge towards 1 at the trailing edge.
    struct Case {
        const char* name;
        double start;
        int row;
        P policy;
        double alignment;
        double end;
    };
    // 40 rows make 2000 of content, so the largest offset is 1600 and row 39 at 1950 can only get
    // that far. In the middle, row 10 leaves 400 - 50 = 350 free and takes half of it above: 500 -
    // 175 = 325. At the trailing edge its bottom at 550 meets the view's bottom at 550 - 400 =
    // 150. The two keep policies act on one side each and leave a row on the other side alone.
    const Case cases[] = {
        {"explicit puts the row at the leading edge", 0, 10, P::explicitAlignment, 0, 500},
        {"explicit at the middle", 0, 10, P::explicitAlignment, 0.5, 325},
        {"explicit moves a visible row too", 100, 4, P::explicitAlignment, 0, 200},
        {"explicit is clamped at the end", 1400, 39, P::explicitAlignment, 0, 1600},
        {"keep at end: a row below ends at the trailing edge", 0, 10, P::keepVisibleAtEnd, 0, 150},
        {"keep at end: a row above stays put", 500, 7, P::keepVisibleAtEnd, 0, 500},
        {"keep at end: a visible row stays put", 100, 4, P::keepVisibleAtEnd, 0, 100},
        {"keep at start: a row above starts at the leading edge", 500, 7, P::keepVisibleAtStart, 0, 350},
        {"keep at start: a row below stays put", 0, 10, P::keepVisibleAtStart, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s{{300, 400}};
        auto controller = std::make_shared<ScrollController>(c.start);
        s.show(make<ListView>({.scroll = {.controller = controller}, .itemCount = 40, .itemBuilder = s.rows(50)}));
        s.host.pump();
        // Rows far off are not built; the list reveals the ones it has.
        Element* row = s.host.findElement(valueKey(c.row));
        // Stops the test here, because the element is dereferenced next.
        ASSERT_NE(row, nullptr);
        bool done = false;
        // True means a scroll view was found, not that anything moved. onDone is expected even in
        // the cases that stay put. It writes to a local of this loop pass, so the settling below
        // must come before the pass ends.
        EXPECT_TRUE(Scrollable::ensureVisible(*row, EnsureVisibleOptions{.alignment = c.alignment,
                                                                         .alignmentPolicy = c.policy,
                                                                         .duration = std::chrono::milliseconds(300),
                                                                         .onDone = [&done] { done = true; }}));
        s.host.pumpAndSettle();
        EXPECT_TRUE(done);
        EXPECT_EQ(controller->offset(), c.end);
    }
}

TEST(EnsureVisible, NearestOnlyLeavesOuterViewsAlone) {
    Scene s{{300, 400}};
    auto inner = std::make_shared<ScrollController>();
    auto outer = std::make_shared<ScrollController>();
    // The inner list occupies 300 to 500 of the page while the view ends at 400, so the page would
    // have reason to move. Its content of 1200 would let it.
    s.show(make<SingleChildScrollView>(
        {.controller = outer,
         .child = make<Column>({.children = {make<SizedBox>({.height = 300}),
                                             make<SizedBox>({.height = 200,
                                                             .child = make<ListView>({.scroll = {.controller = inner},
                                                                                      .itemCount = 40,
                                                                                      .itemBuilder = s.rows(50)})}),
                                             make<SizedBox>({.height = 700})}})}));
    Element* row = s.host.findElement(valueKey(5));
    ASSERT_NE(row, nullptr);
    // Row 5 starts at 250 in the inner list, and by default it goes to the leading edge, hence 250
    // there and an untouched 0 outside.
    EXPECT_TRUE(Scrollable::ensureVisible(*row, EnsureVisibleOptions{.nearestOnly = true}));
    s.host.pumpAndSettle();
    EXPECT_EQ(inner->offset(), 250);
    EXPECT_EQ(outer->offset(), 0);
    // Outside any scroll view there is nothing to reveal.
    s.show(make<SizedBox>({.key = valueKey(99), .height = 10}));
    // Without a scroll view above the element the call reports false.
    EXPECT_FALSE(Scrollable::ensureVisible(*s.host.findElement(valueKey(99)), EnsureVisibleOptions{}));
}

// Pages of 0.8 of a 300-wide view are 240 wide; the shown page sits in the middle, 30 from either edge.
TEST(PageView, ViewportFractionCentresTheCurrentPage) {
    struct Case {
        int page;
        bool padEnds;
        double left;
    };
    // Padded, a page rests at (300 - 240) / 2 = 30. Unpadded, page 0 starts at the view's edge.
    // The last page starts at 960, but five pages make 1200 and the offset stops at 1200 - 300 =
    // 900, which leaves it at 60.
    for (const Case c :
         {Case{0, true, 30}, Case{3, true, 30}, Case{4, true, 30}, Case{0, false, 0}, Case{4, false, 60}}) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << (c.padEnds ? " padded" : " unpadded"));
        Scene s{{300, 200}};
        auto controller = std::make_shared<PageController>(c.page, true, 0.8);
        s.show(make<PageView>(
            {.controller = controller, .padEnds = c.padEnds, .itemCount = 5, .itemBuilder = s.rows(10)}));
        s.host.pump();
        EXPECT_NEAR(s.rect(c.page).left, c.left, 1e-9);
        EXPECT_NEAR(s.rect(c.page).width(), 240, 1e-9);
        // Unpadded, the last page cannot come further than the end of the view.
        if (c.padEnds) {
            EXPECT_NEAR(controller->page(), c.page, 1e-9);
        }
    }
    // A swipe moves one page, and the next page is centred in turn.
    Scene s{{300, 200}};
    auto controller = std::make_shared<PageController>(0, true, 0.8);
    s.show(make<PageView>({.controller = controller, .itemCount = 5, .itemBuilder = s.rows(10)}));
    // The swipe of 200 is shorter than a page of 240, so arriving exactly at page 1 shows that the
    // release snaps.
    s.host.drag({200, 100}, {-200, 0}, 10);
    s.host.pumpAndSettle();
    EXPECT_NEAR(controller->page(), 1, 1e-9);
    EXPECT_NEAR(s.rect(1).left, 30, 1e-9);
}

// A group's header stays over its rows: a row revealed upwards comes out below it, not under it.
TEST(EnsureVisible, ARowComesOutBelowTheHeaderThatStaysOverIt) {
    Scene s{{300, 400}};
    // The header takes the first 50, so row 9 starts at 50 + 9 * 50 = 500. This offset therefore
    // puts it at the top of the view, behind the header.
    auto controller = std::make_shared<ScrollController>(500);
    s.show(make<CustomScrollView>(
        {.scroll = {.controller = controller},
         .slivers = {make<SliverStickyHeader>(
             {.header = make<SizedBox>({.key = valueKey(1000), .height = 50}),
              .sliver = make<SliverFixedExtentList>(
                  {.itemExtent = 50,
                   .delegate = std::make_shared<SliverChildBuilderDelegate>(
                       SliverChildBuilderDelegate::Props{.builder = s.rows(50), .childCount = 40})})})}}));
    s.host.pump();
    // Row 9 lies wholly under the header.
    EXPECT_EQ(s.rect(9).top, 0);
    EXPECT_EQ(s.rect(1000).top, 0);
    Element* row = s.host.findElement(valueKey(9));
    ASSERT_NE(row, nullptr);
    // The leading edge for a row is the header's lower edge. The offset goes to 500 - 50 = 450,
    // where the row's top is at 50 and the row is clear of the header.
    EXPECT_TRUE(Scrollable::ensureVisible(*row));
    s.host.pump();
    EXPECT_EQ(controller->offset(), 450);
    EXPECT_EQ(s.rect(9).top, 50);
    // The header itself is revealed at the leading edge as before.
    EXPECT_TRUE(Scrollable::ensureVisible(*s.host.findElement(valueKey(1000))));
    s.host.pump();
    // Only the place on screen is checked. The header is at the top both in its natural position
    // and when it sticks.
    EXPECT_EQ(s.rect(1000).top, 0);
}

} // namespace
