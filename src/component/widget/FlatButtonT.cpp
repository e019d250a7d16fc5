/*
 * Declares the flat button's keys and builds its view, leaving colours, look and event wiring to
 * the helpers shared by the button family.
 */
#include "component/widget/FlatButtonT.h"

using namespace Qt::Literals::StringLiterals;

FlatButtonT::FlatButtonT()
    : Descriptor(u"扁平按钮"_s, u"FlatButtonT"_s, u"child"_s) {}

KeyTable<FlatButtonT> FlatButtonT::describe() {
    // The alias and the events go in before the shared colour keys are added, and the button's own
    // keys follow.
    return button_family::colourKeys(KeyTable<FlatButtonT>()
                                         .alias()
                                         .event(u"onPressed"_s)
                                         .event(u"onLongPress"_s)
                                         .event(u"onHighlightChanged"_s))
        .prop(u"padding"_s, &FlatButtonT::padding)
        .prop(u"autofocus"_s, &FlatButtonT::autofocus)
        .slot(u"child"_s, &FlatButtonT::child)
        .prop<CastDouble>(u"height"_s, &FlatButtonT::height)
        .prop<CastDouble>(u"minWidth"_s, &FlatButtonT::minWidth);
}

kit::WidgetRef FlatButtonT::build() {
    kit::ButtonLook look = button_family::look(*this);
    // One bound is enough to set a minimum size, the other counting as 0: a height of 40 alone
    // gives 0 by 40. With neither, the family's look is left as it is.
    if (height || minWidth) look.minimumSize = kit::Size{minWidth.value_or(0), height.value_or(0)};
    return button_family::view<kit::TextButton>(this, look, autofocus, child);
}
