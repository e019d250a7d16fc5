/*
 * Turns a checkbox node into the toolkit's checkbox. Build reads the fields and looks up the
 * script function bound to onChanged; a tap later runs that function with the proposed state.
 * Nothing here writes the value field, so the box changes only after something else sets it and
 * the view is built again.
 */
#include "component/widget/CheckboxT.h"

#include "component/widget/FormFamily.h"
#include "kit/material/Toggles.h"

using namespace Qt::Literals::StringLiterals;

CheckboxT::CheckboxT()
    : Descriptor(u"复选框"_s, u"CheckboxT"_s, QString()) {}

KeyTable<CheckboxT> CheckboxT::describe() {
    return KeyTable<CheckboxT>()
        .alias()
        .prop(u"value"_s, &CheckboxT::value)
        .prop(u"tristate"_s, &CheckboxT::tristate)
        .event(u"onChanged"_s)
        .prop(u"mouseCursor"_s, &CheckboxT::mouseCursor)
        .prop(u"activeColor"_s, &CheckboxT::activeColor)
        .prop(u"checkColor"_s, &CheckboxT::checkColor)
        .prop(u"focusColor"_s, &CheckboxT::focusColor)
        .prop(u"hoverColor"_s, &CheckboxT::hoverColor)
        .prop(u"autofocus"_s, &CheckboxT::autofocus);
}

kit::WidgetRef CheckboxT::build() {
    // An unset tristate counts as off. With it on, an unset value is passed through as the third
    // state; with it off, the same unset value becomes false.
    const bool tri = tristate.value_or(false);
    // Without the third state an unset value shows unticked, and a tap proposes ticked.
    const std::optional<bool> shown = tri ? value : std::optional<bool>(value.value_or(false));
    // Stays empty when no script function is bound, so the toolkit then gets no handler at all.
    std::function<void(std::optional<bool>)> changed;
    if (auto fn = componentGetEventMethod(this, u"onChanged"_s))
        changed = [fn](std::optional<bool> next) {
            // The third state reaches the script as a null value, the others as true or false. The
            // span points at this local, so it must not be used after the callback returns.
            const base::Value arg = next ? base::Value(*next) : base::Value();
            invokeDetached(fn, scriptArgs(std::span<const base::Value>(&arg, 1)));
        };
    return kit::make<kit::Checkbox>({.value = shown,
                                     .tristate = tri,
                                     .activeColor = activeColor,
                                     .checkColor = checkColor,
                                     .focusColor = focusColor,
                                     .hoverColor = hoverColor,
                                     .mouseCursor = mouseCursor,
                                     .autofocus = autofocus.value_or(false),
                                     .onChanged = std::move(changed)});
}
