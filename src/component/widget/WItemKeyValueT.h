#pragma once
// The general item row: a translated title and remark as the key, any component as the value.
#include "component/widget/LayoutFamily.h"
#include "engine/Enumerations.h"

class WItemKeyValueT final : public Descriptor<WItemKeyValueT> {
public:
    WItemKeyValueT();

    std::optional<QString> title = QStringLiteral("通用条目");
    std::optional<QString> remark = QString();
    std::optional<EItemTitleShowType> titleShowType = EItemTitleShowType::nomal;
    ComponentRef leading;
    ComponentRef childValue;
    ComponentRef action;
    std::optional<QString> tooltip;
    std::optional<kit::Color> borderColor;
    std::optional<double> errorBorderWidth = 0.0;
    std::optional<double> indent = 0.0;
    std::optional<double> endIndent = 0.0;
    std::optional<double> itemHeight;
    std::optional<bool> inkWell;

    static KeyTable<WItemKeyValueT> describe();
    kit::WidgetRef build() override;
};
