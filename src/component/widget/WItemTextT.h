#pragma once
// An item row whose value is a read-only text that scripts set; with validate an empty text marks the row.
#include "component/widget/ItemRowKeys.h"
#include "engine/Enumerations.h"
#include "kit/text/TextStyle.h"

class WItemTextT final : public Descriptor<WItemTextT>, public ItemRowKeys {
public:
    WItemTextT();

    std::optional<QString> title = QStringLiteral("文本条目");
    std::optional<QString> remark = QString();
    std::optional<QString> text = QString();
    std::optional<QString> hintText = QString();
    std::optional<kit::Color> textColor;
    std::optional<double> textSize;
    std::optional<kit::FontWeight> fontWeight;
    std::optional<bool> validate = false;
    std::optional<EItemTitleShowType> titleShowType = EItemTitleShowType::nomal;
    ComponentRef leading;
    ComponentRef action;

    static KeyTable<WItemTextT> describe();
    kit::WidgetRef build() override;
};
