// Lookups of the codecs that every component read and write goes through.
#include "component/enum/BlendMode.h"
#include "component/staticConst/Icons.h"

#include <benchmark/benchmark.h>

namespace {

// Times reads and writes of one blend mode and one icon by calling the codec functions directly,
// with the input made before the loop where it needs building, and each result handed to
// DoNotOptimize so that the call is kept.
void BM_BlendModeReadLastRow(benchmark::State& state) {
    const base::Value name("luminosity");
    for (auto _ : state)
        benchmark::DoNotOptimize(blendModeFromJson(name));
}
BENCHMARK(BM_BlendModeReadLastRow);

void BM_BlendModeWriteLastRow(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(blendModeToJson(kit::BlendMode::luminosity));
}
BENCHMARK(BM_BlendModeWriteLastRow);

void BM_IconRead(benchmark::State& state) {
    const base::Value name("fa_zhihu");
    // One read ahead of the loop, so that work done on a first call stays out of the time.
    iconDataFromJson(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(iconDataFromJson(name));
}
BENCHMARK(BM_IconRead);

void BM_IconWrite(benchmark::State& state) {
    const std::optional<kit::IconData> icon = iconDataFromJson(base::Value("fa_zhihu"));
    for (auto _ : state)
        benchmark::DoNotOptimize(iconDataToJson(icon));
}
BENCHMARK(BM_IconWrite);

} // namespace

BENCHMARK_MAIN();
