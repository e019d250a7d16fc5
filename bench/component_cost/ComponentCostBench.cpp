// What one component costs from document text to the first frame: a page whose scroll view holds one column of N
// texts or N containers, decoded, built into components, run and built, laid out and painted offscreen. Prints per
// component the time to the first frame, the resident and heap bytes the shown page holds, and the time to close it.
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/AppT.h"
#include "engine/VarnToast.h"
#include "kit/foundation/Blocks.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"

#include <QCoro/QCoroTask>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// One page: a scroll view holding a column of `count` components of `type`.
QByteArray makeDocument(const QString& type, int count) {
    std::int64_t id = 1;
    auto node = [&id](const QString& t) {
        auto m = base::Ref<base::Map>(new base::Map);
        m->insert(u"componentType"_s, t);
        m->insert(u"componentId"_s, id++);
        return m;
    };
    auto rows = base::Ref<base::List>(new base::List);
    for (int i = 0; i < count; ++i) {
        auto c = node(type);
        if (type == u"TextT"_s) c->insert(u"data"_s, u"第"_s + QString::number(i) + u"行"_s);
        if (type == u"ContainerT"_s) c->insert(u"height"_s, 20);
        rows->append(Value(c));
    }
    auto app = node(u"AppT"_s);
    app->insert(u"initialRoute"_s, u"/"_s);
    auto page = node(u"PageT"_s);
    page->insert(u"routerPath"_s, u"/"_s);
    auto scroll = node(u"SingleChildScrollViewT"_s);
    auto column = node(u"ColumnT"_s);
    column->insert(u"children"_s, Value(rows));
    scroll->insert(u"child"_s, Value(column));
    page->insert(u"child"_s, Value(scroll));
    app->insert(u"pageList"_s, Value::list({Value(page)}));
    return base::jsonEncodeUtf8(Value(app));
}

double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Heap bytes in use, less the blocks the kit keeps for reuse (which are free to it).
double heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) - double(kit::blockstore::store.keptBytes);
}

// The figures of each run, per component, for the table at the end.
struct Row {
    double firstFrame = 0; // seconds per component
    double resident = 0;   // bytes per component
    double heap = 0;
    double close = 0;
};
std::map<std::string, Row> rows;

void FirstFrame(benchmark::State& state, const QString& type) {
    const int count = int(state.range(0));
    const QByteArray text = makeDocument(type, count);
    VarnToast::setSink({});
    kit::OffscreenHost host({414, 736});
    // Fonts, styles and caches are made by the first page of a run: a small one pays for them here.
    {
        auto warm = QCoro::waitFor(Component::runApp(base::jsonDecode(QByteArrayView(makeDocument(type, 100))), {}));
        if (warm) host.setRoot(warm->builder());
        host.setRoot(kit::make<kit::SizedBox>());
    }
    double resident = 0, heap = 0, close = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Freed pages go back to the system first, so that what the page holds shows as new resident pages.
        malloc_trim(0);
        const double resident0 = residentBytes(), heap0 = heapBytes();
        state.ResumeTiming();

        auto app = QCoro::waitFor(Component::runApp(base::jsonDecode(QByteArrayView(text)), {}));
        if (!app) {
            state.SkipWithError("document refused");
            break;
        }
        host.setRoot(app->builder());

        state.PauseTiming();
        resident += residentBytes() - resident0;
        heap += heapBytes() - heap0;
        const auto closing = std::chrono::steady_clock::now();
        host.setRoot(kit::make<kit::SizedBox>());
        app.reset();
        close += std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count();
        state.ResumeTiming();
    }
    const double n = double(count) * double(state.iterations());
    state.counters["per_component"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["resident_per"] = resident / n;
    state.counters["heap_per"] = heap / n;
    state.counters["close_per"] = close / n * 1e6;
}

void TextFirstFrame(benchmark::State& state) {
    FirstFrame(state, u"TextT"_s);
}
void ContainerFirstFrame(benchmark::State& state) {
    FirstFrame(state, u"ContainerT"_s);
}

// Each round builds a whole page anew; a few rounds give a steady figure at these sizes.
BENCHMARK(TextFirstFrame)->Arg(10000)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ContainerFirstFrame)->Arg(10000)->Arg(50000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Keeps each run's time per component beside the byte figures for the table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median") continue;
            auto counter = [&run](const char* name) {
                const auto it = run.counters.find(name);
                return it == run.counters.end() ? 0.0 : it->second.value;
            };
            rows[run.run_name.function_name + "/" + run.run_name.args] = {.firstFrame = counter("per_component"),
                                                                          .resident = counter("resident_per"),
                                                                          .heap = counter("heap_per"),
                                                                          .close = counter("close_per") * 1e-6};
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerComponentFamilies();
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-28s %14s %14s %12s %12s\n", "per component", "first frame", "resident", "heap", "close");
    for (const auto& [name, row] : rows)
        std::printf("%-28s %11.2f us %11.2f KB %9.2f KB %9.2f us\n", name.c_str(), row.firstFrame * 1e6,
                    row.resident / 1024, row.heap / 1024, row.close * 1e6);
    benchmark::Shutdown();
    return 0;
}
