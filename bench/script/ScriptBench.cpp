// The interpreter against Lua 5.4 on the same programs: recursive fib(25), a while loop and a counted for loop of
// 1,000,000 iterations with arithmetic, a map of 100,000 entries built by script, and a list of 10,000 numbers
// sorted with a comparison written in the script. Lua runs as the `lua5.4` program, which times its
// own work with os.clock, so process start-up does not count.
#include "base/TextForm.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRun.h"
#include "script/eval/ScriptRunTimeLib.h"

#include <QCoro/QCoroTask>
#include <QtCore/QProcess>

#include <benchmark/benchmark.h>

#include <sched.h>

namespace {

// Keeps the benchmark, and the lua5.4 processes it starts, on the processor it began on: processors of a virtual
// machine can differ in speed, and the ratios compare runs on the same one.
void stayOnThisProcessor() {
    [[maybe_unused]] static const bool pinned = [] {
        const int cpu = sched_getcpu();
        if (cpu < 0) return false;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        return sched_setaffinity(0, sizeof(set), &set) == 0;
    }();
}

class QuietHost final : public ScriptHost {
public:
    void tips(const QString&, const QString&) override {}
    void redToast(const QString&) override {}
    void log(const QString&) override {}
};

struct Program {
    const char* script;
    const char* lua;
    const char* result; // text form of main's value, or of its length for a map
};

const Program kFib{"fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\nmain() { return fib(25); }",
                   "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
                   "local r = fib(25)",
                   "75025"};
const Program kLoop{"main() { var i = 0; var s = 0; while (i < 1000000) { s = s + i * 2 % 7; i = i + 1; } return s; }",
                    "local i = 0 local s = 0 while i < 1000000 do s = s + i * 2 % 7 i = i + 1 end", "2999997"};
const Program kFor{"main() { var s = 0; for (var i = 0; i < 1000000; i++) { s = s + i * 2 % 7; } return s; }",
                   "local s = 0 for i = 0, 999999 do s = s + i * 2 % 7 end", "2999997"};
// The same pseudo-random numbers in both: every product stays below 2^62.
const Program kSort{"main() { var l = []; var x = 1;\n"
                    "  for (var i = 0; i < 10000; i++) { x = (x * 1103515245 + 12345) % 2147483648; listAdd(l, x); }\n"
                    "  listSort(l, (a, b) => a - b); return [l[0], l[9999]]; }",
                    "local l = {} local x = 1\n"
                    "for i = 1, 10000 do x = (x * 1103515245 + 12345) % 2147483648 l[i] = x end\n"
                    "table.sort(l, function(a, b) return a < b end)",
                    "[44191, 2147387986]"};
const Program kMap{"main() { var m = {}; var i = 0; while (i < 100000) { m['k$i'] = i; i = i + 1; } return m; }",
                   "local m = {} local i = 0 while i < 100000 do m['k' .. i] = i i = i + 1 end", "100000"};

void runScript(benchmark::State& state, const Program& program) {
    stayOnThisProcessor();
    auto lib = ScriptRunTimeLib::create(std::make_shared<QuietHost>(), {});
    auto top = ListVariableStack::makeTop(QStringLiteral("顶级块"));
    QCoro::waitFor(runCodeFile(lib, base::Value(), top, QString::fromUtf8(program.script)));
    const base::Value main = lib->read(u"main");
    // A run that fails inside gives a wrong value fast: check it once before timing.
    const base::Value first = QCoro::waitFor(runEvent(lib, main, {}));
    const base::Map* map = first.asMap();
    const QString text = map ? QString::number(map->size()) : base::textForm(first);
    if (text != QString::fromUtf8(program.result)) {
        state.SkipWithError("wrong result");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(runEvent(lib, main, {})));
}

void runLua(benchmark::State& state, const Program& program) {
    stayOnThisProcessor();
    const QString code = QStringLiteral("local t = os.clock()\n") + QString::fromUtf8(program.lua) +
                         QStringLiteral("\nio.write(os.clock() - t)");
    for (auto _ : state) {
        QProcess lua;
        lua.start(QStringLiteral("lua5.4"), {QStringLiteral("-e"), code});
        if (!lua.waitForFinished(60000) || lua.exitCode() != 0) {
            state.SkipWithError("lua5.4 did not run");
            return;
        }
        state.SetIterationTime(lua.readAllStandardOutput().trimmed().toDouble());
    }
}

BENCHMARK_CAPTURE(runScript, fib25, kFib)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, fib25, kFib)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runScript, loop1M, kLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, loop1M, kLoop)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runScript, for1M, kFor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, for1M, kFor)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runScript, sort10k, kSort)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, sort10k, kSort)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runScript, map100k, kMap)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runLua, map100k, kMap)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
