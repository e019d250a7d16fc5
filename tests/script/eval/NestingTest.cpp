// Long chains and deep nesting: a script's value is its value, or a red report and nothing of it run, never the
// value of a part of it.
#include "ScriptFixture.h"

#include "script/parser/Ast.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The piece is UTF-8 and may be repeated zero times, which gives an empty text.
QString repeated(const char* piece, int times) {
    return QString::fromUtf8(piece).repeated(times);
}

// `first` then (op term) for the rest: a chain of `terms` terms.
QString chain(const char* first, const char* op, const char* term, int terms) {
    // The first term is not part of the repetition, hence one less: chain("1", " + ", "1", 3)
    // gives 1 + 1 + 1. At least one term is expected.
    return QString::fromUtf8(first) + (QString::fromUtf8(op) + QString::fromUtf8(term)).repeated(terms - 1);
}

// open * depth, middle, close * depth.
QString nested(const char* open, const char* middle, const char* close, int depth) {
    // nested("f(", "1", ")", 2) gives f(f(1)).
    return repeated(open, depth) + QString::fromUtf8(middle) + repeated(close, depth);
}

// Host functions over any number of arguments: their count, the sum of their integers (or of a list's), the size
// of a list, map or text; and `mark`, which counts its calls.
StaticTable countingFunctions(int* marks) {
    // Takes integers and lists of integers side by side, so that the same function adds up a long
    // argument list and a long list literal. Without arguments the sum is 0.
    auto sum = [](std::span<const base::Value> args) {
        std::int64_t total = 0;
        for (const base::Value& a : args) {
            if (const base::List* list = a.asList())
                for (std::int64_t i = 0; i < list->size(); ++i)
                    total += (*list)[i].toInt();
            else
                total += a.toInt();
        }
        return base::Value(total);
    };
    // Looks at its first argument alone and gives null when there is none. What is neither list
    // nor map is measured as text, so 10000 pieces of one digit give 10000.
    auto size = [](std::span<const base::Value> args) {
        if (args.empty()) return base::Value();
        if (const base::List* list = args[0].asList()) return base::Value(list->size());
        if (const base::Map* map = args[0].asMap()) return base::Value(map->size());
        return base::Value(std::int64_t(args[0].toString().size()));
    };
    // The functions hold the `marks` pointer as it is, so the counter has to outlive the
    // application; the tests declare it before the application for that reason.
    return {{QStringLiteral("count"),
             hostFunction([](std::span<const base::Value> args) { return base::Value(std::int64_t(args.size())); })},
            {QStringLiteral("sum"), hostFunction(sum)},
            {QStringLiteral("size"), hostFunction(size)},
            {QStringLiteral("mark"), hostFunction([marks](std::span<const base::Value>) {
                 ++*marks;
                 return base::Value();
             })}};
}

// One row of a table. Script and expected value are functions, so the long texts are built when
// the case runs and not when the table is registered.
struct NestingCase {
    const char* name;
    // The whole script; main() is called once it is loaded.
    std::function<QString()> script;
    // The text form main()'s result must have, not the value itself.
    std::function<QString()> value;
};

// An expected value known in advance. The pointer is kept and not the characters, so the argument
// has to be a literal or something else that lives as long as the table.
std::function<QString()> is(const char* text) {
    return [text] { return QString::fromUtf8(text); };
}

// Makes GoogleTest print the case's name, where it would otherwise dump the bytes of the struct.
void PrintTo(const NestingCase& c, std::ostream* os) {
    *os << c.name;
}

class LongAndDeep : public ::testing::TestWithParam<NestingCase> {};

// A value alone does not pass: the run must also leave no tip and no toast, so a right answer that
// came with a report fails.
TEST_P(LongAndDeep, GiveTheirValueWithoutReports) {
    const NestingCase& c = GetParam();
    int marks = 0;
    ScriptApp app(countingFunctions(&marks));
    app.load(c.script());
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), c.value());
    // The case `andStops` has mark() as its right-hand terms, 9999 of them. The first false must
    // end the chain before any of them is called; the other cases do not use the function.
    EXPECT_EQ(marks, 0);
    // Cut to 400 characters because a report quotes source text, and these sources run to many
    // thousands.
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').left(400).toStdString();
    EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'\n').left(400).toStdString();
    // The depth counted during evaluation has to be back at zero, or the next run would start with
    // part of its allowance used up.
    EXPECT_EQ(evalDepth(), 0);
}

// Wraps an expression as the whole of main(): 1 + 1 becomes main() { return 1 + 1; }.
QString returning(const QString& expr) {
    return u"main() { return "_s + expr + u"; }"_s;
}

// Terms on one level, ten times as many as there are levels in a nest below. Length must not be
// taken for depth, since these chains have to give their value without a report.
constexpr int kTerms = 10000;
// Levels one inside another. It has to stay within dart::kMaxNesting, because the cases that use
// it expect no report.
constexpr int kDeep = 1000;

// Many chains end in a term that differs from the rest, so that a result taken from the front part
// alone would show: 7 % 5 stays 2 through the chain and only the last % 2 makes it 0. `mixed` is 1
// followed by 9999 times + 2 * 3 - 1, so 1 + 9999 * 5 = 49996. `negations` has 1000 minus signs,
// an even number that cancels out. For ^ the expected result is null, without a report.
INSTANTIATE_TEST_SUITE_P(
    Table, LongAndDeep,
    ::testing::Values(
        NestingCase{"plus", [] { return returning(chain("1", " + ", "1", kTerms)); }, is("10000")},
        NestingCase{"minus", [] { return returning(chain("0", " - ", "1", kTerms)); }, is("-9999")},
        NestingCase{"times", [] { return returning(chain("3", " * ", "1", kTerms) + u" * 2"_s); }, is("6")},
        NestingCase{"divide", [] { return returning(chain("3", " / ", "1", kTerms) + u" / 2"_s); }, is("1.5")},
        NestingCase{"intDivide", [] { return returning(chain("7", " ~/ ", "1", kTerms) + u" ~/ 2"_s); }, is("3")},
        NestingCase{"modulo", [] { return returning(chain("7", " % ", "5", kTerms) + u" % 2"_s); }, is("0")},
        NestingCase{"shiftLeft", [] { return returning(chain("3", " << ", "0", kTerms) + u" << 1"_s); }, is("6")},
        NestingCase{"shiftRight", [] { return returning(chain("8", " >> ", "0", kTerms) + u" >> 1"_s); }, is("4")},
        NestingCase{"bitAnd", [] { return returning(chain("7", " & ", "7", kTerms) + u" & 3"_s); }, is("3")},
        NestingCase{"bitOr", [] { return returning(chain("1", " | ", "2", kTerms) + u" | 4"_s); }, is("7")},
        NestingCase{"bitXorYieldsNull", [] { return returning(chain("1", " ^ ", "1", kTerms)); }, is("null")},
        NestingCase{"and", [] { return returning(chain("true", " && ", "true", kTerms) + u" && false"_s); },
                    is("false")},
        NestingCase{"andStops", [] { return returning(chain("false", " && ", "mark()", kTerms)); }, is("false")},
        NestingCase{"or", [] { return returning(chain("false", " || ", "false", kTerms) + u" || true"_s); },
                    is("true")},
        NestingCase{"ifNull", [] { return returning(chain("null", " ?? ", "null", kTerms) + u" ?? 5"_s); }, is("5")},
        NestingCase{"equals", [] { return returning(chain("1 == 1", " == ", "true", kTerms) + u" == false"_s); },
                    is("false")},
        NestingCase{"notEquals", [] { return returning(chain("1 != 2", " != ", "false", kTerms) + u" != true"_s); },
                    is("false")},
        NestingCase{"less", [] { return returning(chain("1 < 2", " && ", "1 < 2", kTerms) + u" && 2 < 1"_s); },
                    is("false")},
        NestingCase{"lessOrEqual",
                    [] { return returning(chain("2 <= 2", " && ", "2 <= 2", kTerms) + u" && 2 <= 1"_s); }, is("false")},
        NestingCase{"greater", [] { return returning(chain("2 > 1", " && ", "2 > 1", kTerms) + u" && 1 > 2"_s); },
                    is("false")},
        NestingCase{"greaterOrEqual",
                    [] { return returning(chain("2 >= 2", " && ", "2 >= 2", kTerms) + u" && 1 >= 2"_s); }, is("false")},
        NestingCase{"mixed", [] { return returning(chain("1", " + 2 * 3 - ", "1", kTerms)); }, is("49996")},
        NestingCase{"chainThatCalls", [] { return u"f(x) => x;\n"_s + returning(chain("1", " + ", "f(1)", kTerms)); },
                    is("10000")},
        NestingCase{"chainInALoop",
                    [] {
                        // A pass adds i and 9999 ones, so the three passes give (0 + 1 + 2) + 3 *
                        // 9999 = 30000. Running the chain repeatedly shows that its evaluation
                        // leaves nothing behind for the next pass.
                        return u"main() { var s = 0; for (var i = 0; i < 3; i++) { s = s + "_s +
                               chain("i", " + ", "1", kTerms) + u"; } return s; }"_s;
                    },
                    is("30000")},
        NestingCase{"arguments", [] { return returning(u"count("_s + chain("1", ", ", "1", kTerms) + u")"_s); },
                    is("10000")},
        NestingCase{"argumentsSum", [] { return returning(u"sum("_s + chain("1", ", ", "2", kTerms) + u")"_s); },
                    is("19999")},
        NestingCase{"listElements", [] { return returning(u"sum(["_s + chain("1", ", ", "1", kTerms) + u"])"_s); },
                    is("10000")},
        NestingCase{"mapEntries",
                    [] {
                        // The keys run from k0 to k9999 without a repeat. Equal keys would fall
                        // together in the map and its size would no longer tell how many entries
                        // were read.
                        QStringList entries;
                        for (int i = 0; i < kTerms; ++i)
                            entries << u"'k%1': %1"_s.arg(i);
                        // The map is passed straight to size(), so the result to compare is one
                        // number and not the text of ten thousand entries.
                        return returning(u"size({"_s + entries.join(u", "_s) + u"})"_s);
                    },
                    is("10000")},
        NestingCase{"interpolation", [] { return returning(u"size('"_s + repeated("${1}", kTerms) + u"')"_s); },
                    is("10000")},
        NestingCase{"interpolationValue",
                    [] {
                        // Compares the characters and not just the length. The long literal stands
                        // in a top-level variable, so it is evaluated while the script loads,
                        // outside main().
                        return u"var s = '"_s + repeated("${1}", kTerms) + u"';\nmain() => s == '"_s +
                               repeated("1", kTerms) + u"';"_s;
                    },
                    is("true")},
        NestingCase{"parentheses", [] { return returning(nested("1 + (", "1", ")", kDeep)); }, is("1001")},
        NestingCase{"bareParentheses", [] { return returning(nested("(", "7", ")", kDeep)); }, is("7")},
        NestingCase{"negations", [] { return returning(nested("-(", "1", ")", kDeep)); }, is("1")},
        NestingCase{"prefixes", [] { return returning(repeated("- ", kDeep) + u"1"_s); }, is("1")},
        NestingCase{"calls", [] { return u"f(x) => x + 1;\n"_s + returning(nested("f(", "1", ")", kDeep)); },
                    is("1001")},
        NestingCase{"hostCalls", [] { return returning(nested("sum(1, ", "1", ")", kDeep)); }, is("1001")},
        NestingCase{"conditionals", [] { return returning(repeated("false ? 0 : ", kDeep) + u"7"_s); }, is("7")},
        NestingCase{"thenConditionals", [] { return returning(nested("true ? ", "7", " : 0", kDeep)); }, is("7")},
        NestingCase{"functions",
                    [] {
                        // f is a function that returns a function, and so on for 1000 levels; it
                        // takes as many pairs of parentheses to reach the 5. One call too few
                        // would yield a function instead.
                        return u"main() { var f = "_s + repeated("() => ", kDeep) + u"5; return f"_s +
                               repeated("()", kDeep) + u"; }"_s;
                    },
                    is("5")},
        NestingCase{"lists", [] { return returning(nested("[", "1", "]", kDeep)); },
                    [] { return nested("[", "1", "]", kDeep); }},
        NestingCase{"blocks", [] { return u"main() "_s + nested("{ ", "return 3;", " }", kDeep); }, is("3")},
        NestingCase{"ifs", [] { return u"main() { "_s + repeated("if (true) ", kDeep) + u"return 4; }"_s; }, is("4")},
        NestingCase{"strings", [] { return returning(nested("'${", "1", "}'", kDeep)); }, is("1")}),
    [](const ::testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

// As deep as the bound lets each kind of nesting go: values, no report, and the native stack holds in every build.
class AtTheBound : public LongAndDeep {};

// The body stands here again because GoogleTest ties a TEST_P to the suite it names: deriving from
// LongAndDeep brings in the parameter type but not that suite's tests.
TEST_P(AtTheBound, GiveTheirValueWithoutReports) {
    const NestingCase& c = GetParam();
    int marks = 0;
    ScriptApp app(countingFunctions(&marks));
    app.load(c.script());
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), c.value());
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').left(400).toStdString();
    EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'\n').left(400).toStdString();
}

// Levels just inside the bound.
constexpr int kInside = dart::kMaxNesting - 8;

// Expected values are computed from kInside where the depth enters them: that many ones and the
// innermost one make kInside + 1. The depth for `negations` is rounded down to an even number, 505
// to 504 for example, so that the signs cancel. In `indexes` the first [0] takes 1 out of the
// list, the next finds nothing to index in a number and yields null, and null stays null from
// there on, without a report.
INSTANTIATE_TEST_SUITE_P(
    Table, AtTheBound,
    ::testing::Values(
        NestingCase{"parentheses", [] { return returning(nested("1 + (", "1", ")", kInside)); },
                    [] { return QString::number(kInside + 1); }},
        NestingCase{"negations", [] { return returning(nested("-(", "1", ")", kInside / 2 * 2)); }, is("1")},
        NestingCase{"calls", [] { return u"f(x) => x + 1;\n"_s + returning(nested("f(", "1", ")", kInside)); },
                    [] { return QString::number(kInside + 1); }},
        NestingCase{"conditionals", [] { return returning(repeated("false ? 0 : ", kInside) + u"7"_s); }, is("7")},
        NestingCase{"functions",
                    [] {
                        // The same depth has to hold twice here: in the nested function bodies and
                        // in the row of calls that unwraps them.
                        return u"main() { var f = "_s + repeated("() => ", kInside) + u"5; return f"_s +
                               repeated("()", kInside) + u"; }"_s;
                    },
                    is("5")},
        NestingCase{"lists", [] { return returning(nested("[", "1", "]", kInside)); },
                    [] { return nested("[", "1", "]", kInside); }},
        NestingCase{"maps", [] { return returning(u"size("_s + nested("{'a': ", "1", "}", kInside) + u")"_s); },
                    is("1")},
        NestingCase{"blocks", [] { return u"main() "_s + nested("{ ", "return 3;", " }", kInside); }, is("3")},
        NestingCase{"strings", [] { return returning(nested("'${", "1", "}'", kInside)); }, is("1")},
        NestingCase{"indexes", [] { return returning(u"[1]"_s + repeated("[0]", kInside)); }, is("null")}),
    [](const ::testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

// A part that the source lacks where it is wrong is reported with the parser's complaint and its line, not as a
// kind of node; the rest of the statement runs with null in its place.
TEST(MissingParts, ReportTheSyntaxErrorAndItsLine) {
    ScriptApp app;
    app.load(u"main() {\n  var a = '${}x';\n  var b = 1 + ;\n  return [a, b];\n}"_s);
    // Null in an interpolation becomes the text null, which gives nullx, and the sum without an
    // operand is null as a whole. main() still reaches its return.
    EXPECT_EQ(base::textForm(app.call(u"main"_s)), u"[nullx, null]"_s);
    // One report per gap, and a third because the + then fails on the operand that is null. They
    // come in the order of evaluation: the missing operand is reported before the operation that
    // needed it.
    ASSERT_EQ(app.host->tipsSeen.size(), 3) << app.host->tipsSeen.join(u'\n').toStdString();
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(u"e|代码有语法错误\n${}\nExpected an expression.（第2行）\n"_s))
        << app.host->tipsSeen[0].toStdString();
    EXPECT_TRUE(app.host->tipsSeen[1].startsWith(u"e|代码有语法错误\n1 +\nExpected an expression.（第3行）\n"_s))
        << app.host->tipsSeen[1].toStdString();
    EXPECT_TRUE(app.host->tipsSeen[2].startsWith(u"e|运算表达式执行失败\n1 +\n"_s))
        << app.host->tipsSeen[2].toStdString();
    EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'\n').toStdString();
}

// A part that a sound construct leaves out, such as the condition of for (;;), is still the unsupported kind.
TEST(MissingParts, OfASoundConstructAreUnsupportedKinds) {
    ScriptApp app;
    app.load(u"main() { for (;;) { return 1; } return 2; }"_s);
    app.call(u"main"_s);
    // This kind of report arrives as a toast, whereas the syntax errors above arrive as tips.
    ASSERT_FALSE(app.host->toasts.isEmpty());
    EXPECT_EQ(app.host->toasts[0], u"遇到暂不受支持的数据类型->null"_s);
}

// Past the bound of nesting: the function that holds it is declared but never runs, each call shows the red report
// that names the bound and the line, and everything else of the script runs.
struct TooDeepCase {
    const char* name;
    std::function<QString()> expr;
};

void PrintTo(const TooDeepCase& c, std::ostream* os) {
    *os << c.name;
}

class BeyondTheBound : public ::testing::TestWithParam<TooDeepCase> {};

// Far above the bound and not one level above it, as following this many levels by recursion would
// take native stack for each of them. The source has to be given up at the bound.
constexpr int kTooDeep = 100000;

QString tooDeepReportLine() {
    return QStringLiteral("嵌套超过%1层（第4行）").arg(dart::kMaxNesting);
}

TEST_P(BeyondTheBound, RunNothingOfTheFunctionAndReport) {
    int marks = 0;
    ScriptApp app(countingFunctions(&marks));
    // Sound declarations stand before and after the deep one, to show that reading goes on behind
    // it.
    app.load(QStringLiteral("var before = 1;\nf(x) => x;\nmain() {\n  mark(); return ") + GetParam().expr() +
             QStringLiteral(";\n}\nvar after = 2;\nother() => 'other';"));
    // Loading reports nothing here: a function that is too deep is reported when it is called.
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').left(300).toStdString();
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("null"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("main"))), QStringLiteral("null"));
    // mark() is a shallow statement that comes before the deep return, so a count of zero shows
    // that the body was refused as a whole and not run up to the deep place.
    EXPECT_EQ(marks, 0);
    // One report for each of the two calls; the first does not silence the second.
    ASSERT_EQ(app.host->tipsSeen.size(), 2);
    const QString& tip = app.host->tipsSeen[0];
    // The report quotes the source from the start of main(), not from the place that is too deep.
    EXPECT_TRUE(tip.startsWith(QStringLiteral("e|代码嵌套过深，未执行\nmain() {\n  mark(); return ")))
        << tip.left(80).toStdString();
    EXPECT_TRUE(tip.contains(u'\n' + tooDeepReportLine() + u'\n')) << tip.right(200).toStdString();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("\"line\":4}"))) << tip.right(100).toStdString();
    EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'\n').left(300).toStdString();
    // The variables on both sides of main() have their values, and other(), below, can still be
    // called.
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("before"))), QStringLiteral("1"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("after"))), QStringLiteral("2"));
    EXPECT_EQ(base::textForm(app.call(QStringLiteral("other"))), QStringLiteral("other"));
    EXPECT_EQ(evalDepth(), 0);
}

TEST_P(BeyondTheBound, LeaveATopLevelDeclarationUnrun) {
    int marks = 0;
    ScriptApp app(countingFunctions(&marks));
    app.load(QStringLiteral("var before = 1;\nf(x) => x;\nvar cut = mark() ??\n  ") + GetParam().expr() +
             QStringLiteral(";\nvar after = 2;"));
    EXPECT_EQ(marks, 0);
    // The report comes with the load, since a top-level declaration is evaluated then and no call
    // is needed.
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    const QString& tip = app.host->tipsSeen[0];
    EXPECT_TRUE(tip.startsWith(QStringLiteral("e|代码嵌套过深，未执行\nvar cut = mark() ??")))
        << tip.left(80).toStdString();
    EXPECT_TRUE(tip.contains(u'\n' + tooDeepReportLine() + u'\n')) << tip.right(200).toStdString();
    // The variable is missing altogether, which is a different answer from one that holds null.
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("cut"))), QStringLiteral("<absent>"));
    EXPECT_EQ(base::textForm(app.var(QStringLiteral("after"))), QStringLiteral("2"));
    EXPECT_TRUE(app.host->toasts.isEmpty()) << app.host->toasts.join(u'\n').left(300).toStdString();
}

// A URL template too deep to follow gives no address at all, not one made of its shallow parts.
TEST(UrlTemplates, TooDeepGiveNoAddress) {
    int marks = 0;
    ScriptApp app(countingFunctions(&marks));
    app.load(u"var host = 'h';"_s);
    const QString url = testing_support::runTask(
        evalUrlTemplate(app.lib, base::Value(), app.top,
                        u"http://${host}/a?q=${mark() ?? "_s + nested("(", "1", ")", kTooDeep) + u"}"_s));
    // Qt compares a null and an empty QString as equal, so this asks for no text, whichever of the
    // two it is.
    EXPECT_EQ(url, QString());
    EXPECT_EQ(marks, 0);
    ASSERT_EQ(app.host->tipsSeen.size(), 1);
    EXPECT_TRUE(app.host->tipsSeen[0].startsWith(u"e|代码嵌套过深，未执行\n"_s))
        << app.host->tipsSeen[0].left(80).toStdString();
}

// Within the bound the same template gives its address.
TEST(UrlTemplates, WithinTheBoundGiveTheirAddress) {
    ScriptApp app;
    app.load(u"var host = 'h';"_s);
    // The 1000 parentheses hold a single 1, and the chain behind them adds 999 ones, so the query
    // ends in 1 + 999 = 1000. Depth and length are joined in one expression inside a template.
    const QString url = testing_support::runTask(evalUrlTemplate(
        app.lib, base::Value(), app.top,
        u"http://${host}/a?q=${"_s + nested("(", "1", ")", 1000) + u" + "_s + chain("1", " + ", "1", 999) + u"}"_s));
    EXPECT_EQ(url, u"http://h/a?q=1000"_s);
    EXPECT_TRUE(app.host->tipsSeen.isEmpty()) << app.host->tipsSeen.join(u'\n').left(300).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BeyondTheBound,
    ::testing::Values(TooDeepCase{"parentheses", [] { return nested("1 + (", "1", ")", kTooDeep); }},
                      TooDeepCase{"calls", [] { return nested("f(", "1", ")", kTooDeep); }},
                      TooDeepCase{"conditionals", [] { return repeated("false ? 0 : ", kTooDeep) + u"7"_s; }},
                      TooDeepCase{"negations", [] { return nested("-(", "1", ")", kTooDeep); }},
                      TooDeepCase{"functions", [] { return repeated("() => ", kTooDeep) + u"5"_s; }},
                      TooDeepCase{"lists", [] { return nested("[", "1", "]", kTooDeep); }},
                      TooDeepCase{"strings", [] { return nested("'${", "1", "}'", kTooDeep); }},
                      TooDeepCase{"blocks",
                                  [] { return u"(() "_s + nested("{ ", "return 1;", " }", kTooDeep) + u")()"_s; }}),
    [](const ::testing::TestParamInfo<TooDeepCase>& info) { return std::string(info.param.name); });

} // namespace
