#pragma once
// The chart settings that chart documents name, each enumeration with the names of its values.

#include <QtCore/QString>

#include <array>
#include <string_view>

namespace charts {

// Where a data label stands against its point or bar.
enum class ChartDataLabelAlignment { auto_, outer, top, bottom, middle };

// The axes along which a chart zooms and pans.
enum class ZoomMode { x, y, xy };

// What an axis does with labels that overlap.
enum class AxisLabelIntersectAction { none, hide, wrap, multipleRows, rotate45, rotate90 };

// What an axis does with a first or last label that would stand past the plot area.
enum class EdgeLabelPlacement { none, hide, shift };

// How the trackball shows the points under it.
enum class TrackballDisplayMode { none, floatAllPoints, groupAllPoints, nearestPoint };

// The gesture that shows the trackball or tooltip.
enum class ActivationMode { singleTap, doubleTap, longPress, none };

enum class TrackballLineType { vertical, horizontal, none };

// What the legend does with items that do not fit.
enum class LegendItemOverflowMode { wrap, scroll, none };

enum class LegendPosition { auto_, bottom, left, right, top };

// The shape of the connector from a pie slice to its outside label.
enum class ConnectorType { curve, line };

// Whether pie labels stand inside or outside their slices.
enum class ChartDataLabelPosition { inside, outside };

enum class AxisOrientation { vertical, horizontal };

// Every alignment the charts use is `center`; `near` exists for completeness of the settings.
enum class ChartAlignment { near, center };

// `normal` pads a value axis to nice ends; `none` keeps a category axis as it is.
enum class ChartRangePadding { none, normal };

enum class DataMarkerType { circle };

// How a point without a y value is filled.
// After `gap` the circular series tells the modes apart by their place: drop, zero, average.
enum class EmptyPointMode { gap, zero, drop, average };

enum class LabelAlignment { center };

enum class LabelIntersectAction { hide };

enum class LabelPlacement { betweenTicks };

enum class LegendIconType { seriesType, circle, horizontalLine, verticalLine };

// `auto_` lets the legend derive the orientation from its side.
enum class LegendItemOrientation { auto_, horizontal, vertical };

enum class SortingOrder { none };

enum class SplineType { monotonic, cardinal };

enum class TickPosition { outside };

// Each enumeration's name and its value names in declaration order; `auto_` is named "auto".
template <class E> struct ChartEnumNames;

#define CHARTS_ENUM_NAMES(E, ...)                                                                                      \
    template <> struct ChartEnumNames<E> {                                                                             \
        static constexpr std::string_view name = #E;                                                                   \
        static constexpr auto values = std::to_array<std::string_view>({__VA_ARGS__});                                 \
    };

CHARTS_ENUM_NAMES(ChartDataLabelAlignment, "auto", "outer", "top", "bottom", "middle")
CHARTS_ENUM_NAMES(ZoomMode, "x", "y", "xy")
CHARTS_ENUM_NAMES(AxisLabelIntersectAction, "none", "hide", "wrap", "multipleRows", "rotate45", "rotate90")
CHARTS_ENUM_NAMES(EdgeLabelPlacement, "none", "hide", "shift")
CHARTS_ENUM_NAMES(TrackballDisplayMode, "none", "floatAllPoints", "groupAllPoints", "nearestPoint")
CHARTS_ENUM_NAMES(ActivationMode, "singleTap", "doubleTap", "longPress", "none")
CHARTS_ENUM_NAMES(TrackballLineType, "vertical", "horizontal", "none")
CHARTS_ENUM_NAMES(LegendItemOverflowMode, "wrap", "scroll", "none")
CHARTS_ENUM_NAMES(LegendPosition, "auto", "bottom", "left", "right", "top")
CHARTS_ENUM_NAMES(ConnectorType, "curve", "line")
CHARTS_ENUM_NAMES(ChartDataLabelPosition, "inside", "outside")
CHARTS_ENUM_NAMES(AxisOrientation, "vertical", "horizontal")
CHARTS_ENUM_NAMES(ChartAlignment, "near", "center")
CHARTS_ENUM_NAMES(ChartRangePadding, "none", "normal")
CHARTS_ENUM_NAMES(DataMarkerType, "circle")
CHARTS_ENUM_NAMES(EmptyPointMode, "gap", "zero", "drop", "average")
CHARTS_ENUM_NAMES(LabelAlignment, "center")
CHARTS_ENUM_NAMES(LabelIntersectAction, "hide")
CHARTS_ENUM_NAMES(LabelPlacement, "betweenTicks")
CHARTS_ENUM_NAMES(LegendIconType, "seriesType", "circle", "horizontalLine", "verticalLine")
CHARTS_ENUM_NAMES(LegendItemOrientation, "auto", "horizontal", "vertical")
CHARTS_ENUM_NAMES(SortingOrder, "none")
CHARTS_ENUM_NAMES(SplineType, "monotonic", "cardinal")
CHARTS_ENUM_NAMES(TickPosition, "outside")

#undef CHARTS_ENUM_NAMES

// The value's own name: "auto" for LegendPosition::auto_.
template <class E> QString enumValueName(E value) {
    const std::string_view n = ChartEnumNames<E>::values.at(static_cast<size_t>(value));
    return QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
}

// The enumeration's name, a point and the value's name: "LegendPosition.auto".
template <class E> QString enumTextForm(E value) {
    constexpr std::string_view e = ChartEnumNames<E>::name;
    return QString::fromLatin1(e.data(), static_cast<qsizetype>(e.size())) + QChar(u'.') + enumValueName(value);
}

} // namespace charts
