/*
 * Holds the button's settings as optionals, so that an unset one can be told from a chosen value;
 * describe ties them to their keys and build turns them into a view.
 */
#pragma once
// The flat push button: a Material text button around one label child.
#include "component/widget/ButtonFamily.h"

class FlatButtonT final : public Descriptor<FlatButtonT> {
public:
    FlatButtonT();

    std::optional<kit::MouseCursor> mouseCursor;
    std::optional<kit::Color> textColor;
    std::optional<kit::Color> disabledTextColor;
    std::optional<kit::Color> color;
    std::optional<kit::Color> disabledColor;
    std::optional<kit::Color> focusColor;
    std::optional<kit::Color> hoverColor;
    std::optional<kit::Color> highlightColor;
    std::optional<kit::Color> splashColor;
    std::optional<kit::EdgeInsets> padding;
    std::optional<bool> autofocus = false;
    ComponentRef child;
    // These two are lower bounds, not a fixed size: build uses them only for the look's minimum
    // size.
    std::optional<double> height;
    std::optional<double> minWidth;

    static KeyTable<FlatButtonT> describe();
    kit::WidgetRef build() override;
};
