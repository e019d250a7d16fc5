/*
 * Describes a small action button and builds its WItemActionButton. describe() ties the document
 * keys to the members, and build() passes text, icon, colour and size on without fallbacks, so the
 * view receives an empty optional for whatever is unset.
 */
#include "component/widget/WItemActionButtonT.h"

#include "component/enum/EItemActionButtonType.h"
#include "component/middleWidget/card/item/WItemActionButton.h"
#include "component/staticConst/IconKeyCodec.h"
#include "component/widget/EventCallbacks.h"

using namespace Qt::Literals::StringLiterals;

WItemActionButtonT::WItemActionButtonT()
    : Descriptor(u"条目事件按钮"_s, u"WItemActionButtonT"_s, QString()) {}

KeyTable<WItemActionButtonT> WItemActionButtonT::describe() {
    return KeyTable<WItemActionButtonT>()
        .alias()
        .prop(u"text"_s, &WItemActionButtonT::text)
        .prop(u"iconData"_s, &WItemActionButtonT::iconData)
        .prop(u"actionType"_s, &WItemActionButtonT::actionType)
        .event(u"onTap"_s)
        .prop(u"color"_s, &WItemActionButtonT::color)
        .prop<CastDouble>(u"size"_s, &WItemActionButtonT::size);
}

// The tap handler is looked up on each build under "onTap", the name that describe() declares as
// an event; keep the two names the same.
kit::WidgetRef WItemActionButtonT::build() {
    // The view does not use actionType, so a document without one still shows its button.
    return kit::make<WItemActionButton>({.text = text,
                                         .icon = iconData,
                                         .onTap = component_events::noArgs(componentGetEventMethod(this, u"onTap"_s)),
                                         .color = color,
                                         .size = size});
}
