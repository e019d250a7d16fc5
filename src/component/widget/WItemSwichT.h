#pragma once
// An item row with a switch: a flip asks the script's onChanged, which decides whether `value` changes.
#include "component/widget/LayoutFamily.h"
#include "engine/Enumerations.h"

class WItemSwichT final : public Descriptor<WItemSwichT> {
public:
    WItemSwichT();

    std::optional<QString> title = QStringLiteral("开关条目");
    std::optional<QString> remark = QString();
    std::optional<bool> value = false;
    std::optional<EItemTitleShowType> titleShowType = EItemTitleShowType::nomal;
    ComponentRef leading;
    ComponentRef action;
    std::optional<QString> tooltip;
    std::optional<kit::Color> borderColor;
    std::optional<double> errorBorderWidth = 0.0;
    std::optional<double> indent = 0.0;
    std::optional<double> endIndent = 0.0;
    std::optional<double> itemHeight;
    std::optional<bool> inkWell;

    static KeyTable<WItemSwichT> describe();
    kit::WidgetRef build() override;
};
