#pragma once
// A thin divider drawn as a linear gradient: by default transparent, grey, transparent along its axis.
#include "kit/widgets/Basic.h"

struct LineProps {
    kit::KeyRef key{};
    double length = 20;
    double thickness = 1;
    kit::Axis axis = kit::Axis::horizontal;
    std::optional<std::vector<kit::Color>> colors{};
};
class Line : public kit::PropsWidget<kit::StatelessWidget, LineProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
