#pragma once
// The long-lived working object of one series: its points, axes, colour and the values animations start from.
// The chart state keeps one per series across chart widgets.

#include "charts/chart/axis/ChartAxis.h"
#include "charts/chart/chart_series/SeriesSettings.h"
#include "kit/painting/Canvas.h"

#include <array>
#include <map>
#include <unordered_map>

namespace charts {

class ChartSegment;
class BarSegment;
class PixelRects;
class SplineSegment;

// What a segment's reset leaves: nothing, or what binding it to its renderer sets again at once (its series, points
// and paints), whose counts a pooled segment then neither drops nor takes again.
enum class SegmentKeep { nothing, bound };

// One tooltip entry of a point: where it hit-tests and points to, and its texts.
struct TooltipRegion {
    kit::Rect region{};
    kit::Offset anchor{};
    const CartesianChartPoint* point = nullptr;
    QString xText{}, yText{}, seriesName{}, last{};
};

class ChartSeriesRenderer {
public:
    virtual ~ChartSeriesRenderer() = default;
    std::optional<QString> seriesName{};
    std::optional<bool> visible{};
    bool needsRepaint = true;
};

class CartesianSeriesRenderer : public ChartSeriesRenderer {
public:
    std::optional<QString> seriesType{};
    std::optional<bool> isRectSeries{};
    // The two control points, in value space, of the piece that starts at each point, and the version of the point
    // values they were found from: they stand while those do.
    std::vector<std::array<kit::Offset, 2>> segmentControlPoints{};
    std::optional<std::uint64_t> controlPointsVersion{};
    // The segments of the latest paint, in drawing order and so by ascending segment index.
    std::vector<std::shared_ptr<ChartSegment>> segments{};
    // Segment objects kept for the next paint, which takes those that nothing else holds any more.
    std::vector<std::shared_ptr<ChartSegment>> segmentPool{};
    size_t segmentPoolUsed = 0;
    SeriesRef oldSeries{};
    SeriesRef series{};
    std::shared_ptr<PointList> dataPoints = std::make_shared<PointList>();
    std::shared_ptr<const PointList> oldDataPoints = std::make_shared<const PointList>();
    AxisRef xAxis{};
    AxisRef yAxis{};
    std::optional<Num> minimumX{}, maximumX{}, minimumY{}, maximumY{};
    std::optional<kit::Color> seriesColor{};
    const KuCartesianChart* chart = nullptr;
    std::optional<std::vector<kit::Path>> markerShapes{};
    std::optional<std::vector<kit::Path>> markerShapes2{};
    std::optional<Num> minDelta{};
    // The axes' pixel mapping, read once for the points of one paint; absent outside a paint.
    std::optional<PixelMapping> paintMapping{};
    bool needAnimateElements = false;
    bool outsideRegions = false;
    // The tooltip entries of the latest paint, in point order; absent when no paint has reset it.
    std::optional<std::vector<TooltipRegion>> regions{};

    // What a series' picture is made from beside its points, settings and colour: the axes' scales, the plot
    // rectangle and the theme's brightness. A legend toggle that leaves them as the latest whole paint had them
    // keeps that paint's picture, placement, segments and tooltip entries.
    struct PaintedLook {
        PixelMapping::Scale x{nullptr}, y{nullptr};
        // The x range's end, which bounds the points drawn.
        double xMaximum = 0;
        bool transposed = false;
        kit::Rect clip{};
        bool light = true;
        const PointList* points = nullptr;
        size_t count = 0;
        bool operator==(const PaintedLook& other) const;
    };
    PaintedLook lookOf(const KuCartesianChart& chart) const;
    // The look of the latest paint that drew the series whole; none after a paint that animated or drew nothing.
    std::optional<PaintedLook> paintedLook{};
    // Whether this build keeps the latest picture rather than painting again.
    bool keepsPicture = false;

    // "bar" or "spline".
    virtual QString typeTag() const = 0;
    bool isBar() const { return typeTag().contains(u"bar"); }
    // Fills a point whose y is absent; `index` is its data index.
    virtual void calculateEmptyPointValue(int index, CartesianChartPoint& point);
    // Whether a point differs from the matching point of the previous chart.
    bool findChangesInPoint(const CartesianChartPoint& point, const CartesianChartPoint& oldPoint) const;
    // The segment of the latest paint with that segment index, or none.
    ChartSegment* segmentAt(int segmentIndex) const;
    // A cleared segment of kind S for this paint: a pooled one that no one else holds, or a new one; `keep` as the
    // segment's reset takes it.
    template <class S> std::shared_ptr<S> takeSegment(SegmentKeep keep = SegmentKeep::nothing);

    // What paints read of the x values of the current point list, found in one pass once per list.
    struct XOrder {
        // Every point has an x value and none is below the one before it.
        bool ascending = true;
        // The points that have an x value, the first of those, and whether those ascend.
        size_t valued = 0;
        double first = 0;
        bool valuedAscending = true;
        // The smallest non-zero distance between neighbouring x values when those ascend; infinite without one.
        double smallestStep = 0;
    };
    const XOrder& xOrder() const;

    // The x and y values of the current point list as doubles, NaN where a point has none.
    struct PointValues {
        std::vector<double> xs{}, ys{};
        // Empties them, with room for `count` points.
        void reset(size_t count);
        void add(const CartesianChartPoint& point);
    };
    // Those values: taken by processing as it makes the list, while each point is in cache, so that a paint of a
    // large series need not stream through its points for them; read from the points for a list made otherwise.
    const PointValues& pointValues() const;
    // Counts the times those values were taken afresh: as long as it stays, so do they.
    std::uint64_t pointValuesVersion() const { return valuesVersion_; }
    // Processing tells of the list it makes: before its first point, after each point is complete, after the last.
    void startPointValues(size_t count);
    void addPointValues(const CartesianChartPoint& point);
    void finishPointValues();
    // Forgets the values and the order taken of the list, for its points' values are to be found again in place.
    void forgetPointValues();

private:
    static void addToOrder(XOrder& order, double& previous, const CartesianChartPoint& point);
    bool isCurrentList(const std::weak_ptr<const PointList>& list, size_t size) const;
    mutable XOrder xOrder_{};
    mutable std::weak_ptr<const PointList> xOrderList_{};
    mutable size_t xOrderSize_ = 0;
    mutable PointValues values_{};
    mutable std::weak_ptr<const PointList> valuesList_{};
    mutable size_t valuesSize_ = 0;
    mutable std::uint64_t valuesVersion_ = 0;
    // The order of the list being made, and its last x value.
    XOrder making_{};
    double makingPrevious_ = 0;
};

class XyDataSeriesRenderer : public CartesianSeriesRenderer {
public:
    // The regions, locations and tooltip entries of the points from `from` to `to`, in order; a region is kept once
    // made for this layout.
    void calculateRegions(const KuCartesianChart& chart, int seriesIndex, size_t from, size_t to);

private:
    // What every bar of a paint is placed by: its side-by-side extent, the value it grows from and the axes' sense.
    struct BarPlacement {
        VisibleRange side;
        Num base;
        bool inversed = false;
        bool transposed = false;
    };
    BarPlacement barPlacement(const KuCartesianChart& chart);
    static void placeBar(CartesianChartPoint& point, const BarPlacement& placement, const PixelMapping& mapping);
    void calculatePathSeriesRegion(CartesianChartPoint& point, int pointIndex, const PixelMapping& mapping);
    void calculateTooltipRegion(const CartesianChartPoint& point, int seriesIndex);
};

class BarSeriesRenderer : public XyDataSeriesRenderer {
public:
    QString typeTag() const override;
    int sideBySidePosition = 0;
    int sideBySideCount = 0;
    // The side-by-side extent and the rectangles kept at a legend toggle, found once per paint: both depend on
    // the whole chart, not on the point.
    std::optional<VisibleRange> paintSideBySide{};
    std::optional<std::unordered_map<int, kit::Rect>> paintPreviousRects{};
    // What the bars of the paint at hand are filled through, straight into the pixels where it can.
    PixelRects* paintRects = nullptr;
    // Makes, colours and keeps the bar of the point at `pointIndex`; it lives in `segments`.
    BarSegment& addSegment(size_t pointIndex, int segmentIndex, int seriesIndex, double animation);
    void customizeSegment(BarSegment& segment) const;
};

class SplineSeriesRenderer : public XyDataSeriesRenderer {
public:
    QString typeTag() const override;
    std::vector<kit::Offset> currentControlPoints{};
    // Makes, measures and colours the piece between two points; it lives in `segments`.
    SplineSegment& addSegment(size_t first, size_t next, int segmentIndex, int seriesIndex, double animation);
    void customizeSegment(SplineSegment& segment) const;
};

using RendererRef = std::shared_ptr<CartesianSeriesRenderer>;

// Where the bars of one series stand within their category, in x-value units around the point's x value.
VisibleRange calculateSideBySideInfo(BarSeriesRenderer& renderer, const KuCartesianChart& chart);
// The visible bar series of the chart, through its axes.
std::vector<CartesianSeriesRenderer*> findRectSeriesCollection(const KuCartesianChart& chart);
// The smallest distance between neighbouring x values of the visible series; 1 when there is none.
Num calculateMinPointsDelta(const ChartAxis& axis, const std::vector<RendererRef>& renderers);

} // namespace charts
