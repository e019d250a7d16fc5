#pragma once
// Painting a pie series and its data labels, and the hit test of its wedges.

#include "charts/circular_chart/renderer/CircularSeries.h"

namespace kit {
class Canvas;
class Path;
} // namespace kit

namespace charts {

// One wedge as drawn at an animation value: none when nothing is drawn.
struct DrawnAngles {
    double start = 0;
    double end = 0;
};

// The drawn angles of render point `index`, animated from `old` (or from nothing); moves `runningAngle` on.
std::optional<DrawnAngles> renderPoint(const CircularSeriesRenderer& renderer, size_t index, const ChartPoint* old,
                                       double& runningAngle, double v,
                                       const std::vector<ChartPoint>* previousRenderPoints);

// The outline between two radii from a start to an end angle in radians; the inner start point only once the
// series animation is over.
kit::Path getArcPath(double innerRadius, double outerRadius, kit::Offset center, double startRadians, double endRadians,
                     bool animationCompleted);

struct PiePaintInput {
    CircularSeriesRenderer* renderer = nullptr;
    const CircularChartInteractionState* state = nullptr;
    int seriesIndex = 0;
    // The series animation's value; none without an animation.
    std::optional<double> animationValue{};
    bool animationCompleted = true;
    // The points to animate from, by render index, and the previous render points that anchor a returning wedge.
    const std::vector<ChartPoint>* oldPoints = nullptr;
    const std::vector<ChartPoint>* previousRenderPoints = nullptr;
};

// Draws every wedge and rebuilds the renderer's hit regions.
void paintPieSeries(kit::Canvas& canvas, const PiePaintInput& input);

// The region under a position, or none; the last region that passes wins.
std::optional<Region> getPointRegion(kit::Offset position, const CircularSeriesRenderer& renderer);

struct CircularLabelInput {
    CircularSeriesRenderer* renderer = nullptr;
    kit::Rect chartAreaRect{};
    bool darkTheme = false;
    // The label animation's value.
    double opacity = 1;
};

// Places and draws the labels of the series inside their wedges or outside at the end of a connector.
void renderCircularDataLabels(kit::Canvas& canvas, const CircularLabelInput& input);

// The text colour of a label from where it was drawn at the last paint.
kit::Color getCircularDataLabelColor(const ChartPoint& point, const DataLabelSettings& settings, bool darkTheme);

} // namespace charts
