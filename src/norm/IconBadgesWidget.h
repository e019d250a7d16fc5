#pragma once
// An icon with a red count badge over its top-right corner; each build records its context for the owner.
#include "kit/widgets/Icon.h"

#include <map>
#include <optional>

struct IconBadgesWidgetProps {
    kit::KeyRef key{};
    int index = 0;
    std::optional<kit::IconData> icon{};
    kit::WidgetRef iconWidget{};
    std::optional<int> count{};
    // Shared with the owner: the build context of each icon by index.
    std::shared_ptr<std::map<int, kit::BuildContext*>> contexts{};
};
class IconBadgesWidget : public kit::PropsWidget<kit::StatelessWidget, IconBadgesWidgetProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
    // 1 to 99 as they are, 100 and more as "99+".
    static QString countText(int count);
};
