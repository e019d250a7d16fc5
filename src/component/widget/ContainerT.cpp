/*
 * Describes the general box and forwards its fields to ContainerM, which does the layout and
 * painting. Build adds no fallbacks, so an unset size, colour or border stays unset for ContainerM
 * to settle.
 */
#include "component/widget/ContainerT.h"

#include "component/middleWidget/ContainerM.h"
#include "component/staticConst/Alignment.h"

using namespace Qt::Literals::StringLiterals;

ContainerT::ContainerT()
    : Descriptor(u"容器"_s, u"ContainerT"_s, u"child"_s) {}

KeyTable<ContainerT> ContainerT::describe() {
    // Height and width use the plain codec of their type, not the CastDouble that other
    // descriptors here give their sizes. Keep that difference in mind before making them alike,
    // since scripts may pass sizes in other forms than numbers.
    return KeyTable<ContainerT>()
        .prop(u"height"_s, &ContainerT::height)
        .prop(u"width"_s, &ContainerT::width)
        .prop(u"alignment"_s, &ContainerT::alignment)
        .slot(u"child"_s, &ContainerT::child)
        .prop(u"color"_s, &ContainerT::color)
        .prop(u"margin"_s, &ContainerT::margin)
        .prop(u"padding"_s, &ContainerT::padding)
        .prop(u"border"_s, &ContainerT::border)
        .prop(u"borderRadius"_s, &ContainerT::borderRadius)
        .alias();
}

kit::WidgetRef ContainerT::build() {
    return kit::make<ContainerM>({.height = height,
                                  .width = width,
                                  .alignment = alignment,
                                  .padding = padding,
                                  .color = color,
                                  .margin = margin,
                                  .child = layout_family::childView(child, this),
                                  .border = border,
                                  .borderRadius = borderRadius});
}
