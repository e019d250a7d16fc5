#pragma once
// An item row of choices shown as labels; a tap proposes a new checked value to the script's onChanged, which
// stores it when it accepts it.
#include "component/widget/LayoutFamily.h"

class WItemCheckBoxT final : public Descriptor<WItemCheckBoxT> {
public:
    WItemCheckBoxT();

    std::optional<QString> title = QString();
    std::optional<QString> remark = QString();
    base::Value values = base::Value::list();
    base::Value checkedValue;
    std::optional<QString> displayKey;
    std::optional<QString> checkKey;
    std::optional<bool> singleCheck = false;
    std::optional<bool> wrapLayout = false;
    std::optional<bool> validate = false;
    ComponentRef leading;
    ComponentRef action;
    std::optional<QString> tooltip;
    std::optional<kit::Color> borderColor;
    std::optional<double> indent = 0.0;
    std::optional<double> endIndent = 0.0;
    std::optional<double> itemHeight;
    std::optional<bool> inkWell;

    static KeyTable<WItemCheckBoxT> describe();
    kit::WidgetRef build() override;
};
