#pragma once
// A fraction from 0 to 1 as an arc over a ring, with views above, below, inside and riding on it.
#include "component/widget/LayoutFamily.h"

class CircularPercentIndicatorT final : public Descriptor<CircularPercentIndicatorT> {
public:
    CircularPercentIndicatorT();

    std::optional<double> percent = 0.0;
    std::optional<double> lineWidth = 5.0;
    std::optional<double> startAngle = 0.0;
    std::optional<double> radius = 60.0;
    std::optional<kit::Color> fillColor = kit::Color(0x00000000);
    std::optional<kit::Color> backgroundColor = kit::Color(0xFFB8C7CB);
    std::optional<kit::Color> progressColor;
    std::optional<double> backgroundWidth = -1.0;
    std::optional<bool> animation = false;
    std::optional<std::int64_t> animationDuration = 500;
    ComponentRef header;
    ComponentRef footer;
    ComponentRef center;
    std::optional<bool> addAutomaticKeepAlive = true;
    // Kept and reported only: without an arc type there is no arc background to colour.
    std::optional<kit::Color> arcBackgroundColor;
    std::optional<bool> animateFromLastPercent = false;
    std::optional<bool> reverse = false;
    std::optional<bool> restartAnimation = false;
    ComponentRef widgetIndicator;
    // Kept and reported only: the ring draws no gradient.
    std::optional<bool> rotateLinearGradient = false;

    static KeyTable<CircularPercentIndicatorT> describe();
    kit::WidgetRef build() override;
};
