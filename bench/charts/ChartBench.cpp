// Build, lay out and paint the first frame of a bar chart and of a spline chart with 1,000 and 100,000 points,
// against the kit painting as many plain rectangles in one custom paint.

#include "charts/chart/base/KuCartesianChart.h"
#include "kit/host/OffscreenHost.h"
#include "kit/painting/Canvas.h"
#include "kit/widgets/Basic.h"

#include <benchmark/benchmark.h>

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

template <class S> kit::WidgetRef chartOf(const std::shared_ptr<const std::vector<Item>>& data) {
    SeriesData d = SeriesData::of<Item>(
        data, [](const Item& it, int) { return ChartValue(it.month); },
        [](const Item& it, int) { return ChartValue(it.value); });
    return kit::make<KuCartesianChart>({.series = {makeSeries<S>({.data = std::move(d)})}});
}

template <class S> void chartFirstFrame(benchmark::State& state) {
    const auto data = items(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kit::OffscreenHost host({1280, 800});
        host.setRoot(chartOf<S>(data));
        benchmark::DoNotOptimize(host.image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(chartFirstFrame<BarSeries>)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(chartFirstFrame<SplineSeries>)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

class RectsPainter : public kit::CustomPainter {
public:
    explicit RectsPainter(int n)
        : n_(n) {}
    void paint(kit::Canvas& canvas, kit::Size size) const override {
        const double h = size.height / n_;
        const kit::Paint fill{.color = kit::Color(0xFF4B87B9)};
        for (int i = 0; i < n_; ++i)
            canvas.drawRect(kit::Rect::fromLTWH(0, i * h, size.width * ((i * 37) % 101) / 100.0, h), fill);
    }
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }

private:
    int n_;
};

void plainRectsFirstFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        kit::OffscreenHost host({1280, 800});
        host.setRoot(
            kit::make<kit::CustomPaint>({.size = {1280, 800}, .painter = std::make_shared<const RectsPainter>(n)}));
        benchmark::DoNotOptimize(host.image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(plainRectsFirstFrame)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
