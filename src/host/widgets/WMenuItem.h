#pragma once
// The tile of one menu entry: its icon over its name, with a badge label at the icon's upper right corner.
#include "kit/painting/Geometry.h"
#include "kit/widgets/Framework.h"
#include "kit/widgets/Icon.h"

#include <functional>
#include <optional>

struct WMenuItemProps {
    kit::KeyRef key{};
    std::optional<QString> text{};
    std::optional<QString> badgeText{};
    std::function<void()> onTap{};
    kit::Color badgeColor{};
    kit::IconData icon{};
};

class WMenuItem : public kit::PropsWidget<kit::StatelessWidget, WMenuItemProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
    // What the badge shows: at most the first three characters; empty shows no badge.
    static QString badgeLabel(const std::optional<QString>& text);
};
