#pragma once
// An item row with a switch that shows the given position and hands every flip to the handler, which decides;
// without a handler the switch is disabled.
#include "component/middleWidget/card/item/WItemKeyValue.h"

struct WItemSwichProps {
    kit::KeyRef key{};
    QString title{};
    QString remark{};
    bool value = false;
    std::function<void(const bool&)> onChanged{};
    EItemTitleShowType titleShowType = EItemTitleShowType::nomal;
    kit::WidgetRef leading{};
    kit::WidgetRef action{};
    WItemRowLook row{};
};

class WItemSwich : public kit::PropsWidget<kit::StatelessWidget, WItemSwichProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
