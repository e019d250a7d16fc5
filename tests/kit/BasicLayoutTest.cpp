/*
 * Lays out small widget trees in an offscreen host and compares the sizes and rectangles found by
 * key with expected ones. A parameterized suite puts the same 50 by 30 probe under different
 * parents. The container tests move a childless container between bounded and unbounded
 * surroundings, first against fixed sizes and then against an equivalent composed by hand. A last
 * case divides a row among flexible children. Results are read straight after setRoot, without
 * pumping a frame.
 */
#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"

#include "support/NamedCase.h"
#include <gtest/gtest.h>

using namespace kit;

namespace {

using testing_support::PrintTo;

// Marks the widget to be measured. Each host shows one tree holding it once, so the lookup is
// unambiguous even where two hosts are compared.
const KeyRef kBox = valueKey(QStringLiteral("box"));

// One parent to try: wrap must keep the given child in the tree, since its rectangle is looked up
// by key, and expected is left, top, right, bottom in view coordinates.
struct SingleChildCase {
    const char* name;
    std::function<WidgetRef(WidgetRef child)> wrap; // wraps the keyed probe
    Size view;
    Rect expected;
};

// A probe whose size shows the constraints it was given: it fills them when bounded.
WidgetRef probe(std::optional<double> w = {}, std::optional<double> h = {}) {
    return make<SizedBox>({.key = kBox, .width = w, .height = h});
}

class SingleChildLayout : public testing::TestWithParam<SingleChildCase> {};

// The error list is checked too, so a layout that yields the right rectangle but reports a problem
// still fails.
TEST_P(SingleChildLayout, placesChild) {
    const auto& c = GetParam();
    OffscreenHost host(c.view);
    host.setRoot(c.wrap(probe(50, 30)));
    EXPECT_EQ(host.globalRect(kBox), c.expected) << c.name;
    EXPECT_TRUE(host.errors().empty());
}

// The root's constraints are tight, so the bare probe is stretched to 200 by 100 despite its 50 by
// 30. Centred it keeps its size and starts at (200 - 50) / 2 = 75 and (100 - 30) / 2 = 35; at the
// bottom right it starts at 150 and 70.
INSTANTIATE_TEST_SUITE_P(
    Widgets, SingleChildLayout,
    testing::Values(
        SingleChildCase{"root forces the view size", [](WidgetRef c) { return c; }, {200, 100}, {0, 0, 200, 100}},
        SingleChildCase{
            "center loosens", [](WidgetRef c) { return make<Center>({.child = c}); }, {200, 100}, {75, 35, 125, 65}},
        SingleChildCase{"align bottom right",
                        [](WidgetRef c) { return make<Align>({.alignment = Alignment::bottomRight(), .child = c}); },
                        {200, 100},
                        {150, 70, 200, 100}},
        SingleChildCase{"padding inside a center",
                        [](WidgetRef c) {
                            // Padding makes a 70 by 50 box centred at (65, 25); 10 further in, the
                            // child is back at (75, 35), just as without padding.
                            return make<Center>({.child = make<Padding>({.padding = EdgeInsets::all(10), .child = c})});
                        },
                        {200, 100},
                        {75, 35, 125, 65}},
        SingleChildCase{"container margin and padding",
                        [](WidgetRef c) {
                            // Align loosens the root's tight constraints so the probe keeps its
                            // size. Margin and padding add up: 5 + 8 = 13, and the far edges are
                            // 13 + 50 = 63 and 13 + 30 = 43.
                            return make<Align>(
                                {.alignment = Alignment::topLeft(),
                                 .child = make<Container>(
                                     {.margin = EdgeInsets::all(5), .padding = EdgeInsets::all(8), .child = c})});
                        },
                        {200, 100},
                        {13, 13, 63, 43}}));

// Center passes loose constraints, so the full 300 by 200 shows that the container goes for the
// maximum and not the minimum.
TEST(ContainerLayout, childlessUnsizedContainerFillsBoundedSpace) {
    const KeyRef key = valueKey(1);
    OffscreenHost host({300, 200});
    host.setRoot(make<Center>({.child = make<Container>({.key = key, .color = Colors::red})}));
    EXPECT_EQ(host.sizeOf(key), (Size{300, 200}));
}

// Where it has no bound a childless, unsized container takes its minimum only; it asks for no width of its own and
// catches no pointer.
TEST(ContainerLayout, childlessUnsizedContainerTakesOnlyBoundedSpace) {
    struct Case {
        const char* name;
        std::function<WidgetRef(WidgetRef)> wrap;
        Size expected;
    };
    // Turns a Row or Column factory into a wrap function. Stretching fixes the child's cross axis
    // to the view while the main axis stays unbounded, so each case tests one unbounded direction.
    const auto stretched = [](auto flex) {
        return [flex](WidgetRef c) {
            return flex(FlexProps{.crossAxisAlignment = CrossAxisAlignment::stretch, .children = {c}});
        };
    };
    const Case cases[] = {
        {"bounded both ways", [](WidgetRef c) { return make<Center>({.child = c}); }, {300, 200}},
        {"unbounded along a row", stretched([](const FlexProps& p) { return make<Row>(p); }), {0, 200}},
        {"unbounded down a column", stretched([](const FlexProps& p) { return make<Column>(p); }), {300, 0}},
        {"unbounded both ways", [](WidgetRef c) { return make<UnconstrainedBox>({.child = c}); }, {0, 0}},
        {"a minimum along a row",
         stretched([](FlexProps p) {
             // Swaps the sole child for one with a minimum width of 40. The row gives no maximum,
             // so the container ends at that minimum, with the height still stretched to 200.
             p.children = {make<ConstrainedBox>(
                 {.constraints = BoxConstraints(40, kInfinity, 0, kInfinity), .child = p.children[0]})};
             return make<Row>(p);
         }),
         {40, 200}},
        {"its intrinsic width",
         [](WidgetRef c) { return make<Center>({.child = make<IntrinsicWidth>({.child = c})}); },
         {0, 200}},
    };
    for (const Case& c : cases) {
        OffscreenHost host({300, 200});
        host.setRoot(c.wrap(make<Container>({.key = kBox})));
        EXPECT_EQ(host.sizeOf(kBox), c.expected) << c.name;
        EXPECT_TRUE(host.errors().empty()) << c.name;
    }
    // The container fills the view but paints nothing, so a tap in its middle must not reach the
    // detector around it.
    int taps = 0;
    OffscreenHost host({300, 200});
    host.setRoot(make<GestureDetector>({.onTap = [&taps] { ++taps; }, .child = make<Container>({})}));
    host.tap({150, 100});
    EXPECT_EQ(taps, 0);
}

// A childless, unsized container with padding and a border takes, wherever it is placed, the size that the same
// padding around a childless container takes.
TEST(ContainerLayout, childlessUnsizedContainerTakesAtLeastItsPadding) {
    struct Case {
        const char* name;
        std::function<WidgetRef(WidgetRef)> wrap;
    };
    const auto stretched = [](auto flex) {
        return [flex](WidgetRef c) {
            return flex(FlexProps{.crossAxisAlignment = CrossAxisAlignment::stretch, .children = {c}});
        };
    };
    const Case cases[] = {
        {"bounded both ways", [](WidgetRef c) { return make<Center>({.child = c}); }},
        {"unbounded along a row", stretched([](const FlexProps& p) { return make<Row>(p); })},
        {"unbounded down a column", stretched([](const FlexProps& p) { return make<Column>(p); })},
        {"unbounded both ways", [](WidgetRef c) { return make<UnconstrainedBox>({.child = c}); }},
        {"less room than its padding",
         [](WidgetRef c) { return make<Center>({.child = make<SizedBox>({.width = 5, .height = 30, .child = c})}); }},
        {"its intrinsic width",
         [](WidgetRef c) { return make<Center>({.child = make<IntrinsicWidth>({.child = c})}); }},
        {"its intrinsic height",
         [](WidgetRef c) { return make<Center>({.child = make<IntrinsicHeight>({.child = c})}); }},
    };
    // The border's width of 2 counts as padding: 3, 4, 5, 6 becomes 5, 6, 7, 8, which is what the
    // composed version spells out. Both ask for 5 + 7 = 12 across, more than the 5 that the narrow
    // case allows.
    const BoxDecoration bordered{.color = Colors::red, .border = Border::all(Colors::black, 2)};
    for (const Case& c : cases) {
        OffscreenHost host({300, 200});
        host.setRoot(c.wrap(
            make<Container>({.key = kBox, .padding = EdgeInsets::fromLTRB(3, 4, 5, 6), .decoration = bordered})));
        OffscreenHost composed({300, 200});
        composed.setRoot(c.wrap(make<DecoratedBox>(
            {.key = kBox,
             .decoration = bordered,
             .child = make<Padding>({.padding = EdgeInsets::fromLTRB(5, 6, 7, 8), .child = make<Container>({})})})));
        EXPECT_EQ(host.sizeOf(kBox), composed.sizeOf(kBox)) << c.name;
        EXPECT_TRUE(host.errors().empty()) << c.name;
    }
}

TEST(FlexLayout, expandedSharesRemainingSpace) {
    const KeyRef a = valueKey(1), b = valueKey(2);
    OffscreenHost host({300, 100});
    host.setRoot(
        make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                   .children = {make<SizedBox>({.width = 100}), make<Expanded>({.child = make<SizedBox>({.key = a})}),
                                make<Expanded>({.flex = 2, .child = make<SizedBox>({.key = b})})}}));
    // The fixed child takes 100 of 300. The remaining 200 is split 1 to 2, so the first share is
    // 200 / 3 wide and the second must end exactly at the row's right edge.
    EXPECT_EQ(host.globalRect(a), (Rect{100, 0, 100 + 200.0 / 3, 100}));
    EXPECT_EQ(host.globalRect(b).right, 300);
}

} // namespace
