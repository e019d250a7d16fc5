/*
 * Puts one child in a box whose colour comes from a role or a custom colour. describe() ties the
 * document keys to the members, and build() reads those members to make the WColoredBox.
 */
#include "component/widget/WColoredBoxT.h"

#include "component/enum/EColorType.h"
#include "component/middleWidget/container/WColoredBox.h"

using namespace Qt::Literals::StringLiterals;

WColoredBoxT::WColoredBoxT()
    : Descriptor(u"背景颜色框"_s, u"WColoredBoxT"_s, u"child"_s) {}

KeyTable<WColoredBoxT> WColoredBoxT::describe() {
    return KeyTable<WColoredBoxT>()
        .alias()
        .slot(u"child"_s, &WColoredBoxT::child)
        .prop(u"colorType"_s, &WColoredBoxT::colorType)
        .prop(u"customColor"_s, &WColoredBoxT::customColor);
}

// Only the role gets a fallback; customColor goes on as it is, so an unset one reaches the box as
// empty.
kit::WidgetRef WColoredBoxT::build() {
    // A document without a valid role shows the role of a new box.
    return kit::make<WColoredBox>({.child = layout_family::childView(child, this),
                                   .colorType = colorType.value_or(EColorType::primaryColor),
                                   .customColor = customColor});
}
