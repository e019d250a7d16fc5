// Parse and encode of a generated component-like document of about 5 MB, against nlohmann's own DOM parse of the
// same bytes and, when it is installed, simdjson's DOM parse. Prints the ratios of our parse and encode to theirs at
// the end; each contestant runs in a process of its own (see IsolatedRounds).
#include "base/Json.h"

#include "../support/IsolatedRounds.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#ifdef VARN_BENCH_SIMDJSON
#include <simdjson.h>
#endif

#include <cstdio>
#include <random>
#include <string>

namespace {

// A tree of components as an application's page description holds them: type, id, properties of mixed kinds,
// events and children.
class DocumentGenerator {
public:
    std::string generate(std::size_t targetBytes) {
        std::string out = "{\"appKey\":\"bench/app\",\"version\":\"1.0.3\",\"pages\":[";
        for (int page = 0; out.size() < targetBytes; ++page) {
            if (page > 0) out += ',';
            component(out, 0);
        }
        out += "]}";
        return out;
    }

private:
    void component(std::string& out, int depth) {
        static const char* const types[] = {"ContainerT", "TextT", "ImageT", "ButtonT", "ListViewT", "InputT"};
        out += "{\"type\":\"";
        out += types[pick(6)];
        out += "\",\"id\":\"c" + std::to_string(nextId_++) + "\",\"props\":{";
        out += "\"width\":" + std::to_string(pick(400)) + ",\"height\":" + std::to_string(pick(300)) + ".5";
        out += ",\"visible\":";
        out += pick(2) ? "true" : "false";
        out += ",\"opacity\":0." + std::to_string(pick(100));
        out += ",\"color\":\"#ff" + std::to_string(100000 + pick(899999)) + "\"";
        out += ",\"text\":\"标题 " + std::to_string(pick(1000)) + " — \\\"quoted\\\" text with some length\"";
        out += ",\"margin\":[" + std::to_string(pick(20)) + "," + std::to_string(pick(20)) + ",0,1.25]";
        out += ",\"binding\":null,\"scale\":1e-3}";
        out += ",\"events\":{\"onTap\":\"openPage('detail', {id: " + std::to_string(pick(100)) + "})\"}";
        out += ",\"children\":[";
        const int children = depth < 5 ? pick(5) : 0;
        for (int i = 0; i < children; ++i) {
            if (i > 0) out += ',';
            component(out, depth + 1);
        }
        out += "]}";
    }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    std::mt19937 rng_{20240611};
    int nextId_ = 0;
};

const std::string& document() {
    static const std::string doc = DocumentGenerator().generate(5 * 1024 * 1024);
    return doc;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
}

// Each parse builds its tree and destroys it again at the end of the statement, on both sides alike.
void ParseValue(benchmark::State& state) {
    const QByteArrayView bytes(document().data(), static_cast<qsizetype>(document().size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(base::jsonDecode(bytes));
    setBytes(state);
}

void ParseNlohmannDom(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(document()));
    setBytes(state);
}

void ParseNlohmannOrderedDom(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::ordered_json::parse(document()));
    setBytes(state);
}

#ifdef VARN_BENCH_SIMDJSON
// A parser of its own for each round, as a decode of ours starts each time too; its buffers are kept between parses.
void ParseSimdjsonDom(benchmark::State& state) {
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(document());
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the document");
            return;
        }
        benchmark::DoNotOptimize(root);
    }
    setBytes(state);
}
#endif

void EncodeValue(benchmark::State& state) {
    const base::Value v =
        base::jsonDecode(QByteArrayView(document().data(), static_cast<qsizetype>(document().size())));
    for (auto _ : state)
        benchmark::DoNotOptimize(base::jsonEncodeUtf8(v));
    setBytes(state);
}

void EncodeNlohmann(benchmark::State& state) {
    const nlohmann::json j = nlohmann::json::parse(document());
    for (auto _ : state)
        benchmark::DoNotOptimize(j.dump());
    setBytes(state);
}

BENCHMARK(ParseValue)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseNlohmannDom)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseNlohmannOrderedDom)->Unit(benchmark::kMillisecond);
#ifdef VARN_BENCH_SIMDJSON
BENCHMARK(ParseSimdjsonDom)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(EncodeValue)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeNlohmann)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchsupport::IsolatedRounds rounds(argc, argv,
                                        {"ParseValue", "ParseNlohmannDom", "ParseNlohmannOrderedDom",
#ifdef VARN_BENCH_SIMDJSON
                                         "ParseSimdjsonDom",
#endif
                                         "EncodeValue", "EncodeNlohmann"});
    // Made before the rounds fork, so every contestant reads the same bytes at the same addresses.
    std::printf("document: %zu bytes\n", document().size());
    if (!rounds.run()) return 1;
    rounds.printRatio("parse into Value / nlohmann DOM parse", "ParseValue", "ParseNlohmannDom");
    // Value keeps the order of keys, as the ordered DOM does.
    rounds.printRatio("parse into Value / nlohmann ordered DOM parse", "ParseValue", "ParseNlohmannOrderedDom");
#ifdef VARN_BENCH_SIMDJSON
    rounds.printRatio("parse into Value / simdjson DOM parse", "ParseValue", "ParseSimdjsonDom");
#else
    std::printf("parse into Value / simdjson DOM parse: not measured (libsimdjson-dev is not installed)\n");
#endif
    rounds.printRatio("encode Value / nlohmann dump", "EncodeValue", "EncodeNlohmann");
    benchmark::Shutdown();
    return 0;
}
