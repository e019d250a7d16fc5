#pragma once
// The general item row: a translated title and remark as the key, any component as the value.
#include "component/widget/ItemRowKeys.h"
#include "engine/Enumerations.h"

class WItemKeyValueT final : public Descriptor<WItemKeyValueT>, public ItemRowKeys {
public:
    WItemKeyValueT();

    std::optional<QString> title = QStringLiteral("通用条目");
    std::optional<QString> remark = QString();
    std::optional<EItemTitleShowType> titleShowType = EItemTitleShowType::nomal;
    ComponentRef leading;
    ComponentRef childValue;
    ComponentRef action;

    static KeyTable<WItemKeyValueT> describe();
    kit::WidgetRef build() override;
};
