#pragma once
// The single-choice input: a drop-down button over the entries of `listData`. The choice is kept as its position
// in `index`, written (with a rebuild) before the event runs.
#include "component/widget/ButtonFamily.h"
#include "component/widget/FormFamily.h"

class SelectListBoxT final : public Descriptor<SelectListBoxT> {
public:
    SelectListBoxT();

    base::Value listData;
    std::optional<QString> titleKey;
    std::optional<std::int64_t> index;
    NoValueKey item;
    std::optional<std::int64_t> elevation = 8;
    std::optional<double> iconSize = 24.0;
    std::optional<bool> isExpanded = false;
    std::optional<kit::Color> textColor = kit::Color(0xFF000000);
    FunTypeKey onItemChange;

    static KeyTable<SelectListBoxT> describe();
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;
    ExtendedMethodList getExtendedMethodList() override;
    kit::WidgetRef build() override;

    // The position of the first entry equal to `entry` (maps and lists by identity), -1 for none; null without
    // data; a type error when the data is no list.
    base::Value itemGetIndex(const base::Value& entry) const;
    void picked(const base::Value& entry);
};
