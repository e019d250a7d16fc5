/*
 * Describes the raised button's keys and builds its view with the button_family helpers. build()
 * takes a ButtonLook made from the descriptor, puts the five elevations into it and passes it on
 * with the autofocus flag and the child.
 */
#include "component/widget/RaisedButtonT.h"

using namespace Qt::Literals::StringLiterals;

RaisedButtonT::RaisedButtonT()
    : Descriptor(u"按钮"_s, u"RaisedButtonT"_s, u"child"_s) {}

KeyTable<RaisedButtonT> RaisedButtonT::describe() {
    // colourKeys takes the table with the two events already in it and returns it for the
    // remaining keys to be chained on.
    return button_family::colourKeys(KeyTable<RaisedButtonT>()
                                         .prop(u"onPressed"_s, &RaisedButtonT::onPressed)
                                         .prop(u"onLongPress"_s, &RaisedButtonT::onLongPress))
        .prop<CastDouble>(u"elevation"_s, &RaisedButtonT::elevation)
        .prop<CastDouble>(u"focusElevation"_s, &RaisedButtonT::focusElevation)
        .prop<CastDouble>(u"hoverElevation"_s, &RaisedButtonT::hoverElevation)
        .prop<CastDouble>(u"highlightElevation"_s, &RaisedButtonT::highlightElevation)
        .prop<CastDouble>(u"disabledElevation"_s, &RaisedButtonT::disabledElevation)
        .prop(u"padding"_s, &RaisedButtonT::padding)
        .prop(u"autofocus"_s, &RaisedButtonT::autofocus)
        .slot(u"child"_s, &RaisedButtonT::child)
        .alias();
}

KeyValueTypes RaisedButtonT::getKeyValueType(ComponentKeyType which) const {
    // Its events are properties of the older kind, but the event table still names them.
    if (which == ComponentKeyType::function) return {{u"onPressed"_s, u"FunType"_s}, {u"onLongPress"_s, u"FunType"_s}};
    return Descriptor::getKeyValueType(which);
}

kit::WidgetRef RaisedButtonT::build() {
    kit::ButtonLook look = button_family::look(*this);
    // The elevations are written over the look that the helper returned, so they must follow that
    // call; an unset one overwrites as unset.
    look.elevation = elevation;
    look.focusElevation = focusElevation;
    look.hoverElevation = hoverElevation;
    look.highlightElevation = highlightElevation;
    look.disabledElevation = disabledElevation;
    return button_family::view<kit::ElevatedButton>(this, look, autofocus, child);
}
