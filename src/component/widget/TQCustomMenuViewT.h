#pragma once
// The goods category menu: the categories of the enclosing goods frame in a vertical list, one of them selected;
// a tap selects one and tells the frame's other views through its channel.
#include "component/widget/LayoutFamily.h"

class TQCustomMenuViewT final : public Descriptor<TQCustomMenuViewT> {
public:
    TQCustomMenuViewT();

    std::optional<bool> vertical = true;
    // Kept and written for the scripts; the menu shows names only.
    std::optional<QString> keyMenuId = QStringLiteral("menu_id");
    std::optional<QString> keyMenuName = QStringLiteral("menu_name");

    static KeyTable<TQCustomMenuViewT> describe();
    kit::WidgetRef build() override;
};
