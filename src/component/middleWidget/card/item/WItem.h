#pragma once
// The line of a card: a key on the left, a value on the right, an optional leading element, help icon and
// trailing action, and a bottom border. Every item row draws through it.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"

#include <functional>

struct WItemProps {
    kit::KeyRef key{};
    kit::WidgetRef childKey{};
    kit::WidgetRef childValue{};
    kit::WidgetRef leading{};
    kit::WidgetRef action{};
    // Shown as written: the row does not translate it.
    std::optional<QString> tooltip{};
    std::optional<kit::Color> borderColor{};
    double indent = 0;
    double endIndent = 0;
    std::optional<double> itemHeight{};
    double errorBorderWidth = 0;
    std::optional<bool> inkWell{};
    std::function<void()> onTap{};
};

class WItem : public kit::PropsWidget<kit::StatelessWidget, WItemProps> {
public:
    using PropsWidget::PropsWidget;
    static constexpr double kMinHeight = 48;
    static constexpr double kMinIndent = 2;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
