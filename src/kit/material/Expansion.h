#pragma once

// Sections that open and close: ExpansionTile in lists and ExpansionPanelList of raised panels.

#include "kit/material/ListTile.h"

#include <chrono>

namespace kit {

// Its child at a height that runs from none to all of it whenever `expanded` changes.
struct ExpandableSectionProps {
    KeyRef key{};
    bool expanded = false;
    bool maintainState = false; // keep the child built while closed
    Duration duration{std::chrono::milliseconds(200)};
    Alignment alignment = Alignment::topCenter();
    WidgetRef child{};
};
class ExpandableSection : public PropsWidget<StatefulWidget, ExpandableSectionProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// The chevron that turns from pointing down to pointing up as `turns` runs from 0 to 1.
WidgetRef expandChevron(double turns, Color color, double size = 24);

struct ExpansionTileProps {
    KeyRef key{};
    WidgetRef leading{};
    WidgetRef title{};
    WidgetRef subtitle{};
    WidgetRef trailing{}; // the turning chevron when unset
    WidgetList children{};
    bool initiallyExpanded = false;
    bool maintainState = false;
    std::optional<Color> backgroundColor{};
    std::optional<Color> collapsedBackgroundColor{};
    std::optional<EdgeInsets> tilePadding{};
    EdgeInsets childrenPadding{};
    CrossAxisAlignment expandedCrossAxisAlignment = CrossAxisAlignment::center;
    std::optional<Color> iconColor{};
    std::optional<Color> collapsedIconColor{};
    std::optional<Color> textColor{};
    std::optional<Color> collapsedTextColor{};
    std::function<void(bool)> onExpansionChanged{};
};
class ExpansionTile : public PropsWidget<StatefulWidget, ExpansionTileProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

struct ExpansionPanel {
    std::function<WidgetRef(BuildContext&, bool isExpanded)> headerBuilder{};
    WidgetRef body{};
    bool isExpanded = false;
    bool canTapOnHeader = false;
    std::optional<Color> backgroundColor{};
};

// Raised panels, each a header with an expand button over a body that opens below it; the caller keeps which
// are open and hears each toggle through `expansionCallback` (index, whether it was open).
struct ExpansionPanelListProps {
    KeyRef key{};
    std::vector<ExpansionPanel> children{};
    std::function<void(int, bool)> expansionCallback{};
    Duration animationDuration{std::chrono::milliseconds(200)};
    EdgeInsets expandedHeaderPadding = EdgeInsets::symmetric(0, 16);
    std::optional<Color> dividerColor{};
    double elevation = 2;
};
class ExpansionPanelList : public PropsWidget<StatelessWidget, ExpansionPanelListProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
