/*
 * Describes the bare item row, whose key, value, leading part and action are all components, and
 * builds its WItem. describe() ties the slots and settings to the members, and build() turns each
 * slot into a view and binds the tap.
 */
#include "component/widget/WItemT.h"

#include "component/middleWidget/card/item/WItem.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/FormFamily.h"

using namespace Qt::Literals::StringLiterals;

WItemT::WItemT()
    : Descriptor(u"基础条目"_s, u"WItemT"_s, u"childKey"_s) {}

// The four measures are cast to double to fit their members.
KeyTable<WItemT> WItemT::describe() {
    return KeyTable<WItemT>()
        .alias()
        .slot(u"leading"_s, &WItemT::leading)
        .slot(u"childKey"_s, &WItemT::childKey)
        .slot(u"childValue"_s, &WItemT::childValue)
        .slot(u"action"_s, &WItemT::action)
        .prop(u"tooltip"_s, &WItemT::tooltip)
        .prop<CastDouble>(u"indent"_s, &WItemT::indent)
        .prop<CastDouble>(u"endIndent"_s, &WItemT::endIndent)
        .prop<CastDouble>(u"itemHeight"_s, &WItemT::itemHeight)
        .prop(u"borderColor"_s, &WItemT::borderColor)
        .prop<CastDouble>(u"errorBorderWidth"_s, &WItemT::errorBorderWidth)
        .prop(u"inkWell"_s, &WItemT::inkWell)
        .event(u"onTap"_s);
}

// childKey, the slot that the constructor names, is made through childView with this component as
// an argument; the other three go through slotView. Both indents and the error border width become
// 0 when empty, but an empty itemHeight is passed on, so the view can tell "no height given" from
// a height of 0.
kit::WidgetRef WItemT::build() {
    return kit::make<WItem>({.childKey = layout_family::childView(childKey, this),
                             .childValue = form_family::slotView(childValue),
                             .leading = form_family::slotView(leading),
                             .action = form_family::slotView(action),
                             .tooltip = tooltip,
                             .borderColor = borderColor,
                             .indent = indent.value_or(0),
                             .endIndent = endIndent.value_or(0),
                             .itemHeight = itemHeight,
                             .errorBorderWidth = errorBorderWidth.value_or(0),
                             .inkWell = inkWell,
                             .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s))});
}
