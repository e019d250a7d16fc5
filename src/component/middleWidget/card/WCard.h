#pragma once
// The surface of the card and of the card group: outer spacing, a raised surface with round corners that does
// not clip, inner spacing, the child.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

struct WCardProps {
    kit::KeyRef key{};
    kit::WidgetRef child{};
    double elevation = 0;
    double radius = 8;
    // The theme's card colour when absent.
    std::optional<kit::Color> color{};
    kit::EdgeInsets padding{};
    kit::EdgeInsets margin{};
};

class WCard : public kit::PropsWidget<kit::StatelessWidget, WCardProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
