/*
 * Maps the floating button's document keys to its fields and hands those fields to the toolkit's
 * button. The press handler is looked up anew on each build, so the callback belongs to the
 * function bound at that time.
 */
#include "component/widget/FloatingActionButtonT.h"

#include "component/widget/EventCallbacks.h"
#include "kit/material/Buttons.h"

using namespace Qt::Literals::StringLiterals;

// The last argument is the key of the child slot declared in describe, so a rename has to reach
// both.
FloatingActionButtonT::FloatingActionButtonT()
    : Descriptor(u"浮动按钮"_s, u"FloatingActionButtonT"_s, u"child"_s) {}

KeyTable<FloatingActionButtonT> FloatingActionButtonT::describe() {
    using F = FloatingActionButtonT;
    // The five elevations go through CastDouble, unlike the colours and flags, which use the codec
    // of their own type.
    return KeyTable<F>()
        .alias()
        .slot(u"child"_s, &F::child)
        .prop(u"tooltip"_s, &F::tooltip)
        .prop(u"foregroundColor"_s, &F::foregroundColor)
        .prop(u"backgroundColor"_s, &F::backgroundColor)
        .prop(u"focusColor"_s, &F::focusColor)
        .prop(u"hoverColor"_s, &F::hoverColor)
        .prop(u"splashColor"_s, &F::splashColor)
        .prop<CastDouble>(u"elevation"_s, &F::elevation)
        .prop<CastDouble>(u"focusElevation"_s, &F::focusElevation)
        .prop<CastDouble>(u"hoverElevation"_s, &F::hoverElevation)
        .prop<CastDouble>(u"highlightElevation"_s, &F::highlightElevation)
        .prop<CastDouble>(u"disabledElevation"_s, &F::disabledElevation)
        .event(u"onPressed"_s)
        .prop(u"mouseCursor"_s, &F::mouseCursor)
        .prop(u"mini"_s, &F::mini)
        .prop(u"autofocus"_s, &F::autofocus)
        .prop(u"isExtended"_s, &F::isExtended);
}

kit::WidgetRef FloatingActionButtonT::build() {
    // Colours, elevations, tooltip and cursor are passed on even when empty, which leaves the
    // choice to the button. The three flags need a definite answer, so null counts as false for
    // them.
    return kit::make<kit::FloatingActionButton>(
        {.tooltip = tooltip,
         .foregroundColor = foregroundColor,
         .backgroundColor = backgroundColor,
         .focusColor = focusColor,
         .hoverColor = hoverColor,
         .splashColor = splashColor,
         .elevation = elevation,
         .focusElevation = focusElevation,
         .hoverElevation = hoverElevation,
         .highlightElevation = highlightElevation,
         .disabledElevation = disabledElevation,
         .mouseCursor = mouseCursor,
         .mini = mini.value_or(false),
         .autofocus = autofocus.value_or(false),
         .isExtended = isExtended.value_or(false),
         .onPressed = component_events::noArgs(componentGetEventMethod(this, u"onPressed"_s)),
         .child = layout_family::childView(child, this)});
}
