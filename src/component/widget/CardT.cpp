/*
 * Describes a card to the component system and builds its view. The key table ties each document
 * key to a field, and build hands those fields to CardM, which does the drawing. Apart from the
 * two flags, an unset field is passed on unset, so CardM settles what it looks like.
 */
#include "component/widget/CardT.h"

#include "component/enum/Clip.h"
#include "component/middleWidget/CardM.h"

using namespace Qt::Literals::StringLiterals;

// The last argument is the same text as the key of the child slot in describe; keep the two equal
// when renaming.
CardT::CardT()
    : Descriptor(u"卡片"_s, u"CardT"_s, u"child"_s) {}

KeyTable<CardT> CardT::describe() {
    return KeyTable<CardT>()
        .alias()
        .prop(u"color"_s, &CardT::color)
        .prop(u"shadowColor"_s, &CardT::shadowColor)
        .prop<CastDouble>(u"elevation"_s, &CardT::elevation)
        .prop(u"borderOnForeground"_s, &CardT::borderOnForeground)
        .prop(u"margin"_s, &CardT::margin)
        .prop(u"borderRadius"_s, &CardT::borderRadius, {.typeName = u"BorderRadiusGeometry"_s})
        .slot(u"child"_s, &CardT::child)
        .prop(u"semanticContainer"_s, &CardT::semanticContainer)
        .prop(u"clipBehavior"_s, &CardT::clipBehavior);
}

kit::WidgetRef CardT::build() {
    // A document without the two flags shows them as a new card has them.
    return kit::make<CardM>({.color = color,
                             .shadowColor = shadowColor,
                             .elevation = elevation,
                             .borderOnForeground = borderOnForeground.value_or(true),
                             .margin = margin,
                             .borderRadius = borderRadius,
                             .child = layout_family::childView(child, this),
                             .semanticContainer = semanticContainer.value_or(true),
                             .clipBehavior = clipBehavior});
}
