/*
 * Lays out small widget trees off screen and compares where one marked box lands, in view
 * coordinates, with a rectangle worked out by hand. A case holds a function that builds its tree;
 * the parameterised test runs it, hands the tree to a fresh host and then asks that host for the
 * marked box and for its errors. A second parameterised test takes trees that break a layout rule
 * and looks for the message and a finished picture. A last test asks a row directly for its
 * intrinsic sizes.
 */
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Layout.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// Marks the one box a layout case measures. A tree must carry this key exactly once, or the lookup
// by key has no single answer.
const KeyRef kProbe = valueKey(QStringLiteral("probe"));

// Without a key argument the box is mere ballast: it takes up room but is not the one measured.
WidgetRef tableBox(double w, double h, KeyRef key = {}) {
    return make<SizedBox>({.key = key, .width = w, .height = h});
}
WidgetRef probe(double w, double h) {
    return tableBox(w, h, kProbe);
}
// A box that wants all the room it can get, so its rectangle shows the largest size its parent
// allowed. Use probe() instead where the child's own size matters.
WidgetRef filler() {
    return SizedBox::expand({}, kProbe);
}
// The host makes the root as large as the view. This Align takes that size on itself and lets the
// child choose its own, pinned at 0,0, so the expected numbers show the child's rules alone.
WidgetRef topLeft(WidgetRef c) {
    return make<Align>({.alignment = Alignment::topLeft(), .child = c});
}

// The tree is a function, not a finished widget, because the cases are made when the tests are
// registered; the widgets are then built inside the running test.
struct LayoutCase {
    const char* name;
    Size view;
    std::function<WidgetRef()> tree;
    Rect expected; // the probe's rectangle in the view
};

// GoogleTest finds this by the type of its argument and uses it for the parameter in its output;
// otherwise it would dump the bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class Layout : public testing::TestWithParam<LayoutCase> {};

// Runs one row of the tables below. The root must be set before the rectangle is asked for, since
// that is what gives the host a tree to lay out.
TEST_P(Layout, probeLandsWhereTheRulesPutIt) {
    const LayoutCase& c = GetParam();
    OffscreenHost host(c.view);
    host.setRoot(c.tree());
    // The rectangle includes transforms on the way up to the view: a 40 by 20 probe scaled by 0.5
    // about its centre is expected at 10, 5, 30, 15.
    const Rect r = host.globalRect(kProbe);
    EXPECT_NEAR(r.left, c.expected.left, 1e-6);
    EXPECT_NEAR(r.top, c.expected.top, 1e-6);
    EXPECT_NEAR(r.right, c.expected.right, 1e-6);
    EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-6);
    // A tree that lands right but reports an error still fails. The message after << is evaluated
    // only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(host.errors().empty()) << host.errors().front().toStdString();
}

// Boxes with one child, and the intrinsic sizes of small flexes. Two cases not obvious from their
// numbers: the sized overflow box is 40 by 40 and centred on 100, 50, and its 100 by 10 child
// shares that centre, hence 50 to 150 across. The fitted box scales 400 by 100 by 0.5 to 200 by
// 50, which leaves 75 above and below in a view 200 high.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Layout,
    testing::Values(
        LayoutCase{"constrained box raises a small child to its minimum",
                   {200, 100},
                   [] {
                       // The constraints are minimum width, maximum width, minimum height, maximum
                       // height. The 50 by 30 probe is raised to 60 by 40, and centring gives (200
                       // - 60) / 2 = 70 and (100 - 40) / 2 = 30.
                       return make<Center>(
                           {.child = make<ConstrainedBox>(
                                {.constraints = {60, kInfinity, 40, kInfinity}, .child = probe(50, 30)})});
                   },
                   {70, 30, 130, 70}},
        LayoutCase{"limited box bounds an unbounded child",
                   {200, 100},
                   [] {
                       // The outer box removes the view's limits, so the limits of 80 and 20 are
                       // what stops the filler from being infinite. Centred, it starts at (200 -
                       // 80) / 2 = 60 and (100 - 20) / 2 = 40.
                       return make<UnconstrainedBox>(
                           {.child = make<LimitedBox>({.maxWidth = 80, .maxHeight = 20, .child = filler()})});
                   },
                   {60, 40, 140, 60}},
        LayoutCase{"overflow box lets the child outgrow it",
                   {200, 100},
                   [] {
                       // The child is 300 wide in a 200 wide view, so centring puts its left edge
                       // at (200 - 300) / 2 = -50. The test also expects no overflow error here,
                       // unlike for a row that is too wide.
                       return make<Center>(
                           {.child = make<OverflowBox>({.maxWidth = 300, .maxHeight = 50, .child = filler()})});
                   },
                   {-50, 25, 250, 75}},
        LayoutCase{
            "sized overflow box has its own size and centres the child",
            {200, 100},
            [] { return make<Center>({.child = make<SizedOverflowBox>({.size = {40, 40}, .child = probe(100, 10)})}); },
            {50, 45, 150, 55}},
        LayoutCase{
            "fractionally sized box",
            {200, 100},
            [] { return make<FractionallySizedBox>({.widthFactor = 0.5, .heightFactor = 0.25, .child = filler()}); },
            {50, 37.5, 150, 62.5}},
        LayoutCase{"aspect ratio from the width",
                   {200, 200},
                   [] { return topLeft(make<AspectRatio>({.aspectRatio = 2, .child = filler()})); },
                   {0, 0, 200, 100}},
        LayoutCase{"aspect ratio in a column's unbounded height",
                   {200, 300},
                   [] {
                       // Height is unbounded inside a column, so the ratio has to work from the
                       // width. Stretching fixes that at 200, and 200 / 2 gives a height of 100.
                       return make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                                            .children = {make<AspectRatio>({.aspectRatio = 2, .child = filler()})}});
                   },
                   {0, 0, 200, 100}},
        LayoutCase{"fitted box scales the child down to fit",
                   {200, 200},
                   [] { return make<FittedBox>({.child = probe(400, 100)}); },
                   {0, 75, 200, 125}},
        LayoutCase{"intrinsic width takes the widest child",
                   {200, 100},
                   [] {
                       // The probe has no width of its own. The widest sibling sets the column to
                       // 80 and stretching passes that on, so it runs from (200 - 80) / 2 = 60 to
                       // 140. Its top is 20 because the column fills the height and two boxes of
                       // 10 come first.
                       return make<Center>({.child = make<IntrinsicWidth>(
                                                {.child = make<Column>(
                                                     {.crossAxisAlignment = CrossAxisAlignment::stretch,
                                                      .children = {tableBox(50, 10), tableBox(80, 10),
                                                                   make<SizedBox>({.key = kProbe, .height = 10})}})})});
                   },
                   {60, 20, 140, 30}},
        LayoutCase{"intrinsic height takes the tallest child",
                   {200, 100},
                   [] {
                       // The same idea turned round: the probe has no height, and takes 30 from
                       // its sibling rather than the 100 of the view.
                       return topLeft(make<IntrinsicHeight>(
                           {.child = make<Row>(
                                {.crossAxisAlignment = CrossAxisAlignment::stretch,
                                 .children = {tableBox(10, 30), make<SizedBox>({.key = kProbe, .width = 10})}})}));
                   },
                   {10, 0, 20, 30}},
        LayoutCase{"baseline places the child's bottom on it",
                   {200, 100},
                   [] { return topLeft(make<Baseline>({.baseline = 40, .child = probe(20, 10)})); },
                   {0, 30, 20, 40}},
        LayoutCase{"rotated box swaps the sides",
                   {200, 100},
                   [] { return topLeft(make<RotatedBox>({.quarterTurns = 1, .child = probe(40, 20)})); },
                   {0, 0, 20, 40}},
        LayoutCase{"translate moves without layout",
                   {200, 100},
                   [] { return topLeft(Transform::translate({10, 5}, probe(40, 20))); },
                   {10, 5, 50, 25}},
        LayoutCase{"scale about the centre",
                   {200, 100},
                   [] { return topLeft(Transform::scale(0.5, probe(40, 20))); },
                   {10, 5, 30, 15}},
        LayoutCase{"container size with padding",
                   {200, 100},
                   [] {
                       // Padding lies inside the given size: 120 by 50 less 10 on each side leaves
                       // the filler 100 by 30, starting at 10, 10.
                       return topLeft(make<Container>(
                           {.width = 120, .height = 50, .padding = EdgeInsets::all(10), .child = filler()}));
                   },
                   {10, 10, 110, 40}},
        LayoutCase{
            "container alignment",
            {200, 100},
            [] {
                // With an alignment the child keeps its 20 by 20 instead of filling the container,
                // and ends at the bottom right corner: 100 - 20 = 80.
                return topLeft(make<Container>(
                    {.width = 100, .height = 100, .alignment = Alignment::bottomRight(), .child = probe(20, 20)}));
            },
            {80, 80, 100, 100}},
        LayoutCase{"container border adds to the padding",
                   {200, 100},
                   [] {
                       // No padding is given, yet the filler is inset by the border's width of 3,
                       // so a child does not cover the border.
                       return topLeft(
                           make<Container>({.width = 100,
                                            .height = 50,
                                            .decoration = BoxDecoration{.border = Border::all(Colors::black, 3)},
                                            .child = filler()}));
                   },
                   {3, 3, 97, 47}},
        LayoutCase{"padding larger than the space squeezes the child to nothing",
                   {200, 100},
                   [] {
                       // Two insets of 60 need 120 of the 100 available. The room left is clamped
                       // to zero, not -20, and the child stays at the offset 60, 60 with no size.
                       return topLeft(make<SizedBox>(
                           {.width = 100,
                            .height = 100,
                            .child = make<Padding>({.padding = EdgeInsets::all(60), .child = filler()})}));
                   },
                   {60, 60, 60, 60}},
        LayoutCase{"align with factors shrink-wraps",
                   {200, 100},
                   [] {
                       // The factors multiply the child's size: the Align becomes 40 by 20 around
                       // a 20 by 10 probe, whose bottom right position is then 20, 10.
                       return topLeft(make<Align>({.widthFactor = 2,
                                                   .heightFactor = 2,
                                                   .alignment = Alignment::bottomRight(),
                                                   .child = probe(20, 10)}));
                   },
                   {20, 10, 40, 20}}));

// Puts the probe second, so its place depends on the box before it and on the spacing. The
// children in p are overwritten; callers set the other properties only.
WidgetRef rowOf(FlexProps p) {
    p.children = {tableBox(50, 20), probe(100, 40)};
    return make<Row>(p);
}

// In a 300 wide row the two boxes use 150 and leave 150 free. Space around gives 75 to each child,
// half on either side, so the probe starts at 37.5 + 50 + 75 = 162.5; space evenly makes three
// gaps of 50, so it starts at 150. Across, centring is the default: (100 - 40) / 2 = 30. From
// right to left the first box takes 250 to 300 and the probe ends at 250.
INSTANTIATE_TEST_SUITE_P(
    Flex, Layout,
    testing::Values(
        LayoutCase{"start", {300, 100}, [] { return rowOf({}); }, {50, 30, 150, 70}},
        LayoutCase{
            "end", {300, 100}, [] { return rowOf({.mainAxisAlignment = MainAxisAlignment::end}); }, {200, 30, 300, 70}},
        LayoutCase{"center",
                   {300, 100},
                   [] { return rowOf({.mainAxisAlignment = MainAxisAlignment::center}); },
                   {125, 30, 225, 70}},
        LayoutCase{"space between",
                   {300, 100},
                   [] { return rowOf({.mainAxisAlignment = MainAxisAlignment::spaceBetween}); },
                   {200, 30, 300, 70}},
        LayoutCase{"space around",
                   {300, 100},
                   [] { return rowOf({.mainAxisAlignment = MainAxisAlignment::spaceAround}); },
                   {162.5, 30, 262.5, 70}},
        LayoutCase{"space evenly",
                   {300, 100},
                   [] { return rowOf({.mainAxisAlignment = MainAxisAlignment::spaceEvenly}); },
                   {150, 30, 250, 70}},
        LayoutCase{"right to left",
                   {300, 100},
                   [] { return rowOf({.textDirection = TextDirection::rtl}); },
                   {150, 30, 250, 70}},
        LayoutCase{"right to left from the ambient direction",
                   {300, 100},
                   [] { return make<Directionality>({.textDirection = TextDirection::rtl, .child = rowOf({})}); },
                   {150, 30, 250, 70}},
        LayoutCase{"cross start",
                   {300, 100},
                   [] { return rowOf({.crossAxisAlignment = CrossAxisAlignment::start}); },
                   {50, 0, 150, 40}},
        LayoutCase{"cross end",
                   {300, 100},
                   [] { return rowOf({.crossAxisAlignment = CrossAxisAlignment::end}); },
                   {50, 60, 150, 100}},
        LayoutCase{"cross stretch",
                   {300, 100},
                   [] { return rowOf({.crossAxisAlignment = CrossAxisAlignment::stretch}); },
                   {50, 0, 150, 100}},
        LayoutCase{"main axis size min",
                   {300, 100},
                   [] { return make<Center>({.child = rowOf({.mainAxisSize = MainAxisSize::min})}); },
                   {125, 30, 225, 70}},
        LayoutCase{"column upwards",
                   {300, 100},
                   [] {
                       // Upwards the first child sits at the bottom, from 80 to 100, and the probe
                       // goes above it, from 40 to 80.
                       return make<Column>({.verticalDirection = VerticalDirection::up,
                                            .children = {tableBox(50, 20), probe(100, 40)}});
                   },
                   {100, 40, 200, 80}},
        LayoutCase{"flexible loose keeps its own size",
                   {300, 100},
                   [] {
                       // Both children have a flex share, but the Flexible merely offers its share
                       // as a limit. The probe stays 40 wide, where an Expanded would have
                       // stretched it.
                       return make<Row>({.crossAxisAlignment = CrossAxisAlignment::start,
                                         .children = {make<Flexible>({.child = probe(40, 10)}),
                                                      make<Expanded>({.child = tableBox(0, 0)})}});
                   },
                   {0, 0, 40, 10}},
        LayoutCase{"spacer pushes apart",
                   {300, 100},
                   [] {
                       // The spacer takes what the fixed boxes leave, 300 - 50 - 50 = 200, so the
                       // probe starts at 50 + 200 = 250.
                       return make<Row>({.crossAxisAlignment = CrossAxisAlignment::start,
                                         .children = {tableBox(50, 10), make<Spacer>({}), probe(50, 10)}});
                   },
                   {250, 0, 300, 10}}));

// Adds a small box under the tested child, so the stack also has a child without a position when
// the tested one is Positioned. Any children in p are replaced.
WidgetRef stackOf(Stack::Props p, WidgetRef child) {
    p.children = {tableBox(10, 10), child};
    return make<Stack>(p);
}

// The stack is the root and so fills the 200 by 100 view; insets count from those edges. With
// right and bottom at 10, a 50 by 30 probe starts at 200 - 10 - 50 = 140 and 100 - 10 - 30 = 60.
INSTANTIATE_TEST_SUITE_P(
    Stacks, Layout,
    testing::Values(
        LayoutCase{"top start by default", {200, 100}, [] { return stackOf({}, probe(50, 30)); }, {0, 0, 50, 30}},
        LayoutCase{"aligned",
                   {200, 100},
                   [] { return stackOf({.alignment = Alignment::center()}, probe(50, 30)); },
                   {75, 35, 125, 65}},
        LayoutCase{"top start under right to left",
                   {200, 100},
                   [] {
                       // The default corner follows the reading direction, so the probe moves to
                       // the right: 200 - 50 = 150.
                       return make<Directionality>(
                           {.textDirection = TextDirection::rtl, .child = stackOf({}, probe(50, 30))});
                   },
                   {150, 0, 200, 30}},
        LayoutCase{"expand fit",
                   {200, 100},
                   [] { return stackOf({.fit = StackFit::expand}, probe(50, 30)); },
                   {0, 0, 200, 100}},
        LayoutCase{"positioned with a size",
                   {200, 100},
                   [] {
                       // Left with width and top with height fix both axes, so the filler becomes
                       // exactly 30 by 40.
                       return stackOf(
                           {}, make<Positioned>({.left = 10, .top = 20, .width = 30, .height = 40, .child = filler()}));
                   },
                   {10, 20, 40, 60}},
        LayoutCase{"positioned from the far edges",
                   {200, 100},
                   [] { return stackOf({}, make<Positioned>({.right = 10, .bottom = 10, .child = probe(50, 30)})); },
                   {140, 60, 190, 90}},
        LayoutCase{"positioned fill",
                   {200, 100},
                   [] { return stackOf({}, Positioned::fill(filler(), 10, 10, 10, 10)); },
                   {10, 10, 190, 90}},
        LayoutCase{"positioned past the edge keeps its size",
                   {200, 100},
                   [] {
                       // 150 + 100 reaches 250, past the edge at 200, and the width is not cut.
                       // With neither top nor bottom given, the vertical place comes from the
                       // stack's alignment, here the top.
                       return stackOf({}, make<Positioned>({.left = 150,
                                                            .width = 100,
                                                            .child = make<SizedBox>({.key = kProbe, .height = 30})}));
                   },
                   {150, 0, 250, 30}},
        LayoutCase{"opposite insets larger than the stack clamp to zero",
                   {200, 100},
                   [] {
                       // The insets leave 200 - 150 - 150 = -100, which must become a width of 0.
                       // The left inset still decides the place.
                       return stackOf({}, make<Positioned>({.left = 150,
                                                            .right = 150,
                                                            .child = make<SizedBox>({.key = kProbe, .height = 30})}));
                   },
                   {150, 0, 150, 30}}));

// Three equal boxes with the probe last. The sizes are chosen so that two fit in a run and the
// third breaks: 80 + 10 + 80 = 170 fits in 200, another 90 does not. Spacing and children in p are
// overwritten.
WidgetRef wrapOf(Wrap::Props p, Size child = {80, 20}) {
    p.spacing = 10;
    p.runSpacing = 5;
    p.children = {tableBox(child.width, child.height), tableBox(child.width, child.height),
                  probe(child.width, child.height)};
    return make<Wrap>(p);
}

// The second run starts at 20 + 5 = 25. With the runs at the end, both need 45 of the 100, so they
// begin at 55 and the probe at 80. Vertically, two boxes of 40 and a gap use 90 of 100, and the
// probe opens a second column at 20 + 5 = 25.
INSTANTIATE_TEST_SUITE_P(
    Wraps, Layout,
    testing::Values(
        LayoutCase{"breaks into a second run", {200, 100}, [] { return wrapOf({}); }, {0, 25, 80, 45}},
        LayoutCase{
            "centred runs", {200, 100}, [] { return wrapOf({.alignment = WrapAlignment::center}); }, {60, 25, 140, 45}},
        LayoutCase{"runs at the end",
                   {200, 100},
                   [] { return wrapOf({.alignment = WrapAlignment::end}); },
                   {120, 25, 200, 45}},
        LayoutCase{"run alignment end",
                   {200, 100},
                   [] { return wrapOf({.runAlignment = WrapAlignment::end}); },
                   {0, 80, 80, 100}},
        LayoutCase{
            "vertical", {200, 100}, [] { return wrapOf({.direction = Axis::vertical}, {20, 40}); }, {25, 0, 45, 40}},
        LayoutCase{"right to left",
                   {200, 100},
                   [] { return wrapOf({.textDirection = TextDirection::rtl}); },
                   {120, 25, 200, 45}}));

// The message is a part of the expected text, not the whole, so other wording around it may
// change.
struct ErrorCase {
    const char* name;
    std::function<WidgetRef()> tree;
    const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutError : public testing::TestWithParam<ErrorCase> {};

// A broken layout has to be reported through the host, not end the run. The ASSERT comes first
// because front() needs a non-empty list; only the first error is compared, so later ones do not
// matter here.
TEST_P(LayoutError, isReportedAndTheFrameCompletes) {
    OffscreenHost host({300, 100});
    host.setRoot(GetParam().tree());
    const auto errors = host.errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors.front().contains(QString::fromUtf8(GetParam().message))) << errors.front().toStdString();
    // A picture must still come out after the error.
    EXPECT_FALSE(host.image().isNull());
}

// The overflow is the content less the view: 400 - 300 = 100.0. For 1e308 the subtraction of 300
// is lost in a double's precision, so the message shows the same number again.
INSTANTIATE_TEST_SUITE_P(
    Flex, LayoutError,
    testing::Values(
        ErrorCase{"expanded in an unbounded row",
                  [] {
                      // With no limit on the width there is no remainder to share out, so a flex
                      // child cannot be given a size.
                      return make<UnconstrainedBox>(
                          {.child = make<Row>({.children = {make<Expanded>({.child = tableBox(0, 0)})}})});
                  },
                  "non-zero flex but incoming width constraints are unbounded"},
        ErrorCase{"expanded in a column inside a column",
                  [] {
                      // The outer column lays out its child with unbounded height, so the inner
                      // one meets the same problem on the vertical axis.
                      return make<Column>(
                          {.children = {make<Column>({.children = {make<Expanded>({.child = tableBox(0, 0)})}})}});
                  },
                  "height constraints are unbounded"},
        ErrorCase{"row wider than the view", [] { return make<Row>({.children = {tableBox(400, 10)}}); },
                  "overflowed by 100.0 pixels on the right"},
        // A number in a message is written short, never as its 309 digits.
        ErrorCase{"row far wider than the view", [] { return make<Row>({.children = {tableBox(1e308, 10)}}); },
                  "overflowed by 1e+308 pixels on the right"},
        ErrorCase{"a box that wants infinite width in a row",
                  [] { return make<Row>({.children = {SizedBox::expand()}}); }, "infinite size"},
        ErrorCase{"expanded outside a flex",
                  [] { return make<Center>({.child = make<Expanded>({.child = tableBox(1, 1)})}); },
                  "must sit directly inside a Row"}));

// Widths add up, 30 + 50 + 20 = 100, with the Expanded child counted by its own content; heights
// take the largest of 10, 40 and 5. Infinity as the argument means no limit on the other axis.
TEST(IntrinsicSizes, flexSumsMainAndMaxesCross) {
    OffscreenHost host({300, 100});
    const KeyRef row = valueKey(7);
    host.setRoot(topLeft(
        make<Row>({.key = row,
                   .mainAxisSize = MainAxisSize::min,
                   .children = {tableBox(30, 10), tableBox(50, 40), make<Expanded>({.child = tableBox(20, 5)})}})));
    RenderBox* r = host.findRenderBox(row);
    // Stops the test here if the key was not found, as the pointer is used next.
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getMaxIntrinsicWidth(kInfinity), 100);
    EXPECT_EQ(r->getMaxIntrinsicHeight(kInfinity), 40);
}

} // namespace
