#pragma once
// The keys that the general, text and switch item rows end with, declared once: the row's tooltip, border, error
// mark, indents, height, ink and tap.
#include "component/middleWidget/card/item/WItemKeyValue.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/LayoutFamily.h"

struct ItemRowKeys {
    std::optional<QString> tooltip;
    std::optional<kit::Color> borderColor;
    std::optional<double> errorBorderWidth = 0.0;
    std::optional<double> indent = 0.0;
    std::optional<double> endIndent = 0.0;
    std::optional<double> itemHeight;
    std::optional<bool> inkWell;
};

namespace item_row {

// Appends the row keys and the onTap event to a family's table.
template <typename Self> KeyTable<Self> keys(KeyTable<Self>&& t) {
    using Text = std::optional<QString>;
    using Number = std::optional<double>;
    return std::move(t)
        .template prop<void, Text>(QStringLiteral("tooltip"), &Self::tooltip)
        .template prop<void, std::optional<kit::Color>>(QStringLiteral("borderColor"), &Self::borderColor)
        .template prop<CastDouble, Number>(QStringLiteral("errorBorderWidth"), &Self::errorBorderWidth)
        .template prop<CastDouble, Number>(QStringLiteral("indent"), &Self::indent)
        .template prop<CastDouble, Number>(QStringLiteral("endIndent"), &Self::endIndent)
        .template prop<CastDouble, Number>(QStringLiteral("itemHeight"), &Self::itemHeight)
        .template prop<void, std::optional<bool>>(QStringLiteral("inkWell"), &Self::inkWell)
        .event(QStringLiteral("onTap"));
}

// The row's look from its keys, its tap bound to the component's onTap.
inline WItemRowLook look(Component* owner, const ItemRowKeys& k) {
    return {.tooltip = k.tooltip,
            .borderColor = k.borderColor,
            .errorBorderWidth = k.errorBorderWidth.value_or(0),
            .indent = k.indent.value_or(0),
            .endIndent = k.endIndent.value_or(0),
            .itemHeight = k.itemHeight,
            .inkWell = k.inkWell,
            .onTap = component_events::noArgs(componentGetEventMethod(owner, QStringLiteral("onTap")))};
}

} // namespace item_row
