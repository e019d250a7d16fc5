#pragma once
// A ticker line: one text and a gap repeat along an axis and move at a set speed, in cycles that may speed up,
// slow down, pause and stop after a number of rounds; the edges may fade.
#include "kit/animation/Curves.h"
#include "kit/painting/Geometry.h"
#include "kit/text/TextStyle.h"
#include "kit/widgets/Basic.h"

namespace kit {

struct MarqueeProps {
    KeyRef key{};
    QString text{};
    std::optional<TextStyle> style{};
    TextDirection textDirection = TextDirection::ltr;
    Axis scrollAxis = Axis::horizontal;
    // start, end and center place the line across the axis; any other leaves it where the parent puts it.
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    double blankSpace = 0;
    // Logical pixels per second; negative moves the other way, zero not at all.
    double velocity = 50;
    Duration startAfter{};
    Duration pauseAfterRound{};
    std::optional<int> numberOfRounds{};
    bool showFadingOnlyWhenScrolling = true;
    double fadingEdgeStartFraction = 0;
    double fadingEdgeEndFraction = 0;
    double startPadding = 0;
    Duration accelerationDuration{};
    CurveRef accelerationCurve{};
    Duration decelerationDuration{};
    CurveRef decelerationCurve{};
};

class Marquee : public PropsWidget<StatefulWidget, MarqueeProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

// Where the line stands `elapsed` after its first frame: the distance moved within the current cycle (0 at the
// resting position, up to one text length and gap) and whether it is moving.
struct MarqueePosition {
    double offset = 0;
    bool scrolling = false;
    int roundsDone = 0;
};
MarqueePosition marqueePositionAt(const MarqueeProps& props, double period, Duration elapsed);

} // namespace kit
