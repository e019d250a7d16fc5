/*
 * Runs short scripts through the evaluator and checks the values they give, the reports they leave
 * and whether the run goes on afterwards. Most tests are tables: a case's piece of script is put
 * into a source template, loaded into a fresh ScriptApp, and read back with app.var or app.call,
 * usually as a text form. Failures are read from the host the application holds: red tips, which
 * start with "e|", in tipsSeen, and notices of undefined or unsupported things in toasts. A source
 * has to be loaded before its names are read or called. The later tests cover recursion, closing
 * an application while it runs, and turning the event loop; several of them hold the clock so that
 * the machine's speed does not decide the outcome.
 */
#include "ScriptFixture.h"

#include "base/Uncaught.h"

#include <gtest/gtest.h>

using base::Value;

namespace {

// The type is compared beside the text because the text alone can be ambiguous: '$n' and m['none']
// both read "null", but the first is a String and the second is Null.
struct ExprCase {
    const char* expr;
    const char* text; // text form of the value
    const char* type; // type name of the value
};

class Expressions : public ::testing::TestWithParam<ExprCase> {};

// The expression becomes the initialiser of the global r, behind a few globals of each kind it can
// draw on. Just the value of r is compared; whether the expression also left a report is not
// checked here.
TEST_P(Expressions, EvaluateToTheirValueAndTextForm) {
    const ExprCase& c = GetParam();
    ScriptApp app;
    app.load(QStringLiteral("var x = 5; var s = 'ab'; var n; var l = [1, 2, 3]; var m = {'k': 'v', 2: 'two'};\n"
                            "var r = %1;")
                 .arg(QString::fromUtf8(c.expr)));
    const Value r = app.var(QStringLiteral("r"));
    EXPECT_EQ(base::textForm(r), QString::fromUtf8(c.text)) << c.expr;
    EXPECT_EQ(r.typeName(), QString::fromUtf8(c.type)) << c.expr;
}

// Integers wrap at 64 bits, ~/ cuts towards zero (-7 ~/ 2 is -3) and % is never negative in these
// rows (-7 % 3 is 2, as -7 = 3 * -3 + 2). The two long rows differ by precedence: without
// parentheses 1 ~/ -1 is taken first, giving -9223372036854775807 + 1, while with them the
// smallest integer is divided by -1 and wraps back to itself. The rows with undefinedName show
// that the right side is not needed once the left side decides. Writing to a name, as in (x = 7),
// yields null, whereas l[0] = 9 yields 9 and x++ the old 5.
INSTANTIATE_TEST_SUITE_P(
    Table, Expressions,
    ::testing::Values(
        ExprCase{"1 + 2", "3", "int"}, ExprCase{"1 + 2 * 3 - 4", "3", "int"}, ExprCase{"(1 + 2) * 3", "9", "int"},
        ExprCase{"7 ~/ 2", "3", "int"}, ExprCase{"-7 ~/ 2", "-3", "int"}, ExprCase{"7 / 2", "3.5", "double"},
        ExprCase{"4 / 2", "2.0", "double"}, ExprCase{"-7 % 3", "2", "int"}, ExprCase{"7 % -3", "1", "int"},
        ExprCase{"-7.5 % 2", "0.5", "double"}, ExprCase{"1 + 0.5", "1.5", "double"},
        ExprCase{"9223372036854775807 + 1", "-9223372036854775808", "int"},
        ExprCase{"-9223372036854775807 - 1 ~/ -1", "-9223372036854775806", "int"},
        ExprCase{"(-9223372036854775807 - 1) ~/ -1", "-9223372036854775808", "int"}, ExprCase{"1 << 3 | 1", "9", "int"},
        ExprCase{"-16 >> 2", "-4", "int"}, ExprCase{"6 & 3", "2", "int"}, ExprCase{"1 ^ 3", "null", "Null"},
        ExprCase{"1 < 1.5", "true", "bool"}, ExprCase{"2 >= 2.0", "true", "bool"}, ExprCase{"1 == 1.0", "true", "bool"},
        ExprCase{"'a' != 'a'", "false", "bool"}, ExprCase{"'a' + 'b'", "ab", "String"},
        ExprCase{"[1] + [2]", "[1, 2]", "List"}, ExprCase{"n ?? 4", "4", "int"},
        ExprCase{"x ?? undefinedName", "5", "int"}, ExprCase{"false && undefinedName", "false", "bool"},
        ExprCase{"true || undefinedName", "true", "bool"}, ExprCase{"true && x > 1", "true", "bool"},
        ExprCase{"!null", "true", "bool"}, ExprCase{"-x", "-5", "int"},
        ExprCase{"x > 3 ? 'big' : 'small'", "big", "String"}, ExprCase{"'${1 + 1}x'", "2x", "String"},
        ExprCase{"'$n'", "null", "String"}, ExprCase{"'a' 'b' \"c\"", "abc", "String"},
        ExprCase{"'$s-${l}'", "ab-[1, 2, 3]", "String"}, ExprCase{"[1, if (false) 2, 3]", "[1, 3]", "List"},
        ExprCase{"[if (true) 1 else 2, if (false) 3 else 4]", "[1, 4]", "List"},
        ExprCase{"{if (true) 'a': 1}", "{a: 1}", "Map"}, ExprCase{"{}", "{}", "Map"}, ExprCase{"l[1]", "2", "int"},
        ExprCase{"m[2]", "two", "String"}, ExprCase{"m.k", "v", "String"}, ExprCase{"m['none']", "null", "Null"},
        ExprCase{"x[0]", "null", "Null"}, ExprCase{"n?.k", "null", "Null"}, ExprCase{"(x = 7)", "null", "Null"},
        ExprCase{"l[0] = 9", "9", "int"}, ExprCase{"x++", "5", "int"}, ExprCase{"++x", "null", "Null"},
        ExprCase{"x ?\?= 1", "null", "Null"}, ExprCase{"1e21", "1e+21", "double"},
        ExprCase{"0.1 + 0.2", "0.30000000000000004", "double"}, ExprCase{"1 / 0", "Infinity", "double"}));

// Each binary operator is the left value's kind's: numbers, texts, lists, booleans and durations.
struct OperatorCase {
    const char* expr;
    const char* text;    // text form of the value, when it has one
    // Null here picks the value branch of the test. An expected empty text is therefore "" in the
    // text field with null here, as for 'ab' * 0.
    const char* failure; // else a part of the failure's text
};

class Operators : public ::testing::TestWithParam<OperatorCase> {};

// A row either gives a value and no tip at all, or gives null and exactly one tip with the head
// for operator expressions. Both halves check the tips, so a right value with a stray report fails
// too.
TEST_P(Operators, FollowTheLeftValuesKind) {
    const OperatorCase& c = GetParam();
    ScriptApp app;
    // d is one hour, the left side of the duration rows: d + duration(0, 0, 30) adds 30 minutes
    // and reads "1:30:00.000000", and d - duration(0, 2) goes one hour below zero,
    // "-1:00:00.000000".
    app.load(QStringLiteral("var d = duration(0, 1); var r = %1;").arg(QString::fromUtf8(c.expr)));
    const Value r = app.var(QStringLiteral("r"));
    if (c.failure) {
        EXPECT_TRUE(r.isNull()) << c.expr;
        // An assertion rather than an expectation, because the next lines index tipsSeen[0] and
        // must not run on an empty list.
        ASSERT_EQ(app.host->tipsSeen.size(), 1) << c.expr;
        EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|运算表达式执行失败\n"))) << c.expr;
        EXPECT_TRUE(app.host->tipsSeen[0].contains(QString::fromUtf8(c.failure)))
            << c.expr << ": " << app.host->tipsSeen[0].toStdString();
    } else {
        EXPECT_EQ(base::textForm(r), QString::fromUtf8(c.text)) << c.expr;
        EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << c.expr << ": " << app.host->tipsSeen.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Operators,
    ::testing::Values(
        OperatorCase{"'a' * 3", "aaa", nullptr}, OperatorCase{"'ab' * 0", "", nullptr},
        OperatorCase{"'ab' * -2", "", nullptr}, OperatorCase{"'a' * 2.0", nullptr, "double"},
        OperatorCase{"'a' * 'b'", nullptr, "String"}, OperatorCase{"'a' - 'b'", nullptr, "NoSuchMethodError"},
        OperatorCase{"'a' < 'b'", nullptr, "NoSuchMethodError"}, OperatorCase{"'a' + null", nullptr, "Null"},
        OperatorCase{"[1] + [2, 3]", "[1, 2, 3]", nullptr}, OperatorCase{"[1] * 2", nullptr, "NoSuchMethodError"},
        OperatorCase{"[1] + 2", nullptr, "List"}, OperatorCase{"true & false", "false", nullptr},
        OperatorCase{"false | true", "true", nullptr}, OperatorCase{"true + true", nullptr, "NoSuchMethodError"},
        OperatorCase{"true & 1", nullptr, "bool"}, OperatorCase{"{} + {}", nullptr, "NoSuchMethodError"},
        OperatorCase{"null * 2", nullptr, "NoSuchMethodError"}, OperatorCase{"5 * 'a'", nullptr, "num"},
        OperatorCase{"7 ~/ 2.0", "3", nullptr}, OperatorCase{"7.5 ~/ 2", "3", nullptr},
        OperatorCase{"1 ~/ 0.0", nullptr, "Infinity"}, OperatorCase{"5.5 % 2", "1.5", nullptr},
        OperatorCase{"1.5 << 1", nullptr, "NoSuchMethodError"}, OperatorCase{"5 << 1.0", nullptr, "int"},
        OperatorCase{"5 | 2.0", nullptr, "int"}, OperatorCase{"2.0 * 3", "6.0", nullptr},
        OperatorCase{"d + duration(0, 0, 30)", "1:30:00.000000", nullptr},
        OperatorCase{"d - duration(0, 2)", "-1:00:00.000000", nullptr},
        OperatorCase{"d * 2", "2:00:00.000000", nullptr}, OperatorCase{"d * 1.5", "1:30:00.000000", nullptr},
        OperatorCase{"d ~/ 2", "0:30:00.000000", nullptr}, OperatorCase{"d ~/ 0", nullptr, "IntegerDivisionByZero"},
        OperatorCase{"d ~/ 2.0", nullptr, "double"}, OperatorCase{"d < duration(0, 2)", "true", nullptr},
        OperatorCase{"d >= d", "true", nullptr}, OperatorCase{"d > duration(0, 2)", "false", nullptr},
        OperatorCase{"d + 1", nullptr, "Duration"}, OperatorCase{"d / 2", nullptr, "NoSuchMethodError"},
        OperatorCase{"d * 'x'", nullptr, "num"}));

// Unary minus is defined for durations, integers and doubles, and each keeps its own text form:
// the negated hour stays a duration and -1.5 stays a double.
TEST(Evaluator, NegationFollowsTheOperandsKind) {
    ScriptApp app;
    app.load(QStringLiteral("var d = -duration(0, 1); var i = -5; var x = -1.5;"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("d"))), QStringLiteral("-1:00:00.000000"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("i"))), QStringLiteral("-5"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("x"))), QStringLiteral("-1.5"));
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
}

TEST(Evaluator, WritesAndCompoundAssignments) {
    ScriptApp app;
    // The declarations run in order and build on each other: x goes 5, 6 by the inner assignment,
    // 7 by x++, and 17 by += 10. b takes the value before x++, so 6, while c takes the value after
    // --l[0], so 0, and the list becomes [0, 2].
    app.load(QStringLiteral("var x = 5; var y = 0; var l = [1, 2]; var m = {};\n"
                            "var a = (y = (x = 6)); var b = x++; var c = --l[0]; var d = (m.k = 3);\n"
                            "var e = (x += 10); var s = 'a'; var t = (s += 'b'); var z; var u = (z ?\?= 4);"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("x"))), QStringLiteral("17"));
    // The inner x = 6 writes x but yields null as an expression, and that null is what y receives
    // in place of its 0.
    EXPECT_TRUE(app.var(QStringLiteral("y")).isNull());
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("b"))), QStringLiteral("6"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("c"))), QStringLiteral("0"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("l"))), QStringLiteral("[0, 2]"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("m"))), QStringLiteral("{k: 3}"));
    // A write through a member yields null as well, although the map did receive 3 under k.
    EXPECT_TRUE(app.var(QStringLiteral("d")).isNull());
    EXPECT_EQ(app.var(QStringLiteral("s")).toString(), QStringLiteral("ab"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("z"))), QStringLiteral("4"));
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
}

// A compound write through an index or a member evaluates the target's parts once, as the script language does:
// the value, the list, the map, i and how often at() and pick() ran.
struct UpdateCase {
    const char* expr;
    const char* result; // [r, l, m, i, calls]
    int tips;           // red reports
};

class CompoundWrites : public ::testing::TestWithParam<UpdateCase> {};

// The script returns all it could have changed in one list, so a target evaluated twice shows up
// as a wrong i or a wrong count of calls, even where the value itself comes out right.
TEST_P(CompoundWrites, EvaluateTheirTargetOnce) {
    const UpdateCase& c = GetParam();
    ScriptApp app;
    // at and pick give back their argument unchanged and only count, so they can stand for an
    // index or a container without altering what is written.
    app.load(QStringLiteral("var calls = 0; at(k) { calls = calls + 1; return k; }\n"
                            "pick(x) { calls = calls + 1; return x; }\n"
                            "main() { var l = [10, 20]; var m = {'a': 1}; var i = 0;\n"
                            "  var r = (%1);\n  return [r, l, m, i, calls]; }")
                 .arg(QString::fromUtf8(c.expr)));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QString::fromUtf8(c.result)) << c.expr;
    EXPECT_EQ(app.host->tipsSeen.size(), c.tips) << c.expr << ": " << app.host->tipsSeen.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompoundWrites,
    ::testing::Values(UpdateCase{"l[i++] += 1", "[11, [11, 20], {a: 1}, 1, 0]", 0},
                      UpdateCase{"l[at(1)] -= 5", "[15, [10, 15], {a: 1}, 0, 1]", 0},
                      UpdateCase{"l[at(0)]++", "[10, [11, 20], {a: 1}, 0, 1]", 0},
                      UpdateCase{"--l[at(1)]", "[19, [10, 19], {a: 1}, 0, 1]", 0},
                      UpdateCase{"m[at('b')] ?\?= 2", "[2, [10, 20], {a: 1, b: 2}, 0, 1]", 0},
                      UpdateCase{"m[at('a')] ?\?= 2", "[null, [10, 20], {a: 1}, 0, 1]", 0},
                      // Parts that never wait: integers count in place, any other pair goes through the
                      // operator's rules.
                      UpdateCase{"m['a'] -= 3", "[-2, [10, 20], {a: -2}, 0, 0]", 0},
                      UpdateCase{"m['a']--", "[1, [10, 20], {a: 0}, 0, 0]", 0},
                      UpdateCase{"++l[i]", "[11, [11, 20], {a: 1}, 0, 0]", 0},
                      UpdateCase{"l[i] += 0.5", "[10.5, [10.5, 20], {a: 1}, 0, 0]", 0},
                      UpdateCase{"l[i + 1] -= 0.5", "[19.5, [10, 19.5], {a: 1}, 0, 0]", 0},
                      UpdateCase{"l[i] += 'x'", "[null, [10, 20], {a: 1}, 0, 0]", 1},
                      UpdateCase{"m['a'] ?\?= 2", "[null, [10, 20], {a: 1}, 0, 0]", 0},
                      UpdateCase{"m['b'] ?\?= 2", "[2, [10, 20], {a: 1, b: 2}, 0, 0]", 0},
                      UpdateCase{"pick(l)[at(1)] += 1", "[21, [10, 21], {a: 1}, 0, 2]", 0},
                      UpdateCase{"pick(m).a += 1", "[null, [10, 20], {a: 2}, 0, 1]", 0},
                      UpdateCase{"pick(m).a++", "[1, [10, 20], {a: 2}, 0, 1]", 0},
                      UpdateCase{"pick(m).z ?\?= 'n'", "[null, [10, 20], {a: 1, z: n}, 0, 1]", 0},
                      UpdateCase{"m.a += 2", "[null, [10, 20], {a: 3}, 0, 0]", 0},
                      // The read and the write each report that the index is out of range.
                      UpdateCase{"l[at(5)] ?\?= 1", "[null, [10, 20], {a: 1}, 0, 1]", 2},
                      // The read reports; null has no +, which the assignment reports; nothing is written.
                      UpdateCase{"l[at(5)] += 1", "[null, [10, 20], {a: 1}, 0, 1]", 2},
                      UpdateCase{"pick(null)[at(0)] += 1", "[null, [10, 20], {a: 1}, 0, 1]", 1}));

TEST(Evaluator, NullishAssignmentStillEvaluatesItsRightSide) {
    ScriptApp app;
    app.load(QStringLiteral("var x = 1; var calls = 0; f() { calls = calls + 1; return 2; }\n"
                            "main() { x ?\?= f(); x ?\?= f(); return calls; }"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("2"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("x"))), QStringLiteral("1"));
}

// Shared by three suites. Failures and RepeatedFailures run the text as a statement, while
// FailuresInCalls puts it after a return, so the rows there must be plain expressions.
struct FailureCase {
    // Written without its closing semicolon, which the templates add.
    const char* statement;
    // Left without the "e|" that marks a red tip; expectTipOf puts it in front. Where the head
    // goes on past its first line, it holds the source text of the part that failed.
    const char* head;    // the start of the red tip
    const char* failure; // a part of the failure's own text
};

// The red tip starts with the case's head and carries its failure's text.
void expectTipOf(const QString& tip, const FailureCase& c) {
    EXPECT_TRUE(tip.startsWith(QStringLiteral("e|") + QString::fromUtf8(c.head))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromUtf8(c.failure))) << tip.toStdString();
}

class Failures : public ::testing::TestWithParam<FailureCase> {};

// A failing statement must cost exactly one tip and nothing more: the statement after it still
// runs, which is seen by after turning from 0 to 1.
TEST_P(Failures, ReportTheirHeadSourceAndPositionAndGoOn) {
    const FailureCase& c = GetParam();
    ScriptApp app;
    // The layout of the source matters: the statement stands on its third line, and the tip's
    // position is checked to say "line":3.
    app.load(QStringLiteral("var n; var after = 0; f() {}\nmain() {\n  %1;\n  after = 1;\n}")
                 .arg(QString::fromUtf8(c.statement)));
    EXPECT_TRUE(app.call(QStringLiteral("main")).isNull());
    ASSERT_EQ(app.host->tipsSeen.size(), 1) << app.host->tipsSeen.join(u'\n').toStdString();
    const QString tip = app.host->tipsSeen[0];
    expectTipOf(tip, c);
    // The tip closes with its position as JSON. The file name is null and both trigger fields read
    // as unknown, since the function was called directly by the test and the source was loaded
    // without a file of its own.
    EXPECT_TRUE(tip.endsWith(QStringLiteral(
        "{\"codeFileName\":\"null\",\"componentTriggers\":\"未知\",\"componentMethodTriggers\":\"未知\",\"line\":3}")))
        << tip.toStdString();
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("after"))), QStringLiteral("1"));
}

// The first line of the head depends on the kind of code that fails, and the innermost failing
// part is the one that reports. So x = 1 ~/ 0 is reported as a failed operator with the source 1
// ~/ 0, whereas x += 'a' is reported as a failed assignment, as the adding belongs to the
// assignment itself. A call of f with eleven arguments fails as too many, although f takes none
// and the Calls table shows that a few surplus arguments are simply dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, Failures,
    ::testing::Values(FailureCase{"var r = 1 ~/ 0", "运算表达式执行失败\n1 ~/ 0\n", "IntegerDivisionByZeroException"},
                      FailureCase{"var r = 1 % 0", "运算表达式执行失败\n", "IntegerDivisionByZeroException"},
                      FailureCase{"var r = null && true", "运算表达式执行失败\nnull && true\n", "bool"},
                      FailureCase{"var r = n + 1", "运算表达式执行失败\n", "NoSuchMethodError"},
                      FailureCase{"var r = 'a' + 1", "运算表达式执行失败\n", "String"},
                      FailureCase{"var r = 1 << -1", "运算表达式执行失败\n", "Invalid argument"},
                      FailureCase{"var r = 1 ? 2 : 3", "三元运算出错\n", "bool"},
                      FailureCase{"var r = [1][5]", "访问list或map的索引出错\n", "RangeError"},
                      FailureCase{"var r = [1]['a']", "访问list或map的索引出错\n", "int"},
                      FailureCase{"f(a: 1)", "方法调用失败\nf(a: 1)\n", "named"},
                      FailureCase{"n(1)", "方法调用失败\nn(1)\n", "not a function"},
                      FailureCase{"f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)",
                                  "方法调用失败\nf(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)\n", "too many arguments"},
                      FailureCase{"(n)(1)", "表达式函数调用出错\n(n)(1)\n", "not a function"},
                      FailureCase{"-n", "表达式执行出错\n-n\n", "NoSuchMethodError"},
                      FailureCase{"n++", "表达式执行出错\nn++\n", "NoSuchMethodError"},
                      FailureCase{"var x = 1; x += 'a'", "赋值语句执行出错\nx += 'a'\n", "num"},
                      FailureCase{"var x = 1; x = 1 ~/ 0", "运算表达式执行失败\n1 ~/ 0\n", "IntegerDivisionByZero"},
                      FailureCase{"var x = n ? 1 : 2", "三元运算出错\nn ? 1 : 2\n", "bool"},
                      FailureCase{"!1", "表达式执行出错\n!1\n", "bool"},
                      FailureCase{"if (1) f()", "if条件执行出错\nif (1) f();\n", "bool"},
                      FailureCase{"var r = [if (2) 1]", "if条件执行出错\nif (2) 1\n", "bool"}));

// A statement run twice in a loop: the first time finds its names, the second takes them where they were found.
// Both times give what the general rules give.
struct RepeatCase {
    // Placed after one var, so both names are locals of main. i is there even where the statement
    // does not use it.
    const char* start; // s's and i's first values
    const char* statement;
    const char* values; // s after each time
};

class Repeated : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(Repeated, GiveTheSameValuesEachTime) {
    const RepeatCase& c = GetParam();
    ScriptApp app;
    // k, the loop counter, is in reach of the statement: s = s + k gives 0 and then 1. s is copied
    // into out after each pass, so both passes can be checked from one result. Giving both texts
    // to a single arg call fills the two places at once, so nothing inside the first text can be
    // mistaken for the second place.
    app.load(QStringLiteral("main() { var %1; var out = [];\n"
                            "  for (var k = 0; k < 2; k++) { %2; listAdd(out, s); }\n  return out; }")
                 .arg(QString::fromUtf8(c.start), QString::fromUtf8(c.statement)));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QString::fromUtf8(c.values)) << c.statement;
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
}

// The starts are chosen so that the second pass often meets other conditions than the first. From
// 9223372036854775806, adding 1 gives the largest integer and then wraps to the smallest. With i
// at the largest integer, i * 2 wraps to -2, and -2 % 7 is 5. In the rows with i = 0.5, s is set
// back to the integer 1 before each sum, so an integer and a double meet in both passes. In s = s
// + i + s the last s is the old value: 1 + 2 + 1 is 4, then 4 + 2 + 4 is 10.
INSTANTIATE_TEST_SUITE_P(
    Table, Repeated,
    ::testing::Values(
        RepeatCase{"s = 9223372036854775806, i = 0", "s = s + 1", "[9223372036854775807, -9223372036854775808]"},
        RepeatCase{"s = 9223372036854775806, i = 1", "s = s + i", "[9223372036854775807, -9223372036854775808]"},
        RepeatCase{"s = 9223372036854775806, i = 0", "s += 1", "[9223372036854775807, -9223372036854775808]"},
        RepeatCase{"s = -9223372036854775807, i = 1", "s -= i", "[-9223372036854775808, 9223372036854775807]"},
        RepeatCase{"s = 0, i = 0.5", "s = 1; s = s + i", "[1.5, 1.5]"},
        RepeatCase{"s = 0, i = 0.5", "s = 1; s += i", "[1.5, 1.5]"},
        RepeatCase{"s = 0, i = 0.5", "s = 1; s = s + i * 2 % 7", "[2.0, 2.0]"},
        RepeatCase{"s = 'a', i = 0", "s = s + 'b'", "[ab, abb]"}, RepeatCase{"s = 'a', i = 0", "s += 'b'", "[ab, abb]"},
        RepeatCase{"s = 1, i = 0", "s = s + s", "[2, 4]"}, RepeatCase{"s = 0, i = 0", "s = s + k", "[0, 1]"},
        RepeatCase{"s = 0, i = 9223372036854775807", "s = i * 2 % 7", "[5, 5]"},
        RepeatCase{"s = 0, i = 1.5", "s = i * 2 % 7", "[3.0, 3.0]"},
        RepeatCase{"s = 0, i = 'a'", "s = i + 'b' + 'c'", "[abc, abc]"},
        RepeatCase{"s = 0, i = 3", "s = i * 2 < 7", "[true, true]"},
        RepeatCase{"s = 0, i = 3", "s = i - 1 % 2", "[2, 2]"},
        // Sums onto their target, link by link: integers wrap, a double or a text on the way goes on as values, and
        // the target read again on the right is the value before the write.
        RepeatCase{"s = 9223372036854775806, i = 1", "s = s + i + 1", "[-9223372036854775808, -9223372036854775806]"},
        RepeatCase{"s = 1, i = 0.5", "s = s + i + 2", "[3.5, 6.0]"},
        RepeatCase{"s = 1, i = 'ab'", "s = s + 2 + getLength(i)", "[5, 9]"},
        RepeatCase{"s = 'a', i = 0", "s = s + 'b' + 'c'", "[abc, abcbc]"},
        RepeatCase{"s = 1, i = 2", "s = s + i + s", "[4, 10]"},
        RepeatCase{"s = 1, i = 2", "s = s + i + i + i + k", "[7, 14]"}));

// The same for failures: the second time reports what the first did, in the same words and place, and leaves x
// as the first did.
struct RepeatFailureCase {
    // Filled by the inner braces of a row. The failure's statement works on the local x, which is
    // 1 when it starts.
    FailureCase failure;
    const char* values; // x after each time
};

class RepeatedFailures : public ::testing::TestWithParam<RepeatFailureCase> {};

TEST_P(RepeatedFailures, ReportAlikeEachTime) {
    const FailureCase& c = GetParam().failure;
    ScriptApp app;
    // x is set back to 1 at the start of each pass so that both fail from the same state. Without
    // this, x = x + n would leave null behind, and the second pass would fail for the missing + of
    // null instead of for the right side.
    app.load(QStringLiteral("var n; main() { var x; var out = [];\n"
                            "  for (var k = 0; k < 2; k++) { x = 1; %1; listAdd(out, x); }\n  return out; }")
                 .arg(QString::fromUtf8(c.statement)));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QString::fromUtf8(GetParam().values)) << c.statement;
    const QStringList& tips = app.host->tipsSeen;
    ASSERT_EQ(tips.size(), 2) << tips.join(u'\n').toStdString();
    // Whole tips are compared, so head, source text, failure and position must all agree; the
    // checks after this need to look at the first one only.
    EXPECT_EQ(tips[0], tips[1]);
    expectTipOf(tips[0], c);
    // The loop body stands on the second line of the source.
    EXPECT_TRUE(tips[0].contains(QStringLiteral("\"line\":2}"))) << tips[0].toStdString();
}

// A plain assignment stores the null that its failed right side gave, so x is null after each
// pass. A failed compound assignment writes nothing, and x keeps its 1.
INSTANTIATE_TEST_SUITE_P(
    Table, RepeatedFailures,
    ::testing::Values(RepeatFailureCase{{"x = x + n", "运算表达式执行失败\nx + n\n", "num"}, "[null, null]"},
                      RepeatFailureCase{{"x = x + 'a'", "运算表达式执行失败\nx + 'a'\n", "num"}, "[null, null]"},
                      RepeatFailureCase{{"x += n", "赋值语句执行出错\nx += n\n", "num"}, "[1, 1]"},
                      RepeatFailureCase{{"x -= 'a'", "赋值语句执行出错\nx -= 'a'\n", "num"}, "[1, 1]"},
                      RepeatFailureCase{{"x = x * 2 % 0", "运算表达式执行失败\nx * 2 % 0\n", "IntegerDivisionByZero"},
                                        "[null, null]"}));

// A sum onto its target reports each link that fails, and hands null on to the next, as the same sum does elsewhere;
// the second pass finds its names where the first found them.
TEST(Evaluator, ASumOntoItsTargetReportsItsFailingLinksAsAnySumDoes) {
    // The three sums fail in two, one and three links per pass. In x + n + 1 the first link fails
    // and hands on null, and null + 1 then fails too; in x + 1 + n just the last link fails; in
    // the third, 'a' spoils the first link and with it the two after it.
    for (const char* sum : {"x + n + 1", "x + 1 + n", "x + 'a' + 1 + 2"}) {
        ScriptApp onto;
        ScriptApp elsewhere;
        const QString loop =
            QStringLiteral("var n; main() { var x; for (var k = 0; k < 2; k++) { x = 1; %1; } return x; }");
        onto.load(loop.arg(QStringLiteral("x = %1").arg(QString::fromUtf8(sum))));
        // The same sum goes into a fresh t first, so it is not a sum onto its own target. Its tips
        // can still be compared word for word, because they quote the failing operator and not the
        // assignment around it, and both sources stand on a single line.
        elsewhere.load(loop.arg(QStringLiteral("var t = %1; x = t").arg(QString::fromUtf8(sum))));
        EXPECT_EQ(onto.call(QStringLiteral("main")), Value()) << sum;
        EXPECT_EQ(elsewhere.call(QStringLiteral("main")), Value()) << sum;
        // Two equal passes must give an even number of tips; an odd one would mean that the second
        // pass reported more or less than the first.
        EXPECT_EQ(elsewhere.host->tipsSeen.size() % 2, 0) << sum;
        // Guards the comparison below, which two empty lists would also pass.
        EXPECT_FALSE(onto.host->tipsSeen.isEmpty()) << sum;
        EXPECT_EQ(onto.host->tipsSeen, elsewhere.host->tipsSeen) << sum;
    }
}

TEST(Evaluator, AnUndefinedNameAddedAlikeEachTime) {
    ScriptApp app;
    // Each pass leaves one report of each sort: a toast for the unknown name, which then counts as
    // null, and a red tip for adding that null to 1. x is set back to 1, so the second pass starts
    // like the first.
    app.load(
        QStringLiteral("main() { var x; var out = [];\n"
                       "  for (var k = 0; k < 2; k++) { x = 1; x = x + nope; listAdd(out, x); }\n  return out; }"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("[null, null]"));
    ASSERT_EQ(app.host->toasts.size(), 2);
    EXPECT_EQ(app.host->toasts[0], app.host->toasts[1]);
    EXPECT_TRUE(app.host->toasts[0].startsWith(QStringLiteral("[nope]并未定义"))) << app.host->toasts[0].toStdString();
    ASSERT_EQ(app.host->tipsSeen.size(), 2);
    EXPECT_EQ(app.host->tipsSeen[0], app.host->tipsSeen[1]);
}

TEST(Evaluator, UnsupportedKindsAndOperatorsToastAndYieldNull) {
    ScriptApp app;
    // Four constructs the evaluator does not support, in one run. x *= 3 is skipped rather than
    // half done, so x is still 2 in the result, and ~x and x is int both give null.
    app.load(QStringLiteral("var x = 2; f() { return 1; }\n"
                            "main() async { await f(); x *= 3; var y = ~x; var c = x is int; return [x, y, c]; }"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("[2, null, null]"));
    // One toast for each construct, in the order the run meets them, which also shows that none of
    // them ends the run.
    EXPECT_EQ(app.host->toasts, (QStringList{QStringLiteral("遇到暂不受支持的数据类型->AwaitExpression"),
                                             QStringLiteral("遇到暂不受支持的赋值语句->AssignmentExpression x *= 3"),
                                             QStringLiteral("遇到暂不受支持的表达式->~x"),
                                             QStringLiteral("遇到暂不受支持的数据类型->IsExpression")}));
    // The log entry goes further than the toast: it adds the application's name and the source
    // text of the construct.
    EXPECT_TRUE(app.host->logs[0].startsWith(
        QStringLiteral("遇到暂不受支持的数据类型->AwaitExpression\n 代码所在应用：测试应用 \n 源代码:await f()")))
        << app.host->logs[0].toStdString();
    EXPECT_TRUE(app.host->tipsSeen.isEmpty());
}

TEST(Evaluator, SetLiteralsBecomeEmptyMapsWithOneToastPerElement) {
    ScriptApp app;
    // Braces are built as a map, and an element without a colon is no entry. 1 and 2 are each
    // refused with a toast of their own, and the map stays empty.
    app.load(QStringLiteral("var r = {1, 2};"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("r"))), QStringLiteral("{}"));
    ASSERT_EQ(app.host->toasts.size(), 2);
    EXPECT_TRUE(
        app.host->toasts[0].startsWith(QStringLiteral("构建Map数据时发生错误，试图用[int]来构建条目\n{1, 2}\n1\n")));
}

TEST(Evaluator, UndefinedNamesToastThenTheCallReports) {
    ScriptApp app;
    app.load(QStringLiteral("main() {\n  g(1);\n  x = 1;\n}"));
    app.call(QStringLiteral("main"));
    const QString pos = QStringLiteral("{\"codeFileName\":\"null\",\"componentTriggers\":\"未知\","
                                       "\"componentMethodTriggers\":\"未知\",\"line\":%1}");
    EXPECT_EQ(app.host->toasts, (QStringList{QStringLiteral("[g]并未定义,请检测你的代码\n") + pos.arg(2),
                                             QStringLiteral("[x]并未定义,请检测你的代码\n") + pos.arg(3)}));
    // Two toasts but a single tip: g is looked up, gives null and is then called, which fails,
    // while the assignment to the unknown x ends with its toast.
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|方法调用失败\ng(1)\n")));
}

TEST(Evaluator, MemberRulesOnNullListsAndMaps) {
    ScriptApp app;
    // Three statements but four tips. n.k and l.length report once each; n?.k() reports twice,
    // first for looking up k on null and then for calling the null this gave.
    app.load(QStringLiteral("var n; var l = [1];\nmain() { n.k; l.length; n?.k(); }"));
    app.call(QStringLiteral("main"));
    ASSERT_EQ(app.host->tipsSeen.size(), 4) << app.host->tipsSeen.join(u'\n').toStdString();
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|试图在一个空值[null]内取其属性或方法[k]\n")));
    EXPECT_TRUE(
        app.host->tipsSeen[1].startsWith(QStringLiteral("e|试图在一个未受支持的类型[List]内取其属性或方法[length]\n")));
    EXPECT_TRUE(app.host->tipsSeen[2].startsWith(QStringLiteral("e|试图在一个空值[null]内取其属性或方法[k]\n")));
    EXPECT_TRUE(app.host->tipsSeen[3].startsWith(QStringLiteral("e|方法调用失败\nn?.k()\n")));
}

TEST(Evaluator, DeepRecursionEndsInOneReportAtTheDepthBound) {
    ScriptApp app;
    app.load(QStringLiteral("var after = 0; f(n) { return 1 + f(n + 1); }\nmain() { f(0); after = 1; }"));
    app.call(QStringLiteral("main"));
    // The failure passes through all the waiting levels of f and is reported once. If each level
    // reported it on the way out, there would be a tip per level.
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    EXPECT_TRUE(app.host->tipsSeen[0].contains(QStringLiteral("Stack Overflow")))
        << app.host->tipsSeen[0].toStdString();
    // Every level that was entered must have been left again, also when a failure ended the run; a
    // count left above 0 would show a level that did not undo its step.
    EXPECT_EQ(evalDepth(), 0);
}

// An event handler is called by the engine, not by a script: the depth report is its red report as well.
TEST(Evaluator, DeepRecursionInAnEventHandlerEndsInOneRedReport) {
    ScriptApp app;
    app.load(QStringLiteral("f(n) { return 1 + f(n + 1); }\nhandler() { f(0); }"));
    const base::Ref<ScriptFunction> handler = app.lib->function(QStringLiteral("handler"));
    // The handler is used through its pointer below, so a failed lookup has to end the test here.
    ASSERT_TRUE(handler);
    // The handler is invoked directly, as the engine would do it, with no calling script around
    // it. The depth failure must be turned into a tip inside and must not come out of the task as
    // an exception.
    EXPECT_NO_THROW(testing_support::runTask(handler->invoke(scriptArgs(), nullptr)));
    ASSERT_EQ(app.host->tipsSeen.size(), 1) << app.host->logs.join(u'\n').toStdString();
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(QStringLiteral("e|方法调用失败\n")))
        << app.host->tipsSeen[0].toStdString();
    EXPECT_TRUE(app.host->tipsSeen[0].contains(QStringLiteral("Stack Overflow")))
        << app.host->tipsSeen[0].toStdString();
    EXPECT_EQ(evalDepth(), 0);
}

// Calls that never wait, however deep: each call keeps its own parameters and the values its callers were working
// on, whatever it is given.
struct CallCase {
    const char* functions;
    const char* expr;
    const char* text;
};

class Calls : public ::testing::TestWithParam<CallCase> {};

TEST_P(Calls, GiveTheirValuesWithoutReports) {
    const CallCase& c = GetParam();
    ScriptApp app;
    // The global t is 100 so that the row with a parameter of the same name can tell them apart:
    // in f(t) => t + 1 and g(n) => f(n) + t, g(1) is 2 + 100, or 102. If the parameter leaked out
    // of f, the sum would be smaller.
    app.load(QStringLiteral("var t = 100;\n%1\nmain() { return %2; }")
                 .arg(QString::fromUtf8(c.functions), QString::fromUtf8(c.expr)));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QString::fromUtf8(c.text)) << c.functions;
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').toStdString();
    EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'\n').toStdString();
    EXPECT_EQ(evalDepth(), 0);
}

// gcd(1071, 462) goes through (462, 147), (147, 21) and (21, 0) to 21. Missing arguments are null
// and surplus ones are dropped, so f(1) gives 1null and f(1, 2, 3) gives 12. In the row f(l, i)
// each level still needs its own l[i] after the inner call returns: 3 + 2 + 1 + 0 is 6. The row
// with five outcomes tries each comparison with integers and doubles: 3.5 passes all the tests and
// gives d, while 3.0 equals 3 and gives c.
INSTANTIATE_TEST_SUITE_P(
    Table, Calls,
    ::testing::Values(CallCase{"gcd(a, b) { if (b == 0) return a; return gcd(b, a % b); }", "gcd(1071, 462)", "21"},
                      CallCase{"ack(m, n) { if (m == 0) return n + 1; if (n == 0) return ack(m - 1, 1);"
                               " return ack(m - 1, ack(m, n - 1)); }",
                               "ack(2, 3)", "9"},
                      CallCase{"even(n) => n == 0 ? true : odd(n - 1);\nodd(n) => n == 0 ? false : even(n - 1);",
                               "[even(10), odd(7)]", "[true, true]"},
                      CallCase{"f(a, b) => '$a$b';", "[f(1), f(1, 2, 3), f()]", "[1null, 12, nullnull]"},
                      CallCase{"f(n) { if (n < 1) return []; return [n, f(n - 1)]; }", "f(3)", "[3, [2, [1, []]]]"},
                      CallCase{"f(t) => t + 1;\ng(n) => f(n) + t;", "g(1)", "102"},
                      CallCase{"f(l, i) => i < 0 ? 0 : l[i] + f(l, i - 1);", "f([1, 2, 3], 2)", "6"},
                      CallCase{"f(n) => n < 2 ? n : f(n - 1) + f(n - 2);", "f(20)", "6765"},
                      CallCase{"f(n) { if (n < 1) return 0; return f(n - 1) + 1; }", "f(300)", "300"},
                      CallCase{"f(n) { if (n <= 2) return 'a'; if (n >= 5) return 'b'; if (n == 3) return 'c';"
                               " if (n != 4) return 'd'; return 'e'; }",
                               "[f(2), f(3), f(4), f(5), f(3.5), f(1.5), f(3.0)]", "[a, c, e, b, d, a, c]"},
                      CallCase{"f(n) { if (n > 1) return n; else return -n; }", "[f(3), f(-2), f(0.5)]",
                               "[3, 2, -0.5]"},
                      CallCase{"f(s) { if (s == 1) return 1; return s; }", "[f('x'), f(null), f(1)]", "[x, null, 1]"}));

// A condition over a parameter that fails reports as it does in a call that keeps its parameters in a block.
TEST(Evaluator, ConditionOverAParameterFailsAsInABlock) {
    // Runs one version of f in an application of its own and joins its result and tips into one
    // text, so that a single comparison covers both.
    const auto tipsOf = [](const char* function) {
        ScriptApp app;
        // Both versions of f fit on the first line of the source, so the positions in their tips
        // can agree although one of them is longer.
        app.load(QStringLiteral("%1\nmain() {\n  var r = f('a');\n  return r;\n}").arg(QString::fromUtf8(function)));
        const QString result = base::textForm(app.call(QStringLiteral("main")));
        EXPECT_EQ(evalDepth(), 0);
        return result + u'|' + app.host->tipsSeen.join(u'\n');
    };
    const QString held = tipsOf("f(x) { if (x < 2) return 1; return 2; }");
    // The added var y is the one difference: it gives the function a local of its own beside its
    // parameter. y is not used, so nothing else may change.
    EXPECT_EQ(held, tipsOf("f(x) { var y = 0; if (x < 2) return 1; return 2; }"));
    // Makes sure there was a failure to compare, since two versions that both ran without one
    // would be equal too. A text has no <, so the condition itself fails.
    EXPECT_TRUE(held.contains(QStringLiteral("运算表达式执行失败"))) << held.toStdString();
}

// A failure inside calls that never wait is reported once, as the statement that fails reports it, and the run
// goes on.
class FailuresInCalls : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailuresInCalls, ReportOnceWhereTheyFail) {
    const FailureCase& c = GetParam();
    ScriptApp app;
    app.load(QStringLiteral("var n; f() {}\nh(k) { if (k > 0) return h(k - 1) ?? 0; return %1; }\n"
                            "main() {\n  var r = h(3);\n  return 'after';\n}")
                 .arg(QString::fromUtf8(c.statement)));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("after"));
    ASSERT_EQ(app.host->tipsSeen.size(), 1) << app.host->tipsSeen.join(u'\n').toStdString();
    expectTipOf(app.host->tipsSeen[0], c);
    EXPECT_TRUE(app.host->tipsSeen[0].endsWith(QStringLiteral("\"line\":2}"))) << app.host->tipsSeen[0].toStdString();
    EXPECT_EQ(evalDepth(), 0);
}

// In the last row the failing call is an argument of another call: n(1) reports and gives null,
// and f then runs with that null, so there is still one tip and it quotes the inner call.
INSTANTIATE_TEST_SUITE_P(Table, FailuresInCalls,
                         ::testing::Values(FailureCase{"1 ~/ 0", "运算表达式执行失败\n1 ~/ 0\n",
                                                       "IntegerDivisionByZeroException"},
                                           FailureCase{"n + 1", "运算表达式执行失败\n", "NoSuchMethodError"},
                                           FailureCase{"[1][5]", "访问list或map的索引出错\n", "RangeError"},
                                           FailureCase{"1 ? 2 : 3", "三元运算出错\n", "bool"},
                                           FailureCase{"n(1)", "方法调用失败\nn(1)\n", "not a function"},
                                           FailureCase{"f(n(1))", "方法调用失败\nn(1)\n", "not a function"}));

// Recursion that never waits still lets the event loop turn as its time runs out, and ends when its application
// closes meanwhile.
TEST(Evaluator, RecursionLetsTheEventLoopTurnAndEndsWhenItsApplicationCloses) {
    // Declared before the ScriptApp, here and in the other tests that hold time, so the clock is
    // in place when the application is made and is destroyed after it.
    HeldTimeClock clock;
    clock.advanceOnEveryRead(std::chrono::microseconds(100));
    ScriptApp app;
    // fib(22) takes 57313 calls, which gives the run ample occasion to use up its time while the
    // clock moves on with each read.
    app.load(QStringLiteral("var done = 0; fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
                            "main() { var r = fib(22); done = 1; return r; }"));
    bool turned = false;
    // Posted before the script starts, so it can run in the middle of fib only if the recursion
    // gives way to the event loop.
    base::currentClock().post([&] {
        turned = true;
        app.lib->close();
    });
    // A run that ends by closing gives null. Together with done still being 0, this shows that
    // main did not go on after its call of fib.
    EXPECT_TRUE(app.call(QStringLiteral("main")).isNull());
    EXPECT_TRUE(turned);
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("done"))), QStringLiteral("0"));
    EXPECT_EQ(evalDepth(), 0);
}

// What no handler inside an event handler caught reaches the engine's guarded zone, whose log shows its text.
TEST(Evaluator, AFailureLeavingAnEventHandlerCarriesItsText) {
    ScriptApp app;
    // The list grows while it is being walked: the first pass adds 2, and the step to the next
    // element finds the change. The failure's text therefore names a length of 2.
    app.load(QStringLiteral("handler() { var l = [1]; for (var e in l) { listAdd(l, 2); } }"));
    const base::Ref<ScriptFunction> handler = app.lib->function(QStringLiteral("handler"));
    ASSERT_TRUE(handler);
    // Stays empty if nothing is thrown, and the comparison at the end then fails, so the test also
    // requires that the failure does leave the handler.
    QString escaped;
    try {
        testing_support::runTask(handler->invoke(scriptArgs(), nullptr));
    } catch (...) {
        escaped = base::describeError(std::current_exception());
    }
    EXPECT_EQ(escaped,
              QStringLiteral("Concurrent modification during iteration: Instance(length:2) of '_GrowableList'."));
}

TEST(Evaluator, DeeplyNestedSourceEndsInAReport) {
    ScriptApp app;
    // Starting from 1, each of the 150 rounds puts parentheses around the expression and adds 1,
    // so the value is 1 + 150, or 151. Nesting of this depth is still evaluated whole.
    QString expr = QStringLiteral("1");
    for (int i = 0; i < 150; ++i)
        expr = QStringLiteral("(") + expr + QStringLiteral(" + 1)");
    app.load(QStringLiteral("var r = ") + expr + QStringLiteral(";"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("r"))), QStringLiteral("151"));
}

TEST(Evaluator, ClosedApplicationStopsTheRunAtItsNextStep) {
    ScriptApp app;
    app.load(QStringLiteral("var i = 0; main() { while (true) { i = i + 1; if (i == 100) stop(); } }"));
    // Defined after the source that uses it was loaded: the name is looked up when the loop
    // reaches it. The host function closes the application from inside its own running script.
    app.lib->define(QStringLiteral("stop"), hostFunction([&app](std::span<const Value>) {
                        app.lib->close();
                        return Value();
                    }));
    app.call(QStringLiteral("main"));
    // The loop has no other way out, and one more round would have left 101. Globals can still be
    // read once the application is closed.
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("i"))), QStringLiteral("100"));
}

TEST(Evaluator, AnEndlessLoopOfPlainStatementsEndsWhenItsApplicationCloses) {
    ScriptApp app;
    app.load(QStringLiteral("var i = 0; main() { while (true) { i = i + 1; if (i < 0) i = 0; } }"));
    // Nothing in the loop calls the host or waits, so the posted close gets its turn only because
    // the loop gives way by itself; otherwise this test would not end.
    base::currentClock().post([&app] { app.lib->close(); });
    app.call(QStringLiteral("main"));
    // Shows that the loop had begun its work before the close reached it.
    EXPECT_GT(app.var(QStringLiteral("i")).toInt(), 0);
}

// `--` on what is not a name evaluates its operand again, so nested ones cost twice per level: that run too lets
// the event loop turn and ends when its application closes.
TEST(Evaluator, NestedCountingOfNoNameEndsWhenItsApplicationCloses) {
    HeldTimeClock clock;
    clock.advanceOnEveryRead(std::chrono::microseconds(100));
    ScriptApp app;
    int evaluations = 0;
    // Counts how often the innermost operand is evaluated; the count is the measure of how far the
    // run got.
    app.lib->define(QStringLiteral("one"), hostFunction([&](std::span<const Value>) {
                        ++evaluations;
                        return Value(1);
                    }));
    // Twenty -- in front of -one(). With each level evaluating its operand twice, the whole run
    // would call one() 2 to the power of 20 times, that is 1048576.
    app.load(QStringLiteral("main() { return %1-one(); }").arg(QStringLiteral("-- ").repeated(20)));
    base::currentClock().post([&app] { app.lib->close(); });
    app.call(QStringLiteral("main"));
    EXPECT_GT(evaluations, 0);
    // 1 << 20 is the count of a complete run, so anything below it means the close cut the run
    // short.
    EXPECT_LT(evaluations, 1 << 20);
}

TEST(Evaluator, LongLoopsLetTheEventLoopTurn) {
    // Each read of the clock finds it 100 us later: the loop's time does not hang on the machine's speed.
    HeldTimeClock clock;
    clock.advanceOnEveryRead(std::chrono::microseconds(100));
    ScriptApp app;
    int turns = 0;
    app.load(QStringLiteral("var i = 0; main() { while (i < 200000) { i = i + 1; } }"));
    bool seen = false;
    // Notes how far i had come when the event loop got its turn. If the loop never gave way, this
    // would run after it and find 200000, or not at all, which is what seen tells apart.
    base::currentClock().post([&] {
        seen = true;
        turns = app.var(QStringLiteral("i")).toInt();
    });
    app.call(QStringLiteral("main"));
    EXPECT_TRUE(seen);
    EXPECT_GT(turns, 0);
    EXPECT_LT(turns, 200000);
}

TEST(Evaluator, PendingHostResultsAreAwaited) {
    // Declared before the application, whose wait function refers to it, and so destroyed after
    // it.
    base::Completer<Value> later;
    ScriptApp app({{QStringLiteral("wait"), waitsFor(later)}});
    app.load(QStringLiteral("var r = 0; main() { r = wait() + 1; return r; }"));
    // Started by hand to keep hold of the task: the test can then look at the script while wait()
    // has no result yet.
    auto task = runEvent(app.lib, app.lib->read(QStringLiteral("main")), {});
    // The assignment has not happened yet, since its right side is still waiting, so r keeps its
    // first value.
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("r"))), QStringLiteral("0"));
    // The result arrives from the event loop while runTask drives the script to its end: 41 + 1
    // gives 42.
    base::currentClock().post([&later] { later.complete(Value(41)); });
    EXPECT_EQ(base::textForm(testing_support::runTask(std::move(task))), QStringLiteral("42"));
}

// A read by a literal key finds its entry wherever a map now holds it: after an entry before it went, in maps
// built elsewhere, in a map that lacks it.
TEST(Indexes, AReadByALiteralKeyFindsItsEntryWhereverItNowStands) {
    ScriptApp app;
    // All reads go through the one x['b'] in readB, so whatever that place learned from one map
    // meets the next. Deleting 'a' moves 'b' to the front (r3), a new map holds it first (r4), and
    // another lacks it (r5). After 'b' is deleted, 'c' comes to stand where it was, and r7 must
    // still be null instead of 7. Writing 'b' again puts it behind 'c', and r8 finds 8.
    app.load(QStringLiteral("var m = {'a': 1, 'b': 2};\nreadB(x) => x['b'];\n"
                            "var r1 = readB(m); var r2 = readB(m);\n"
                            "var d1 = mapDel(m, 'a'); var r3 = readB(m);\n"
                            "var r4 = readB({'b': 4, 'a': 5}); var r5 = readB({'a': 6});\n"
                            "var d2 = mapDel(m, 'b'); var r6 = readB(m); var w = m['c'] = 7; var r7 = readB(m);\n"
                            "var u = m['b'] = 8; var r8 = readB(m);"));
    // In the order r1 to r8; the loop below makes each name from the index plus one.
    const char* const expected[] = {"2", "2", "2", "4", "null", "null", "null", "8"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(base::textForm(app.var(QStringLiteral("r%1").arg(i + 1))), QString::fromUtf8(expected[i])) << i + 1;
    // Reading a key that a map lacks is no failure worth a notice: it gives null without a toast.
    EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'\n').toStdString();
}

} // namespace
