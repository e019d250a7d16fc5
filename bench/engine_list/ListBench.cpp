// A repeating list of 100,000 records whose rows are copies of a three-component template, scrolled from top to
// bottom one screen per frame: the time of a frame, and resident memory, kept rows and registered components at
// the start, the middle and the end (all must stay flat).
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/AppT.h"
#include "engine/ForLaYouT.h"
#include "kit/host/OffscreenHost.h"
#include "kit/scroll/ScrollController.h"
#include "kit/scroll/ScrollPosition.h"

#include <QtCore/QFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 100000;
const kit::Size kView{400, 800};

double listResidentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4 : 0;
}

// An application whose list has a row template of a box, a row and a sized box, and 100,000 records.
std::shared_ptr<AppT> listApp() {
    static const bool registered = [] {
        registerComponentFamilies();
        return true;
    }();
    (void)registered;
    auto app = std::dynamic_pointer_cast<AppT>(Component::parseJson(nullptr, base::jsonDecode(QByteArrayView(R"(
      {"componentType":"AppT","componentId":1,"pageList":[{"componentType":"PageT","componentId":2,"routerPath":"/",
        "child":{"componentType":"ForLaYouT","componentId":3,"componentAlias":"list","child":
          {"componentType":"ContainerT","componentId":4,"componentAlias":"box","height":48,"color":4294967295,"child":
            {"componentType":"RowT","componentId":5,"componentAlias":"line","children":[
              {"componentType":"SizedBoxT","componentId":6,"componentAlias":"mark","width":24,"height":24}]}}}}]})")),
                                                                    nullptr, {}));
    std::vector<base::Value> records;
    records.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i)
        records.push_back(base::Value::map({{QStringLiteral("id"), base::Value(i)}}));
    app->componentById(3)->setValue(QStringLiteral("data"), base::Value::list(std::move(records)));
    return app;
}

struct ListRun {
    std::shared_ptr<AppT> app = listApp();
    std::shared_ptr<ForLaYouT> list = std::dynamic_pointer_cast<ForLaYouT>(app->componentById(3)->shared_from_this());
    kit::OffscreenHost host{kView};

    ListRun() {
        host.setRoot(list->builder());
        frame();
    }
    ~ListRun() { host.setRoot(kit::make<kit::SizedBox>()); }
    // One frame: the rows that came in are made (they build after the frame that asked for them) and shown.
    void frame() {
        host.pump(std::chrono::milliseconds(16));
        host.pump();
    }
    double end() const { return list->scrollController->position()->maxScrollExtent(); }
};

void BM_ListScrollOneScreenPerFrame(benchmark::State& state) {
    ListRun run;
    for (auto _ : state) {
        double next = run.list->scrollController->offset() + kView.height;
        if (next > run.end()) {
            state.PauseTiming();
            run.list->scrollController->jumpTo(0);
            run.frame();
            state.ResumeTiming();
            next = kView.height;
        }
        run.list->scrollController->jumpTo(next);
        run.frame();
    }
    state.counters["kept_rows"] = double(run.list->keptRowCount());
}
BENCHMARK(BM_ListScrollOneScreenPerFrame)->Unit(benchmark::kMicrosecond);

void BM_ListMemoryTopToBottom(benchmark::State& state) {
    for (auto _ : state) {
        ListRun run;
        // A first stretch warms the allocator and the painter's caches before measuring.
        for (int i = 0; i < 40; ++i) {
            run.list->scrollController->jumpTo(i * kView.height);
            run.frame();
        }
        run.list->scrollController->jumpTo(0);
        run.frame();
        const double end = run.end();
        struct Mark {
            double rss = 0;
            double rows = 0;
            double registered = 0;
        };
        auto mark = [&run] {
            return Mark{listResidentKiB(), double(run.list->keptRowCount()), double(run.app->componentMap.size())};
        };
        const Mark start = mark();
        Mark middle;
        bool middleTaken = false;
        for (double at = kView.height; at < end + kView.height; at += kView.height) {
            run.list->scrollController->jumpTo(std::min(at, end));
            run.frame();
            if (!middleTaken && at >= end / 2) {
                middle = mark();
                middleTaken = true;
            }
        }
        const Mark last = mark();
        state.counters["rss_start_kib"] = start.rss;
        state.counters["rss_middle_kib"] = middle.rss;
        state.counters["rss_end_kib"] = last.rss;
        state.counters["rows_start"] = start.rows;
        state.counters["rows_middle"] = middle.rows;
        state.counters["rows_end"] = last.rows;
        state.counters["registered_start"] = start.registered;
        state.counters["registered_end"] = last.registered;
    }
}
BENCHMARK(BM_ListMemoryTopToBottom)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
