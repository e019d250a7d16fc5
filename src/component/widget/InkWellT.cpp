/*
 * Turns a stored or scripted ink component into the toolkit's InkWell. describe() ties each key to
 * a field or declares it as an event, and build() reads those fields and looks up the script
 * functions for the events by name. Settings flow one way, from the fields into the widget, while
 * gestures come back through callbacks that convert their argument to a script value first.
 */
#include "component/widget/InkWellT.h"

#include "component/widget/EventCallbacks.h"
#include "kit/material/InkWell.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Adapts a script function to the toolkit's bool callbacks, passing the flag as a plain script
// value. Highlight, hover and focus changes share it, so a script sees true when the state begins
// and false when it ends.
std::function<void(bool)> inkFlagCallback(base::Ref<ScriptFunction> fn) {
    return component_events::oneArg<bool>(std::move(fn), [](bool b) { return base::Value(b); });
}

} // namespace

InkWellT::InkWellT()
    : Descriptor(u"水波纹"_s, u"InkWellT"_s, u"child"_s) {}

// Event names are plain strings here and again in build(), so a renamed event must change in both
// places or its handler is no longer found. The radius goes through CastDouble: a script may set
// 20.0 or null, but the integer 20 raises a type error.
KeyTable<InkWellT> InkWellT::describe() {
    return KeyTable<InkWellT>()
        .alias()
        .slot(u"child"_s, &InkWellT::child)
        .event(u"onTap"_s)
        .event(u"onDoubleTap"_s)
        .event(u"onLongPress"_s)
        .event(u"onTapDown"_s)
        .event(u"onTapCancel"_s)
        .event(u"onHighlightChanged"_s)
        .event(u"onHover"_s)
        .prop(u"mouseCursor"_s, &InkWellT::mouseCursor)
        .prop(u"focusColor"_s, &InkWellT::focusColor)
        .prop(u"hoverColor"_s, &InkWellT::hoverColor)
        .prop(u"highlightColor"_s, &InkWellT::highlightColor)
        .prop(u"splashColor"_s, &InkWellT::splashColor)
        .prop<CastDouble>(u"radius"_s, &InkWellT::radius)
        .prop(u"borderRadius"_s, &InkWellT::borderRadius)
        .prop(u"enableFeedback"_s, &InkWellT::enableFeedback)
        .prop(u"excludeFromSemantics"_s, &InkWellT::excludeFromSemantics)
        .prop(u"canRequestFocus"_s, &InkWellT::canRequestFocus)
        .event(u"onFocusChange"_s)
        .prop(u"autofocus"_s, &InkWellT::autofocus);
}

// The colours, radius, border radius and cursor are handed on as optionals, so an unset one
// reaches the toolkit as unset, while the four flags are resolved to plain bools here.
kit::WidgetRef InkWellT::build() {
    auto fn = [this](const QString& event) { return componentGetEventMethod(this, event); };
    // A document without one of the flags takes the palette's value.
    return kit::make<kit::InkWell>({.radius = radius,
                                    .borderRadius = borderRadius,
                                    .focusColor = focusColor,
                                    .hoverColor = hoverColor,
                                    .highlightColor = highlightColor,
                                    .splashColor = splashColor,
                                    .enableFeedback = enableFeedback.value_or(true),
                                    .canRequestFocus = canRequestFocus.value_or(true),
                                    .autofocus = autofocus.value_or(false),
                                    .excludeFromSemantics = excludeFromSemantics.value_or(false),
                                    .mouseCursor = mouseCursor,
                                    .onTap = component_events::noArgs(fn(u"onTap"_s)),
                                    .onTapDown = component_events::oneArg<kit::TapDownDetails>(
                                        fn(u"onTapDown"_s),
                                        [](const kit::TapDownDetails& d) {
                                            // The details are an object of the toolkit, not a
                                            // plain value, so they are wrapped in a record that
                                            // carries its type name for the script.
                                            return component_events::HostRecord<kit::TapDownDetails>::make(
                                                d, u"TapDownDetails"_s);
                                        }),
                                    .onTapCancel = component_events::noArgs(fn(u"onTapCancel"_s)),
                                    .onDoubleTap = component_events::noArgs(fn(u"onDoubleTap"_s)),
                                    .onLongPress = component_events::noArgs(fn(u"onLongPress"_s)),
                                    .onHighlightChanged = inkFlagCallback(fn(u"onHighlightChanged"_s)),
                                    .onHover = inkFlagCallback(fn(u"onHover"_s)),
                                    .onFocusChange = inkFlagCallback(fn(u"onFocusChange"_s)),
                                    .child = layout_family::childView(child, this)});
}
