#pragma once
// A help icon (or a child in its place) that opens an arrow bubble with a text or a view on a tap or when the
// pointer enters it. Other views build it directly with these defaults.
#include "kit/painting/Geometry.h"
#include "kit/popup/AttachedLayout.h"
#include "kit/widgets/Framework.h"

#include <functional>

struct SmartTipsMProps {
    kit::KeyRef key{};
    std::optional<QString> text{};
    kit::WidgetRef child{};
    kit::WidgetRef showChild{};
    std::optional<bool> tapShow = true;
    std::optional<bool> cursorEntersShow = true;
    std::optional<kit::PreferDirection> showDirection = kit::PreferDirection::topCenter;
    std::optional<kit::Color> backgroundColor = kit::Color(0xFFD4EAF4);
    std::optional<double> horizontalOffset = 0.0;
    std::optional<double> verticalOffset = 0.0;
    std::function<void(bool)> onShowStateChange{};
};
// The open bubble and the icon's colour live in the view's state, so that a rebuild of the component keeps
// them and a bubble that outlives its view closes without touching it.
class SmartTipsM : public kit::PropsWidget<kit::StatefulWidget, SmartTipsMProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
    static kit::WidgetRef helpIcon(kit::Color color);
};
