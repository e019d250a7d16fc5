// Build, lay out and paint the first frame of a bar chart and of a spline chart with 1,000 to 100,000 points, and
// the first frame after a legend toggle, a wheel zoom and a pan step of 10,000-point charts, each printed beside the
// kit painting the chart's bars plainly (two series of n bars, one fill each, through the canvas to QPainter) or one
// plain path of the same number of points (splines), measured in the same run: own_ms, ref_ms and their ratio.

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/common/legend/Legend.h"
#include "kit/host/OffscreenHost.h"
#include "kit/painting/Canvas.h"
#include "kit/widgets/Basic.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

using namespace charts;

namespace {

struct Item {
    QString month;
    double value;
};

std::shared_ptr<const std::vector<Item>> items(int n) {
    auto out = std::make_shared<std::vector<Item>>();
    out->reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out->push_back({QString::number(i), double((i * 37) % 101)});
    return out;
}

template <class S>
kit::WidgetRef chartOf(const std::shared_ptr<const std::vector<Item>>& data,
                       std::shared_ptr<ZoomPanBehavior> zoom = {}) {
    SeriesData d = SeriesData::of<Item>(
        data, [](const Item& it, int) { return ChartValue(it.month); },
        [](const Item& it, int) { return ChartValue(it.value); });
    return kit::make<KuCartesianChart>({.legend = std::make_shared<Legend>(LegendProps{.isVisible = true}),
                                        .zoomPanBehavior = std::move(zoom),
                                        .series = {makeSeries<S>({.data = d, .name = QStringLiteral("A")}),
                                                   makeSeries<S>({.data = d, .name = QStringLiteral("B")})}});
}

double elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The least of three runs of `frame`, in milliseconds: the reference a case is set beside, measured in the same run
// so that the load of a shared machine falls on both.
double referenceMs(const std::function<void()>& frame) {
    double least = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        least = std::min(least, elapsedMs(start));
    }
    return least;
}

double plainBarsMs(int n);
double plainPathMs(int n);

// Prints the mean of a case's own timed steps beside its reference: a bar chart beside its own bars painted plainly,
// a spline chart beside one plain path of its points.
template <class S> void reportRatio(benchmark::State& state, double totalMs, int n) {
    const double ownMs = totalMs / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double ref = std::is_same_v<S, BarSeries> ? plainBarsMs(n) : plainPathMs(n);
    state.counters["own_ms"] = ownMs;
    state.counters["ref_ms"] = ref;
    state.counters["ratio"] = ref > 0 ? ownMs / ref : 0;
}

KuCartesianChartState& stateOf(kit::OffscreenHost& host) {
    return *dynamic_cast<KuCartesianChartState*>(host.findElementsOfType<KuCartesianChart>().front()->stateBase());
}

// A legend toggle of the second series, settled, then toggled back: two redraws per iteration.
template <class S> void chartLegendToggle(benchmark::State& state) {
    kit::OffscreenHost host({1280, 800});
    host.setRoot(chartOf<S>(items(static_cast<int>(state.range(0)))));
    host.pumpAndSettle();
    double total = 0;
    for (auto _ : state) {
        KuCartesianChartState& s = stateOf(host);
        // Timed: the toggle to the first frame of its animation.
        const auto start = std::chrono::steady_clock::now();
        s.chart().toggleLegendItem(1);
        host.pump();
        benchmark::DoNotOptimize(host.image().constBits());
        total += elapsedMs(start);
        host.pump(std::chrono::seconds(2));
        benchmark::DoNotOptimize(host.image().constBits());
    }
    reportRatio<S>(state, total, static_cast<int>(state.range(0)));
}
BENCHMARK(chartLegendToggle<BarSeries>)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(chartLegendToggle<SplineSeries>)->Arg(10000)->Unit(benchmark::kMillisecond);

// A wheel step in and one out around the middle of the plot, each a redraw.
template <class S> void chartZoomRedraw(benchmark::State& state) {
    auto zoom = std::make_shared<ZoomPanBehavior>();
    zoom->enableMouseWheelZooming = true;
    kit::OffscreenHost host({1280, 800});
    host.setRoot(chartOf<S>(items(static_cast<int>(state.range(0))), zoom));
    host.pumpAndSettle();
    bool in = true;
    double total = 0;
    for (auto _ : state) {
        const kit::Rect clip = stateOf(host).chart().chartAxis->seriesClipRect;
        // Timed: the wheel step to its first frame.
        const auto start = std::chrono::steady_clock::now();
        host.scroll({10 + clip.center().dx, 10 + clip.center().dy}, {0, in ? -20.0 : 20.0});
        host.pump();
        benchmark::DoNotOptimize(host.image().constBits());
        total += elapsedMs(start);
        in = !in;
        host.pump(std::chrono::seconds(2));
        benchmark::DoNotOptimize(host.image().constBits());
    }
    reportRatio<S>(state, total, static_cast<int>(state.range(0)));
}
BENCHMARK(chartZoomRedraw<BarSeries>)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(chartZoomRedraw<SplineSeries>)->Arg(10000)->Unit(benchmark::kMillisecond);

// A pan step of 40 pixels across the plot of a chart zoomed in by four wheel steps, the pointer held down.
template <class S> void chartPanStep(benchmark::State& state) {
    auto zoom = std::make_shared<ZoomPanBehavior>();
    zoom->enableMouseWheelZooming = true;
    zoom->enablePanning = true;
    kit::OffscreenHost host({1280, 800});
    host.setRoot(chartOf<S>(items(static_cast<int>(state.range(0))), zoom));
    host.pumpAndSettle();
    const kit::Rect clip = stateOf(host).chart().chartAxis->seriesClipRect;
    const double y = 10 + clip.center().dy;
    double x = 10 + clip.center().dx;
    for (int i = 0; i < 4; ++i) {
        host.scroll({x, y}, {0, -20});
        host.pump();
    }
    host.pumpAndSettle();
    host.pointerDown({x, y}, 1, kit::PointerDeviceKind::mouse);
    x += 20;
    host.pointerMove({x, y});
    host.pumpAndSettle();
    const ChartAxis& axis = *stateOf(host).chart().chartAxis->horizontalAxes.front();
    double step = 40, moved = 0;
    double total = 0;
    for (auto _ : state) {
        if (x + step > 10 + clip.right - 20 || x + step < 10 + clip.left + 20) step = -step;
        x += step;
        const double before = axis.zoomPosition;
        // Timed: the move to its first frame.
        const auto start = std::chrono::steady_clock::now();
        host.pointerMove({x, y});
        host.pump();
        benchmark::DoNotOptimize(host.image().constBits());
        total += elapsedMs(start);
        moved += axis.zoomPosition != before;
    }
    host.pointerUp();
    state.counters["panned"] = moved / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    reportRatio<S>(state, total, static_cast<int>(state.range(0)));
}
BENCHMARK(chartPanStep<BarSeries>)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(chartPanStep<SplineSeries>)->Arg(10000)->Unit(benchmark::kMillisecond);

template <class S> void chartFirstFrame(benchmark::State& state) {
    const auto data = items(static_cast<int>(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        kit::OffscreenHost host({1280, 800});
        host.setRoot(chartOf<S>(data));
        benchmark::DoNotOptimize(host.image().constBits());
        total += elapsedMs(start);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    reportRatio<S>(state, total, static_cast<int>(state.range(0)));
}
BENCHMARK(chartFirstFrame<BarSeries>)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(chartFirstFrame<SplineSeries>)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first frame of a fresh host that paints `n` items with the plain painter P: the references charts are set
// against.
template <class P> void paintFirstFrame(int n) {
    kit::OffscreenHost host({1280, 800});
    host.setRoot(kit::make<kit::CustomPaint>({.size = {1280, 800}, .painter = std::make_shared<const P>(n)}));
    benchmark::DoNotOptimize(host.image().constBits());
}

// The chart's own bars: two series of n bars side by side in their category slots across a plot area of the
// chart's size, each as high as its value, one fill each.
class BarsPainter : public kit::CustomPainter {
public:
    explicit BarsPainter(int n)
        : n_(n) {}
    void paint(kit::Canvas& canvas, kit::Size size) const override {
        const kit::Rect plot = kit::Rect::fromLTRB(48, 16, size.width - 16, size.height - 64);
        const double slot = plot.width() / n_;
        const kit::Paint fills[] = {{.color = kit::Color(0xFF4B87B9)}, {.color = kit::Color(0xFFC06C84)}};
        for (int s = 0; s < 2; ++s) {
            for (int i = 0; i < n_; ++i) {
                const double h = plot.height() * ((i * 37) % 101) / 100.0;
                canvas.drawRect(
                    kit::Rect::fromLTWH(plot.left + slot * (i + 0.1 + 0.4 * s), plot.bottom - h, slot * 0.4, h),
                    fills[s]);
            }
        }
    }
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }

private:
    int n_;
};

void plainBarsFirstFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
        paintFirstFrame<BarsPainter>(n);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(plainBarsFirstFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

double plainBarsMs(int n) {
    return referenceMs([n] { paintFirstFrame<BarsPainter>(n); });
}

class PathPainter : public kit::CustomPainter {
public:
    explicit PathPainter(int n)
        : n_(n) {}
    void paint(kit::Canvas& canvas, kit::Size size) const override {
        kit::Path path;
        for (int i = 0; i < n_; ++i) {
            const double x = size.width * i / n_, y = size.height * (1 - ((i * 37) % 101) / 100.0);
            if (i == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        canvas.drawPath(
            path, kit::Paint{.color = kit::Color(0xFF4B87B9), .style = kit::PaintingStyle::stroke, .strokeWidth = 2});
    }
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }

private:
    int n_;
};

void plainPathFirstFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
        paintFirstFrame<PathPainter>(n);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(plainPathFirstFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

double plainPathMs(int n) {
    return referenceMs([n] { paintFirstFrame<PathPainter>(n); });
}

} // namespace
