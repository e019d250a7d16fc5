#include "component/widget/IconT.h"

#include "kit/widgets/Icon.h"

using namespace Qt::Literals::StringLiterals;

IconT::IconT()
    : Descriptor(u"图标"_s, u"IconT"_s, QString())
    , icon(iconDataFromJson(base::Value(u"insert_emoticon"_s))) {}

KeyTable<IconT> IconT::describe() {
    return KeyTable<IconT>()
        .prop(u"icon"_s, &IconT::icon)
        .prop<CastDouble>(u"size"_s, &IconT::size)
        .prop(u"color"_s, &IconT::color)
        .prop(u"semanticLabel"_s, &IconT::semanticLabel)
        .prop(u"textDirection"_s, &IconT::textDirection)
        .alias();
}

kit::WidgetRef IconT::build() {
    // The glyph's width by its line; an icon the tables lack draws nothing in a square of the icon's size.
    return kit::make<kit::GlyphIcon>(
        {.icon = icon, .size = size, .color = color, .semanticLabel = semanticLabel, .textDirection = textDirection});
}
