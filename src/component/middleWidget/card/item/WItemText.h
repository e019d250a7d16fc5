#pragma once
// An item row whose value is a read-only text, or its hint while the text is empty; a required text marks the
// row with the error border while it is empty.
#include "component/middleWidget/card/item/WItemKeyValue.h"
#include "kit/text/TextStyle.h"

struct WItemTextProps {
    kit::KeyRef key{};
    QString title{};
    QString remark{};
    QString text{};
    QString hintText{};
    std::optional<kit::Color> textColor{};
    std::optional<double> textSize{};
    std::optional<kit::FontWeight> fontWeight{};
    bool validate = false;
    EItemTitleShowType titleShowType = EItemTitleShowType::nomal;
    kit::WidgetRef leading{};
    kit::WidgetRef action{};
    WItemRowLook row{};
};

class WItemText : public kit::PropsWidget<kit::StatelessWidget, WItemTextProps> {
public:
    using PropsWidget::PropsWidget;
    // What the row passes on as its error mark.
    static double errorWidth(const Props& p) {
        return p.validate ? (p.text.isEmpty() ? 2 : 0) : p.row.errorBorderWidth;
    }
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
