/*
 * Holds the row's settings as public fields whose initial values are those of a new row, which
 * describe() binds to document keys and build() hands to the view.
 */
#pragma once
// An item row that shows the list a script sets in `values`, joined into one text or as labels.
#include "component/widget/LayoutFamily.h"
#include "engine/Enumerations.h"

class WItemValuesT final : public Descriptor<WItemValuesT> {
public:
    WItemValuesT();

    std::optional<QString> title = QStringLiteral("数组标签条目");
    std::optional<QString> remark = QString();
    // Not optional like its neighbours: build() passes on whatever value it holds, without
    // checking that it is a list.
    base::Value values;
    std::optional<QString> valueKey;
    std::optional<QString> hintText = QString();
    std::optional<EItemValuesShowType> itemValuesShowType = EItemValuesShowType::label;
    std::optional<QString> separatorText = QString();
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

    static KeyTable<WItemValuesT> describe();
    kit::WidgetRef build() override;
};
