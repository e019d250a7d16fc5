/*
 * Checks the fraction that VisibilityDetector reports as its child scrolls, hangs over the view's
 * edge, goes offstage or leaves the tree. The callbacks store the latest report in a local of the
 * test, which is read after pumping frames. The stored value outlives a step, so a later
 * expectation that differs from it proves that a new report came.
 */
#include "ScrollFixture.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/VisibilityDetector.h"

#include <gtest/gtest.h>

#include <map>

using namespace scroll_test;

namespace {

// Rows of 100 in a 300-high list, each under a detector that records its latest fraction.
TEST(VisibilityDetector, FractionsFollowTheScroll) {
    Scene s{{300, 300}};
    std::map<int, double> fraction{};
    auto controller = std::make_shared<ScrollController>();
    auto list = [&] {
        return make<ListView>({.scroll = {.controller = controller},
                               .itemCount = 20,
                               .itemBuilder = [&fraction](BuildContext&, int i) -> WidgetRef {
                                   return make<VisibilityDetector>({.key = valueKey(i),
                                                                    .onVisibilityChanged =
                                                                        [&fraction, i](const VisibilityInfo& info) {
                                                                            fraction[i] = info.visibleFraction;
                                                                        },
                                                                    .child = make<SizedBox>({.height = 100})});
                               }});
    };
    s.show(list());
    s.host.pump();
    struct Case {
        double offset;
        std::map<int, double> expected;
    };
    // At offset 125 the view shows 125 to 425 of the list. Row 1 (100 to 200) has 75 of its 100
    // pixels in it, row 3 (300 to 400) is whole, and row 4 (400 to 500) shows 25. At offset 0, row
    // 3 starts exactly at the lower edge and counts as 0.
    const Case cases[] = {
        {0, {{0, 1}, {1, 1}, {2, 1}, {3, 0}}},
        {50, {{0, 0.5}, {1, 1}, {2, 1}, {3, 0.5}}},
        {125, {{0, 0}, {1, 0.75}, {3, 1}, {4, 0.25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        controller->jumpTo(c.offset);
        s.host.pump();
        s.host.pump();
        for (const auto& [row, value] : c.expected)
            EXPECT_NEAR(fraction[row], value, 1e-9) << "row " << row;
    }
    // Leaving the tree while visible reports nothing showing.
    s.show(SizedBox::shrink());
    s.host.pump();
    // The last case left rows 1 and 3 at 0.75 and 1, so these zeros can only come from reports
    // made on removal.
    EXPECT_EQ(fraction[1], 0);
    EXPECT_EQ(fraction[3], 0);
}

TEST(VisibilityDetector, ViewEdgesAndOffstage) {
    Scene s{{300, 300}};
    std::optional<VisibilityInfo> seen{};
    auto detector = [&](WidgetRef child) {
        return make<VisibilityDetector>({.key = valueKey(u"d"),
                                         .onVisibilityChanged = [&seen](const VisibilityInfo& i) { seen = i; },
                                         .child = std::move(child)});
    };
    // Half of a 100-wide box hangs past the right edge of the view.
    s.show(
        make<Stack>({.children = {make<Positioned>(
                         {.left = 250, .top = 0, .child = detector(make<SizedBox>({.width = 100, .height = 40}))})}}));
    s.host.pump();
    ASSERT_TRUE(seen);
    // The box covers 250 to 350 in a 300-wide view, so 50 of 100 pixels show. The bounds are in
    // the child's own coordinates, so they start at 0 and not at 250.
    EXPECT_NEAR(seen->visibleFraction, 0.5, 1e-9);
    EXPECT_EQ(seen->visibleBounds, Rect::fromLTWH(0, 0, 50, 40));
    s.show(make<Offstage>({.child = detector(make<SizedBox>({.width = 100, .height = 40}))}));
    s.host.pump();
    // seen still held 0.5 from the step before, so reading 0 takes a fresh report.
    EXPECT_EQ(seen->visibleFraction, 0);
}

} // namespace
