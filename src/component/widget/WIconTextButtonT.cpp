/*
 * Describes an icon button with text and badge and builds its WIconTextButton. describe() ties the
 * document keys to the members, the constructor picks the starting icon, and build() fills in
 * empty measures and binds the tap.
 */
#include "component/widget/WIconTextButtonT.h"

#include "component/middleWidget/WIconTextButton.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

// The starting icon comes from the same decoding of "help" that build() falls back on, so a new
// button and one with an emptied icon look alike.
WIconTextButtonT::WIconTextButtonT()
    : Descriptor(u"图标文本按钮"_s, u"WIconTextButtonT"_s, QString())
    , iconData(iconDataFromJson(base::Value(u"help"_s))) {}

KeyTable<WIconTextButtonT> WIconTextButtonT::describe() {
    using W = WIconTextButtonT;
    return KeyTable<W>()
        .alias()
        .prop(u"iconData"_s, &W::iconData)
        .prop<CastDouble>(u"iconSize"_s, &W::iconSize)
        .prop(u"iconColor"_s, &W::iconColor)
        .prop(u"text"_s, &W::text)
        .prop<CastDouble>(u"textSize"_s, &W::textSize)
        .prop(u"textColor"_s, &W::textColor)
        .prop(u"badge"_s, &W::badge)
        .prop(u"padding"_s, &W::padding)
        .prop<CastDouble>(u"separatorHeight"_s, &W::separatorHeight)
        .prop(u"alignment"_s, &W::alignment)
        .prop(u"inkWell"_s, &W::inkWell)
        .event(u"onTap"_s);
}

ComponentRef WIconTextButtonT::clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) {
    return layout_family::cloneThroughJson(*this, parent, key, index, cloneMap);
}

// The static icon is decoded on the first call and then shared by later builds of every such
// button.
kit::WidgetRef WIconTextButtonT::build() {
    // A document without the tile's measures takes the palette's; an unknown icon shows the palette's too.
    static const kit::IconData help = *iconDataFromJson(base::Value(u"help"_s));
    // An empty iconSize becomes 28, padding 8 on each side and separatorHeight 4, the same as the
    // header's starting values. Text, badge, colours, textSize and alignment go on empty, which
    // leaves their default to the view.
    return kit::make<WIconTextButton>({.icon = iconData.value_or(help),
                                       .iconSize = iconSize.value_or(28),
                                       .iconColor = iconColor,
                                       .text = text,
                                       .textSize = textSize,
                                       .textColor = textColor,
                                       .badge = badge,
                                       .padding = padding.value_or(kit::EdgeInsets::all(8)),
                                       .alignment = alignment,
                                       .separatorHeight = separatorHeight.value_or(4),
                                       .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s))});
}
