#pragma once
// A small button of an icon over a short label, for the action place of an item row; without a tap handler it
// shows in the disabled colour and takes no taps.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"
#include "kit/widgets/Icon.h"

#include <functional>

struct WItemActionButtonProps {
    kit::KeyRef key{};
    std::optional<QString> text{};
    std::optional<kit::IconData> icon{};
    std::function<void()> onTap{};
    std::optional<kit::Color> color{};
    std::optional<double> size{};
};

class WItemActionButton : public kit::PropsWidget<kit::StatelessWidget, WItemActionButtonProps> {
public:
    using PropsWidget::PropsWidget;
    static constexpr double kMinWidth = 28;
    static constexpr double kMinHeight = 44;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
