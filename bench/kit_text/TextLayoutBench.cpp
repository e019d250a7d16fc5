#include "kit/text/TextPainter.h"

#include <benchmark/benchmark.h>

using namespace kit;

namespace {

const QString kLabelChars = QString::fromUtf8("报表数据查询合计金额客户名称订单日期状态备注");

QString label(int i) {
    QString s;
    for (int k = 0; k < 4 + i % 5; ++k)
        s += kLabelChars.at((i * 7 + k * 3) % kLabelChars.size());
    return s;
}

// 10,000 short labels, each laid out at a column width as table fitting and auto-size do.
void BM_ShortChineseLabels(benchmark::State& state) {
    std::vector<QString> labels;
    for (int i = 0; i < 10000; ++i)
        labels.push_back(label(i));
    const TextStyle style{.fontSize = 14, .fontFamily = QStringLiteral("Segoe UI")};
    for (auto _ : state) {
        double total = 0;
        for (const auto& l : labels) {
            TextPainter p(
                {.text = TextSpan{.text = l, .style = style}, .maxLines = 1, .ellipsis = QStringLiteral("\u2026")});
            p.layout(0, 120);
            total += p.width();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ShortChineseLabels)->Unit(benchmark::kMillisecond);

// One 100 KB (UTF-16) paragraph of mixed Chinese and Latin text wrapped at 600 px.
void BM_LargeParagraph(benchmark::State& state) {
    QString text;
    for (int i = 0; text.size() * 2 < 100 * 1024; ++i)
        text += label(i) + (i % 3 ? QStringLiteral(" ") : QStringLiteral(" total 2024, "));
    const TextStyle style{.fontSize = 14};
    for (auto _ : state) {
        TextPainter p({.text = TextSpan{.text = text, .style = style}});
        p.layout(0, 600);
        benchmark::DoNotOptimize(p.height());
    }
}
BENCHMARK(BM_LargeParagraph)->Unit(benchmark::kMillisecond);

// Selection boxes over the whole 100 KB paragraph, as painting a select-all does; the second half of the
// paragraph carries Hebrew words, so its lines take the per-character path of mixed directions.
void BM_SelectionBoxes(benchmark::State& state) {
    QString text;
    for (int i = 0; text.size() * 2 < 100 * 1024; ++i)
        text +=
            label(i) + (text.size() * 4 < 100 * 1024 ? QStringLiteral(" ") : QStringLiteral(" \u05D0\u05D1\u05D2 "));
    TextPainter p({.text = TextSpan{.text = text, .style = TextStyle{.fontSize = 14}}});
    p.layout(0, 600);
    for (auto _ : state)
        benchmark::DoNotOptimize(p.getBoxesForRange(0, int(text.size())).size());
}
BENCHMARK(BM_SelectionBoxes)->Unit(benchmark::kMillisecond);

// One word of 'x' without a break opportunity, wrapped at 600 px as a text box shows it, with the widths its
// parent asks first; the time per character stays the same at each length when breaking is linear.
void BM_LongWordWithoutSpaces(benchmark::State& state) {
    const auto n = static_cast<qsizetype>(state.range(0));
    const QString text(n, QLatin1Char('x'));
    const TextStyle style{.fontSize = 14};
    for (auto _ : state) {
        TextPainter p({.text = TextSpan{.text = text, .style = style}});
        benchmark::DoNotOptimize(p.minIntrinsicWidth());
        benchmark::DoNotOptimize(p.maxIntrinsicWidth());
        p.layout(0, 600);
        benchmark::DoNotOptimize(p.height());
    }
    state.counters["per_char"] = benchmark::Counter(double(state.iterations()) * double(n),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LongWordWithoutSpaces)->Arg(100'000)->Arg(200'000)->Arg(400'000)->Unit(benchmark::kMillisecond);

} // namespace
