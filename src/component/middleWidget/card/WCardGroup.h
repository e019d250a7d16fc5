#pragma once
// A card with a head row (a text item showing the title) and, while expanded, a column of children under it.
#include "component/middleWidget/card/WCard.h"
#include "kit/rendering/RenderFlex.h"

#include <functional>

struct WCardGroupProps {
    kit::KeyRef key{};
    QString title{};
    std::optional<kit::WidgetList> children{};
    kit::WidgetRef leading{};
    kit::WidgetRef action{};
    std::optional<QString> tooltip{};
    bool expanded = true;
    double radius = 8;
    double elevation = 0;
    std::optional<kit::Color> color{};
    std::optional<kit::Color> horizontalLineColor{};
    kit::EdgeInsets padding{};
    kit::EdgeInsets margin{};
    kit::MainAxisAlignment mainAxisAlignment = kit::MainAxisAlignment::start;
    kit::MainAxisSize mainAxisSize = kit::MainAxisSize::max;
    kit::CrossAxisAlignment crossAxisAlignment = kit::CrossAxisAlignment::center;
    std::function<void()> onTap{};
};

class WCardGroup : public kit::PropsWidget<kit::StatelessWidget, WCardGroupProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
