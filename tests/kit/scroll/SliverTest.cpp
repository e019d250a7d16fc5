/*
 * Checks the layout of grids, persistent and sticky headers, padding and nested scroll views, and
 * how slivers hold on to their children when the tree changes. Most tests show a small tree,
 * scroll it and compare rectangles with numbers worked out by hand. The tile group test instead
 * recomputes the whole layout for a long series of window sizes and offsets and also reads painted
 * pixels. Its steps share one scene, so each starts from the layout the previous one left behind.
 * The final test compares element pointers to see whether children were moved or made anew.
 */
#include "ScrollFixture.h"
#include "kit/scroll/Slivers.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/MediaQuery.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace scroll_test;

namespace {

TEST(GridView, PlacesTilesExactly) {
    struct Case {
        const char* name;
        GridView::Props props;
        int tile;
        Rect rect;
    };
    // Spacing: (300 - 2 * 15) / 3 = 90, and tile 4 is the second of the second row, at 90 + 15 =
    // 105 both ways. Maximum width 70: 300 / 70 needs five columns, each 60 wide, so tile 5 opens
    // the second row. Fixed extent: tile 7 is in row 2, column 1, at 100 and 2 * 40. Padding: (300
    // - 20) / 2 = 140, so the second row starts at 10 + 140 = 150.
    const Case cases[] = {
        {"three across with spacing",
         {.crossAxisCount = 3, .mainAxisSpacing = 15, .crossAxisSpacing = 15},
         4,
         Rect::fromLTWH(105, 105, 90, 90)},
        {"aspect ratio two", {.crossAxisCount = 2, .childAspectRatio = 2}, 3, Rect::fromLTWH(150, 75, 150, 75)},
        {"tiles no wider than 70", {.maxCrossAxisExtent = 70}, 5, Rect::fromLTWH(0, 60, 60, 60)},
        {"fixed main extent", {.crossAxisCount = 3, .mainAxisExtent = 40}, 7, Rect::fromLTWH(100, 80, 100, 40)},
        {"padding", {.padding = EdgeInsets::all(10), .crossAxisCount = 2}, 2, Rect::fromLTWH(10, 150, 140, 140)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // The cases are constant and shared, while the builder belongs to this pass's Scene, so
        // each pass fills in its own copy. The rows ask for a size of 1, which the tile size from
        // the grid overrides.
        GridView::Props props = c.props;
        props.itemCount = 40;
        props.itemBuilder = s.rows(1);
        s.show(make<GridView>(std::move(props)));
        EXPECT_EQ(s.rect(c.tile), c.rect);
    }
}

TEST(GridView, BuildsOnlyVisibleRows) {
    Scene s;
    auto c = std::make_shared<ScrollController>();
    // Without a cache extent only the tiles on screen are built, which makes the count exact.
    s.show(make<GridView>({.scroll = {.controller = c, .cacheExtent = 0.0},
                           .crossAxisCount = 3,
                           .itemCount = 3000,
                           .itemBuilder = s.rows(1)}));
    // Rows of 100 in 600: six rows, 18 tiles.
    EXPECT_EQ(s.host.findElementsOfType<SizedBox>().size(), 18u);
    // 3000 tiles in threes make 1000 rows, or 100000 of content, so the offset stops at 99400.
    // Tile 2999 is in the last row, at 99900 - 99400 = 500, and in the third column, at 200.
    c->jumpTo(100000);
    s.host.pump();
    EXPECT_FALSE(s.present(0));
    EXPECT_TRUE(s.present(3000 - 1));
    EXPECT_EQ(s.rect(2999), Rect::fromLTWH(200, 500, 100, 100));
    EXPECT_EQ(c->offset(), 1000 * 100 - 600);
}

// A header delegate with fixed limits. When given a vector, it records the shrink amount of each
// build there. It does not own the vector, which must outlive the delegate. The box it builds has
// no size of its own, so its rectangle shows the size the sliver gave it.
struct Header : SliverPersistentHeaderDelegate {
    Header(double min, double max, std::vector<double>* shrinks = nullptr)
        : min(min)
        , max(max)
        , shrinks(shrinks) {}
    double min, max;
    std::vector<double>* shrinks;
    double minExtent() const override { return min; }
    double maxExtent() const override { return max; }
    WidgetRef build(BuildContext&, double shrink, bool) const override {
        if (shrinks) shrinks->push_back(shrink);
        return make<SizedBox>({.key = valueKey(-1)});
    }
};

TEST(PersistentHeader, PinnedFloatingAndScrolling) {
    struct Case {
        const char* name;
        bool pinned;
        bool floating;
        double offset;
        Rect header;
    };
    // The header runs from 100 down to 50. At 30 it is 100 - 30 = 70 high. The unpinned one at 60
    // has only 40 of its extent left on screen but cannot get lower than 50, so its bottom is at
    // 40 and its top at -10.
    const Case cases[] = {
        {"pinned shrinks to its minimum", true, false, 300, Rect::fromLTWH(0, 0, 300, 50)},
        {"pinned half shrunk", true, false, 30, Rect::fromLTWH(0, 0, 300, 70)},
        {"scrolling header leaves with the content", false, false, 60, Rect::fromLTWH(0, -10, 300, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        auto controller = std::make_shared<ScrollController>();
        s.show(make<CustomScrollView>(
            {.scroll = {.controller = controller},
             .slivers = {
                 make<SliverPersistentHeader>(
                     {.delegate = std::make_shared<Header>(50, 100), .pinned = c.pinned, .floating = c.floating}),
                 make<SliverList>(
                     {.delegate = std::make_shared<SliverChildBuilderDelegate>(
                          SliverChildBuilderDelegate::Props{.builder = s.rows(50), .childCount = 100})})}}));
        // The pump lays the header out for the new offset, so it must come before the rectangle is
        // read.
        controller->jumpTo(c.offset);
        s.host.pump();
        EXPECT_EQ(s.rect(-1), c.header);
    }
}

TEST(PersistentHeader, FloatingComesBackWhenScrollingTowardsTheStart) {
    Scene s;
    auto c = std::make_shared<ScrollController>();
    s.show(make<CustomScrollView>(
        {.scroll = {.controller = c},
         .slivers = {
             make<SliverPersistentHeader>({.delegate = std::make_shared<Header>(60, 60), .floating = true}),
             make<SliverList>({.delegate = std::make_shared<SliverChildBuilderDelegate>(
                                   SliverChildBuilderDelegate::Props{.builder = s.rows(50), .childCount = 100})})}}));
    s.host.drag({150, 500}, {0, -400}, 20);
    s.host.pumpAndSettle();
    // A header scrolled away may either have no render box or lie above the view, and both count
    // as gone. The null test comes first so that no rectangle is asked for when there is no box.
    EXPECT_EQ(s.host.findRenderBox(valueKey(-1)) == nullptr || s.rect(-1).bottom <= 0, true);
    // A short drag back down brings it in over the content.
    s.host.drag({150, 300}, {0, 80}, 8);
    // Dragging back by 80 is more than the header's 60, so it is fully in view again.
    EXPECT_EQ(s.rect(-1).top, 0);
    // An offset beyond 60 shows that the header floats over the content and is not just back in
    // its natural place.
    EXPECT_GT(c->offset(), 60);
}

TEST(StickyHeader, StaysAtTheTopUntilTheNextGroupPushesIt) {
    Scene s;
    auto c = std::make_shared<ScrollController>();
    // A group is 40 + 10 * 50 = 540 high. Rows have keys id * 100 + i, at most 209 for the three
    // groups, which keeps them clear of the header keys from 1000 up.
    auto group = [&s](int id) {
        return make<SliverStickyHeader>(
            {.header = make<SizedBox>({.key = valueKey(1000 + id), .height = 40}),
             .sliver = make<SliverFixedExtentList>(
                 {.itemExtent = 50,
                  .delegate = std::make_shared<SliverChildBuilderDelegate>(SliverChildBuilderDelegate::Props{
                      .builder = [&s, id](BuildContext& ctx, int i) { return s.rows(50)(ctx, id * 100 + i); },
                      .childCount = 10})})});
    };
    s.show(make<CustomScrollView>({.scroll = {.controller = c}, .slivers = {group(0), group(1), group(2)}}));
    EXPECT_EQ(s.rect(1000), Rect::fromLTWH(0, 0, 300, 40));
    EXPECT_EQ(s.rect(0).top, 40);
    EXPECT_EQ(s.rect(1001).top, 540);
    c->jumpTo(200);
    s.host.pump();
    EXPECT_EQ(s.rect(1000).top, 0); // pinned while its rows pass under it
    // Row 4 starts at 40 + 200 = 240 in the content, so at offset 200 it has just reached the
    // header's lower edge.
    EXPECT_EQ(s.rect(4).top, 40);
    // The first group ends at 540 - 520 = 20. Its header must not go past that, so its top moves
    // to 20 - 40 = -20, and the next header follows directly at 20.
    c->jumpTo(520);
    s.host.pump();
    EXPECT_EQ(s.rect(1000).top, -20); // the group ends 20 above the header's bottom
    EXPECT_EQ(s.rect(1001).top, 20);
    // The second group spans 540 to 1080, so its natural top is at -160 and its header now sticks
    // at 0.
    c->jumpTo(700);
    s.host.pump();
    EXPECT_EQ(s.rect(1001).top, 0);
}

TEST(Slivers, AdapterPaddingAndFillRemaining) {
    Scene s;
    s.show(make<CustomScrollView>(
        {.slivers = {make<SliverToBoxAdapter>({.child = make<SizedBox>({.key = valueKey(1), .height = 100})}),
                     make<SliverPadding>({.padding = EdgeInsets::fromLTRB(10, 20, 30, 40),
                                          .sliver = make<SliverToBoxAdapter>(
                                              {.child = make<SizedBox>({.key = valueKey(2), .height = 100})})}),
                     make<SliverFillRemaining>({.child = make<SizedBox>({.key = valueKey(3)})})}}));
    // The slivers follow one another: the first takes 100, the padded one 20 + 100 + 40 = 160, so
    // the last starts at 260 and fills the remaining 340. The side padding of 10 and 30 leaves the
    // second box 260 wide.
    EXPECT_EQ(s.rect(1), Rect::fromLTWH(0, 0, 300, 100));
    EXPECT_EQ(s.rect(2), Rect::fromLTWH(10, 120, 260, 100));
    EXPECT_EQ(s.rect(3), Rect::fromLTWH(0, 260, 300, 340));
}

TEST(SingleChildScrollView, NestedForBothAxes) {
    Scene s{{200, 200}};
    auto vertical = std::make_shared<ScrollController>();
    auto horizontal = std::make_shared<ScrollController>();
    s.show(make<SingleChildScrollView>(
        {.controller = vertical,
         .child = make<SingleChildScrollView>(
             {.scrollDirection = Axis::horizontal,
              .controller = horizontal,
              .child = make<SizedBox>({.key = valueKey(1), .width = 500, .height = 800})})}));
    // The box of 500 by 800 in a view of 200 by 200 leaves 600 to scroll down and 300 sideways.
    EXPECT_EQ(vertical->position()->maxScrollExtent(), 600);
    EXPECT_EQ(horizontal->position()->maxScrollExtent(), 300);
    // One drag for each axis, with both views under the finger. The bounds below are set under the
    // 100 and 120 that the finger travels.
    s.host.drag({100, 100}, {-100, 0}, 10);
    s.host.drag({100, 150}, {0, -120}, 10);
    s.host.pumpAndSettle();
    EXPECT_GT(horizontal->offset(), 50);
    EXPECT_GT(vertical->offset(), 70);
    // The two views move the same box, so its corner has to mirror both offsets at once.
    EXPECT_EQ(s.rect(1).topLeft(), (Offset{-horizontal->offset(), -vertical->offset()}));
}

} // namespace

namespace {

// A sliver built by a state of its own that follows the view's size, as the application centre's recent group is.
class OwnSliver : public StatefulWidget {
public:
    // The callback runs on every build of the state, so whatever it captures must live as long as
    // the widget is shown.
    explicit OwnSliver(std::function<WidgetRef()> build)
        : build_(std::move(build)) {}
    std::unique_ptr<State> createState() const override;
    std::function<WidgetRef()> build_;
};
class OwnSliverState : public StateOf<OwnSliver> {
public:
    // Reading the size, though the value is not used, makes this state depend on the media query,
    // so it is built again when the view changes size.
    WidgetRef build(BuildContext& context) override {
        (void)MediaQuery::of(context).size;
        return widget().build_();
    }
};
// Defined down here because it needs the complete state class, which in turn is derived from a
// template over the widget.
std::unique_ptr<State> OwnSliver::createState() const {
    return std::make_unique<OwnSliverState>();
}

// Groups as an application centre lays them out: a header over a padded grid of square tiles no wider than 96, the
// grid rebuilt for the view's size. After the window changes size and the list scrolls, every tile on screen is
// built where the grid puts it and painted there.
struct TileGroups {
    // These feed both the widgets in group() and the arithmetic in expectTiles(), so the two stay
    // in agreement when a value changes.
    static constexpr double kHeader = 40, kPad = 8, kSpacing = 8, kMaxTile = 96;
    // Read while building, so a test that wants other counts sets them before the tree is shown.
    std::vector<int> tileCounts{7, 3, 12, 1, 9, 5};
    std::shared_ptr<ScrollController> controller = std::make_shared<ScrollController>();

    // Unique as long as a group has fewer than 1000 tiles. Headers use -1 - g, which is negative
    // and cannot clash with a tile.
    static int tileKey(size_t group, int tile) { return int(group) * 1000 + tile; }
    // Red tells the group and blue the tile, so a pixel shows which tile was painted: group 2,
    // tile 3 has red 100 and blue 78. In group 7 the red sum is 300. Its carry lands in the alpha
    // bits, which are already set, and red becomes 44, still different from the other groups.
    static Color tileColour(size_t group, int tile) {
        return Color(0xFF000000u | std::uint32_t((group * 40 + 20) << 16) | std::uint32_t(tile * 16 + 30));
    }

    // The builder reads the view's size, so a resize creates new slivers throughout and the
    // existing elements have to take them over. It captures `this`, so the object must outlive the
    // tree.
    WidgetRef build() const {
        return make<Builder>({.builder = [this](BuildContext& context) {
            // The groups are made afresh for each size, as the application centre makes them.
            (void)MediaQuery::of(context).size;
            WidgetList slivers;
            for (size_t g = 0; g < tileCounts.size(); ++g) {
                // The first group is wrapped in a widget with its own state, so that a sliver
                // reached through another element is tested next to ones placed directly in the
                // list.
                if (g == 0) {
                    slivers.push_back(std::make_shared<OwnSliver>([this] { return group(0); }));
                    continue;
                }
                slivers.push_back(group(g));
            }
            return make<CustomScrollView>({.scroll = {.controller = controller}, .slivers = slivers});
        }});
    }

    // The grid sets spacing across but none along the scroll direction, so rows touch each other,
    // as expectTiles() assumes. The white box makes the header cover the tiles passing under it.
    WidgetRef group(size_t g) const {
        WidgetList tiles;
        for (int t = 0; t < tileCounts[g]; ++t)
            tiles.push_back(make<ColoredBox>({.key = valueKey(tileKey(g, t)), .color = tileColour(g, t)}));
        return make<SliverStickyHeader>(
            {.header = make<SizedBox>({.key = valueKey(-1 - int(g)),
                                       .height = kHeader,
                                       .child = make<ColoredBox>({.color = Colors::white})}),
             .sliver =
                 make<SliverPadding>({.padding = EdgeInsets::fromLTRB(0, kPad, 0, kPad),
                                      .sliver = make<SliverGrid>(
                                          {.gridDelegate = std::make_shared<SliverGridDelegateWithMaxCrossAxisExtent>(
                                               SliverGridDelegateWithMaxCrossAxisExtent::Props{
                                                   .maxCrossAxisExtent = kMaxTile, .crossAxisSpacing = kSpacing}),
                                           .delegate = std::make_shared<SliverChildListDelegate>(
                                               SliverChildListDelegate::Props{.children = tiles})})})});
    }

    // Checks each tile against the grid's arithmetic for a view of `size` scrolled to `offset`.
    void expectTiles(Scene& s, Size size, double offset) const {
        // The smallest number of columns that keeps tiles within 96. At width 800, 808 / 104 =
        // 7.77 gives 8 columns, and each tile is (800 - 7 * 8) / 8 = 93.
        const int across = int(std::ceil((size.width + kSpacing) / (kMaxTile + kSpacing)));
        const double tile = (size.width - kSpacing * (across - 1)) / across;
        double top = -offset;
        for (size_t g = 0; g < tileCounts.size(); ++g) {
            const double gridTop = top + kHeader + kPad;
            // The header sticks to the top while its group passes under it.
            const int rows = (tileCounts[g] + across - 1) / across;
            const double groupEnd = gridTop + rows * tile + kPad;
            const Rect header = s.host.globalRect(valueKey(-1 - int(g)));
            // The header's place is only checked while its group is on screen. It stays in its
            // natural position below the top, sticks at 0 once that is negative, and is pushed out
            // when the group's end comes closer than its height: a group ending at 20 puts the
            // header at -20.
            if (groupEnd > 0 && top < size.height) {
                EXPECT_EQ(header.top, std::min(std::max(top, 0.0), groupEnd - kHeader)) << "header of group " << g;
            }
            for (int t = 0; t < tileCounts[g]; ++t) {
                const Rect want =
                    Rect::fromLTWH((t % across) * (tile + kSpacing), gridTop + (t / across) * tile, tile, tile);
                // Tiles under a header are hidden by it; those wholly off screen need not exist.
                if (want.bottom <= header.bottom || want.top >= size.height) continue;
                SCOPED_TRACE(testing::Message() << "group " << g << " tile " << t);
                // A missing tile ends this function only, not the test, which is why the caller
                // looks for failures after each step.
                ASSERT_TRUE(s.present(tileKey(g, t)));
                EXPECT_EQ(s.rect(tileKey(g, t)), want);
                // The sample point is the tile's centre, pulled up to the last pixel row when the
                // tile hangs over the bottom edge, so that it stays inside the image.
                const Offset mid{(want.left + want.right) / 2, std::min((want.top + want.bottom) / 2, size.height - 1)};
                // At or above the header's lower edge the pixel would show the header and not the
                // tile.
                if (mid.dy > header.bottom) {
                    EXPECT_EQ(s.host.pixel(mid.dx, mid.dy), QColor::fromRgba(tileColour(g, t).value));
                }
            }
            top = groupEnd;
        }
    }
};

TEST(StickyHeader, GroupsOfTilesAfterResizingAndScrolling) {
    struct Step {
        Size size;
        // Negative values are markers and not offsets: kEnd scrolls to the end, and kKept uses
        // whatever offset the resize leaves.
        double offset;
    };
    // Large, small, scrolled down, back up, large again, scrolled in the middle, small in the middle.
    std::vector<Step> steps{{{1600, 1000}, 0}, {{800, 600}, 0},   {{800, 600}, 400}, {{800, 600}, 0},
                            {{1600, 1000}, 0}, {{800, 600}, 250}, {{1600, 1000}, 0}, {{360, 640}, 700},
                            {{360, 640}, 0},   {{800, 600}, 130}};
    // A window made larger and smaller again, at heights where the last group straddles the bottom edge.
    for (double h = 400; h <= 1000; h += 37)
        for (const Size size : {Size{1000, 700}, Size{1600, h}, Size{800, 600}, Size{1600, h}})
            steps.push_back({size, 0});
    // Offset 45 moves the first header past its natural place, so resizing is also tried with a
    // header that sticks.
    for (const double scrolled : {0.0, 45.0})
        for (const Size size : {Size{1000, 700}, Size{1600, 1000}, Size{800, 600}, Size{1600, 1000}})
            steps.push_back({size, scrolled});
    // Scrolled to the end of a small window, which then grows: the offset shrinks to the new end and the first
    // group, whose tiles had gone, shows again (in part, under its header).
    constexpr double kEnd = -1, kKept = -2;
    // At width 1600 the eight groups have one row each and make 8 * (40 + 16 + 92.5) = 1188. In
    // 800x600 the content is 1192 and ends at offset 592. Growing to a height of 1180 leaves an
    // end of 1188 - 1180 = 8.
    for (double h = 1000; h <= 1180; h += 30)
        for (const Step step : {Step{{800, 600}, 0}, Step{{800, 600}, kEnd}, Step{{1600, h}, kKept}})
            steps.push_back(step);
    // Declared before the scene so that it is destroyed after it, since the builders in the tree
    // point to it.
    TileGroups groups;
    groups.tileCounts = {3, 2, 2, 3, 3, 2, 4, 1};
    Scene s({1000, 700});
    s.show(groups.build());
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.size.width << "x" << step.size.height << " at " << step.offset);
        // The pump must come before offsets are read, because the new size changes the scroll
        // extent and can pull the offset back.
        s.host.setSize(step.size);
        s.host.pump();
        double offset = step.offset == kKept ? groups.controller->offset() : step.offset;
        if (step.offset == kEnd) offset = groups.controller->position()->maxScrollExtent();
        // Jumps only when needed, so that steps which keep their offset are checked exactly as the
        // resize left them.
        if (groups.controller->offset() != offset) {
            groups.controller->jumpTo(offset);
            s.host.pump();
        }
        // At 360x640 a group is 56 + 84 = 140 high and the content 1120, so the offset ends at 480
        // and the step asking for 700 is passed over. It still leaves its layout behind for the
        // next step.
        if (groups.controller->offset() != offset) continue; // the content is too short to scroll there
        groups.expectTiles(s, step.size, offset);
        EXPECT_TRUE(s.host.errors().empty());
        // Later steps build on this layout, so after a failure they would only repeat it.
        if (testing::Test::HasFailure()) break;
    }
}

} // namespace

namespace {

// Keyed children of a list delegate that change places keep their elements (and with them their state and focus),
// as children of a row do; unkeyed ones, and keyed ones whose place is not built, are matched by place as before.
TEST(Slivers, KeyedChildrenThatMoveKeepTheirElements) {
    // A negative number stands for a child without a key. The same order can be shown as a list or
    // as a grid with two columns, so both go through the same checks.
    const auto sliverOf = [](bool grid, const std::vector<int>& order) -> WidgetRef {
        WidgetList children;
        for (int n : order)
            children.push_back(n < 0 ? make<SizedBox>({.height = 50})
                                     : make<SizedBox>({.key = valueKey(n), .width = 50, .height = 50}));
        auto delegate = std::make_shared<SliverChildListDelegate>(SliverChildListDelegate::Props{.children = children});
        if (grid)
            return make<SliverGrid>({.gridDelegate = std::make_shared<SliverGridDelegateWithFixedCrossAxisCount>(
                                         SliverGridDelegateWithFixedCrossAxisCount::Props{.crossAxisCount = 2}),
                                     .delegate = delegate});
        return make<SliverList>({.delegate = delegate});
    };
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid" : "list");
        // One scene serves the three orders of a pass. Each show() updates the tree already there,
        // and that is what gives elements the chance to be kept.
        Scene s({300, 600});
        const auto show = [&](const std::vector<int>& order) {
            s.show(make<CustomScrollView>({.slivers = {sliverOf(grid, order)}}));
        };
        show({1, 2, 3, 4});
        // The pointers serve only for comparing identity and are not dereferenced, since an
        // element may be gone by the time it is looked up again.
        std::map<int, const Element*> before;
        for (int n : {1, 2, 3, 4})
            before[n] = s.host.findElement(valueKey(n));
        // The places come from the first layout rather than from fixed numbers, so the checks hold
        // for the list and the grid alike.
        const Rect first = s.rect(1), second = s.rect(2), fourth = s.rect(4);

        // The last child moves to the front and the others shift by one, so no child keeps its
        // place. Matching by place alone would give every key a different element.
        show({4, 1, 2, 3});
        for (int n : {1, 2, 3, 4})
            EXPECT_EQ(s.host.findElement(valueKey(n)), before[n]) << n;
        EXPECT_EQ(s.rect(4), first);
        EXPECT_EQ(s.rect(1), second);
        EXPECT_EQ(s.rect(3), fourth);

        // A new child takes a place; the one that left goes; an unkeyed one stays where it stands.
        show({4, 5, -1, 1});
        EXPECT_EQ(s.host.findElement(valueKey(4)), before[4]);
        EXPECT_EQ(s.host.findElement(valueKey(1)), before[1]);
        // Children 2 and 3 are no longer in the order. Their elements must be gone and not reused
        // under the old key for the new child or the unkeyed one.
        EXPECT_EQ(s.host.findElement(valueKey(2)), nullptr);
        EXPECT_EQ(s.host.findElement(valueKey(3)), nullptr);
        EXPECT_NE(s.host.findElement(valueKey(5)), nullptr);
        // Child 1 goes from second to fourth place, past both the new child and the unkeyed one,
        // and still has its first element.
        EXPECT_EQ(s.rect(1), fourth);
    }
}

} // namespace
