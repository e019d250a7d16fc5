#pragma once
// The trackball's found points and their drawing: a guide line and a box with a nose per point.

#include "base/Clock.h"
#include "charts/chart/user_interaction/Behaviors.h"
#include "kit/painting/Geometry.h"

namespace kit {
class Canvas;
struct TextStyle;
} // namespace kit

namespace charts {

struct CartesianChartPoint;
struct KuChartThemeData;

// One piece of text in a trackball box, at its top-left corner.
struct TrackballTextRun {
    QString text{};
    kit::Offset at{};
    bool bold = false;
    bool operator==(const TrackballTextRun&) const = default;
};

struct ChartPointInfo {
    QString label{};
    int dataPointIndex = 0;
    CartesianSeriesRenderer* seriesRenderer = nullptr;
    const CartesianChartPoint* chartDataPoint = nullptr;
    double xPosition = 0;
    double yPosition = 0;
    QString header{};
};

class TrackballPainter : public ChartHideTimerHolder {
public:
    explicit TrackballPainter(const KuCartesianChart* chart)
        : chart(chart) {}
    const KuCartesianChart* chart;
    base::ScopedTimer hideTimer{};
    std::vector<ChartPointInfo> chartPointInfo{};
    bool hidden = false;
    // The box of the last point drawn, for tests of its placement.
    kit::Rect lastBox{};
    // The lines of the last box drawn and the texts they were drawn as.
    std::vector<QString> labelLines{};
    std::vector<TrackballTextRun> textRuns{};
    bool noseOnTheRight = false;
    // Kept for the painter's life: a chart's format and series kinds do not change while it lives.
    bool rectSeries = false;
    bool xOnly = false;
    bool colonInFormat = true;
    // Group box state: a separator under the header, and a header holding ":".
    bool separator = true;
    bool colonInHeader = false;

    void cancelTimer() override { hideTimer.cancel(); }
    // The points at a plot-area position, one per series at the nearest x.
    void generateAllPoints(kit::Offset position, TrackballBehavior& behavior);
    void drawTrackball(kit::Canvas& canvas, const TrackballBehavior& behavior, const KuChartThemeData& theme);

private:
    struct BoxContent {
        kit::Size size{};
        kit::Offset anchor{};
    };
    // Keeps only the points whose band or row holds the pointer.
    void validateNearestPoints(double leastX, kit::Offset at, const TrackballBehavior& behavior);
    BoxContent tooltipContent(size_t index, const TrackballBehavior& behavior, const kit::TextStyle& style);
    // Splits the lines into texts of their weights, stacked in the box.
    std::vector<TrackballTextRun> boxTextRuns(const kit::Rect& box, const kit::TextStyle& style);
};

// Where a trackball box of content `size` goes beside its anchor, and where its nose points.
struct TrackballBoxPlacement {
    kit::Rect box{};
    kit::Offset nose{};
    bool above = false;
    bool noseOnTheRight = false;
};

// `rectSeries`: a bar was drawn, so the box stands centred over or under the anchor; `group`: one box for all
// points. `noseOnTheRight` is the side kept from the box before, for anchors outside both edge zones.
TrackballBoxPlacement calculateTrackballRect(kit::Size size, kit::Offset anchor, bool rectSeries, bool group,
                                             const kit::Rect& plot, bool noseOnTheRight);

// The label of a found point: its y in the axis format, or the format with "point.x" and "point.y" filled in.
QString getTrackballLabelText(const CartesianChartPoint& point, const CartesianSeriesRenderer& renderer,
                              const std::optional<QString>& format, const QString& seriesName);

} // namespace charts
