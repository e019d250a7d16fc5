#pragma once
// The circular series: settings, processed points and the geometry pass that gives every point its angles,
// radii and centre for the space the circular chart offers.

#include "charts/chart/chart_series/SeriesSettings.h"
#include "charts/chart/user_interaction/Behaviors.h"
#include "charts/chart/utils/ChartValue.h"
#include "charts/common/ChartEnums.h"
#include "kit/painting/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace charts {

enum class Position { left, right };
enum class CornerStyle { bothFlat };

// The settings of one pie series. Sizes are percentage texts; angles whole degrees, 0 at the top, clockwise.
struct PieSeriesProps {
    SeriesData data{};
    std::function<std::optional<kit::Color>(int)> pointColorMapper{};
    std::function<std::optional<QString>(int)> dataLabelMapper{};
    DataLabelSettings dataLabelSettings{};
    int startAngle = 0;
    int endAngle = 360;
    QString radius = QStringLiteral("80%");
    QString innerRadius = QStringLiteral("50%");
    bool explode = false;
    std::optional<int> explodeIndex{};
    QString explodeOffset = QStringLiteral("10%");
    ActivationMode explodeGesture = ActivationMode::singleTap;
    bool enableSmartLabels = true;
    bool enableTooltip = true;
    double opacity = 1;
    double borderWidth = 0;
    kit::Color borderColor = kit::Color(0x00000000);
    EmptyPointSettings emptyPointSettings{};
    std::shared_ptr<SelectionSettings> selectionBehavior = std::make_shared<SelectionSettings>();
    std::vector<int> initialSelectedIndexes{};
    CornerStyle cornerStyle = CornerStyle::bothFlat;
    double animationDuration = 1500;
};

class PieSeries {
public:
    using Props = PieSeriesProps;
    explicit PieSeries(Props p)
        : props(std::move(p)) {}
    const Props props;
    QString seriesType() const { return QStringLiteral("pie"); }
};

using PieSeriesRef = std::shared_ptr<const PieSeries>;

// One processed point of a circular series.
struct ChartPoint {
    ChartValue x{};
    std::optional<Num> y{};
    double degree = 0;
    double startAngle = 0;
    double endAngle = 0;
    double midAngle = 0;
    std::optional<kit::Offset> center{};
    std::optional<QString> text{};
    kit::Color fill{};
    kit::Color strokeColor{};
    double strokeWidth = 0;
    double innerRadius = 0;
    double outerRadius = 0;
    bool isEmpty = false;
    bool isVisible = true;
    Position dataLabelPosition = Position::right;
    std::optional<ChartDataLabelPosition> renderPosition{};
    std::optional<kit::Rect> labelRect{};
    bool labelShiftedOutside = false;
    std::optional<kit::Color> pointColor{};
};

// The hit region of one painted wedge; angles are the point's final ones.
struct Region {
    int seriesIndex = 0;
    int pointIndex = 0;
    double startAngle = 0;
    double startRadians = 0;
    double endRadians = 0;
    double endAngle = 0;
    kit::Offset center{};
    double innerRadius = 0;
    double outerRadius = 0;
};

// What the series carries from one build of the chart to the next.
class CircularSeriesRenderer {
public:
    PieSeriesRef series{};
    QString seriesType = QStringLiteral("pie");
    bool needsRepaint = true;
    std::vector<ChartPoint> dataPoints{};
    std::vector<ChartPoint> renderPoints{};
    std::vector<ChartPoint> oldRenderPoints{};
    double sumOfPoints = 0;
    // Canvas degrees: 0 points right.
    int start = 0;
    int end = 0;
    int totalAngle = 0;
    double radius = 0;
    double innerRadius = 0;
    kit::Offset center{};
    std::vector<Region> pointRegions{};
};

// The chart state's part in the series passes: explode, selection and legend toggles outlive rebuilds.
struct CircularChartInteractionState {
    bool initialRender = true;
    bool widgetNeedUpdate = false;
    bool isLegendToggled = false;
    std::vector<int> explodedPoints{};
    // Whether `explodeIndex` was taken into `explodedPoints` already.
    bool explodeIndexTaken = false;
    std::vector<int> selectionData{};
    // Render indexes the legend switched off.
    std::vector<int> toggledPointIndexes{};
    std::function<void()> repaint{};
    void repaintChartElements() const {
        if (repaint) repaint();
    }
};

// The chart's series engine: runs the passes over the one visible series.
class CircularSeriesEngine {
public:
    std::vector<kit::Color> palette{};
    CircularChartInteractionState* state = nullptr;

    // Rebuilds the data points of the series from its data source.
    void findVisibleSeries(CircularSeriesRenderer& renderer) const;
    // Empty points, label texts, render points and their colours.
    void processDataPoints(CircularSeriesRenderer& renderer) const;
    // Sum, series angles, radius, origin and each point's angles and centre inside the chart area.
    void calculateAngleAndCenterPositions(CircularSeriesRenderer& renderer, const kit::Rect& containerRect,
                                          const kit::Rect& chartAreaRect, kit::Offset centerPercent = {50, 50}) const;
    // Explodes the region's point or restores it; at most one point is exploded by taps.
    void seriesPointExplosion(CircularSeriesRenderer& renderer, const Region& region) const;
    // Selects the region's point or clears the selection when it is the one selected.
    void seriesPointSelection(const CircularSeriesRenderer& renderer, const Region& region,
                              ActivationMode gesture) const;

    bool needExplode(int index, const PieSeries& series) const;
    kit::Offset findExplodeCenter(double midAngle, const CircularSeriesRenderer& renderer, double outerRadius) const;
};

// Canvas start, end and sweep of a series from its setting angles.
struct SeriesAngles {
    int start = 0;
    int end = 0;
    int totalAngle = 0;
};
SeriesAngles calculateSeriesAngles(int startAngle, int endAngle);

// The number of "30%" of `base`, or the text itself as a number; none for other texts.
std::optional<double> percentToValue(const QString& text, double base);
kit::Offset degreeToPoint(double degree, double distance, kit::Offset center);
Position findDataLabelPosition(double midAngle);
inline double degreesToRadians(double degree) {
    return degree * 0.017453292519943295;
}

} // namespace charts
