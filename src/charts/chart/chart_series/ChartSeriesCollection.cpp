/*
 * Turns the data source of each visible series into a fresh list of points. processData runs the
 * passes in a fixed order: types and colours first, then the axes, then the points, whose extremes
 * go to the axes bound by then. The chart keeps what concerns the whole run, such as whether it is
 * transposed and whether the data of a visible series changed.
 */
#include "charts/chart/chart_series/ChartSeriesCollection.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"

namespace charts {

void ChartSeriesCollection::processData() {
    isStacked100 = false;
    seriesColorCounter = 0;
    findAreaType(visibleSeriesRenderers);
    chart->chartAxis->calculateVisibleAxes();
    populateDataPoints(visibleSeriesRenderers);
}

void ChartSeriesCollection::findAreaType(const std::vector<RendererRef>& renderers) {
    for (size_t p = 0; p < renderers.size(); ++p) {
        // Each processing, whole or of the kept points, finds the types first and then the points' values.
        renderers[p]->forgetPointValues();
        setSeriesType(*renderers[p], static_cast<int>(p));
    }
}

void ChartSeriesCollection::setSeriesType(CartesianSeriesRenderer& renderer, int position) {
    const auto& palette = chart->props.palette;
    // The counter wraps at ten before it wraps at the palette's length, so with 4 colours the
    // series at counter 9 gets colour 1 and the one at counter 10 gets colour 0. An empty palette
    // leaves the renderer's colour as it was.
    if (!palette.empty()) renderer.seriesColor = palette[static_cast<size_t>(seriesColorCounter % 10) % palette.size()];
    ++seriesColorCounter;
    renderer.seriesType = renderer.typeTag();
    // The first renderer alone decides the orientation of the whole chart.
    if (position == 0) chart->transposed = renderer.seriesType->toLower().contains(u"bar");
}

void ChartSeriesCollection::populateDataPoints(const std::vector<RendererRef>& renderers) {
    KuCartesianChartState& state = *chart->chartState;
    state.dataPointsChanged = false;
    for (const RendererRef& ref : renderers) {
        CartesianSeriesRenderer& r = *ref;
        r.minimumX = r.maximumX = r.minimumY = r.maximumY = std::nullopt;
        r.needAnimateElements = false;
        r.dataPoints = std::make_shared<PointList>();
        if (isStacked100 == false && r.typeTag().contains(u"100")) isStacked100 = true;
        const CartesianSeries& s = *r.series;
        const SeriesData& data = s.dataSource;
        // The length is asked once: a creator's length function is called through two wrappers.
        const int count = s.dataCount();
        r.dataPoints->reserve(static_cast<size_t>(count));
        r.startPointValues(static_cast<size_t>(count));
        for (int j = 0; j < count; ++j) {
            ChartValue x = data.xValueMapper(j);
            ChartValue y = data.yValueMapper(j);
            if (x.isNone()) continue;
            ChartValue extra = data.extraValueMapper ? data.extraValueMapper(j) : ChartValue();
            r.dataPoints->emplace_back(std::move(x), std::move(y), std::move(extra));
            CartesianChartPoint& point = r.dataPoints->back();
            if (point.y.isNone()) r.calculateEmptyPointValue(j, point);
            if (!state.dataPointsChanged) {
                // Items without an x are skipped, so the old point is looked up by place in the
                // list, not by j: if item 0 has no x, item 1 is compared with old point 0. Once a
                // change is found the flag stays set and later points are not compared.
                const size_t n = r.dataPoints->size();
                if (!r.oldSeries || r.oldDataPoints->size() < n)
                    state.dataPointsChanged = r.visible.value_or(false);
                else
                    state.dataPointsChanged =
                        r.visible == true && r.findChangesInPoint(point, (*r.oldDataPoints)[n - 1]);
            }
            if (r.xAxis && r.yAxis) findMinMaxValue(*r.xAxis, r, point, j, count);
            r.addPointValues(point);
        }
        r.finishPointValues();
    }
}

void ChartSeriesCollection::findMinMaxValue(ChartAxis& axis, CartesianSeriesRenderer& renderer,
                                            CartesianChartPoint& point, int index, int count) {
    if (renderer.visible != true) return;
    axis.findAxisMinMax(renderer, point, index, count, true, true);
}

} // namespace charts
