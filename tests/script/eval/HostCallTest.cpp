#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using base::Value;

namespace {

struct HostCallCase {
    const char* body;   // the body of main()
    const char* result; // text form of what main returns
    const char* tip;    // the red tip it leaves, empty for none
};

class HostCalls : public ::testing::TestWithParam<HostCallCase> {};

TEST_P(HostCalls, RunTheTableRoutinesWithTheApplicationContext) {
    const HostCallCase& c = GetParam();
    ScriptApp app;
    app.load(QStringLiteral("main() {\n  %1\n}").arg(QString::fromUtf8(c.body)));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QString::fromUtf8(c.result)) << c.body;
    const QString tip = QString::fromUtf8(c.tip);
    if (tip.isEmpty()) {
        EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
    } else {
        ASSERT_EQ(app.host->tipsSeen.size(), 1) << c.body;
        EXPECT_TRUE(app.host->tipsSeen[0].startsWith(tip)) << app.host->tipsSeen[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostCalls,
    ::testing::Values(
        HostCallCase{"return getLength('abcd');", "4", ""},
        HostCallCase{"return gL([1, 2, 3]) + getLength({'a': 1});", "4", ""},
        HostCallCase{"return stringLeft('hello', 2);", "he", ""},
        HostCallCase{"return stringLeft(5, 2);", "null",
                     "e|方法调用失败\nstringLeft(5, 2)\ntype 'int' is not a subtype of type 'String' of 'text'\n"},
        HostCallCase{"return stringLeft('abc', 9);", "null",
                     "e|方法调用失败\nstringLeft('abc', 9)\nRangeError (end): Invalid value: Not in inclusive range "
                     "0..3: 9\n"},
        HostCallCase{"return getLength();", "null", "e|方法调用失败\ngetLength()\nNoSuchMethodError: Closure call"},
        // A routine's own toast goes through the application's tips.
        HostCallCase{"listAdd(null, 1); return 1;", "1", "e|list是一个空的对象,无法进行listAdd操作"},
        // The comparator is a script function: the routine waits on each of its answers.
        HostCallCase{"var l = [3, 1, 2, 5, 4]; listSort(l, (a, b) => a - b); return l;", "[1, 2, 3, 4, 5]", ""},
        HostCallCase{"var l = [2, 3, 1]; listSort(l, (a, b) { return b - a; }); return l;", "[3, 2, 1]", ""},
        // Icons as component properties hold them: they encode as their names.
        HostCallCase{"return [icon('add'), jsonEncode([icon('add'), icon('fa_addressBook')])];",
                     "[IconData(U+0E145), [\"add\",\"fa_addressBook\"]]", ""},
        HostCallCase{"return [icon('Add'), icon(' add'), icon(null), icon(5)];", "[null, null, null, null]", ""},
        HostCallCase{"var l = [2, 1]; listSort(l, (a, b) => 'x'); return l;", "[2, 1]",
                     "e|方法调用失败\nlistSort(l, (a, b) => 'x')\ntype 'String' is not a subtype of type 'int'"}));

// A read site that found a key once reads it again by its slot: the host is not asked again which members the
// component has; a site that meets another component asks once for it.
TEST(HostCalls, AWarmReadSiteAsksTheHostForTheKeyOnce) {
    ScriptApp app;
    app.host->add(QStringLiteral("cell"), 1).props[QStringLiteral("data")] = Value(4);
    app.host->add(QStringLiteral("other"), 2).props[QStringLiteral("data")] = Value(5);
    app.load(
        QStringLiteral("dataOf(c) => c.data;\n"
                       "main() { var s = 0; for (var i = 0; i < 100; i++) { s = s + cell.data; } return s; }\n"
                       "mixed() { var s = 0; for (var i = 0; i < 10; i++) { s = s + dataOf(cell) + dataOf(other); }\n"
                       "  return s; }"));
    EXPECT_EQ(app.call(QStringLiteral("main")), Value(400));
    EXPECT_EQ(app.host->keySlotCalls, 1);
    EXPECT_EQ(app.host->hasKeyCalls, 1);
    app.host->keySlotCalls = app.host->hasKeyCalls = 0;
    // One site, two families met in turn: each read asks again, and each answer is that component's.
    EXPECT_EQ(app.call(QStringLiteral("mixed")), Value(90));
    EXPECT_EQ(app.host->keySlotCalls, 20);
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
}

// A site asks a component's family once while that component lives; one that came in its place, at the same
// address or another, is asked again, and a site whose component went reads nothing of it.
TEST(HostCalls, AReadSiteAsksEachComponentItMeetsForItsFamilyOnce) {
    ScriptApp app;
    app.host->add(QStringLiteral("cell"), 1).props[QStringLiteral("data")] = Value(4);
    app.load(QStringLiteral(
        "var kept;\n"
        "main() { var s = 0; for (var i = 0; i < 100; i++) { s = s + cell.data; } kept = cell; return s; }\n"
        "keptData() => kept.data;"));
    EXPECT_EQ(app.call(QStringLiteral("main")), Value(400));
    EXPECT_EQ(app.host->memberFamilyCalls, 1);
    EXPECT_EQ(app.call(QStringLiteral("keptData")), Value(4));
    for (const int data : {7, 9}) {
        app.host->components.clear();
        app.host->add(QStringLiteral("cell"), 1).props[QStringLiteral("data")] = Value(data);
        app.host->memberFamilyCalls = 0;
        EXPECT_EQ(app.call(QStringLiteral("main")), Value(100 * data));
        EXPECT_EQ(app.host->memberFamilyCalls, 1);
    }
    // The component the last run kept is gone: its read is a failure, as a read of null is.
    app.host->components.clear();
    app.host->tipsSeen.clear();
    EXPECT_EQ(app.call(QStringLiteral("keptData")), Value());
    EXPECT_FALSE(app.host->tipsSeen.isEmpty());
}

TEST(HostCalls, AComparatorThatFailsReportsItsOwnFailureAndTheSortGoesOn) {
    ScriptApp app;
    app.load(QStringLiteral("main() {\n  var l = [2, 1];\n  listSort(l, (a, b) => undefinedName);\n  return l;\n}"));
    app.call(QStringLiteral("main"));
    ASSERT_FALSE(app.host->tipsSeen.isEmpty());
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|"))) << app.host->tipsSeen[0].toStdString();
}

// Counts the event loop's turns until stopped.
struct Turns {
    int count = 0;
    bool stopped = false;
};

void countTurns(std::shared_ptr<Turns> turns) {
    base::currentClock().post([turns] {
        if (turns->stopped) return;
        ++turns->count;
        countTurns(turns);
    });
}

// Comparisons answer at once while nothing waits, and a comparison whose call waits (here for the event loop's
// turn, as each call's time is up) is awaited: the sort goes on with its answer either way.
TEST(HostCalls, ASortWhoseComparisonsWaitForTurnsStillSorts) {
    HeldTimeClock clock;
    clock.advanceOnEveryRead(std::chrono::milliseconds(5));
    ScriptApp app;
    app.load(QStringLiteral("main() {\n  var l = [];\n  for (var i = 0; i < 200; i++) { listAdd(l, (i * 37) % 200); }\n"
                            "  listSort(l, (a, b) => a - b);\n  return l;\n}"));
    auto turns = std::make_shared<Turns>();
    countTurns(turns);
    QStringList sorted;
    for (int i = 0; i < 200; ++i)
        sorted << QString::number(i);
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), u'[' + sorted.join(u", ") + u']');
    turns->stopped = true;
    EXPECT_GT(turns->count, 10) << "the comparisons never waited";
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
}

} // namespace

// The static table names every routine and its place; each is declared once, where it is provided. A row that
// nothing provides would fail every call as not available yet.
TEST(HostCalls, EveryRoutineOfTheStaticTableIsProvided) {
    ScriptApp app;
    QStringList missing;
    for (const script::HostEntry& e : script::varnRunTimeLib()) {
        const auto* f = dynamic_cast<const script::HostFunction*>(app.lib->read(e.name).asFunction());
        if (f && !f->isAvailable()) missing << e.name;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u", ").toStdString();
}
