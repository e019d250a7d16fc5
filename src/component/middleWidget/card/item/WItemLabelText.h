#pragma once
// A pill-shaped label of a value or a choice, and the two ways a row lays its labels out.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

struct WItemLabelTextProps {
    kit::KeyRef key{};
    QString text{};
    // The theme's secondary colour when absent.
    std::optional<kit::Color> textColor{};
    // The text colour at a tenth of its opacity when absent.
    std::optional<kit::Color> backgroundColor{};
};

class WItemLabelText : public kit::PropsWidget<kit::StatelessWidget, WItemLabelTextProps> {
public:
    using PropsWidget::PropsWidget;
    static constexpr double kMinSide = 32;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};

// Labels, each already with its space on the left: flowing onto further lines aligned to the end, or one line
// that scrolls sideways.
kit::WidgetRef itemLabelsLayout(kit::WidgetList labels, bool wrap);
