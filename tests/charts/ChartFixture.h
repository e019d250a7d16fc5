/*
 * Builds minimal charts for tests out of plain rows. Rows become series data, series go into a
 * chart widget with a category x axis and a numeric y axis, and a test sets that widget as the
 * root of an offscreen host. From the host the chart's state is looked up again, and the state
 * leads to the current widget, its renderers and their points. The lookup works after the root is
 * set, since it searches the host's elements.
 */
#pragma once
// Small charts built from plain rows, as the chart components build theirs.

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Theme.h"

#include <QtCore/QDir>

namespace chartstest {

using namespace charts;

// Either value may be text, a number or empty, so a row can also stand for a missing x or y.
struct Row {
    ChartValue x;
    ChartValue y;
};

using Rows = std::vector<Row>;

// The rows move into a shared constant vector handed to the series data. The y mapper keeps the
// raw yCalls pointer, so a counter passed here must outlive every chart that uses the data.
inline SeriesData rowsData(Rows rows, int* yCalls = nullptr) {
    auto items = std::make_shared<const Rows>(std::move(rows));
    return SeriesData::of<Row>(
        items, [](const Row& r, int) { return r.x; },
        [yCalls](const Row& r, int) {
            if (yCalls) ++*yCalls;
            return r.y;
        });
}

inline SeriesRef bars(Rows rows, std::optional<QString> name = {}) {
    return makeSeries<BarSeries>({.data = rowsData(std::move(rows)), .name = std::move(name)});
}

inline SeriesRef spline(Rows rows, std::optional<QString> name = {}) {
    return makeSeries<SplineSeries>({.data = rowsData(std::move(rows)), .name = std::move(name)});
}

inline Rows threeMonths(double a = 3, double b = 7, double c = 5) {
    return {{QStringLiteral("Jan"), a}, {QStringLiteral("Feb"), b}, {QStringLiteral("Mar"), c}};
}

// Both axes are new objects at each call, so two charts made here share no axis state.
inline kit::WidgetRef chart(std::vector<SeriesRef> series, QString title = {}, kit::KeyRef key = {}) {
    return kit::make<KuCartesianChart>({.key = std::move(key),
                                        .title = {.text = std::move(title)},
                                        .primaryXAxis = std::make_shared<CategoryAxis>(),
                                        .primaryYAxis = std::make_shared<NumericAxis>(),
                                        .series = std::move(series)});
}

inline kit::WidgetRef themed(kit::WidgetRef child, bool dark = false) {
    kit::ThemeData data = kit::ThemeData::light();
    data.colorScheme.brightness = dark ? kit::Brightness::dark : kit::Brightness::light;
    return kit::make<kit::Theme>({.data = data, .child = std::move(child)});
}

// Gives null when the host holds no chart, and the first one found when it holds several.
inline KuCartesianChartState* chartState(kit::OffscreenHost& host) {
    auto elements = host.findElementsOfType<KuCartesianChart>();
    return elements.empty() ? nullptr : dynamic_cast<KuCartesianChartState*>(elements.front()->stateBase());
}

inline const KuCartesianChart& chartWidget(KuCartesianChartState& state) {
    return state.chart();
}

// A y that is no number becomes NaN, which keeps the result as long as the point list. NaN equals
// nothing, itself included, so check such entries with std::isnan.
inline std::vector<double> yValues(const CartesianSeriesRenderer& r) {
    std::vector<double> out;
    for (const CartesianChartPoint& p : *r.dataPoints)
        out.push_back(p.y.isNum() ? p.y.num().toDouble() : std::nan(""));
    return out;
}

// Where screenshots go: the build's temp folder, printed so a person can open them.
inline QString screenshotPath(const QString& name) {
    return QDir::temp().filePath(name);
}

} // namespace chartstest
