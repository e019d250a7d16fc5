#pragma once
// A face (its child, its icon or the text "屏幕菜单") that opens a menu of the entries of "menuData"; the picked
// entry goes to "item" and raises "onItemTap" (the older event convention).
#include "component/widget/ButtonFamily.h"

class PopupMenuButtonT final : public Descriptor<PopupMenuButtonT> {
public:
    PopupMenuButtonT();

    std::optional<QString> tooltip;
    std::optional<double> elevation = 5.0;
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets::all(2);
    ComponentRef child;
    ComponentRef icon;
    std::optional<bool> enabled = true;
    std::optional<kit::Color> color;
    std::optional<bool> captureInheritedThemes = true;
    base::Value menuData;
    // The entry last picked; only a pick sets it.
    base::Value item;
    FunTypeKey onItemTap;
    std::optional<kit::Offset> offset;

    static KeyTable<PopupMenuButtonT> describe();
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;
    kit::WidgetRef build() override;
    // What a pick does: stores the entry and raises the event.
    void pick(const base::Value& entry);
    // The rows of the menu, or none when "menuData" cannot make one (not a list, or a label that is no text).
    static std::optional<std::vector<kit::WidgetRef>> menuRows(const base::Value& menuData);
};
