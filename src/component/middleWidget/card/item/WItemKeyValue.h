#pragma once
// The general item row: a translated title and remark as the key of a WItem, any view as the value. The text,
// text-field, switch, values and check-box items all draw through it.
#include "component/middleWidget/card/item/WItem.h"
#include "engine/Enumerations.h"

// What every item row drawn through the general row takes after its content: the look and size of the row and its
// tap.
struct WItemRowLook {
    // Translated before the row shows it.
    std::optional<QString> tooltip{};
    std::optional<kit::Color> borderColor{};
    double errorBorderWidth = 0;
    double indent = 0;
    double endIndent = 0;
    std::optional<double> itemHeight{};
    std::optional<bool> inkWell{};
    std::function<void()> onTap{};
};

// The same look with another error mark.
inline WItemRowLook withErrorBorderWidth(WItemRowLook look, double width) {
    look.errorBorderWidth = width;
    return look;
}

// The look of an item whose properties hold the look's fields one by one, with its error mark.
template <class Props> WItemRowLook rowLookOf(const Props& p, double errorBorderWidth) {
    return {.tooltip = p.tooltip,
            .borderColor = p.borderColor,
            .errorBorderWidth = errorBorderWidth,
            .indent = p.indent,
            .endIndent = p.endIndent,
            .itemHeight = p.itemHeight,
            .inkWell = p.inkWell,
            .onTap = p.onTap};
}

struct WItemKeyValueProps {
    kit::KeyRef key{};
    QString title{};
    // The empty text shows no remark line.
    QString remark{};
    EItemTitleShowType titleShowType = EItemTitleShowType::nomal;
    kit::WidgetRef leading{};
    kit::WidgetRef childValue{};
    kit::WidgetRef action{};
    WItemRowLook row{};
};

class WItemKeyValue : public kit::PropsWidget<kit::StatelessWidget, WItemKeyValueProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
