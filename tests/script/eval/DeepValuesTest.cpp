// Values nested far deeper than any stack: every routine that walks one either walks it whole without a call per
// level (text forms, sorting, equality, hashing, release) or refuses it past the JSON depth with the JSON
// encoder's message (encoding, copying), and the run goes on.
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kDepth = 200000;

struct Deep {
    base::Value value;
    QString text;
};

// [[[...[]...]]] and {a: {a: ... {} ...}}, kDepth levels around the empty one.
Deep deepList() {
    base::Value v = base::Value::list();
    for (int i = 0; i < kDepth; ++i)
        v = base::Value::list({v});
    return {v, u"["_s.repeated(kDepth + 1) + u"]"_s.repeated(kDepth + 1)};
}

Deep deepMap() {
    base::Value v = base::Value::map();
    for (int i = 0; i < kDepth; ++i)
        v = base::Value::map({{"a", v}});
    return {v, u"{a: "_s.repeated(kDepth) + u"{}"_s + u"}"_s.repeated(kDepth)};
}

struct DeepCase {
    const char* name;
    // The body of main(d, e): d the deep value, e another as deep.
    const char* body;
    // The text form of what main returns, from the text form of d; unset: not checked.
    std::function<QString(const QString&)> returns;
    // Where the text form of d must show: "print", "tips" or nothing.
    const char* shows;
    // What the one red report of the run holds; empty: none.
    const char* report;
};

void PrintTo(const DeepCase& c, std::ostream* os) {
    *os << c.name;
}

std::function<QString(const QString&)> itself() {
    return [](const QString& text) { return text; };
}

std::function<QString(const QString&)> is(const char* value) {
    return [value](const QString&) { return QString::fromUtf8(value); };
}

class ADeepValue : public ::testing::TestWithParam<std::tuple<DeepCase, bool>> {};

TEST_P(ADeepValue, IsWalkedWithoutRecursionOrRefusedWithTheDepthMessage) {
    const auto& [c, isMap] = GetParam();
    // Time held still: however slow the build, no run reaches its time limit.
    HeldTimeClock clock;
    ScriptApp app;
    app.load(u"main(d, e) {\n"_s + QString::fromUtf8(c.body) + u"\n}\n"_s);
    const Deep d = isMap ? deepMap() : deepList();
    const Deep e = isMap ? deepMap() : deepList();
    const base::Value result = app.call(u"main"_s, {d.value, e.value});
    if (c.returns) {
        const QString got = base::textForm(result);
        const QString want = c.returns(d.text);
        EXPECT_TRUE(got == want) << got.left(60).toStdString() << "… (" << got.size() << ") instead of "
                                 << want.left(60).toStdString() << "… (" << want.size() << ")";
    }
    const QString shows = QString::fromUtf8(c.shows);
    if (shows == u"print"_s) EXPECT_TRUE(app.printed == QStringList{d.text}) << app.printed.size();
    if (shows == u"tips"_s)
        EXPECT_TRUE(app.host->tipsSeen.size() == 1 && app.host->tipsSeen[0].endsWith(d.text))
            << app.host->tipsSeen.size();
    // A host call's failure is a red tip.
    QStringList failures = app.host->toasts;
    for (const QString& tip : app.host->tipsSeen)
        if (tip.startsWith(u"e|"_s)) failures << tip;
    const QString report = QString::fromUtf8(c.report);
    if (report.isEmpty()) {
        EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').left(300).toStdString();
    } else {
        ASSERT_EQ(failures.size(), 1) << failures.join(u'\n').left(300).toStdString();
        EXPECT_TRUE(failures[0].contains(report)) << failures[0].left(300).toStdString();
    }
    // The run goes on: the application answers its next call.
    app.load(u"next() => 'next';"_s);
    EXPECT_EQ(app.call(u"next"_s), base::Value(u"next"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Walkers, ADeepValue,
    ::testing::Combine(
        ::testing::Values(
            DeepCase{"print", "print(d);", {}, "print", ""}, DeepCase{"tips", "tips(d);", {}, "tips", ""},
            DeepCase{"interpolation", "return '$d';", itself(), "", ""},
            DeepCase{"listJoin", "return listJoin([d, d], '');", [](const QString& t) { return t + t; }, "", ""},
            DeepCase{"sort", "var l = [d, e];\nlistSort(l, (a, b) => 1);\nreturn l[0] == e;", is("true"), "", ""},
            DeepCase{"equality", "return [d == d, d == e, d != e];", is("[true, false, true]"), "", ""},
            DeepCase{"hashing", "var m = {d: 1, e: 2};\nreturn [m[d], m[e]];", is("[1, 2]"), "", ""},
            DeepCase{"contains", "return listContainsElement([1, e, d], d);", is("true"), "", ""},
            DeepCase{"release", "d = null;\ne = null;\nreturn 'gone';", is("gone"), "", ""},
            // jsonEncode answers null for what it cannot encode, as for a function; jsonDecode(jsonEncode(x)) is
            // how scripts copy.
            DeepCase{"jsonEncode", "return jsonEncode(d);", is("null"), "", ""},
            // listCopy passes over a map in silence.
            DeepCase{"copy",
                     "var c = listCopy(d);\nif (c == null) c = mapCopy(d);\nreturn c;",
                     {},
                     "",
                     "JSON nesting deeper than 512 levels"}),
        ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<DeepCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "OfAMap" : "OfAList");
    });

// The value as the script builds it, then shown, then sorted without its comparison: the failure names the call
// with its argument's whole text form, and the run goes on.
TEST(ADeepValue, BuiltByTheScriptIsShownWhole) {
    HeldTimeClock clock;
    ScriptApp app;
    app.load(u"main() {\n  var l = [];\n  for (var i = 0; i < 200000; i++) l = [l];\n  print(l);\n  tips(l);\n"_s
             u"  listSort(l);\n}"_s);
    app.call(u"main"_s);
    const QString text = deepList().text;
    EXPECT_TRUE(app.printed == QStringList{text}) << app.printed.size();
    ASSERT_EQ(app.host->tipsSeen.size(), 2);
    EXPECT_TRUE(app.host->tipsSeen[0].endsWith(text));
    EXPECT_TRUE(app.host->tipsSeen[1].startsWith(
        u"e|方法调用失败\nlistSort(l)\nNoSuchMethodError: Closure call with mismatched arguments"_s))
        << app.host->tipsSeen[1].left(200).toStdString();
    EXPECT_TRUE(app.host->tipsSeen[1].contains(text));
    EXPECT_EQ(app.host->toasts.size(), 0) << app.host->toasts.join(u'\n').left(300).toStdString();
}

} // namespace
