// The interpreter against Lua 5.4 on the same programs: recursive fib(25), a while loop and a counted for loop of
// 1,000,000 iterations with arithmetic, a list of 10,000 numbers sorted with a comparison written in the script, a
// map of 100,000 entries built by script, and what applications do: text built by interpolation, a list of 10,000
// maps filtered, mapped and summed, a JSON text of 1 MB decoded and encoded again, and member reads on components.
// Lua runs as the `lua5.4` program, which times its own work with os.clock, so process start-up does not count.
// Both sides are timed by the processor time of their work (os.clock's, for Lua): on a loaded machine a processor
// shared with other work then counts for neither side. After the table each program's time over Lua's is printed.
// The member reads run once more in an application that the engine loaded, with its host and component families
// (engine/members100k, beside no Lua program).
#include "../support/RatioReporter.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/AppT.h"
#include "script/eval/AppScriptHost.h"
#include "script/eval/ScriptHost.h"
#include "script/eval/ScriptRun.h"
#include "script/eval/ScriptRunTimeLib.h"

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryFile>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

#include <utility>
#include <vector>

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

// The processor time this thread has used, as Lua's os.clock counts its process's.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A component as scripts see it: a few named properties, as a component's key table holds them.
class BenchComponent final : public base::WeakObject {
public:
    explicit BenchComponent(std::vector<std::pair<QString, base::Value>> props)
        : props(std::move(props)) {}
    QString typeName() const override { return QStringLiteral("BenchT"); }
    // The slot of a key, or -1.
    int slotOf(QStringView name) const {
        for (std::size_t i = 0; i < props.size(); ++i)
            if (props[i].first == name) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::pair<QString, base::Value>> props;
};

// Reports go nowhere; two components answer by alias: `page` with a count, `cell` with data. As cheap as the
// engine's host: keys are found in place, without building a string.
class QuietHost final : public ScriptHost {
public:
    // Its aliases never change.
    QuietHost() { countAliasesAt(&kAliasCount); }
    void showTips(const QString&, const QString&) override {}
    void showRedToast(const QString&) override {}
    void writeLog(const QString&) override {}

    std::optional<base::Value> componentByAlias(QStringView alias) override {
        if (alias == u"page") return base::Value::weak(page_);
        if (alias == u"cell") return base::Value::weak(cell_);
        return std::nullopt;
    }
    bool isComponent(const base::Value& v) const override { return component(v); }
    bool hasKey(const base::Value& v, QStringView name) override {
        const BenchComponent* c = component(v);
        return c && c->slotOf(name) >= 0;
    }
    base::Value getValue(const base::Value& v, const QString& key, const base::Value&) override {
        const BenchComponent* c = component(v);
        const int slot = c ? c->slotOf(key) : -1;
        return slot < 0 ? base::Value() : c->props[static_cast<std::size_t>(slot)].second;
    }
    // Each component is a family of its own: its keys are its own.
    const void* memberFamily(const base::Value& v) const override { return component(v); }
    int keySlot(const base::Value& v, const QString& name) override { return component(v)->slotOf(name); }
    base::Value readKey(const base::Value& v, int slot, const QString&, const base::Value&) override {
        return component(v)->props[static_cast<std::size_t>(slot)].second;
    }

private:
    static constexpr std::uint64_t kAliasCount = 1;
    static BenchComponent* component(const base::Value& v) { return v.asWeak<BenchComponent>(); }

    BenchComponent page_{{{QStringLiteral("count"), base::Value(3)}}};
    BenchComponent cell_{{{QStringLiteral("data"), base::Value(4)}}};
};

// About 1 MB of records as compact JSON, as the script's encoder writes them.
const QString& jsonDocument() {
    static const QString doc = [] {
        QString out = QStringLiteral("[");
        for (int i = 0; out.size() < 1'000'000; ++i) {
            if (i) out += u',';
            out += QStringLiteral(R"({"id":%1,"name":"item %1","price":%2.5,"tags":["a","b\"c"],"ok":true,)"
                                  R"("unit":{"code":"u%3","rate":%4}})")
                       .arg(i)
                       .arg(i % 1000)
                       .arg(i % 17)
                       .arg(i % 9);
        }
        return out + u']';
    }();
    return doc;
}

// The same document for Lua, in a file that it reads before it starts timing.
const QString& jsonFile() {
    static QTemporaryFile file;
    static const QString name = [] {
        file.open();
        file.write(jsonDocument().toUtf8());
        file.flush();
        return file.fileName();
    }();
    return name;
}

// A JSON decoder and encoder written in Lua, which has none of its own.
const char* const kLuaJson = R"LUA(
local function decode(s)
  local pos = 1
  local value
  local escapes = {n = '\n', t = '\t', r = '\r', b = '\b', f = '\f'}
  local function skip() pos = string.find(s, '[^ \t\r\n]', pos) or #s + 1 end
  local function text()
    local parts, i = {}, pos + 1
    while true do
      local j = string.find(s, '["\\]', i)
      parts[#parts + 1] = string.sub(s, i, j - 1)
      if string.byte(s, j) == 34 then pos = j + 1 return table.concat(parts) end
      local c = string.sub(s, j + 1, j + 1)
      if c == 'u' then
        parts[#parts + 1] = utf8.char(tonumber(string.sub(s, j + 2, j + 5), 16)) i = j + 6
      else
        parts[#parts + 1] = escapes[c] or c i = j + 2
      end
    end
  end
  function value()
    skip()
    local c = string.byte(s, pos)
    if c == 123 then
      local t = {}
      pos = pos + 1 skip()
      if string.byte(s, pos) == 125 then pos = pos + 1 return t end
      while true do
        skip() local k = text() skip() pos = pos + 1
        t[k] = value() skip()
        local d = string.byte(s, pos) pos = pos + 1
        if d == 125 then return t end
      end
    elseif c == 91 then
      local t, n = {}, 0
      pos = pos + 1 skip()
      if string.byte(s, pos) == 93 then pos = pos + 1 return t end
      while true do
        n = n + 1 t[n] = value() skip()
        local d = string.byte(s, pos) pos = pos + 1
        if d == 93 then return t end
      end
    elseif c == 34 then return text()
    elseif c == 116 then pos = pos + 4 return true
    elseif c == 102 then pos = pos + 5 return false
    elseif c == 110 then pos = pos + 4 return nil
    end
    local a, b = string.find(s, '^-?[%d.eE+-]+', pos)
    pos = b + 1
    return math.tointeger(tonumber(string.sub(s, a, b))) or tonumber(string.sub(s, a, b))
  end
  return value()
end
local function quote(s)
  return '"' .. string.gsub(s, '[%c"\\]', function(c)
    if c == '"' or c == '\\' then return '\\' .. c end
    return string.format('\\u%04x', string.byte(c))
  end) .. '"'
end
local function encode(v, out)
  local t = type(v)
  if t == 'table' then
    if v[1] ~= nil or next(v) == nil then
      out[#out + 1] = '['
      for i = 1, #v do if i > 1 then out[#out + 1] = ',' end encode(v[i], out) end
      out[#out + 1] = ']'
    else
      out[#out + 1] = '{'
      local first = true
      for k, x in pairs(v) do
        if not first then out[#out + 1] = ',' end
        first = false
        out[#out + 1] = quote(k) out[#out + 1] = ':' encode(x, out)
      end
      out[#out + 1] = '}'
    end
  elseif t == 'string' then out[#out + 1] = quote(v)
  elseif v == nil then out[#out + 1] = 'null'
  else out[#out + 1] = tostring(v)
  end
end
)LUA";

struct Program {
    const char* script;
    // Lua's program, and what it does before the time starts.
    const char* lua;
    const char* luaSetup;
    // The text form of main's value, or of its length for a map; empty: the length of the JSON document.
    const char* result;
};

const Program kFib{"fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\nmain() { return fib(25); }",
                   "local r = fib(25)",
                   "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end", "75025"};
const Program kLoop{"main() { var i = 0; var s = 0; while (i < 1000000) { s = s + i * 2 % 7; i = i + 1; } return s; }",
                    "local i = 0 local s = 0 while i < 1000000 do s = s + i * 2 % 7 i = i + 1 end", "", "2999997"};
const Program kFor{"main() { var s = 0; for (var i = 0; i < 1000000; i++) { s = s + i * 2 % 7; } return s; }",
                   "local s = 0 for i = 0, 999999 do s = s + i * 2 % 7 end", "", "2999997"};
// The same pseudo-random numbers in both: every product stays below 2^62.
const Program kSort{"main() { var l = []; var x = 1;\n"
                    "  for (var i = 0; i < 10000; i++) { x = (x * 1103515245 + 12345) % 2147483648; listAdd(l, x); }\n"
                    "  listSort(l, (a, b) => a - b); return [l[0], l[9999]]; }",
                    "local l = {} local x = 1\n"
                    "for i = 1, 10000 do x = (x * 1103515245 + 12345) % 2147483648 l[i] = x end\n"
                    "table.sort(l, function(a, b) return a < b end)",
                    "", "[44191, 2147387986]"};
const Program kMap{"main() { var m = {}; var i = 0; while (i < 100000) { m['k$i'] = i; i = i + 1; } return m; }",
                   "local m = {} local i = 0 while i < 100000 do m['k' .. i] = i i = i + 1 end", "", "100000"};
const Program kText{
    "main() { var n = 0;\n"
    "  for (var i = 0; i < 100000; i++) { var t = 'row $i: ${i * 3} units'; n = n + getLength(t); }\n"
    "  return n; }",
    "local n = 0 for i = 0, 99999 do local t = 'row ' .. i .. ': ' .. (i * 3) .. ' units' n = n + #t end", "",
    "2251850"};
const Program kRows{"main() { var rows = [];\n"
                    "  for (var i = 0; i < 10000; i++) { listAdd(rows, {'id': i, 'price': i % 100, 'qty': i % 7}); }\n"
                    "  var kept = []; for (var r in rows) { if (r['qty'] > 2) listAdd(kept, r); }\n"
                    "  var amounts = []; for (var r in kept) { listAdd(amounts, r['price'] * r['qty']); }\n"
                    "  var sum = 0; for (var a in amounts) { sum = sum + a; }\n"
                    "  return sum; }",
                    "local rows = {}\n"
                    "for i = 0, 9999 do rows[#rows + 1] = {id = i, price = i % 100, qty = i % 7} end\n"
                    "local kept = {} for _, r in ipairs(rows) do if r['qty'] > 2 then kept[#kept + 1] = r end end\n"
                    "local amounts = {} for _, r in ipairs(kept) do amounts[#amounts + 1] = r['price'] * r['qty'] end\n"
                    "local sum = 0 for _, a in ipairs(amounts) do sum = sum + a end",
                    "", "1272533"};
const Program kJson{"main() { return getLength(jsonEncode(jsonDecode(doc))); }",
                    "local out = {} encode(decode(doc), out) local r = #table.concat(out)", "", ""};
const Program kMembers{
    "var nexus = {'label': cell};\n"
    "main() { var s = 0; for (var i = 0; i < 100000; i++) { s = s + page.count + nexus['label'].data; } return s; }",
    "local s = 0 for i = 0, 99999 do s = s + page.count + nexus['label'].data end",
    "local page = {count = 3} local nexus = {label = {data = 4}}", "700000"};

// Counting through indexes: compound writes to map entries and list elements.
const Program kTally{"main() { var counts = {}; var hist = [0, 0, 0, 0, 0, 0, 0];\n"
                     "  for (var i = 0; i < 100000; i++) {\n"
                     "    var k = 'k${i % 10}'; counts[k] ??= 0; counts[k] += 1; hist[i % 7]++; }\n"
                     "  return hist; }",
                     "local counts = {} local hist = {0, 0, 0, 0, 0, 0, 0}\n"
                     "for i = 0, 99999 do local k = 'k' .. (i % 10) if counts[k] == nil then counts[k] = 0 end\n"
                     "  counts[k] = counts[k] + 1 hist[i % 7 + 1] = hist[i % 7 + 1] + 1 end",
                     "", "[14286, 14286, 14286, 14286, 14286, 14285, 14285]"};

// Times the runs of the script's main. A run that fails inside gives a wrong value fast: main's value is checked
// once before timing (a map by its size).
void timeRuns(benchmark::State& state, const std::shared_ptr<ScriptRunTimeLib>& lib, const QString& expected) {
    const base::Value main = lib->read(u"main");
    const base::Value first = QCoro::waitFor(runEvent(lib, main, {}));
    const base::Map* map = first.asMap();
    const QString text = map ? QString::number(map->size()) : base::textForm(first);
    if (text != expected) {
        state.SkipWithError(("wrong result " + text.toStdString()).c_str());
        return;
    }
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        benchmark::DoNotOptimize(QCoro::waitFor(runEvent(lib, main, {})));
        state.SetIterationTime(threadCpuSeconds() - start);
    }
}

void runScript(benchmark::State& state, const Program& program) {
    stayOnThisProcessor();
    auto lib = ScriptRunTimeLib::create(std::make_shared<QuietHost>(), {});
    lib->define(QStringLiteral("doc"), base::Value(jsonDocument()));
    auto top = ListVariableStack::makeTop(QStringLiteral("顶级块"));
    QCoro::waitFor(runCodeFile(lib, base::Value(), top, QString::fromUtf8(program.script)));
    const QString expected =
        *program.result ? QString::fromUtf8(program.result) : QString::number(jsonDocument().size());
    timeRuns(state, lib, expected);
}

void runLua(benchmark::State& state, const Program& program) {
    stayOnThisProcessor();
    const QString code = QString::fromUtf8(kLuaJson) + QStringLiteral("local f = io.open('") + jsonFile() +
                         QStringLiteral("') local doc = f:read('a') f:close()\n") +
                         QString::fromUtf8(program.luaSetup) + QStringLiteral("\nlocal t = os.clock()\n") +
                         QString::fromUtf8(program.lua) + QStringLiteral("\nio.write(os.clock() - t)");
    for (auto _ : state) {
        QProcess lua;
        lua.start(QStringLiteral("lua5.4"), {QStringLiteral("-e"), code});
        if (!lua.waitForFinished(60000) || lua.exitCode() != 0) {
            state.SkipWithError(("lua5.4 did not run: " + lua.readAllStandardError().toStdString()).c_str());
            return;
        }
        state.SetIterationTime(lua.readAllStandardOutput().trimmed().toDouble());
    }
}

// The member reads of kMembers on two containers that an application registers by alias.
const char* const kEngineMembers = R"({"componentType":"AppT","componentId":1,
  "sourceCode":"var nexus = {'label': cell};\nmain() { var s = 0; for (var i = 0; i < 100000; i++) { s = s + page.width + nexus['label'].height; } return s; }",
  "pageList":[{"componentType":"PageT","componentId":2,"routerPath":"/","child":{"componentType":"ColumnT",
    "componentId":3,"children":[{"componentType":"ContainerT","componentId":4,"componentAlias":"page","width":3},
      {"componentType":"ContainerT","componentId":5,"componentAlias":"cell","height":4}]}}]})";

void runEngineMembers(benchmark::State& state) {
    stayOnThisProcessor();
    registerComponentFamilies();
    const auto app = std::dynamic_pointer_cast<AppT>(
        Component::parseJson(nullptr, base::jsonDecode(QByteArrayView(kEngineMembers)), nullptr, {}));
    if (!app) {
        state.SkipWithError("the document is no application");
        return;
    }
    const auto lib = QCoro::waitFor(prepareAppScripts(app));
    timeRuns(state, lib, QStringLiteral("700000.0"));
    lib->close();
}

struct Named {
    const char* name;
    const Program* program;
};

constexpr Named kPrograms[] = {
    {"fib25", &kFib},     {"loop1M", &kLoop},  {"for1M", &kFor},    {"sort10k", &kSort},        {"map100k", &kMap},
    {"text100k", &kText}, {"rows10k", &kRows}, {"json1MB", &kJson}, {"members100k", &kMembers}, {"tally100k", &kTally}};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (const Named& p : kPrograms) {
        const Program* program = p.program;
        benchmark::RegisterBenchmark((std::string("script/") + p.name).c_str(),
                                     [program](benchmark::State& s) { runScript(s, *program); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("lua/") + p.name).c_str(),
                                     [program](benchmark::State& s) { runLua(s, *program); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("engine/members100k", runEngineMembers)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nscript time over Lua 5.4's:\n");
    for (const Named& p : kPrograms)
        reporter.printRatio(p.name, std::string("script/") + p.name, std::string("lua/") + p.name);
    benchmark::Shutdown();
    return 0;
}
