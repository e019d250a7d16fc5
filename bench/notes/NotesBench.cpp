// Typing into and undoing a 100,000-character rich-text block, beside a plain QTextDocument doing the same edits.
#include "component/middleWidget/NoteM/RichEditingController.h"

#include "base/Clock.h"

#include <QtGui/QAbstractTextDocumentLayout>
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

// The last 100 typed characters stepped back, one undo each. Neither side lays the text out: the document has no
// layout and the block no editable text on screen. With `readBack` each side then reads the whole text once, as
// a view laying it out would.
void richUndo100(benchmark::State& state, bool readBack) {
    RichBlock block;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i)
            block.type(kSpread * i + 7);
        state.ResumeTiming();
        int undone = 0;
        for (int i = 0; i < 100; ++i)
            undone += block.formatter->undo() ? 1 : 0;
        if (readBack) benchmark::DoNotOptimize(block.controller->text().data());
        state.PauseTiming();
        if (undone != 100 || block.controller->textLength() != kLength)
            state.SkipWithError("the undo steps did not take the text back");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void plainUndo100(benchmark::State& state, bool readBack) {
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
        if (readBack) benchmark::DoNotOptimize(doc.document.toPlainText().data());
        state.PauseTiming();
        if (doc.length() != kLength) state.SkipWithError("the undo steps did not take the text back");
        if (doc.document.findChild<QAbstractTextDocumentLayout*>()) state.SkipWithError("the document was laid out");
        // The steps undone go outside the timing, as the block's go at its next edit.
        doc.document.clearUndoRedoStacks();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_RichUndo100(benchmark::State& state) {
    richUndo100(state, false);
}
BENCHMARK(BM_RichUndo100)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_QTextDocumentUndo100(benchmark::State& state) {
    plainUndo100(state, false);
}
BENCHMARK(BM_QTextDocumentUndo100)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_RichUndo100ThenRead(benchmark::State& state) {
    richUndo100(state, true);
}
BENCHMARK(BM_RichUndo100ThenRead)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_QTextDocumentUndo100ThenRead(benchmark::State& state) {
    plainUndo100(state, true);
}
BENCHMARK(BM_QTextDocumentUndo100ThenRead)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
