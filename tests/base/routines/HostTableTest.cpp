/*
 * Checks the table through which scripts reach the host's constants and routines. Entries are
 * reached by position through varnRunTimeLib and by name through HostTable, and both views are
 * tested: size, order, unique names and aliases that share one function object. The other tests
 * call routines through a RecordingContext, whose recorded toasts and bounds show whether a
 * routine ran and what it asked for. Together they cover refusal of bad arguments, defaults, calls
 * without a context, and agreement between the table and the routine families.
 */
#include "RecordingContext.h"

#include "base/routines/Routines.h"

#include <QtCore/QSet>

using base::Value;
using namespace script_test;

namespace {

// The result of find is dereferenced unchecked, so the name must be in the table; a misspelt one
// is undefined behaviour, not a test failure.
const Value& entry(const char* name) {
    return *script::HostTable::instance().find(QString::fromLatin1(name));
}

} // namespace

TEST(HostTable, HoldsTheNamesInTableOrder) {
    const auto& entries = script::varnRunTimeLib();
    // ASSERT, because the spot checks below index up to row 159 and would read past the end of a
    // shorter table.
    ASSERT_EQ(entries.size(), 159u);
    QSet<QString> names;
    for (const auto& e : entries)
        names.insert(e.name);
    // A set drops duplicates, so an equal count means that no name occurs twice.
    EXPECT_EQ(names.size(), 159);
    // Spot checks over the whole length, by 1-based row number.
    const std::vector<std::pair<int, const char16_t*>> rows = {
        {1, u"varnVersion"},
        {6, u"async"},
        {26, u"fS"},
        {46, u"getLength"},
        {76, u"listSort"},
        {89, u"color"},
        {96, u"dateTimeFromString"},
        {130, u"stringRegExpHasMatch"},
        {132, u"unFocus"},
        {149, u"getElementIndex"},
        {152, u"moneyToStr"},
        {159, u"oauthToken"},
    };
    for (const auto& [row, name] : rows)
        EXPECT_EQ(entries[static_cast<std::size_t>(row - 1)].name, QString::fromUtf16(name)) << "row " << row;
    int routines = 0;
    for (const auto& e : entries)
        routines += e.value.isFunction() ? 1 : 0;
    // The two rows that are not functions are varnVersion and pi.
    EXPECT_EQ(routines, 157);
}

TEST(HostTable, ConstantsKeepTheirKinds) {
    // Compared with 17.0, a double, not the integer 17.
    EXPECT_EQ(describe(entry("varnVersion")), describe(17.0));
    EXPECT_EQ(describe(entry("pi")), describe(3.141592653589793));
    RecordingContext context;
    // A constant can be looked up but not called: invoking it throws even with a context and no
    // arguments.
    for (const char* constant : {"varnVersion", "pi"})
        EXPECT_THROW(script::invokeValue(context, QString::fromLatin1(constant), entry(constant), {}),
                     script::HostCallError);
}

// Both names must lead to the same object, not merely to routines that behave alike.
TEST(HostTable, AliasesLeadToTheSameRoutine) {
    const std::vector<std::pair<const char*, const char*>> aliases = {
        {"p", "print"},
        {"stringSplit", "splitString"},
        {"sS", "splitString"},
        {"stringFind", "findString"},
        {"fS", "findString"},
        {"tr", "stringTranslate"},
        {"tS", "toString"},
        {"tI", "toInt"},
        {"tD", "toDouble"},
        {"gL", "getLength"},
        {"gMV", "getMapValue"},
        {"sMV", "setMapValue"},
        {"gLV", "getListValue"},
        {"sLV", "setListValue"},
        {"mA", "mapAdd"},
        {"lA", "listAdd"},
        {"lM", "listMerge"},
        {"mD", "mapDel"},
        {"lD", "listDel"},
        {"lI", "listInsert"},
        {"lJ", "listJoin"},
        {"tB", "tipsBox"},
        {"t", "tips"},
        {"dateTimeToString", "dateTimeFormat"},
        {"dateTimeFromString", "formatStringTime"},
    };
    for (const auto& [alias, name] : aliases)
        EXPECT_TRUE(entry(alias).identical(entry(name))) << alias;
    // The counterpart: different routines must not be identical, or the checks above would prove
    // nothing.
    EXPECT_FALSE(entry("isInt").identical(entry("isDouble")));
}

// Covers too few and too many arguments, an unknown named one and wrong types. There is no silent
// conversion: 1.0 is refused for an int. An explicit null does not stand for a default either, so
// moneyToStr(1, null) is refused because thousands is a plain bool.
TEST(HostTable, RefusesBadCallsBeforeTheRoutineRuns) {
    base::Map named;
    named.insert(u"separator", u",");
    struct Refusal {
        const char* routine;
        std::vector<Value> args;
        // Null when the call passes no named arguments; otherwise it points to the local map
        // above, which outlives the loop.
        const base::Map* named;
        const char* message;
    };
    const std::vector<Refusal> refusals = {
        {"listAdd", {Value()}, nullptr, "Tried calling: listAdd(null)"},
        {"listAdd", {Value(), 1, 2}, nullptr, "Found: listAdd(dynamic list, dynamic element)"},
        {"listAdd", {Value(), 1}, &named, "Tried calling: listAdd(null, 1, separator: ,)"},
        {"listJoin", {Value()}, &named, "mismatched arguments"},
        {"moneyToStr", {u"100"}, nullptr, "type 'String' is not a subtype of type 'int?' of 'cents'"},
        {"moneyToStr", {1, Value()}, nullptr, "type 'Null' is not a subtype of type 'bool' of 'thousands'"},
        {"stringLeft", {u"abc", 1.0}, nullptr, "type 'double' is not a subtype of type 'int' of 'count'"},
        {"getListValue", {Value::map(), 0}, nullptr, "type 'Map' is not a subtype of type 'List<dynamic>' of 'list'"},
        {"moneyToStr",
         {1, 2, 3, 4},
         nullptr,
         "Found: moneyToStr(int? cents, [bool thousands = false, bool currencySign = false])"},
        // A routine of a later service is declared where it is provided: until then any call is refused as such.
        {"tips", {}, nullptr, "'tips' is not available yet"},
        {"tips", {u"hi"}, nullptr, "'tips' is not available yet"},
        {"unFocus", {}, nullptr, "'unFocus' is not available yet"},
    };
    for (const Refusal& r : refusals) {
        // A fresh context for each row, so a toast from one call cannot show up in the check of
        // the next.
        RecordingContext context;
        SCOPED_TRACE(r.routine);
        try {
            hostFunction(r.routine).invoke(context, r.args, r.named);
            // Reached only if invoke returns normally; without it a call that was wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << "call went through";
        } catch (const script::HostCallError& e) {
            // The expected text is a fragment, so a row can check just the part of the message it
            // is about.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.message))) << e.message().toStdString();
        }
        // A guarded routine given null would have toasted, had it run.
        EXPECT_TRUE(context.toasts.empty());
    }
}

TEST(HostTable, FillsDefaultsAndPassesExplicitNull) {
    RecordingContext context;
    // The first two rows leave out optional arguments: only the first b of "abab" is replaced, and
    // the list is joined without a separator, its null written as text. The third passes null
    // explicitly.
    runCases(context, {
                          {"stringReplaceFirst", {u"abab", u"b", u"x"}, u"axab"},
                          {"listJoin", {Value::list({1, Value(), 2})}, u"1null2"},
                          {"getRandomNum", {Value()}, 0},
                      });
    // The null given to getRandomNum turned into a single request with the bound 1000.
    EXPECT_EQ(context.bounds, std::vector<std::int64_t>{1000});
}

TEST(HostTable, FunctionValuesUseTheCurrentContext) {
    base::Function* f = entry("stringLeft").asFunction();
    const std::vector<Value> args{u"abc", 2};
    // This must come before the scope below is opened: with no current context the call has to
    // throw.
    EXPECT_THROW(f->call(args), script::HostCallError);
    RecordingContext context;
    // Makes the context current until the end of the test. The function fetched earlier now works,
    // so it looks the context up at each call.
    script::CallContext::ContextScope scope(context);
    EXPECT_EQ(describe(f->call(args)), describe(u"ab"));
    // A routine that completes later cannot answer a plain call.
    const std::vector<Value> sortArgs{Value::list({2, 1}), entry("intCompareTo")};
    // The context is still current and the arguments fit, so what is refused is the plain call
    // itself.
    EXPECT_THROW(entry("listSort").asFunction()->call(sortArgs), script::HostCallError);
    EXPECT_TRUE(entry("listSort").asFunction()->textForm().contains(u"listSort"));
}

// Compares in both directions: each family routine is in the table, available and under its own
// name, and the final count shows that no other function is available.
TEST(HostTable, EveryFamilyRoutineIsInTheTable) {
    int families = 0;
    for (auto family : {script::textRoutines(), script::listMapRoutines(), script::dateTimeRoutines()})
        for (const script::RoutineDef& def : family) {
            ++families;
            const Value* v = script::HostTable::instance().find(QString::fromLatin1(def.name));
            ASSERT_TRUE(v) << def.name;
            // Gives null if the entry is a constant or another kind of function, so the ASSERT
            // below guards the uses of f.
            const auto* f = dynamic_cast<const script::HostFunction*>(v->asFunction());
            ASSERT_TRUE(f) << def.name;
            EXPECT_TRUE(f->isAvailable()) << def.name;
            EXPECT_EQ(f->name(), QString::fromLatin1(def.name));
        }
    // Aliases share their routine, so count each function object once.
    QSet<const base::Function*> available;
    for (const auto& e : script::varnRunTimeLib()) {
        const auto* f = dynamic_cast<const script::HostFunction*>(e.value.asFunction());
        if (f && f->isAvailable()) available.insert(f);
    }
    // Equal counts hold only while each family definition has its own function object; a new alias
    // leaves the count as it is, while an available routine outside the three families breaks it.
    EXPECT_EQ(available.size(), families);
}
