// A script that uses a part of Dart the script language leaves out learns from the report which part it is and what
// serves instead, not only a kind name.
#include "ScriptFixture.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct MissingCase {
    const char* name;
    const char* body; // the statements of main()
    const char* line; // the log line that names the feature
};

void PrintTo(const MissingCase& c, std::ostream* out) {
    *out << c.name;
}

class MissingFeatures : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingFeatures, NameTheFeatureAndWhatServesInstead) {
    ScriptApp app;
    app.load(u"f() { return 1; }\nmain() async { var list = [1]; var text = 'ab'; var n = 5; "_s +
             QString::fromUtf8(GetParam().body) + u" }"_s);
    app.call(u"main"_s);
    const QString expected = QString::fromUtf8(GetParam().line);
    EXPECT_TRUE(app.host->logs.contains(expected)) << "logs:\n" << app.host->logs.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingFeatures,
    ::testing::Values(
        MissingCase{"await", "await f();",
                    "脚本语言没有 Dart 的 await，可改用：直接调用：调用会等到结果；或 async(函数, 回调)"},
        MissingCase{"try", "try { f(); } catch (e) { }",
                    "脚本语言没有 Dart 的 try / catch / finally，可改用：出错的语句自行报告后继续；检查结果是否为 null "
                    "或 false"},
        MissingCase{"is", "var b = n is int;",
                    "脚本语言没有 Dart 的 is，可改用：isString、isInt、isDouble、isBool、isList、isMap"},
        MissingCase{"cascade", "list..add(2);", "脚本语言没有 Dart 的 级联 ..，可改用：对同一目标分开写语句"},
        MissingCase{"spread", "var all = [...list];",
                    "脚本语言没有 Dart 的 展开 ...，可改用：listMerge(列表, 另一列表)、mapAdd(映射, 另一映射)"},
        MissingCase{"label", "outer: for (var i = 0; i < 1; i++) { break outer; }",
                    "脚本语言没有 Dart 的 标签，可改用：只跳出或继续最内层循环，或用一个标记变量"},
        MissingCase{"listAdd", "list.add(2);", "脚本语言没有 Dart 的 List.add，可改用：listAdd(列表, 元素)"},
        MissingCase{"stringLength", "var k = text.length;",
                    "脚本语言没有 Dart 的 String.length，可改用：getLength(文本)"},
        MissingCase{"intToString", "var s = n.toString();", "脚本语言没有 Dart 的 int.toString，可改用：toString(值)"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

} // namespace
