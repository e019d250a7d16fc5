#pragma once
// The settings of a cartesian series, fixed at construction, and the processed form of one data item.

#include "charts/chart/user_interaction/Behaviors.h"
#include "charts/chart/utils/Geometry.h"
#include "charts/common/ChartEnums.h"
#include "kit/painting/Decoration.h"
#include "kit/painting/Geometry.h"
#include "kit/text/TextStyle.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace charts {

class CartesianSeriesRenderer;

// Gives the raw value of the data item at an index.
using IndexMapper = std::function<ChartValue(int index)>;
template <class T> using ItemMapper = std::function<ChartValue(const T& item, int index)>;

// A creator's items with the mappers turned into index functions; the items are read when processing runs.
struct SeriesData {
    std::function<int()> length{};
    IndexMapper xValueMapper{};
    IndexMapper yValueMapper{};
    IndexMapper extraValueMapper{};

    template <class T>
    static SeriesData of(std::shared_ptr<const std::vector<T>> items, ItemMapper<T> x, ItemMapper<T> y,
                         ItemMapper<T> extra = {}) {
        SeriesData d;
        d.length = [items] { return items ? static_cast<int>(items->size()) : 0; };
        d.xValueMapper = [items, x](int i) { return x((*items)[static_cast<size_t>(i)], i); };
        d.yValueMapper = [items, y](int i) { return y((*items)[static_cast<size_t>(i)], i); };
        if (extra) d.extraValueMapper = [items, extra](int i) { return extra((*items)[static_cast<size_t>(i)], i); };
        return d;
    }
};

struct MarkerSettings {
    bool isVisible = true;
    double width = 8;
    double height = 8;
    DataMarkerType shape = DataMarkerType::circle;
    double borderWidth = 2;
    // Markers only while the points in view lie at least a marker's width (with its ring) apart: those of a dense
    // series would run together into one band.
    bool onlyWhereApart = false;
};

struct ConnectorLineSettings {
    std::optional<QString> length{};
    double width = 1;
    ConnectorType type = ConnectorType::line;
};

struct DataLabelSettings {
    bool isVisible = false;
    ChartDataLabelAlignment labelAlignment = ChartDataLabelAlignment::auto_;
    ChartDataLabelPosition labelPosition = ChartDataLabelPosition::inside;
    bool showZeroValue = true;
    bool useSeriesColor = false;
    ConnectorLineSettings connectorLineSettings{};

    // Fixed for every label.
    static constexpr ChartAlignment alignment = ChartAlignment::center;
    static kit::TextStyle textStyle();
    static constexpr double margin = 5;
    static constexpr double opacity = 1;
    static constexpr double borderRadius = 5;
    static constexpr kit::Color borderColor = kit::Color(0x00000000);
    static constexpr double borderWidth = 0;
    static constexpr LabelIntersectAction labelIntersectAction = LabelIntersectAction::hide;
    static constexpr int angle = 0;
};

struct EmptyPointSettings {
    kit::Color color = kit::Color(0xFF9E9E9E);
    kit::Color borderColor = kit::Color(0x00000000);
    double borderWidth = 0;
    EmptyPointMode mode = EmptyPointMode::gap;
};

class ChartSeries {
public:
    virtual ~ChartSeries() = default;
};

// What bar and spline series share. Each series gets its own empty-point and selection settings.
class CartesianSeries : public ChartSeries {
public:
    struct Props {
        SeriesData data{};
        std::optional<QString> name{};
        std::optional<double> width{};
        MarkerSettings markerSettings{};
        DataLabelSettings dataLabelSettings{};
        std::shared_ptr<SelectionSettings> selectionSettings{};
        SortingOrder sortingOrder = SortingOrder::none;
        double spacing = 0;
    };

    std::optional<QString> key{};
    SeriesData dataSource{};
    double width = 0;
    MarkerSettings markerSettings{};
    EmptyPointSettings emptyPointSettings{};
    DataLabelSettings dataLabelSettings{};
    std::optional<QString> name{};
    std::vector<double> dashArray{0, 0};
    double animationDuration = 1500;
    kit::Color borderColor = kit::Color(0x00000000);
    double borderWidth = 0;
    LegendIconType legendIconType = LegendIconType::seriesType;
    std::shared_ptr<SelectionSettings> selectionSettings{};
    double opacity = 1;
    SortingOrder sortingOrder = SortingOrder::none;
    bool isVisible = true;
    std::vector<int> initialSelectedIndexes{};

    int dataCount() const { return dataSource.length ? dataSource.length() : 0; }
    virtual std::shared_ptr<CartesianSeriesRenderer> createRenderer() const = 0;
    // "BarSeries" or "SplineSeries": the visible-series pass tells the kinds apart by it.
    virtual QString typeName() const = 0;

protected:
    CartesianSeries(Props p, double defaultWidth);
};

class XyDataSeries : public CartesianSeries {
protected:
    using CartesianSeries::CartesianSeries;
};

class BarSeries : public XyDataSeries {
public:
    explicit BarSeries(Props p);
    kit::Color trackColor = kit::Color(0xFF9E9E9E);
    kit::Color trackBorderColor = kit::Color(0x00000000);
    double trackBorderWidth = 1;
    double trackPadding = 0;
    double spacing = 0;
    kit::BorderRadius borderRadius{};
    bool isTrackVisible = false;

    std::shared_ptr<CartesianSeriesRenderer> createRenderer() const override;
    QString typeName() const override;
};

class SplineSeries : public XyDataSeries {
public:
    explicit SplineSeries(Props p);
    std::optional<SplineType> splineType{};

    std::shared_ptr<CartesianSeriesRenderer> createRenderer() const override;
    QString typeName() const override;
};

using SeriesRef = std::shared_ptr<const CartesianSeries>;

template <class S> SeriesRef makeSeries(CartesianSeries::Props p) {
    return std::make_shared<const S>(std::move(p));
}

// What only some points carry: the extra value a creator maps, the open, high, low and close of financial data,
// and where a shown data label stands. Kept apart so that a point of a large series stays small.
struct PointExtras {
    ChartValue extraValue{};
    std::optional<Num> high{}, low{}, open{}, close{};
    std::optional<QString> label{};
    std::optional<kit::RRect> labelFillRect{};
    std::optional<ChartLocation> labelLocation{};
    bool labelInsideSegment = false;
    std::optional<kit::Rect> dataLabelRegion{};
};

// One processed data item with what the drawing steps attach to it.
struct CartesianChartPoint {
    // Values handed over are moved in once: a large series makes a point per item.
    CartesianChartPoint(ChartValue&& x, ChartValue&& y, ChartValue&& extra = {})
        : x(std::move(x))
        , y(std::move(y)) {
        if (!extra.isNone()) editExtras().extraValue = std::move(extra);
    }
    CartesianChartPoint(const ChartValue& x, const ChartValue& y, const ChartValue& extra = {})
        : x(x)
        , y(y) {
        if (!extra.isNone()) editExtras().extraValue = extra;
    }

    // The point's extras to read: empty ones when it has none.
    const PointExtras& extras() const;
    // The point's extras to change, made on first use.
    PointExtras& editExtras();
    bool hasExtras() const noexcept { return extras_.p != nullptr; }

    ChartValue x;
    ChartValue y;
    std::optional<Num> xValue{};
    std::optional<Num> yValue{};
    std::optional<ChartLocation> location{};
    bool isGap = false;
    bool isDrop = false;
    bool isVisible = true;
    std::optional<kit::Rect> region{};
    // The pixel positions of the control points of the curve piece that starts at this point.
    std::optional<ChartLocation> startControlLocation{};
    std::optional<ChartLocation> endControlLocation{};

private:
    // Owns the extras; a copied point gets copies of them.
    struct ExtrasBox {
        ExtrasBox() = default;
        ExtrasBox(const ExtrasBox& o)
            : p(o.p ? std::make_unique<PointExtras>(*o.p) : nullptr) {}
        ExtrasBox(ExtrasBox&&) noexcept = default;
        ExtrasBox& operator=(const ExtrasBox& o) {
            p = o.p ? std::make_unique<PointExtras>(*o.p) : nullptr;
            return *this;
        }
        ExtrasBox& operator=(ExtrasBox&&) noexcept = default;
        std::unique_ptr<PointExtras> p{};
    } extras_{};
};

// Memory for the point list of a large series: blocks of megabytes are asked for in huge pages where the system
// offers them, so that a first frame does not stall on thousands of page faults, and a few given back are kept for
// the next list of their size; smaller ones are ordinary.
void* allocateBlock(size_t bytes);
void releaseBlock(void* p, size_t bytes);
template <class T> struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <class U> LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(allocateBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { releaseBlock(p, n * sizeof(T)); }
    template <class U> bool operator==(const LargeBlockAllocator<U>&) const { return true; }
};

// Points live in one list per processing; the previous list stays whole as the old points.
using PointList = std::vector<CartesianChartPoint, LargeBlockAllocator<CartesianChartPoint>>;

} // namespace charts
