#pragma once
// A tappable tile: an icon above an optional line of text, with an optional badge text at its top right.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Icon.h"

#include <functional>

struct WIconTextButtonProps {
    kit::KeyRef key{};
    kit::IconData icon{};
    double iconSize = 28;
    std::optional<kit::Color> iconColor{};
    std::optional<QString> text{};
    std::optional<double> textSize{};
    std::optional<kit::Color> textColor{};
    std::optional<QString> badge{};
    kit::EdgeInsets padding = kit::EdgeInsets::all(8);
    std::optional<kit::Alignment> alignment{};
    double separatorHeight = 4;
    // Without it the tile is disabled: disabled colours and the forbidden cursor.
    std::function<void()> onTap{};
};

class WIconTextButton : public kit::PropsWidget<kit::StatelessWidget, WIconTextButtonProps> {
public:
    using PropsWidget::PropsWidget;
    static constexpr double kMinSide = 56;
    static constexpr kit::Color kBadgeColor{0xFFF44336};
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
