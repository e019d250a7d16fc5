// Build, layout and paint of a 10,000-box tree at 1280x800, and the frame after one setState deep inside it, against
// QPainter alone drawing the same boxes into an image of the same size. Prints the ratio of the full frame to that
// reference at the end twice: by wall time (the median of the rounds), and by the CPU time of the whole process,
// worker threads included, in each one's best round. The second is the one to go by on a loaded machine: waiting
// for a processor adds wall time but no CPU time, and a round that met less contention is nearer the true cost.
// Five rounds unless --benchmark_repetitions says otherwise.

#include "kit/host/OffscreenHost.h"
#include "kit/painting/StrokeRaster.h"
#include "kit/widgets/Basic.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "../support/RatioReporter.h"

#include <benchmark/benchmark.h>

using namespace kit;

namespace {

constexpr int kRows = 100;
constexpr int kColumns = 100;

class Cell : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        Color color{};
    };
    explicit Cell(Props p)
        : StatefulWidget(p.key)
        , props(p) {}
    const Props props;
    std::unique_ptr<State> createState() const override;
};

class CellState : public StateOf<Cell> {
public:
    bool flipped = false;
    WidgetRef build(BuildContext&) override {
        const Color c = flipped ? Color(0xFFFFC107) : widget().props.color;
        return make<Container>({.margin = EdgeInsets::all(1),
                                .decoration = BoxDecoration{.color = c,
                                                            .border = Border::all(Color(0xFF333333), 1),
                                                            .borderRadius = BorderRadius::circular(2)}});
    }
};

std::unique_ptr<State> Cell::createState() const {
    return std::make_unique<CellState>();
}

const KeyRef kDeep = valueKey(QStringLiteral("deep"));

WidgetRef tree() {
    WidgetList rows;
    rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        WidgetList cells;
        cells.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c) {
            const Color color = Color::fromARGB(255, (r * 2) & 0xff, (c * 2) & 0xff, 160);
            const KeyRef key = r == kRows / 2 && c == kColumns / 2 ? kDeep : KeyRef{};
            cells.push_back(make<Expanded>({.child = make<Cell>({.key = key, .color = color})}));
        }
        rows.push_back(make<Expanded>(
            {.child = make<RepaintBoundary>(
                 {.child = make<Row>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = cells})})}));
    }
    return make<Column>({.crossAxisAlignment = CrossAxisAlignment::stretch, .children = rows});
}

void fullFrame(benchmark::State& state) {
    const WidgetRef root = tree();
    for (auto _ : state) {
        OffscreenHost host({1280, 800});
        host.setRoot(root);
        benchmark::DoNotOptimize(host.image().constBits());
    }
}
BENCHMARK(fullFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void incrementalFrame(benchmark::State& state) {
    OffscreenHost host({1280, 800});
    host.setRoot(tree());
    auto* cell = host.findState<CellState>(kDeep);
    for (auto _ : state) {
        cell->setState([cell] { cell->flipped = !cell->flipped; });
        host.pump();
        benchmark::DoNotOptimize(host.image().constBits());
    }
}
BENCHMARK(incrementalFrame)->Unit(benchmark::kMicrosecond);

// The drawing alone: the same cells (margin 1, fill, 1-pixel border, radius 2) straight through QPainter.
void painterReference(benchmark::State& state) {
    const QSize size(1280, 800);
    const double cellW = double(size.width()) / kColumns, cellH = double(size.height()) / kRows;
    const QPen border(QColor(0xFF333333), 1);
    for (auto _ : state) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(border);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                p.setBrush(QColor((r * 2) & 0xff, (c * 2) & 0xff, 160));
                const QRectF cell(c * cellW + 1, r * cellH + 1, cellW - 2, cellH - 2);
                p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
            }
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(painterReference)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One long stroke as a dense chart line draws it: across a plot of 1164 x 742 pixels, the given number of points to
// a pixel column, swinging over most of the height, 2 pixels wide with round joins, blended into the image itself.
void strokeDenseLine(benchmark::State& state) {
    const QSize size(1164, 742);
    const int perColumn = static_cast<int>(state.range(0));
    QPainterPath path;
    for (int i = 0, n = size.width() * perColumn; i < n; ++i) {
        const QPointF p(double(i) / perColumn, 20 + (size.height() - 40) * (0.5 + 0.45 * std::sin(i * 0.37 + i % 7)));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    const QPen pen(QColor(0xFF4B87B9), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        benchmark::DoNotOptimize(strokeByCoverage(p, path, pen, pen.color()));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * path.elementCount());
}
BENCHMARK(strokeDenseLine)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    static char rounds[] = "--benchmark_repetitions=5";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::string_view(a).starts_with("--benchmark_repetitions"); }))
        args.push_back(rounds);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("full frame / QPainter alone, by wall time", "fullFrame", "painterReference");
    reporter.printCpuRatio("full frame / QPainter alone", "fullFrame", "painterReference");
    benchmark::Shutdown();
    return 0;
}
