/*
 * Holds the settings of a raised button as optional fields, nearly all unset at the start, next to
 * its two events and its child.
 */
#pragma once
// The raised push button: a Material elevated button around one label child, with the older event convention.
#include "component/widget/ButtonFamily.h"

class RaisedButtonT final : public Descriptor<RaisedButtonT> {
public:
    RaisedButtonT();

    FunTypeKey onPressed;
    FunTypeKey onLongPress;
    // The cursor and the colours are not named in this class's own source: colourKeys gets the key
    // table and look gets the whole descriptor, so rename these fields together with those
    // helpers.
    std::optional<kit::MouseCursor> mouseCursor;
    std::optional<kit::Color> textColor;
    std::optional<kit::Color> disabledTextColor;
    std::optional<kit::Color> color;
    std::optional<kit::Color> disabledColor;
    std::optional<kit::Color> focusColor;
    std::optional<kit::Color> hoverColor;
    std::optional<kit::Color> highlightColor;
    std::optional<kit::Color> splashColor;
    std::optional<double> elevation;
    std::optional<double> focusElevation;
    std::optional<double> hoverElevation;
    std::optional<double> highlightElevation;
    std::optional<double> disabledElevation;
    std::optional<kit::EdgeInsets> padding;
    std::optional<bool> autofocus = false;
    ComponentRef child;

    static KeyTable<RaisedButtonT> describe();
    KeyValueTypes getKeyValueType(ComponentKeyType which) const override;
    kit::WidgetRef build() override;
};
