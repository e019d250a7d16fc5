#pragma once
// The trackball's found points and their drawing: a guide line and a box with a nose per point.

#include "base/Clock.h"
#include "charts/chart/user_interaction/Behaviors.h"
#include "kit/painting/Geometry.h"

namespace kit {
class Canvas;
}

namespace charts {

struct CartesianChartPoint;
struct KuChartThemeData;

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
    bool noseOnTheRight = false;

    void cancelTimer() override { hideTimer.cancel(); }
    // The points at a plot-area position, one per series at the nearest x.
    void generateAllPoints(kit::Offset position, TrackballBehavior& behavior);
    void drawTrackball(kit::Canvas& canvas, const TrackballBehavior& behavior, const KuChartThemeData& theme);
};

// The label of a found point: its y in the axis format, or the format with "point.x" and "point.y" filled in.
QString getTrackballLabelText(const CartesianChartPoint& point, const CartesianSeriesRenderer& renderer,
                              const std::optional<QString>& format, const QString& seriesName);

} // namespace charts
