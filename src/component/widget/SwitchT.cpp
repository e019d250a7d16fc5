/*
 * Describes a plain switch, builds it from its keys and takes a flip back into the component. The
 * state lives in the value key: build() shows it, and flipped() replaces it and then raises
 * onChanged.
 */
#include "component/widget/SwitchT.h"

#include "component/widget/FormFamily.h"
#include "kit/material/Toggles.h"

using namespace Qt::Literals::StringLiterals;

SwitchT::SwitchT()
    : Descriptor(u"开关"_s, u"SwitchT"_s, QString()) {}

KeyTable<SwitchT> SwitchT::describe() {
    return KeyTable<SwitchT>()
        .prop(u"value"_s, &SwitchT::value)
        .prop(u"onChanged"_s, &SwitchT::onChanged)
        .prop(u"activeColor"_s, &SwitchT::activeColor)
        .prop(u"activeTrackColor"_s, &SwitchT::activeTrackColor)
        .prop(u"inactiveThumbColor"_s, &SwitchT::inactiveThumbColor)
        .prop(u"inactiveTrackColor"_s, &SwitchT::inactiveTrackColor)
        .prop(u"mouseCursor"_s, &SwitchT::mouseCursor)
        .prop(u"focusColor"_s, &SwitchT::focusColor)
        .prop(u"hoverColor"_s, &SwitchT::hoverColor)
        .prop(u"autofocus"_s, &SwitchT::autofocus)
        .alias();
}

KeyValueTypes SwitchT::getKeyValueType(ComponentKeyType which) const {
    // The event is a plain property in describe(), so it has to be reported as a function key
    // here; other kinds of key are answered by Descriptor.
    if (which == ComponentKeyType::function) return form_family::funTypeEvents({u"onChanged"_s});
    return Descriptor::getKeyValueType(which);
}

// The new state is taken from the widget and not worked out by negating the stored one, so a
// second call with the same state leaves value as it is. The bound function gets no argument and
// has to read the value key, which is why the write comes first.
void SwitchT::flipped(bool now) {
    setValue(u"value"_s, base::Value(now));
    raiseDetached(this, u"onChanged"_s);
}

kit::WidgetRef SwitchT::build() {
    // A strong pointer in the callback would let the widget keep the component alive, so it is
    // locked only while a flip is handled.
    std::weak_ptr<Component> weak = weak_from_this();
    // A null value is shown as off. The colors and the cursor are passed on empty when unset,
    // which leaves them to the switch.
    return kit::make<kit::Switch>({.value = value.value_or(false),
                                   .activeColor = activeColor,
                                   .activeTrackColor = activeTrackColor,
                                   .inactiveThumbColor = inactiveThumbColor,
                                   .inactiveTrackColor = inactiveTrackColor,
                                   .focusColor = focusColor,
                                   .hoverColor = hoverColor,
                                   .mouseCursor = mouseCursor,
                                   .autofocus = autofocus.value_or(false),
                                   .onChanged = [weak](bool now) {
                                       if (auto self = std::static_pointer_cast<SwitchT>(weak.lock()))
                                           self->flipped(now);
                                   }});
}
