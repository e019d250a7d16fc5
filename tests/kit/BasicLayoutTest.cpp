#include "KitPrinters.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"

#include "support/NamedCase.h"
#include <gtest/gtest.h>

using namespace kit;

namespace {

using testing_support::PrintTo;

const KeyRef kBox = valueKey(QStringLiteral("box"));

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

TEST_P(SingleChildLayout, placesChild) {
    const auto& c = GetParam();
    OffscreenHost host(c.view);
    host.setRoot(c.wrap(probe(50, 30)));
    EXPECT_EQ(host.globalRect(kBox), c.expected) << c.name;
    EXPECT_TRUE(host.errors().empty());
}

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
                            return make<Center>({.child = make<Padding>({.padding = EdgeInsets::all(10), .child = c})});
                        },
                        {200, 100},
                        {75, 35, 125, 65}},
        SingleChildCase{"container margin and padding",
                        [](WidgetRef c) {
                            return make<Align>(
                                {.alignment = Alignment::topLeft(),
                                 .child = make<Container>(
                                     {.margin = EdgeInsets::all(5), .padding = EdgeInsets::all(8), .child = c})});
                        },
                        {200, 100},
                        {13, 13, 63, 43}}));

TEST(ContainerLayout, childlessUnsizedContainerFillsBoundedSpace) {
    const KeyRef key = valueKey(1);
    OffscreenHost host({300, 200});
    host.setRoot(make<Center>({.child = make<Container>({.key = key, .color = Colors::red})}));
    EXPECT_EQ(host.sizeOf(key), (Size{300, 200}));
}

TEST(FlexLayout, expandedSharesRemainingSpace) {
    const KeyRef a = valueKey(1), b = valueKey(2);
    OffscreenHost host({300, 100});
    host.setRoot(
        make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch,
                   .children = {make<SizedBox>({.width = 100}), make<Expanded>({.child = make<SizedBox>({.key = a})}),
                                make<Expanded>({.flex = 2, .child = make<SizedBox>({.key = b})})}}));
    EXPECT_EQ(host.globalRect(a), (Rect{100, 0, 100 + 200.0 / 3, 100}));
    EXPECT_EQ(host.globalRect(b).right, 300);
}

} // namespace
