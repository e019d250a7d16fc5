#pragma once
// Turning axis values into pixel positions inside the plot rectangle.

#include "charts/chart/utils/ChartValue.h"
#include "kit/painting/Geometry.h"

#include <cmath>
#include <optional>

namespace charts {

class ChartAxis;
class CartesianSeriesRenderer;
class KuCartesianChart;

// A pixel position; y grows downwards.
struct ChartLocation {
    double x = 0;
    double y = 0;
    bool operator==(const ChartLocation&) const = default;
};

// A range of axis values with the distance between its labels.
struct VisibleRange {
    // The smaller end becomes the minimum; equal or unordered ends give minimum b and maximum a.
    VisibleRange(Num a, Num b)
        : minimum(a < b ? a : b)
        , maximum(a < b ? b : a) {}
    Num minimum;
    Num maximum;
    std::optional<Num> interval{};
    std::optional<Num> delta{};
    bool operator==(const VisibleRange&) const = default;
};

// The value's position in the axis' visible range, 0 at its start and 1 at its end, not clamped; 0 without a
// range or a value.
double valueToCoefficient(std::optional<Num> value, const ChartAxis* axis);

ChartLocation calculatePoint(std::optional<Num> x, std::optional<Num> y, const ChartAxis* xAxis, const ChartAxis* yAxis,
                             bool transposed, const kit::Rect& rect);

// The pixel rectangle spanned by two value pairs of a series, inside the chart's series clip rectangle.
kit::Rect calculateRectangle(std::optional<Num> x1, std::optional<Num> y1, std::optional<Num> x2, std::optional<Num> y2,
                             const CartesianSeriesRenderer& renderer, const KuCartesianChart& chart);

// calculatePoint and calculateRectangle with the axes' ranges and the rectangle read once, for the many points of
// one paint.
class PixelMapping {
public:
    PixelMapping(const ChartAxis* xAxis, const ChartAxis* yAxis, bool transposed, const kit::Rect& rect);
    // The mapping of a series' axes into the chart's series clip rectangle.
    PixelMapping(const CartesianSeriesRenderer& renderer, const KuCartesianChart& chart);
    // Inline, as a paint maps every visible point of a large series.
    [[gnu::always_inline]] ChartLocation point(std::optional<Num> x, std::optional<Num> y) const {
        const double cx = x_.coefficient(x);
        const double cy = y_.coefficient(y);
        const double w = rect_.right - rect_.left;
        const double h = rect_.bottom - rect_.top;
        if (!transposed_) return {rect_.left + cx * w, rect_.top + (1 - cy) * h};
        return {rect_.left + cy * w, rect_.top + (1 - cx) * h};
    }
    [[gnu::always_inline]] kit::Rect rectangle(std::optional<Num> x1, std::optional<Num> y1, std::optional<Num> x2,
                                               std::optional<Num> y2) const {
        const ChartLocation a = point(x1, y1);
        const ChartLocation b = point(x2, y2);
        const double left = fmin0(a.x, b.x), top = fmin0(a.y, b.y);
        return kit::Rect::fromLTWH(left, top, std::abs(b.x - a.x), std::abs(b.y - a.y));
    }

    // An axis' range as valueToCoefficient reads it; without a range every value is at 0.
    struct Scale {
        explicit Scale(const ChartAxis* axis);
        [[gnu::always_inline]] double coefficient(std::optional<Num> value) const {
            if (!known || !value) return 0;
            const double f = usable ? (value->toDouble() - minimum) / delta : 0;
            return inversed ? 1 - f : f;
        }
        bool known = false, inversed = false, usable = false;
        double minimum = 0, delta = 0;
    };

private:
    // Floating-point minimum: NaN wins, and -0 is below 0.
    static double fmin0(double a, double b) {
        if (std::isnan(a) || std::isnan(b)) return std::nan("");
        if (a == b) return std::signbit(a) ? a : b;
        return a < b ? a : b;
    }
    Scale x_, y_;
    bool transposed_;
    kit::Rect rect_;
};

// `rect` moved in by offset.dx on the left and right and by offset.dy at the top and bottom.
kit::Rect calculatePlotOffset(const kit::Rect& rect, kit::Offset offset);

} // namespace charts
