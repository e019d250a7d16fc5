// Document text to the first frame of a page of 1,000 components (decode, build the tree, run the application,
// build, lay out and paint its root offscreen), against decoding and building the tree alone in the same run; with
// the engine's stand-ins and with the component families a document really gets. The contestants take turns in
// processes of their own (see IsolatedRounds).
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/AppT.h"
#include "engine/VarnToast.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"
#include <QCoro/QCoroTask>
#include <QtGui/QGuiApplication>

#include "../support/IsolatedRounds.h"

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

constexpr int kRows = 333;

// One page holding a column of 333 rows, each a container with a text: 1,000 components with the page.
QByteArray makeDocument() {
    std::int64_t id = 1;
    auto node = [&id](const char16_t* type) {
        auto m = base::Ref<base::Map>(new base::Map);
        m->insert(u"componentType"_s, QString::fromUtf16(type));
        m->insert(u"componentId"_s, id++);
        return m;
    };
    auto app = node(u"AppT");
    app->insert(u"initialRoute"_s, u"/"_s);
    auto page = node(u"PageT");
    page->insert(u"routerPath"_s, u"/"_s);
    auto column = node(u"ColumnT");
    auto rows = base::Ref<base::List>(new base::List);
    for (int r = 0; r < kRows; ++r) {
        auto row = node(u"ContainerT");
        auto text = node(u"TextT");
        text->insert(u"data"_s, u"第"_s + QString::number(r) + u"行"_s);
        row->insert(u"child"_s, Value(text));
        rows->append(Value(row));
    }
    column->insert(u"children"_s, Value(rows));
    page->insert(u"child"_s, Value(column));
    app->insert(u"pageList"_s, Value::list({Value(page)}));
    return base::jsonEncodeUtf8(Value(app));
}

const QByteArray& document() {
    static const QByteArray text = makeDocument();
    return text;
}

void ParseAndBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto root = Component::parseJson(nullptr, base::jsonDecode(QByteArrayView(document())), nullptr, {});
        if (!dynamic_cast<AppT*>(root.get())) state.SkipWithError("document refused");
        benchmark::DoNotOptimize(root);
    }
}

// One document from text to its first frame; false when it was refused.
[[gnu::noinline]] bool firstFrame(kit::OffscreenHost& host) {
    auto app = QCoro::waitFor(Component::runApp(base::jsonDecode(QByteArrayView(document())), {}));
    if (!app) return false;
    host.setRoot(app->builder());
    return true;
}

void textToFirstFrame(benchmark::State& state) {
    VarnToast::setSink({});
    kit::OffscreenHost host({414, 736});
    // Fonts and the kit's caches are made by the first page of a process: a first document pays for them here.
    {
        auto warm = QCoro::waitFor(Component::runApp(base::jsonDecode(QByteArrayView(document())), {}));
        if (warm) host.setRoot(warm->builder());
        host.setRoot(kit::make<kit::SizedBox>());
    }
    for (auto _ : state) {
        if (!firstFrame(host)) {
            state.SkipWithError("document refused");
            break;
        }
        state.PauseTiming();
        host.setRoot(kit::make<kit::SizedBox>());
        state.ResumeTiming();
    }
}

void TextToFirstFrame(benchmark::State& state) {
    textToFirstFrame(state);
}

// The real families take the place of the stand-ins; each contestant runs in a process of its own.
void TextToFirstFrameFamilies(benchmark::State& state) {
    registerComponentFamilies();
    textToFirstFrame(state);
}

} // namespace

BENCHMARK(ParseAndBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(TextToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(TextToFirstFrameFamilies)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchsupport::IsolatedRounds rounds(argc, argv, {"ParseAndBuild", "TextToFirstFrame", "TextToFirstFrameFamilies"});
    // Made before the rounds fork, so every contestant reads the same bytes at the same addresses.
    std::printf("document: %lld bytes\n", static_cast<long long>(document().size()));
    if (!rounds.run()) return 1;
    benchmark::Shutdown();
    return 0;
}
