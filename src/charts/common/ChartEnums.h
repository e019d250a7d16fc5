#pragma once
// The chart settings that chart documents name.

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

} // namespace charts
