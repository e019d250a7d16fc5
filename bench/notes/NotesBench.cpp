// Typing into and undoing a 100,000-character rich-text block, beside a plain QTextDocument doing the same edits.
#include "component/middleWidget/NoteM/RichEditingController.h"

#include "base/Clock.h"

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLength = 100'000;
constexpr int kSpanLength = 100;
// The undone edits lie this far apart, so that no editor merges them into one step.
constexpr int kSpread = 997;

QString spanText(int i) {
    const QString chars = QStringLiteral("笔记编辑器的富文本块保存样式片段note text ");
    QString s;
    s.reserve(kSpanLength);
    for (int k = 0; k < kSpanLength; ++k)
        s += chars.at((i * 7 + k) % chars.size());
    return s;
}

// A thousand spans of a hundred characters, every other one bold.
base::Value blockSpans() {
    auto list = base::Ref<base::List>(new base::List);
    for (int i = 0; i < kLength / kSpanLength; ++i) {
        RichDataText span;
        span.data = spanText(i);
        span.bold = i % 2 == 1;
        span.size = 16.0;
        list->append(span.toJson());
    }
    return base::Value(list);
}

struct RichBlock {
    base::ManualClock clock;
    base::ClockOverride clockOverride{clock};
    std::shared_ptr<RichInputFormatter> formatter = std::make_shared<RichInputFormatter>();
    std::shared_ptr<RichEditingController> controller = RichEditingController::create(formatter, nullptr, blockSpans());
    RichBlock() { clock.runPending(); }

    // One typed character at `at`, as the editor hands it to the formatter before applying it.
    void type(int at) {
        kit::TextEditingValue old = controller->value();
        old.selection = kit::TextSelection::collapsed(at);
        controller->setValue(old);
        const kit::TextEditingValue next = old.replaced({at, at}, QStringLiteral("字"));
        controller->setValue(formatter->formatEditUpdate(controller->value(), next));
    }
};

struct PlainDocument {
    QTextDocument document;
    PlainDocument() {
        QTextCursor cursor(&document);
        QTextCharFormat normal, bold;
        bold.setFontWeight(QFont::Bold);
        for (int i = 0; i < kLength / kSpanLength; ++i)
            cursor.insertText(spanText(i), i % 2 ? bold : normal);
        document.clearUndoRedoStacks();
    }
    void type(int at) {
        QTextCursor cursor(&document);
        cursor.setPosition(at);
        cursor.insertText(QStringLiteral("字"));
    }
    int length() const { return document.characterCount() - 1; }
};

void BM_RichTypeAtEnd(benchmark::State& state) {
    RichBlock block;
    for (auto _ : state)
        block.type(static_cast<int>(block.controller->text().size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RichTypeAtEnd)->Unit(benchmark::kMicrosecond);

void BM_RichTypeInMiddle(benchmark::State& state) {
    RichBlock block;
    for (auto _ : state)
        block.type(static_cast<int>(block.controller->text().size() / 2));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RichTypeInMiddle)->Unit(benchmark::kMicrosecond);

void BM_QTextDocumentTypeAtEnd(benchmark::State& state) {
    PlainDocument doc;
    for (auto _ : state)
        doc.type(doc.length());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QTextDocumentTypeAtEnd)->Unit(benchmark::kMicrosecond);

void BM_QTextDocumentTypeInMiddle(benchmark::State& state) {
    PlainDocument doc;
    for (auto _ : state)
        doc.type(doc.length() / 2);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QTextDocumentTypeInMiddle)->Unit(benchmark::kMicrosecond);

// The last 100 typed characters stepped back, one undo each.
void BM_RichUndo100(benchmark::State& state) {
    RichBlock block;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i)
            block.type(kSpread * i + 7);
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(block.formatter->undo());
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RichUndo100)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_QTextDocumentUndo100(benchmark::State& state) {
    PlainDocument doc;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i) {
            doc.type(kSpread * i + 7);
        }
        // Apart from each other, the insertions stay separate undo steps, as separate key presses are.
        if (doc.document.availableUndoSteps() != 100) state.SkipWithError("the edits merged into fewer undo steps");
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            doc.document.undo();
        doc.document.clearUndoRedoStacks();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_QTextDocumentUndo100)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
