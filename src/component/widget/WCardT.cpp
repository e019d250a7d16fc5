/*
 * Passes a child and its surface settings to a WCard widget, with describe() binding the keys and
 * build() resolving the nulls.
 */
#include "component/widget/WCardT.h"

#include "component/middleWidget/card/WCard.h"

using namespace Qt::Literals::StringLiterals;

WCardT::WCardT()
    : Descriptor(u"卡片基础"_s, u"WCardT"_s, u"child"_s) {}

KeyTable<WCardT> WCardT::describe() {
    return KeyTable<WCardT>()
        .alias()
        .slot(u"child"_s, &WCardT::child)
        .prop(u"color"_s, &WCardT::color)
        .prop<CastDouble>(u"elevation"_s, &WCardT::elevation)
        .prop<CastDouble>(u"radius"_s, &WCardT::radius)
        .prop(u"padding"_s, &WCardT::padding)
        .prop(u"margin"_s, &WCardT::margin);
}

// Null padding becomes default insets, not the 8 on all sides that a new card has, whereas null
// radius and elevation return to their initial 8 and 0. The colour is handed over even when null.
kit::WidgetRef WCardT::build() {
    // An empty slot at run time leaves an empty surface of the spacings' size.
    return kit::make<WCard>({.child = layout_family::childView(child, this),
                             .elevation = elevation.value_or(0),
                             .radius = radius.value_or(8),
                             .color = color,
                             .padding = padding.value_or(kit::EdgeInsets{}),
                             .margin = margin.value_or(kit::EdgeInsets{})});
}
