/*
 * Calls the list and map host routines by name and checks the value they yield or their failure,
 * the container they were given, and the toast they show. Routines that finish at once go through
 * runCases or callHost. Those that ask a script function go through callAndWait, where
 * DeferringContext delays each answer by one event-loop turn and FakeFunction supplies it and
 * records the arguments. Containers are shared by reference, so a test keeps its own handle to a
 * list or map and reads the change from it after the call.
 */
#include "RecordingContext.h"

#include "base/Async.h"
#include "base/routines/Routines.h"
#include "support/RunTask.h"

#include <QtCore/QHash>

using base::Value;
using namespace script_test;

namespace {

// Each call builds a new map, so two calls with equal entries give maps that differ by identity;
// the listContainsElement row that expects false depends on it.
Value entryMap(std::initializer_list<std::pair<const char16_t*, Value>> entries) {
    auto m = base::makeRef<base::Map>();
    for (const auto& [k, v] : entries)
        m->insert(k, v);
    return Value(m);
}

Value ids(std::initializer_list<int> values) {
    std::vector<Value> items;
    for (int v : values)
        items.push_back(entryMap({{u"id", v}}));
    return Value::list(std::move(items));
}

// A routine, its arguments, what it yields, the first argument afterwards and the red toast it shows.
struct ChangeCase {
    const char* routine;
    // The routine gets copies that refer to the same containers, which is how args[0] shows the
    // change afterwards.
    std::vector<Value> args;
    // Empty means the call must fail; a null Value means it must succeed and yield null.
    std::optional<Value> expected;
    const char* after = nullptr;
    // Left at nullptr, the call must show no toast at all.
    const char16_t* toast = nullptr;
};

void runChangeCases(const std::vector<ChangeCase>& cases) {
    for (const ChangeCase& c : cases) {
        RecordingContext context;
        // Built before the call, so the trace shows the arguments as they were, not as the routine
        // left them.
        SCOPED_TRACE(std::string(c.routine) + " " + base::textForm(Value::list(c.args)).toStdString());
        // A fatal assertion in runCases returns only from runCases, so the checks below still run
        // for this row.
        runCases(context, {{c.routine, c.args, c.expected}});
        if (c.after) {
            EXPECT_EQ(base::textForm(c.args[0]).toStdString(), std::string(c.after));
        }
        if (c.toast) {
            ASSERT_EQ(context.toasts.size(), 1u);
            EXPECT_EQ(context.toasts[0], (Toast{QString::fromUtf16(c.toast), QStringLiteral("e")}));
        } else {
            EXPECT_TRUE(context.toasts.empty());
        }
    }
}

// Calls a routine that may complete later and waits for it.
Outcome callAndWait(script::CallContext& context, const char* name, std::vector<Value> args) {
    // The closure stays in a named local because the coroutine reads its captures through it after
    // every resume.
    auto run = [&]() -> QCoro::Task<Outcome> {
        try {
            // A failure can come from this call or from the awaited task below; one handler turns
            // both into an Outcome with a message.
            script::CallResult r = hostFunction(name).invoke(context, args);
            if (!r.isPending()) co_return Outcome{r.takeValue(), {}};
            // Named first: GCC 12 destroys an awaited value inside a braced list twice.
            Value value = co_await r.takePending();
            co_return Outcome{std::move(value), {}};
        } catch (const script::HostCallError& e) {
            co_return Outcome{std::nullopt, e.message()};
        }
    };
    return testing_support::runTask(run());
}

// Script functions complete later: this context answers every call one event-loop turn after it is made.
class DeferringContext : public RecordingContext {
public:
    // Both parameters are taken by value: the coroutine frame then owns them across the
    // suspension, where references could dangle.
    QCoro::Task<Value> callFunction(Value function, std::vector<Value> args) override {
        co_await base::nextTurn();
        co_return function.asFunction()->call(args);
    }
};

} // namespace

// The rows share one map and one list and run in order: the map's length of 1 is read before
// setMapValue adds n, and the final checks see the writes of both setters. Text length counts
// UTF-16 units, 1 for 中 and 2 for 😀, giving 3.
TEST(ListMapRoutines, ElementAccess) {
    RecordingContext context;
    const Value list = Value::list({u"a", u"b"});
    const Value map = entryMap({{u"k", 1}});
    // A missing key yields null, but a null map fails. With two elements, index 2 fails for
    // writing too, so setListValue cannot append.
    runCases(context, {
                          {"getLength", {u"中😀"}, 3},
                          {"getLength", {Value::list({1, 2})}, 2},
                          {"getLength", {map}, 1},
                          {"getLength", {5}, fails},
                          {"getLength", {null}, fails},
                          {"getMapValue", {map, u"k"}, 1},
                          {"getMapValue", {map, u"x"}, null},
                          {"getMapValue", {null, u"k"}, fails},
                          {"setMapValue", {map, u"n", 2}, 2},
                          {"getListValue", {list, 1}, u"b"},
                          {"getListValue", {list, 2}, fails},
                          {"getListValue", {list, -1}, fails},
                          {"getListValue", {Value::list(), 0}, fails},
                          {"setListValue", {list, 0, u"z"}, u"z"},
                          {"setListValue", {list, 2, u"z"}, fails},
                      });
    EXPECT_EQ(base::textForm(map), u"{k: 1, n: 2}");
    EXPECT_EQ(base::textForm(list), u"[z, b]");
}

// A null container yields null and a toast, and a container of the wrong kind yields null without
// one. A null or unsuitable second argument of listMerge, or a null one of mapAdd, fails the call
// instead.
TEST(ListMapRoutines, GuardedChanges) {
    // The upper number in the range message is the length, which is itself out of range:
    // listInsert at 2 in [a, b] changes nothing, and an empty list takes no insert. With false as
    // third argument, listDel removes by value, and only the first match: 1.0 equals 1, so [1, 2,
    // 1] becomes [2, 1]. As an index, the double 0.0 is refused.
    runChangeCases({
        {"listAdd", {Value::list({1}), 2}, null, "[1, 2]"},
        {"listAdd", {null, 2}, null, nullptr, u"list是一个空的对象,无法进行listAdd操作"},
        {"lA", {null, 2}, null, nullptr, u"list是一个空的对象,无法进行listAdd操作"},
        {"listAdd", {Value::map(), 2}, null, "{}"},
        {"listMerge", {Value::list({1}), Value::list({2, 3})}, null, "[1, 2, 3]"},
        {"listMerge", {Value::list({1}), null}, fails, "[1]"},
        {"listMerge", {Value::list({1}), u"23"}, fails, "[1]"},
        {"mapAdd", {entryMap({{u"x", 0}, {u"y", 2}}), entryMap({{u"x", 1}, {u"z", 3}})}, null, "{x: 1, y: 2, z: 3}"},
        {"mapAdd", {entryMap({}), null}, fails},
        {"mapAdd", {null, entryMap({})}, null, nullptr, u"map是一个空的对象,无法进行mapAdd操作"},
        {"mapDel", {entryMap({{u"x", 0}, {u"y", 2}}), u"x"}, null, "{y: 2}"},
        {"mapDel", {entryMap({{u"x", 0}}), u"q"}, null, "{x: 0}"},
        {"listDel", {Value::list({u"a", u"b", u"c"}), 1}, null, "[a, c]"},
        {"listDel",
         {Value::list({u"a", u"b", u"c"}), 3},
         null,
         "[a, b, c]",
         u"index值超出list的访问范围[index:3,range:0-3],无法进行listDel操作"},
        {"listDel",
         {Value::list(), 0},
         null,
         "[]",
         u"index值超出list的访问范围[index:0,range:0-0],无法进行listDel操作"},
        {"listDel", {Value::list({u"a", u"b", u"c"}), u"b", false}, null, "[a, c]"},
        {"listDel", {Value::list({1, 2, 1}), 1.0, false}, null, "[2, 1]"},
        {"listDel",
         {Value::list({u"a"}), u"1"},
         null,
         "[a]",
         u"index并非int类型[index type is:String],无法进行listDel操作"},
        {"listDel",
         {Value::list({u"a"}), 0.0},
         null,
         "[a]",
         u"index并非int类型[index type is:double],无法进行listDel操作"},
        {"listDel",
         {Value::list({u"a"}), null},
         null,
         "[a]",
         u"index并非int类型[index type is:Null],无法进行listDel操作"},
        {"listInsert", {Value::list({u"a", u"b"}), 1, u"x"}, null, "[a, x, b]"},
        {"listInsert",
         {Value::list({u"a", u"b"}), 2, u"x"},
         null,
         "[a, b]",
         u"index值超出list的访问范围[index:2,range:0-2],无法进行listInsert操作"},
        {"listInsert",
         {Value::list({u"a", u"b"}), -1, u"x"},
         null,
         "[a, b]",
         u"index值超出list的访问范围[index:-1,range:0-2],无法进行listInsert操作"},
        {"listInsert",
         {Value::list(), 0, u"x"},
         null,
         "[]",
         u"index值超出list的访问范围[index:0,range:0-0],无法进行listInsert操作"},
        {"listInsert", {null, 0, u"x"}, null, nullptr, u"list是一个空的对象,无法进行listInsert操作"},
        {"mapClear", {entryMap({{u"x", 0}})}, null, "{}"},
        {"listClear", {Value::list({1})}, null, "[]"},
        {"listClear", {null}, null, nullptr, u"list是一个空的对象,无法进行listClear操作"},
        {"mapContainsKey", {entryMap({{u"x", 0}}), u"x"}, true},
        {"mapContainsKey", {entryMap({{u"x", 0}}), u"y"}, false},
        {"mapContainsKey", {null, u"y"}, null, nullptr, u"map是一个空的对象,无法进行mapContainsKey操作"},
        {"listContainsElement", {Value::list({1, u"中"}), 1.0}, true},
        {"listContainsElement", {Value::list({1, u"中"}), u"中"}, true},
        // Maps compare by identity.
        {"listContainsElement", {Value::list({entryMap({{u"a", 1}})}), entryMap({{u"a", 1}})}, false},
        {"listJoin", {Value::list({1, null, 2.5, u"中"}), u"、"}, u"1、null、2.5、中"},
        {"listJoin", {Value::list({1, 2})}, u"12"},
        {"listJoin", {null}, null, nullptr, u"list是一个空的对象,无法进行listJoin操作"},
        {"listJoin", {u"ab"}, null},
    });
}

TEST(ListMapRoutines, SharedByReference) {
    RecordingContext context;
    const Value inner = Value::list({1});
    const Value holder = entryMap({{u"items", inner}});
    runCases(context, {{"listAdd", {Value(holder.get(u"items")), 2}, null}});
    EXPECT_EQ(base::textForm(inner), u"[1, 2]");
    // A map added into itself keeps its entries.
    const Value self = entryMap({{u"a", 1}});
    // Source and target are the same map, so the routine reads the entries it is writing.
    runCases(context, {{"mapAdd", {self, self}, null}});
    EXPECT_EQ(base::textForm(self), u"{a: 1}");
}

TEST(ListMapRoutines, DeepCopiesShareNothing) {
    RecordingContext context;
    const Value original = Value::list({entryMap({{u"a", Value::list({1, 2.0})}}), u"中"});
    const Outcome copy = callHost(context, "listCopy", {original});
    ASSERT_TRUE(copy.value);
    EXPECT_EQ(base::textForm(*copy.value), base::textForm(original));
    // Appends to the innermost list of the copy. If the copy shared it, the original would read
    // [1, 2.0, 3] there.
    callHost(context, "listAdd", {copy.value->at(0).get(u"a"), 3});
    EXPECT_EQ(base::textForm(original), u"[{a: [1, 2.0]}, 中]");
    // Copying fails on a function inside the list and on a map with the integer key 1. A container
    // of the wrong kind yields null with no toast.
    runChangeCases({
        {"mapCopy", {entryMap({{u"n", 1.5}})}, entryMap({{u"n", 1.5}})},
        {"mapCopy", {null}, null, nullptr, u"map是一个空的对象,无法进行mapCopy操作"},
        {"mapCopy", {Value::list()}, null},
        {"listCopy", {Value::list({entryMap({})})}, Value::list({entryMap({})})},
        {"listCopy", {Value::list({FakeFunction::make([](auto) { return Value(); })})}, fails},
        {"mapCopy", {Value::map({{1, 2}})}, fails},
    });
}

TEST(ListMapRoutines, SearchesByKey) {
    RecordingContext context;
    // A missing key reads as null, so a search for null finds the empty map at 0. When the
    // elements are lists, the key is an index: [7, 8] holds 8 at 1. getElementIndexList goes
    // through the first list and adds an index once per match in the second, so ids 1, 2, 1
    // against 1, 1 give 0, 0, 2, 2.
    runCases(context, {
                          {"getElementIndex", {ids({1, 2}), u"id", 2}, 1},
                          {"getElementIndex", {ids({1, 2}), u"id", 3}, -1},
                          {"getElementIndex", {Value::list({entryMap({}), entryMap({{u"id", 1}})}), u"id", null}, 0},
                          {"getElementIndex", {Value::list({Value::list({7, 8})}), 1, 8}, 0},
                          {"getElementIndex", {Value::list({5}), u"id", 5}, fails},
                          {"getElementIndexList", {ids({1, 2, 1}), ids({1}), u"id"}, Value::list({0, 2})},
                          {"getElementIndexList", {ids({1, 2, 1}), ids({1, 1}), u"id"}, Value::list({0, 0, 2, 2})},
                          {"getElementIndexList", {null, ids({1}), u"id"}, Value::list()},
                          {"getElementIndexList", {ids({1}), null, u"id"}, Value::list()},
                      });
    const Value mapValue = entryMap({{u"a", 1}, {u"b", 2}, {u"c", 2}});
    const base::Map& map = *mapValue.asMap();
    // Both b and c hold 2; the first match is returned.
    EXPECT_EQ(describe(*script::mapKeyWhere(map, [](const Value&, const Value& v) { return v == Value(2); })),
              describe(u"b"));
    EXPECT_FALSE(script::mapKeyWhere(map, [](const Value&, const Value&) { return false; }));
}

TEST(ListMapRoutines, PredicatesWaitForTheScript) {
    DeferringContext context;
    const Value list = Value::list({3, 8, 9});
    const Value isEven = FakeFunction::make([](auto args) { return Value(args[0].toInt() % 2 == 0); });
    const Value answersNull = FakeFunction::make([](auto) { return Value(); });
    const Value map = entryMap({{u"x", 1}, {u"y", 8}});
    struct Wait {
        const char* routine;
        std::vector<Value> args;
        std::optional<Value> expected;
    };
    // No match gives -1 for a list and null for a map. The answer must be a boolean: null and 1
    // both fail the call. The map predicate receives the key and then the value, hence args[1].
    const std::vector<Wait> waits = {
        {"listIndexWhere", {list, isEven}, 1},
        {"listIndexWhere", {Value::list({1}), isEven}, -1},
        {"listIndexWhere", {list, answersNull}, fails},
        {"listIndexWhere", {null, isEven}, fails},
        {"mapKeyWhere", {map, FakeFunction::make([](auto args) { return Value(args[1].toInt() > 5); })}, u"y"},
        {"mapKeyWhere", {map, FakeFunction::make([](auto) { return Value(false); })}, null},
        {"mapKeyWhere", {map, FakeFunction::make([](auto) { return Value(1); })}, fails},
    };
    for (const Wait& w : waits) {
        SCOPED_TRACE(w.routine);
        const Outcome out = callAndWait(context, w.routine, w.args);
        ASSERT_EQ(out.value.has_value(), w.expected.has_value()) << out.error.toStdString();
        if (w.expected) {
            EXPECT_EQ(describe(*out.value), describe(*w.expected));
        }
    }
    // The list's length is read anew at every step: an element appended by the predicate is still tested.
    const Value growing = Value::list({1});
    const Value appendsThenTests = FakeFunction::make([growing](auto args) {
        // The first call appends 4 while testing 1; the second tests that 4 at index 1 and ends
        // the search. The size limit keeps the list finite should no match be reported.
        if (growing.asList()->size() < 3) growing.asList()->append(4);
        return Value(args[0].toInt() == 4);
    });
    const Outcome out = callAndWait(context, "listIndexWhere", {growing, appendsThenTests});
    // A length read once at the start would cover only the 1 and give -1.
    EXPECT_EQ(describe(*out.value), describe(1));
}

TEST(ListMapRoutines, SortAsksEachPairOnce) {
    struct SortCase {
        std::vector<Value> items;
        const char* sorted;
    };
    // The row 2, 1, 2, 1.0 checks that equal elements keep their order: 1 and 1.0 compare equal,
    // and 1 came first.
    const std::vector<SortCase> cases = {
        {{3, 1, 2}, "[1, 2, 3]"},
        {{}, "[]"},
        {{7}, "[7]"},
        {{5, 4, 3, 2, 1, 0, 9, 8, 7, 6}, "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9]"},
        {{2, 1, 2, 1.0}, "[1, 1.0, 2, 2]"},
        {{u"b", u"中", u"a"}, "[a, b, 中]"},
    };
    for (const SortCase& c : cases) {
        DeferringContext context;
        const Value list = Value::list(c.items);
        auto compare = base::makeRef<FakeFunction>([](std::span<const Value> args) {
            const double d = args[0].isString() ? QString::compare(args[0].toString(), args[1].toString())
                                                : args[0].toDouble() - args[1].toDouble();
            // The large magnitudes check that the sort goes by the sign of the answer and does not
            // expect exactly -1 or 1.
            return Value(d < 0 ? -1000 : d > 0 ? 1000 : 0);
        });
        const Outcome out = callAndWait(context, "listSort", {list, Value(base::Ref<base::Function>(compare))});
        ASSERT_TRUE(out.value) << out.error.toStdString();
        EXPECT_TRUE(out.value->isNull());
        EXPECT_EQ(base::textForm(list).toStdString(), c.sorted);
        // Pairs are known by their text, so 1 and 1.0 count as different elements while the two 2s
        // count as the same.
        QSet<QString> asked;
        for (const auto& call : compare->calls) {
            const QString pair = base::textForm(call[0]) + u'|' + base::textForm(call[1]);
            const QString reverse = base::textForm(call[1]) + u'|' + base::textForm(call[0]);
            EXPECT_FALSE(asked.contains(pair) || asked.contains(reverse)) << pair.toStdString();
            asked.insert(pair);
        }
        if (c.items.size() < 2) {
            EXPECT_TRUE(compare->calls.empty());
        }
    }
}

TEST(ListMapRoutines, SortOfThousandsAsksAtMostNLogNComparisons) {
    constexpr int n = 5000;
    std::vector<Value> items;
    // 7919 and 5000 have no common factor, so the remainders hit every number from 0 to 4999 once:
    // 0, 2919, 838 and so on. Sorted, the list must hold i at index i.
    for (int i = 0; i < n; ++i)
        items.push_back((i * 7919) % n);
    const Value list = Value::list(items);
    auto compare = base::makeRef<FakeFunction>(
        [](std::span<const Value> args) { return Value(args[0].toInt() - args[1].toInt()); });
    DeferringContext context;
    const Outcome out = callAndWait(context, "listSort", {list, Value(base::Ref<base::Function>(compare))});
    ASSERT_TRUE(out.value) << out.error.toStdString();
    for (int i = 0; i < n; ++i)
        ASSERT_EQ((*list.asList())[i].toInt(), i);
    // This allows 65000 calls; comparing every pair would take about 12.5 million.
    EXPECT_LE(compare->calls.size(), std::size_t(n) * 13); // log2(5000) < 13
}

TEST(ListMapRoutines, SortKeepsTheOrderOfAnotherRunsChangeAndSortsItAnew) {
    // The comparison itself changes the list, as another run could while the sort waits.
    const Value list = Value::list({4, 3, 2, 1});
    // Limits the change to the first comparison, so that later ones see a list that stays put.
    bool changed = false;
    const Value compare = FakeFunction::make([&](std::span<const Value> args) {
        if (!changed) {
            changed = true;
            // The 0 arrives when the sort has already begun on four elements. Writing back only
            // those four would lose it, and leaving it where it was appended would put it last;
            // the test expects it sorted to the front.
            list.asList()->append(0);
        }
        return Value(args[0].toInt() - args[1].toInt());
    });
    DeferringContext context;
    const Outcome out = callAndWait(context, "listSort", {list, compare});
    ASSERT_TRUE(out.value) << out.error.toStdString();
    EXPECT_EQ(base::textForm(list), u"[0, 1, 2, 3, 4]");
}

TEST(ListMapRoutines, SortSurvivesALyingComparison) {
    // Answers drawn from a fixed pseudo-random sequence: no order is consistent with them.
    std::uint32_t state = 12345;
    const Value liar = FakeFunction::make([&state](auto) {
        state = state * 1103515245 + 12345;
        // Remainders 0, 1 and 2 become -1, 0 and 1, each a valid answer, so the sort must finish
        // and may not fail the call.
        return Value(static_cast<int>((state >> 16) % 3) - 1);
    });
    std::vector<Value> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(i % 7);
    const Value list = Value::list(items);
    DeferringContext context;
    const Outcome out = callAndWait(context, "listSort", {list, liar});
    ASSERT_TRUE(out.value) << out.error.toStdString();
    // The same elements, in some order.
    QHash<std::int64_t, int> counts;
    for (const Value& v : *list.asList())
        ++counts[v.toInt()];
    ASSERT_EQ(list.asList()->size(), 40);
    // 40 is 5 * 7 + 5, so 0 to 4 occur six times, and 5 and 6 five times.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(counts[i], i < 5 ? 6 : 5);
}

TEST(ListMapRoutines, SortFailures) {
    DeferringContext context;
    const Value list = Value::list({2, 1});
    // The answer must be an integer: 0.5 fails the call, the message names the type, and the list
    // keeps its order.
    const Outcome wrong = callAndWait(context, "listSort", {list, FakeFunction::make([](auto) { return Value(0.5); })});
    EXPECT_FALSE(wrong.value);
    EXPECT_TRUE(wrong.error.contains(u"double"));
    EXPECT_EQ(base::textForm(list), u"[2, 1]");
    const Outcome nullList =
        callAndWait(context, "listSort", {null, FakeFunction::make([](auto) { return Value(0); })});
    ASSERT_TRUE(nullList.value);
    EXPECT_EQ(context.toasts.back(),
              (Toast{QStringLiteral("list是一个空的对象,无法进行listSort操作"), QStringLiteral("e")}));
    // A null list only shows a toast, but a null comparison fails the call.
    EXPECT_FALSE(callAndWait(context, "listSort", {list, null}).value);
}
