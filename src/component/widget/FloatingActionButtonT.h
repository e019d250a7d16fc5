/*
 * Stores the button's settings and declares how they are keyed and built; colours and elevations
 * start empty, and only the flags have a starting value.
 */
#pragma once
// A Material floating action button around the child in the slot "child"; every stored setting goes to the
// button.
#include "component/staticConst/MouseCursor.h"
#include "component/widget/LayoutFamily.h"

class FloatingActionButtonT final : public Descriptor<FloatingActionButtonT> {
public:
    FloatingActionButtonT();

    ComponentRef child;
    std::optional<QString> tooltip;
    std::optional<kit::Color> foregroundColor;
    std::optional<kit::Color> backgroundColor;
    std::optional<kit::Color> focusColor;
    std::optional<kit::Color> hoverColor;
    std::optional<kit::Color> splashColor;
    // Empty is not the same as 0 here: 0 is passed to the button as a chosen elevation, empty as
    // no choice.
    std::optional<double> elevation;
    std::optional<double> focusElevation;
    std::optional<double> hoverElevation;
    std::optional<double> highlightElevation;
    std::optional<double> disabledElevation;
    std::optional<kit::MouseCursor> mouseCursor;
    // A script or document may still make these flags null, and build then reads them as false
    // again.
    std::optional<bool> mini = false;
    std::optional<bool> autofocus = false;
    std::optional<bool> isExtended = false;

    static KeyTable<FloatingActionButtonT> describe();
    kit::WidgetRef build() override;
};
