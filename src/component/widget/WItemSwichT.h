#pragma once
// An item row with a switch: a flip asks the script's onChanged, which decides whether `value` changes.
#include "component/widget/ItemRowKeys.h"
#include "engine/Enumerations.h"

class WItemSwichT final : public Descriptor<WItemSwichT>, public ItemRowKeys {
public:
    WItemSwichT();

    std::optional<QString> title = QStringLiteral("开关条目");
    std::optional<QString> remark = QString();
    std::optional<bool> value = false;
    std::optional<EItemTitleShowType> titleShowType = EItemTitleShowType::nomal;
    ComponentRef leading;
    ComponentRef action;

    static KeyTable<WItemSwichT> describe();
    kit::WidgetRef build() override;
};
