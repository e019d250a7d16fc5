#pragma once
// An item row whose value is a read-only text that scripts set; with validate an empty text marks the row.
#include "component/widget/LayoutFamily.h"
#include "engine/Enumerations.h"
#include "kit/text/TextStyle.h"

class WItemTextT final : public Descriptor<WItemTextT> {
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
    std::optional<QString> tooltip;
    std::optional<kit::Color> borderColor;
    std::optional<double> errorBorderWidth = 0.0;
    std::optional<double> indent = 0.0;
    std::optional<double> endIndent = 0.0;
    std::optional<double> itemHeight;
    std::optional<bool> inkWell;

    static KeyTable<WItemTextT> describe();
    kit::WidgetRef build() override;
};
