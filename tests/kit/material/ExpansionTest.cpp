/*
 * Drives an expansion tile and an expansion panel list through an offscreen host and checks sizes,
 * the presence of children and the callbacks. The tile keeps its own open state, so taps and pumps
 * of the host's clock are enough to move it. The panel list is rebuilt by the test with the open
 * flag it should show.
 */
#include "kit/material/Expansion.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace Qt::Literals::StringLiterals;

namespace {

const auto kChild = valueKey(u"child");

TEST(ExpansionTile, OpensOnTapAndClosesAgainOnTheClock) {
    OffscreenHost host({300, 400});
    std::vector<bool> changes;
    const auto tile = valueKey(u"tile");
    host.setRoot(make<Column>({.children = {make<ExpansionTile>({
                                   .key = tile,
                                   .title = make<Text>({.data = u"More"_s}),
                                   .children = {make<SizedBox>({.key = kChild, .height = 100})},
                                   .onExpansionChanged = [&](bool open) { changes.push_back(open); },
                               })}}));
    EXPECT_EQ(host.findElement(kChild), nullptr);
    host.tap({100, 28});
    for (int i = 0; i < 4; ++i)
        host.pump(std::chrono::milliseconds(40));
    // Four pumps of 40 ms stop 160 ms into the opening, so the height must lie strictly between
    // the closed 56 and the open 56 + 100 = 156.
    EXPECT_GT(host.sizeOf(tile).height, 56);
    EXPECT_LT(host.sizeOf(tile).height, 156);
    EXPECT_EQ(host.globalRect(kChild).height(), 100); // the child keeps its size; only the clip grows
    host.pumpAndSettle();
    EXPECT_EQ(host.sizeOf(tile).height, 156);
    EXPECT_EQ(host.globalRect(kChild).top, 56);
    host.tap({100, 28});
    host.pumpAndSettle();
    EXPECT_EQ(host.findElement(kChild), nullptr);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST(ExpansionPanelList, ReportsTogglesAndShowsOpenBodies) {
    OffscreenHost host({300, 400});
    std::vector<std::pair<int, bool>> calls;
    // Each call hands the list fresh panels: panel 1 stays closed in both, `firstOpen` decides
    // panel 0.
    auto show = [&](bool firstOpen) {
        std::vector<ExpansionPanel> panels;
        for (int i = 0; i < 2; ++i)
            panels.push_back(
                {.headerBuilder = [i](BuildContext&, bool) { return make<Text>({.data = QString::number(i)}); },
                 .body = make<SizedBox>({.key = valueKey(i), .height = 40}),
                 .isExpanded = i == 0 && firstOpen});
        host.setRoot(make<Align>(
            {.alignment = Alignment::topCenter(),
             .child = make<ExpansionPanelList>(
                 {.children = panels, .expansionCallback = [&](int i, bool open) { calls.push_back({i, open}); }})}));
        host.pumpAndSettle();
    };
    show(false);
    EXPECT_EQ(host.findElement(valueKey(0)), nullptr);
    host.tapKey(valueKey(u"expand-1"));
    show(true);
    EXPECT_EQ(host.globalRect(valueKey(0)).height(), 40);
    host.tapKey(valueKey(u"expand-0"));
    // The flag is the state the panel had when tapped, not the one asked for: closed panel 1 gives
    // {1, false}, open panel 0 gives {0, true}.
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{1, false}, {0, true}}));
}

} // namespace
