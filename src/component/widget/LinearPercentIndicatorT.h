#pragma once
// A fraction from 0 to 1 as a filled bar in a row between two views, with views centred and riding on it.
#include "component/widget/LayoutFamily.h"

#include "kit/rendering/RenderFlex.h"

class LinearPercentIndicatorT final : public Descriptor<LinearPercentIndicatorT> {
public:
    LinearPercentIndicatorT();

    std::optional<kit::Color> fillColor = kit::Color(0x00000000);
    std::optional<double> percent = 0.0;
    std::optional<double> lineHeight = 5.0;
    std::optional<double> width;
    std::optional<kit::Color> backgroundColor = kit::Color(0xFFB8C7CB);
    std::optional<kit::Color> progressColor;
    std::optional<bool> animation = false;
    std::optional<std::int64_t> animationDuration = 500;
    std::optional<bool> animateFromLastPercent = false;
    std::optional<bool> isRTL = false;
    ComponentRef leading;
    ComponentRef trailing;
    ComponentRef center;
    std::optional<bool> addAutomaticKeepAlive = true;
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets::symmetric(10, 0);
    std::optional<kit::MainAxisAlignment> alignment = kit::MainAxisAlignment::start;
    // Kept and reported only: the bar draws no gradient.
    std::optional<bool> clipLinearGradient = false;
    std::optional<bool> restartAnimation = false;
    ComponentRef widgetIndicator;

    static KeyTable<LinearPercentIndicatorT> describe();
    kit::WidgetRef build() override;
};
