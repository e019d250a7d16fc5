// Cost of one host call through the table's call convention, and of the routines that scripts call most.
#include "base/routines/DateTime.h"
#include "base/routines/HostCall.h"
#include "base/routines/HostTable.h"

#include <benchmark/benchmark.h>

using base::Value;

namespace {

class QuietContext : public script::CallContext {
public:
    void tips(const Value&, const QString&) override {}
};

// A comparison that answers at once, so that the bench measures the passes and not the event loop.
class Compare final : public base::Function {
public:
    Value call(std::span<const Value> args, const base::Map*) override {
        return Value(static_cast<long long>(args[0].toInt() - args[1].toInt()));
    }
};

const script::HostFunction& host(const char16_t* name) {
    return *dynamic_cast<const script::HostFunction*>(script::HostTable::instance().find(name)->asFunction());
}

void runCall(benchmark::State& state, const char16_t* name, const std::vector<Value>& args) {
    QuietContext context;
    const script::HostFunction& f = host(name);
    for (auto _ : state) {
        script::CallResult r = f.invoke(context, args);
        benchmark::DoNotOptimize(r.value());
    }
}

void BM_GetLength(benchmark::State& state) {
    runCall(state, u"getLength", {Value::list({1, 2, 3})});
}
BENCHMARK(BM_GetLength);

void BM_StringLeft(benchmark::State& state) {
    runCall(state, u"stringLeft", {u"塔默生意abcdef", 4});
}
BENCHMARK(BM_StringLeft);

void BM_MoneyToStr(benchmark::State& state) {
    runCall(state, u"moneyToStr", {123456789, true, true});
}
BENCHMARK(BM_MoneyToStr);

// A mobile number check, as forms make it on every change of a field.
void BM_RegExpHasMatch(benchmark::State& state) {
    runCall(state, u"stringRegExpHasMatch", {u"^1[3-9]\\d{9}$", u"13812345678"});
}
BENCHMARK(BM_RegExpHasMatch);

// Patterns of other kinds: a mail address, names ignoring case, a lookbehind, a property class, a search through
// a long text.
void BM_RegExpMail(benchmark::State& state) {
    runCall(state, u"stringRegExpHasMatch", {u"^[\\w.+-]+@[\\w-]+(\\.[\\w-]+)+$", u"zhang.san+shop@example.com.cn"});
}
BENCHMARK(BM_RegExpMail);

void BM_RegExpIgnoringCase(benchmark::State& state) {
    runCall(state, u"stringRegExpHasMatch", {u"(apple|banana|cherry)", u"A BASKET OF CHERRIES", false, false});
}
BENCHMARK(BM_RegExpIgnoringCase);

void BM_RegExpLookbehind(benchmark::State& state) {
    runCall(state, u"stringRegExpHasMatch", {u"(?<=￥)\\d+(\\.\\d{2})?", u"合计：￥1234.50 元"});
}
BENCHMARK(BM_RegExpLookbehind);

void BM_RegExpProperty(benchmark::State& state) {
    runCall(state, u"stringRegExpHasMatch", {u"^\\p{Script=Han}{2,4}$", u"张三丰", false, true, true});
}
BENCHMARK(BM_RegExpProperty);

void BM_RegExpLongText(benchmark::State& state) {
    const QString text = QString(10'000, u'x') + QStringLiteral("13812345678");
    runCall(state, u"stringRegExpHasMatch", {u"1[3-9]\\d{9}", text});
}
BENCHMARK(BM_RegExpLongText);

void BM_DateTimeFormat(benchmark::State& state) {
    runCall(state, u"dateTimeFormat", {script::DateTime::make(1'709'202'030'000'000, false), u"dateTime"});
}
BENCHMARK(BM_DateTimeFormat);

void BM_ListSort(benchmark::State& state) {
    QuietContext context;
    const script::HostFunction& f = host(u"listSort");
    const Value compare(base::Ref<base::Function>(new Compare));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Value> items;
        for (std::int64_t i = 0; i < state.range(0); ++i)
            items.emplace_back(static_cast<long long>((i * 7919) % state.range(0)));
        const std::vector<Value> args{Value::list(std::move(items)), compare};
        state.ResumeTiming();
        script::CallResult r = f.invoke(context, args);
        benchmark::DoNotOptimize(r.isPending());
    }
}
BENCHMARK(BM_ListSort)->Arg(10)->Arg(50)->Arg(10000);

} // namespace
