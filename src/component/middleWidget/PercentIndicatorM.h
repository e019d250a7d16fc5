#pragma once
// The percent indicators' views: a ring or a bar covering a fraction from 0 to 1, optionally animated to each new
// value, with child views around and on it.
#include "kit/painting/Geometry.h"
#include "kit/rendering/RenderFlex.h"
#include "kit/widgets/Framework.h"

#include <functional>

// What both indicators share: the fraction, its animation and the rider at the progress point.
struct PercentRun {
    double percent = 0;
    bool animation = false;
    std::int64_t animationDuration = 500; // milliseconds
    bool animateFromLastPercent = false;
    bool restartAnimation = false;
    bool addAutomaticKeepAlive = true;
    std::function<void()> onAnimationEnd{};
    kit::WidgetRef widgetIndicator{};
};

struct CircularPercentIndicatorMProps {
    kit::KeyRef key{};
    PercentRun run{};
    double lineWidth = 5;
    double startAngle = 0; // degrees clockwise from the top
    double radius = 60;
    kit::Color fillColor{0x00000000};
    kit::Color backgroundColor{0xFFB8C7CB};
    kit::Color progressColor{0xFFF44336};
    double backgroundWidth = -1; // negative: the line width
    bool reverse = false;
    kit::WidgetRef header{};
    kit::WidgetRef footer{};
    kit::WidgetRef center{};
};
class CircularPercentIndicatorM : public kit::PropsWidget<kit::StatefulWidget, CircularPercentIndicatorMProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

struct LinearPercentIndicatorMProps {
    kit::KeyRef key{};
    PercentRun run{};
    kit::Color fillColor{0x00000000};
    double lineHeight = 5;
    std::optional<double> width{}; // none: what the row leaves
    kit::Color backgroundColor{0xFFB8C7CB};
    kit::Color progressColor{0xFFF44336};
    bool isRTL = false;
    kit::EdgeInsets padding{};
    kit::MainAxisAlignment alignment = kit::MainAxisAlignment::start;
    kit::WidgetRef leading{};
    kit::WidgetRef trailing{};
    kit::WidgetRef center{};
};
class LinearPercentIndicatorM : public kit::PropsWidget<kit::StatefulWidget, LinearPercentIndicatorMProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};

namespace percent_indicator {
// Empty for a fraction the indicators draw, else the message that explains the refusal.
QString refusal(double percent);
} // namespace percent_indicator
