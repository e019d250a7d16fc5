#pragma once
// The drawn pieces of a cartesian series: one bar per point, one spline piece between two points.

#include "charts/chart/chart_series/CartesianSeriesRenderer.h"

#include <typeinfo>

namespace charts {

// A paint held by reference: the thousands of segments of one paint take the same few paints, and a copy of each
// in every segment made the pooled segments too large to stay in cache.
class SharedPaint {
public:
    SharedPaint() = default;
    SharedPaint(const kit::Paint& paint)
        : paint_(std::make_shared<const kit::Paint>(paint)) {}
    explicit operator bool() const { return paint_ != nullptr; }
    const kit::Paint& operator*() const { return *paint_; }
    const kit::Paint* operator->() const { return paint_.get(); }
    kit::Paint value_or(const kit::Paint& fallback) const { return paint_ ? *paint_ : fallback; }
    void reset() { paint_.reset(); }

private:
    std::shared_ptr<const kit::Paint> paint_{};
};

class ChartSegment {
public:
    virtual ~ChartSegment() = default;
    kit::Color fillColor{};
    kit::Color strokeColor{};
    double strokeWidth = 0;
    SharedPaint fillPaint{}, strokePaint{};
    SharedPaint savedFillPaint{}, savedStrokePaint{};
    SeriesRef series{};
    SeriesRef previousSeries{};
    // Live while the renderers that made and preceded the segment serve the chart.
    CartesianSeriesRenderer* seriesRenderer = nullptr;
    CartesianSeriesRenderer* previousSeriesRenderer = nullptr;
    double animationValue = 1;
    std::optional<kit::RRect> shapeRect{};
    int segmentIndex = 0;
    int seriesIndex = 0;
    std::optional<bool> previousSeriesShown{};
    std::optional<kit::Rect> previousRect{};
    const KuCartesianChart* chart = nullptr;

    virtual void onPaint(kit::Canvas& canvas) = 0;
    // Back to the state of a new segment, field by field: a pooled segment is taken again for every drawn point of
    // every paint, and building a whole new one to assign from costs more than the drawing.
    void reset() { reset(SegmentKeep::nothing); }
    virtual void reset(SegmentKeep keep);
    // The fields that every kind of segment takes from the renderer that makes it.
    void bind(CartesianSeriesRenderer& renderer, int seriesIndex, int segmentIndex, double animation);
};

class BarSegment : public ChartSegment {
public:
    std::shared_ptr<const PointList> points{};
    size_t pointIndex = 0;
    kit::Paint trackFillPaint{}, trackStrokePaint{};
    std::optional<CartesianChartPoint> previousPoint{};

    const CartesianChartPoint& point() const { return (*points)[pointIndex]; }
    using ChartSegment::reset;
    void reset(SegmentKeep keep) override;
    void onPaint(kit::Canvas& canvas) override;
    // The rectangle drawn for the current animation value; none when nothing is drawn.
    std::optional<kit::Rect> animatedRect() const;
};

class SplineSegment : public ChartSegment {
public:
    double startX = 0, startY = 0, endX = 0, endY = 0;
    double control1X = 0, control1Y = 0, control2X = 0, control2Y = 0;
    std::shared_ptr<const PointList> points{};
    size_t startIndex = 0, endIndex = 0;
    ChartLocation startLocation{}, endLocation{};
    kit::Rect plotRect{};
    std::optional<double> previousStartX{}, previousStartY{}, previousEndX{}, previousEndY{};
    std::optional<double> previousControl1X{}, previousControl1Y{}, previousControl2X{}, previousControl2Y{};
    std::optional<bool> needAnimate{};
    // Set by straighten().
    bool straight = false;

    const CartesianChartPoint& startPoint() const { return (*points)[startIndex]; }
    const CartesianChartPoint& endPoint() const { return (*points)[endIndex]; }
    using ChartSegment::reset;
    void reset(SegmentKeep keep) override;
    void calculateSegmentPoints();
    // A straight piece, for points that stand for the column of points between them.
    void straighten();
    // Where a piece whose previous coordinates were not numbers lay on the previous axes, when those moved.
    void placeOnOldAxes();
    // The piece as drawn now, moving from its previous shape after an update: its start, control points and end,
    // and whether it is drawn as a line; none for a piece not drawn.
    struct Shape {
        double startX, startY, control1X, control1Y, control2X, control2Y, endX, endY;
        bool line;
    };
    std::optional<Shape> shapeNow();
    // Adds the piece as drawn now to `path` (a kit::Path, or what takes its moveTo, lineTo and cubicTo), on from its
    // current point when `continues`; false for none.
    template <class P> bool appendTo(P& path, bool continues) {
        const std::optional<Shape> s = shapeNow();
        if (!s) return false;
        if (!continues) path.moveTo(s->startX, s->startY);
        if (s->line)
            path.lineTo(s->endX, s->endY);
        else
            path.cubicTo(s->control1X, s->control1Y, s->control2X, s->control2Y, s->endX, s->endY);
        return true;
    }
    void onPaint(kit::Canvas& canvas) override;
};

// Marks an initially selected point in the selection's list; never drawn.
class ColumnSegment : public ChartSegment {
public:
    void onPaint(kit::Canvas&) override {}
};

// Values taken in turn, starting over at the end.
class CircularIntervalList {
public:
    explicit CircularIntervalList(std::vector<double> values)
        : values_(std::move(values)) {}
    double next();

private:
    std::vector<double> values_;
    size_t index_ = 0;
};

// Whether a line with these dash and gap lengths is drawn solid: when it has none or a gap length is 0.
bool isSolid(const std::vector<double>& dashArray);
// Solid when a gap length is 0, else cut into dashes and gaps along the path.
void drawDashedLine(kit::Canvas& canvas, const std::vector<double>& dashArray, kit::Paint paint, const kit::Path& path);
std::optional<kit::Path> dashPath(const std::optional<kit::Path>& source, CircularIntervalList& intervals);
kit::Path dashedBorder(const CartesianChartPoint& point);

} // namespace charts

namespace charts {

template <class S> std::shared_ptr<S> CartesianSeriesRenderer::takeSegment(SegmentKeep keep) {
    if (segmentPoolUsed < segmentPool.size()) {
        std::shared_ptr<ChartSegment>& slot = segmentPool[segmentPoolUsed++];
        // The kind is told by its type alone: a cast that searches the class tree cost more than the reset.
        const ChartSegment& held = *slot;
        if (slot.use_count() == 1 && typeid(held) == typeid(S)) {
            auto reused = std::static_pointer_cast<S>(slot);
            reused->reset(keep);
            return reused;
        }
        auto made = std::make_shared<S>();
        slot = made;
        return made;
    }
    auto made = std::make_shared<S>();
    segmentPool.push_back(made);
    ++segmentPoolUsed;
    return made;
}

} // namespace charts
