// Loading a generated document of 10,000 components (JSON text to component tree) and writing it back, each against
// the plain JSON parse of the same text in the same run, so the figures show what the component model adds. The
// model is measured twice: with the engine's stand-ins (which keep a node's JSON as it is) and with the component
// families a document really gets. The contestants take turns in processes of their own (see IsolatedRounds), so
// that a change of load on the machine falls on all of them alike; the scaling check runs after them.
#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/AppT.h"
#include "engine/VarnToast.h"

#include "../support/IsolatedRounds.h"

#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <regex>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

constexpr int kPages = 10;
constexpr int kRowsPerPage = 499;

// An application of 10 pages; each page a column of 499 rows, each row a container holding a text: 10,001
// components.
QByteArray makeDocument() {
    std::int64_t id = 1;
    auto node = [&id](const char16_t* type) {
        auto m = base::Ref<base::Map>(new base::Map);
        m->insert(u"componentType"_s, QString::fromUtf16(type));
        m->insert(u"componentId"_s, id);
        m->insert(u"componentAlias"_s, u"c"_s + QString::number(id));
        ++id;
        return m;
    };
    auto app = node(u"AppT");
    app->remove(Value(u"componentAlias"_s));
    auto pages = base::Ref<base::List>(new base::List);
    for (int p = 0; p < kPages; ++p) {
        auto page = node(u"PageT");
        page->insert(u"routerPath"_s, u"/p"_s + QString::number(p) + u"/"_s);
        auto column = node(u"ColumnT");
        auto rows = base::Ref<base::List>(new base::List);
        for (int r = 0; r < kRowsPerPage; ++r) {
            auto row = node(u"ContainerT");
            row->insert(u"width"_s, 120.5);
            row->insert(u"padding"_s, Value::map({{u"top"_s, 4}, {u"left"_s, 8}}));
            auto text = node(u"TextT");
            text->insert(u"data"_s, u"第"_s + QString::number(r) + u"行"_s);
            row->insert(u"child"_s, Value(text));
            rows->append(Value(row));
        }
        column->insert(u"children"_s, Value(rows));
        page->insert(u"child"_s, Value(column));
        pages->append(Value(page));
    }
    app->insert(u"pageList"_s, Value(pages));
    return base::jsonEncodeUtf8(Value(app));
}

const QByteArray& document() {
    static const QByteArray text = makeDocument();
    return text;
}

// The real families take the place of the stand-ins; each contestant runs in a process of its own, so the
// stand-in contestants never see them.
void useFamilies() {
    static const bool registered = (registerComponentFamilies(), true);
    (void)registered;
}

void JsonParseOnly(benchmark::State& state) {
    const QByteArray& text = document();
    for (auto _ : state)
        benchmark::DoNotOptimize(base::jsonDecode(QByteArrayView(text)));
    state.SetBytesProcessed(state.iterations() * text.size());
}

void parseAndBuild(benchmark::State& state) {
    const QByteArray& text = document();
    std::size_t components = 0;
    for (auto _ : state) {
        auto root = Component::parseJson(nullptr, base::jsonDecode(QByteArrayView(text)), nullptr, {});
        auto* app = dynamic_cast<AppT*>(root.get());
        if (!app)
            state.SkipWithError("document refused");
        else
            components = static_cast<std::size_t>(app->componentMap.size());
    }
    state.counters["components"] = static_cast<double>(components);
    state.SetBytesProcessed(state.iterations() * text.size());
}

void toJson(benchmark::State& state) {
    auto root = Component::parseJson(nullptr, base::jsonDecode(QByteArrayView(document())), nullptr, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(root->toJson());
}

void toJsonText(benchmark::State& state) {
    auto root = Component::parseJson(nullptr, base::jsonDecode(QByteArrayView(document())), nullptr, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(base::jsonEncodeUtf8(root->toJson()));
    state.SetBytesProcessed(state.iterations() * document().size());
}

void ParseAndBuild(benchmark::State& state) {
    parseAndBuild(state);
}
void ToJson(benchmark::State& state) {
    toJson(state);
}
void ToJsonText(benchmark::State& state) {
    toJsonText(state);
}
void ParseAndBuildFamilies(benchmark::State& state) {
    useFamilies();
    parseAndBuild(state);
}
void ToJsonFamilies(benchmark::State& state) {
    useFamilies();
    toJson(state);
}
void ToJsonTextFamilies(benchmark::State& state) {
    useFamilies();
    toJsonText(state);
}

// An application of many empty pages, half of them without a route path: each new page is checked against the
// paths of all pages before it.
void ManyPages(benchmark::State& state) {
    auto pages = base::Ref<base::List>(new base::List);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        auto page = Value::map({{u"componentType"_s, u"PageT"_s}, {u"componentId"_s, i + 2}});
        if (i % 2) page.asMap()->insert(u"routerPath"_s, u"/p"_s + QString::number(i) + u"/"_s);
        pages->append(page);
    }
    const Value doc =
        Value::map({{u"componentType"_s, u"AppT"_s}, {u"componentId"_s, 1}, {u"pageList"_s, Value(pages)}});
    for (auto _ : state)
        benchmark::DoNotOptimize(Component::parseJson(nullptr, doc, nullptr, {}));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(ManyPages)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(JsonParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseAndBuildFamilies)->Unit(benchmark::kMillisecond);
BENCHMARK(ToJson)->Unit(benchmark::kMillisecond);
BENCHMARK(ToJsonFamilies)->Unit(benchmark::kMillisecond);
BENCHMARK(ToJsonText)->Unit(benchmark::kMillisecond);
BENCHMARK(ToJsonTextFamilies)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    VarnToast::setSink({});
    benchsupport::IsolatedRounds rounds(argc, argv,
                                        {"JsonParseOnly", "ParseAndBuild", "ParseAndBuildFamilies", "ToJson",
                                         "ToJsonFamilies", "ToJsonText", "ToJsonTextFamilies"});
    // Made before the rounds fork, so every contestant reads the same bytes at the same addresses.
    std::printf("document: %lld bytes\n", static_cast<long long>(document().size()));
    if (!rounds.run()) return 1;
    rounds.printRatio("components to a tree, stand-ins / JSON parse", "ParseAndBuild", "JsonParseOnly");
    rounds.printRatio("components to a tree, families / JSON parse", "ParseAndBuildFamilies", "JsonParseOnly");
    // The scaling check compares sizes within one contestant: it runs here, when the filter takes it.
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all" || std::regex_search("ManyPages", std::regex(filter)))
        benchmark::RunSpecifiedBenchmarks("^ManyPages/");
    benchmark::Shutdown();
    return 0;
}
