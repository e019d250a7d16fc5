#pragma once
// What the raised and the flat button share: their look keys, their events and their view over a kit button.
#include "component/staticConst/MouseCursor.h"
#include "component/widget/EventCallbacks.h"
#include "component/widget/LayoutFamily.h"
#include "kit/material/Buttons.h"

// The older event convention: the key is listed with the type name "FunType", written as "" and ignored when
// read; scripts read null and may set a function or null, which binds nothing.
struct FunTypeKey {};
template <> struct KeyCodec<FunTypeKey> {
    static QString typeName() { return QStringLiteral("FunType"); }
    static FunTypeKey read(const base::Value&) { return {}; }
    static base::Value write(const FunTypeKey&) { return base::Value(QString()); }
    static base::Value get(const FunTypeKey&) { return {}; }
    static FunTypeKey set(const base::Value& v) {
        if (!v.isNull() && !v.isFunction()) throwValueTypeError(v, typeName());
        return {};
    }
    static FunTypeKey copy(const FunTypeKey&) { return {}; }
};

namespace button_family {

template <typename Self> KeyTable<Self> colourKeys(KeyTable<Self>&& t) {
    return std::move(t)
        .prop(QStringLiteral("mouseCursor"), &Self::mouseCursor)
        .prop(QStringLiteral("textColor"), &Self::textColor)
        .prop(QStringLiteral("disabledTextColor"), &Self::disabledTextColor)
        .prop(QStringLiteral("color"), &Self::color)
        .prop(QStringLiteral("disabledColor"), &Self::disabledColor)
        .prop(QStringLiteral("focusColor"), &Self::focusColor)
        .prop(QStringLiteral("hoverColor"), &Self::hoverColor)
        .prop(QStringLiteral("highlightColor"), &Self::highlightColor)
        .prop(QStringLiteral("splashColor"), &Self::splashColor);
}

// The look that the button's own keys ask for; unset keys keep the kind's defaults. Zero insets (what a
// document without padding reads as) keep the default padding too, so that such a button is not squashed.
template <typename Self> kit::ButtonLook look(const Self& s) {
    kit::ButtonLook l{.backgroundColor = s.color,
                      .foregroundColor = s.textColor,
                      .disabledBackgroundColor = s.disabledColor,
                      .disabledForegroundColor = s.disabledTextColor,
                      .focusColor = s.focusColor,
                      .hoverColor = s.hoverColor,
                      .highlightColor = s.highlightColor,
                      .splashColor = s.splashColor,
                      .mouseCursor = s.mouseCursor};
    if (s.padding && *s.padding != kit::EdgeInsets{}) l.padding = s.padding;
    return l;
}

// The kit button of `kind` with the handlers bound to "onPressed" and "onLongPress": disabled with neither.
template <typename Button>
kit::WidgetRef view(Component* owner, const kit::ButtonLook& look, const std::optional<bool>& autofocus,
                    const ComponentRef& child) {
    return kit::make<Button>(
        {.style = look.toStyle(),
         .autofocus = autofocus.value_or(false),
         .onPressed = component_events::noArgs(componentGetEventMethod(owner, QStringLiteral("onPressed"))),
         .onLongPress = component_events::noArgs(componentGetEventMethod(owner, QStringLiteral("onLongPress"))),
         .child = layout_family::orEmptyBox(layout_family::childView(child, owner))});
}

} // namespace button_family
