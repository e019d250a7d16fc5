#pragma once
// A card with a head row and a column of children that shows while the group is expanded; scripts open and close
// it through `expanded`.
#include "component/widget/LayoutFamily.h"

#include "kit/rendering/RenderFlex.h"

class WCardGroupT final : public Descriptor<WCardGroupT> {
public:
    WCardGroupT();

    std::optional<QString> title = QStringLiteral("分组框");
    std::optional<ComponentList> children;
    ComponentRef leading;
    ComponentRef action;
    std::optional<QString> tooltip;
    std::optional<bool> expanded = true;
    std::optional<double> radius = 8.0;
    std::optional<double> elevation = 0.0;
    std::optional<kit::Color> color;
    std::optional<kit::Color> horizontalLineColor;
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets::symmetric(8, 0);
    std::optional<kit::EdgeInsets> margin = kit::EdgeInsets::only(0, 0, 0, 12);
    std::optional<kit::MainAxisAlignment> mainAxisAlignment = kit::MainAxisAlignment::start;
    std::optional<kit::MainAxisSize> mainAxisSize = kit::MainAxisSize::max;
    std::optional<kit::CrossAxisAlignment> crossAxisAlignment = kit::CrossAxisAlignment::center;

    static KeyTable<WCardGroupT> describe();
    kit::WidgetRef build() override;
};
