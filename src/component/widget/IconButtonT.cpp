/*
 * Publishes the settings of a Material icon button as script keys and builds the button from them.
 * Values pass from the key table into optional members and from there to kit::IconButton in one
 * step, with the press function looked up by name and the icon taken from its slot. Null settings
 * are handled in two ways: some are replaced by a concrete value, others are passed on empty.
 */
#include "component/widget/IconButtonT.h"

#include "component/widget/EventCallbacks.h"
#include "kit/material/Buttons.h"

using namespace Qt::Literals::StringLiterals;

IconButtonT::IconButtonT()
    : Descriptor(u"图标按钮"_s, u"IconButtonT"_s, u"icon"_s) {}

KeyTable<IconButtonT> IconButtonT::describe() {
    return KeyTable<IconButtonT>()
        .alias()
        .prop<CastDouble>(u"iconSize"_s, &IconButtonT::iconSize)
        .prop(u"padding"_s, &IconButtonT::padding)
        .prop(u"alignment"_s, &IconButtonT::alignment)
        .prop<CastDouble>(u"splashRadius"_s, &IconButtonT::splashRadius)
        .prop(u"color"_s, &IconButtonT::color)
        .prop(u"focusColor"_s, &IconButtonT::focusColor)
        .prop(u"hoverColor"_s, &IconButtonT::hoverColor)
        .prop(u"highlightColor"_s, &IconButtonT::highlightColor)
        .prop(u"splashColor"_s, &IconButtonT::splashColor)
        .prop(u"disabledColor"_s, &IconButtonT::disabledColor)
        .event(u"onPressed"_s)
        .prop(u"mouseCursor"_s, &IconButtonT::mouseCursor)
        .prop(u"autofocus"_s, &IconButtonT::autofocus)
        .prop(u"tooltip"_s, &IconButtonT::tooltip)
        .prop(u"enableFeedback"_s, &IconButtonT::enableFeedback)
        .slot(u"icon"_s, &IconButtonT::icon);
}

// A cleared iconSize becomes 24, padding becomes 8 on each side and alignment the centre, equal to
// the initial values in the header, so a new default has to be entered in both places. The splash
// radius, the colours and the tooltip are passed on even when null.
kit::WidgetRef IconButtonT::build() {
    // Unset settings take the constructor's defaults; the click cursor shows also while disabled.
    return kit::make<kit::IconButton>(
        {.iconSize = iconSize.value_or(24.0),
         .padding = padding.value_or(kit::EdgeInsets::all(8)),
         .alignment = alignment.value_or(kit::Alignment::center()),
         .splashRadius = splashRadius,
         .color = color,
         .focusColor = focusColor,
         .hoverColor = hoverColor,
         .highlightColor = highlightColor,
         .splashColor = splashColor,
         .disabledColor = disabledColor,
         .mouseCursor = mouseCursor.value_or(kit::MouseCursor::system(Qt::PointingHandCursor)),
         .autofocus = autofocus.value_or(false),
         .tooltip = tooltip,
         .enableFeedback = enableFeedback.value_or(true),
         .onPressed = component_events::noArgs(componentGetEventMethod(this, u"onPressed"_s)),
         .icon = layout_family::orEmptyBox(layout_family::childView(icon, this))});
}
