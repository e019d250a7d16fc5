/*
 * Measures a lazily built list in an offscreen host, once for frame time and once for how many
 * rows and how much memory stay in use. Both benchmarks build the same list, move it through a
 * shared ScrollController, and call pump after a jump so that the frame is processed before
 * anything is counted. The benchmark argument selects the list: 0 leaves the row extent unset, 1
 * gives it up front.
 */
#include "kit/host/OffscreenHost.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"

#include <QtCore/QFile>

#include <benchmark/benchmark.h>

using namespace kit;

namespace {

constexpr int kRows = 100000;
constexpr double kRowExtent = 48;
const Size kView{400, 800};

// The resident set of this process in KiB.
double residentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    // The second field of statm counts resident pages, and the factor 4 assumes pages of 4 KiB:
    // 2560 pages give 10240. An unreadable or short file gives 0, which then shows up as a counter
    // value.
    return fields.size() > 1 ? fields[1].toDouble() * 4 : 0;
}

// A 100,000-row lazy list of coloured rows; `fixed` gives every row the item extent.
WidgetRef rows(const std::shared_ptr<ScrollController>& controller, bool fixed) {
    std::optional<double> extent{};
    if (fixed) extent = kRowExtent;
    return make<ListView>({.scroll = {.controller = controller},
                           .itemExtent = extent,
                           .itemCount = kRows,
                           .itemBuilder = [](BuildContext&, int i) {
                               return make<SizedBox>({.height = kRowExtent,
                                                      .child = make<ColoredBox>(
                                                          {.color = Color(i % 2 ? 0xFFEEEEEE : 0xFFFFFFFF),
                                                           .child = make<Padding>({.padding = EdgeInsets::all(4)})})});
                           }});
}

size_t liveRows(const OffscreenHost& host) {
    // The item builder puts exactly one ColoredBox in each row, so boxes stand for rows; a second
    // one in the builder would double the count.
    return host.findElementsOfType<ColoredBox>().size();
}

// One frame after scrolling by one screen: build of the rows that come in, layout, paint.
void BM_ScrollOneScreen(benchmark::State& state) {
    const bool fixed = state.range(0) != 0;
    OffscreenHost host(kView);
    auto controller = std::make_shared<ScrollController>();
    host.setRoot(rows(controller, fixed));
    // The largest offset that still fills the view: 100000 * 48 - 800 = 4799200.
    const double end = kRows * kRowExtent - kView.height;
    for (auto _ : state) {
        double next = controller->offset() + kView.height;
        if (next > end) {
            // The way back to the top is not a one-screen step, so its frame stays outside the
            // timing; the timed step then goes from 0 to 800.
            state.PauseTiming();
            controller->jumpTo(0);
            host.pump();
            state.ResumeTiming();
            next = kView.height;
        }
        controller->jumpTo(next);
        host.pump();
    }
    state.counters["live_rows"] = double(liveRows(host));
    state.SetLabel(fixed ? "fixed extent" : "measured rows");
}
BENCHMARK(BM_ScrollOneScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Scrolls screen by screen to the end and jumps back: rows alive and resident memory stay flat.
void BM_MemoryToTheEndAndBack(benchmark::State& state) {
    const bool fixed = state.range(0) != 0;
    for (auto _ : state) {
        OffscreenHost host(kView);
        auto controller = std::make_shared<ScrollController>();
        host.setRoot(rows(controller, fixed));
        // One round first, so that caches of the painter and allocator are warm before measuring.
        for (double at = 0; at < 20 * kView.height; at += kView.height) {
            controller->jumpTo(at);
            host.pump();
        }
        controller->jumpTo(0);
        host.pump();
        const double rssStart = residentKiB();
        const size_t rowsStart = liveRows(host);
        size_t rowsMax = rowsStart;
        const double end = kRows * kRowExtent - kView.height;
        // The bound lies one screen past the end so that the clamped jump reaches the end even if
        // the range is no whole number of screens.
        for (double at = kView.height; at <= end + kView.height; at += kView.height) {
            controller->jumpTo(std::min(at, end));
            host.pump();
            rowsMax = std::max(rowsMax, liveRows(host));
        }
        // Read while still at the end, before the jump back can change what is resident.
        const double rssEnd = residentKiB();
        controller->jumpTo(0);
        host.pump();
        state.counters["rows_start"] = double(rowsStart);
        state.counters["rows_max"] = double(rowsMax);
        state.counters["rows_back"] = double(liveRows(host));
        state.counters["rss_start_kib"] = rssStart;
        state.counters["rss_end_kib"] = rssEnd;
        state.counters["rss_back_kib"] = residentKiB();
    }
    state.SetLabel(fixed ? "fixed extent" : "measured rows");
}
BENCHMARK(BM_MemoryToTheEndAndBack)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
