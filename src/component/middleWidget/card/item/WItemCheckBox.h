#pragma once
// An item row that offers its choices as labels; a tap on a label proposes a new checked value to the handler,
// and the row shows a new value only once its owner stores it.
#include "base/Value.h"
#include "component/middleWidget/card/item/WItemKeyValue.h"

struct WItemCheckBoxProps {
    kit::KeyRef key{};
    QString title{};
    QString remark{};
    base::Value values{};
    bool validate = false;
    std::optional<QString> displayKey{};
    std::optional<QString> checkKey{};
    base::Value checkedValue{};
    bool singleCheck = false;
    bool wrapLayout = false;
    // Absent: the labels take no taps.
    std::function<void(const base::Value&)> onChanged{};
    kit::WidgetRef leading{};
    kit::WidgetRef action{};
    std::optional<QString> tooltip{};
    std::optional<kit::Color> borderColor{};
    double indent = 0;
    double endIndent = 0;
    std::optional<double> itemHeight{};
    std::optional<bool> inkWell{};
    std::function<void()> onTap{};
};

class WItemCheckBox : public kit::PropsWidget<kit::StatelessWidget, WItemCheckBoxProps> {
public:
    using PropsWidget::PropsWidget;
    // 2 while validate finds nothing valid checked, else 0.
    static double errorWidth(const Props& p);
    // What a tap on `element` proposes, from its checked state and match position at the last build; null when
    // the tap proposes nothing. The stored checked value is never changed: a list is proposed as a new list.
    static std::optional<base::Value> proposal(const Props& p, const base::Value& element, bool checked,
                                               std::int64_t position);
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
