#pragma once
// Gives one child the toolkit's ink response: ripple, pressed highlight, hover and focus fills, and eight script
// events for taps, highlight, hover and focus.
#include "component/staticConst/MouseCursor.h"
#include "component/widget/LayoutFamily.h"

class InkWellT final : public Descriptor<InkWellT> {
public:
    InkWellT();

    ComponentRef child;
    std::optional<kit::MouseCursor> mouseCursor;
    std::optional<kit::Color> focusColor;
    std::optional<kit::Color> hoverColor;
    std::optional<kit::Color> highlightColor;
    std::optional<kit::Color> splashColor;
    std::optional<double> radius;
    std::optional<kit::BorderRadius> borderRadius;
    std::optional<bool> enableFeedback = true;
    std::optional<bool> excludeFromSemantics = false;
    std::optional<bool> canRequestFocus = true;
    std::optional<bool> autofocus = false;

    static KeyTable<InkWellT> describe();
    kit::WidgetRef build() override;
};
