#pragma once
// The painters of the series layers: bars and spline lines with their markers, both animated.

#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_segment/ChartSegment.h"

#include <QtGui/QTransform>

#include <limits>

class QImage;

namespace charts {

struct SeriesPainterInputs {
    ChartRef chart{};
    std::shared_ptr<CartesianSeriesRenderer> renderer{};
    bool needsRepaint = true;
    std::shared_ptr<kit::Animation<double>> seriesAnimation{};
    std::shared_ptr<kit::Animation<double>> elementAnimation{};
    std::shared_ptr<KuCartesianChartState::PainterKey> painterKey{};
    std::shared_ptr<IntNotifier> repaint{};
};

class SeriesPainter : public kit::CustomPainter {
public:
    explicit SeriesPainter(SeriesPainterInputs inputs);
    bool shouldRepaint(const kit::CustomPainter&) const override { return in_.needsRepaint; }

protected:
    int seriesIndex() const { return in_.painterKey ? in_.painterKey->index : 0; }
    double animationValue() const;
    // The per-paint reset of the renderer: chart, kind, tooltip entries, segments and colour.
    void storeSeriesProperties() const;
    // The markers, over the clip grown by 8 so that markers on the edge show whole.
    void renderSeriesElements(kit::Canvas& canvas) const;
    // For a canvas that only gathers bounds: draws the box the series stays within instead of the series; true then.
    bool measuredOnly(kit::Canvas& canvas) const;
    // Saves the canvas and resets the renderer for this paint; false for a hidden series, which draws nothing.
    bool beginPaint(kit::Canvas& canvas) const;
    // Restores the canvas, draws the markers once the bars or lines are far enough and completes the painter key.
    void finishPaint(kit::Canvas& canvas, double value) const;
    SeriesPainterInputs in_;
};

class BarChartPainter : public SeriesPainter {
public:
    using SeriesPainter::SeriesPainter;
    void paint(kit::Canvas& canvas, kit::Size size) const override;
};

class SplineChartPainter : public SeriesPainter {
public:
    using SeriesPainter::SeriesPainter;
    void paint(kit::Canvas& canvas, kit::Size size) const override;
};

// Takes a line's pieces as a kit::Path does and gives the line as drawn where many of its points share pixel
// columns: curve pieces narrower than a pixel column go, with the rest of their column, into a line through the
// column's first, lowest, highest and last points, so that the column is one stroke down and up rather than many
// overlapping ones; wider pieces stay as they are. The pieces come straight from the segments: a path of them, made
// only to be read back, cost more than the joining.
class ColumnJoiner {
public:
    ColumnJoiner(const QTransform& toDevice, bool transposed);
    // What a painter path keeps of what it is given, so that the joined line is the one the path would give: a
    // point within its range, a move in place of a move just before, no line to where it stands, no curve that
    // stays on one point.
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
    kit::Path finish();

private:
    static bool valid(QPointF p);
    // A path given a line or curve first starts it at the origin.
    void start();
    double along(QPointF p) const;
    double across(QPointF p) const { return transposed_ ? p.x() : p.y(); }
    void close();
    void open(QPointF p);
    void add(QPointF p);

    // The open column: its index, and its lowest and highest points after the first, in the order they came.
    struct Column {
        double index = std::numeric_limits<double>::quiet_NaN();
        QPointF first, last, low, high;
        int lowAt = 0, highAt = 0, count = 0;
    };
    const QTransform toDevice_;
    const bool moved_, transposed_;
    kit::Path out_{};
    Column column_{};
    QPointF current_{};
    bool started_ = false;
};

// The painter for a series layer, chosen by the renderer's kind.
std::shared_ptr<const SeriesPainter> makeSeriesPainter(SeriesPainterInputs inputs);

// Control points, in value space, of every piece of a natural cubic spline through the series' points.
void calculateSplineAreaControlPoints(CartesianSeriesRenderer& renderer);
std::vector<double> naturalSpline(const std::vector<double>& xs, const std::vector<double>& ys);
// The same into `m`, with `u` to work in.
void naturalSpline(const std::vector<double>& xs, const std::vector<double>& ys, std::vector<double>& m,
                   std::vector<double>& u);

// The outline of a marker centred on a point; empty without a shape.
kit::Path getMarkerShapes(std::optional<DataMarkerType> type, kit::Offset centre, kit::Size size);
// The smallest rectangle that holds every pixel of a 32-bit image that is not clear (0); empty when all are.
QRect coveredPixels(const QImage& image);
// Whether a location lies in the rectangle, all rounded to whole pixels.
bool withInRect(ChartLocation location, const kit::Rect& rect);
void renderMarker(const MarkerSettings& settings, CartesianSeriesRenderer& renderer,
                  const kit::Animation<double>* animation, kit::Canvas& canvas, size_t index);

} // namespace charts
