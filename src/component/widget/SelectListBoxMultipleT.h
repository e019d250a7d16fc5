#pragma once
// The multiple-choice input: the entries of `listData` as chips that switch on and off, with a select-all chip,
// or narrowed to one choice. The selection is the list of chosen positions in `index`, in the order chosen.
#include "component/widget/ButtonFamily.h"
#include "component/widget/FormFamily.h"

class SelectListBoxMultipleT final : public Descriptor<SelectListBoxMultipleT> {
public:
    SelectListBoxMultipleT();

    base::Value listData;
    std::optional<QString> titleKey;
    base::Value index;
    std::optional<bool> enableAll = true;
    std::optional<bool> enableOneSelect = false;
    std::optional<kit::Color> selectTextColor = kit::Color(0xFFFFFFFF);
    std::optional<kit::Color> selectBackGroundColor = kit::Color(0xFF64B5F6);
    std::optional<kit::Color> unSelectTextColor = kit::Color(0xFF000000);
    std::optional<kit::Color> unSelectBackGroundColor = kit::Color(0x4DFFFFFF);
    FunTypeKey onItemChange;

    static KeyTable<SelectListBoxMultipleT> describe();
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;
    void setValue(const QString& key, const base::Value& value, Component* trigger = nullptr) override;
    ExtendedMethodList getExtendedMethodList() override;
    kit::WidgetRef build() override;

    // Selects every entry (with the select-all chip allowed), rebuilds and runs the event.
    void selectAll();
    // The chosen entries, or their values under `key`; a position outside the entries fails.
    base::Value getSelectItem(const base::Value& key) const;
    // What every tap hands over: the view's own list of positions.
    void selectionChanged(const base::Value& positions);
};
