// A document loaded by the engine: its scripts prepared over the application, its events raised by the engine and
// run by the interpreter, with the member rules of components, applications and pages.
#include "engine/EngineTestSupport.h"

#include "base/TextForm.h"
#include "engine/ComponentTypeTable.h"
#include "engine/NoValue.h"
#include "norm/TqNorm.h"
#include "script/eval/AppScriptHost.h"
#include "script/eval/ListVariableStack.h"
#include "script/eval/ScriptRun.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

// A button with a text and a tap event, standing in for the button family.
class TapT final : public Descriptor<TapT> {
public:
    TapT()
        : Descriptor(u"按钮"_s, u"RaisedButtonT"_s, u"child"_s) {}
    ComponentRef child;
    std::optional<QString> text;
    static KeyTable<TapT> describe() {
        return KeyTable<TapT>()
            .alias()
            .prop(u"text"_s, &TapT::text)
            .event(u"onTap"_s)
            .event(u"onLongPress"_s)
            .slot(u"child"_s, &TapT::child);
    }
    kit::WidgetRef build() override { return nullptr; }
};

const char* const kDocument = R"({"componentType":"AppT","componentId":1,"appName":"演示",
  "sourceCode":"var total = 0;\n__buy_onTap(e) {\n  total = total + e;\n  buy.text = 'bought $total';\n  home.count = home.count + 1;\n}\n__cpe6_onTap(e) { label.text = '${cpe1.total} of ${cpe2.count}'; }\n__cpe5_onTap(e) {\n  var a = 1 ~/ 0;\n  home.after = 'went on';\n}\n__buy_onLongPress(e) { buy.nothing = 1; }\n__label_onLongPress(e) { do {} while (false); while (null) {} }\ntextOf(c) => c.text;\ncountOf(c) => c.count;\nupdateOf(c) => c.update;\n__cpe5_onLongPress(e) {\n  home.after = [textOf(buy), textOf(cpe5), textOf(home), textOf(buy), countOf(home), countOf(buy), countOf(home), updateOf(buy) != null, updateOf(home) != null, textOf(label)];\n}\nlabelText() => label.text;\nmoveLabel() { label = buy; }\nshelfText() => shelf.text;\nshadowedShelf() { var shelf = cpe5; return shelf.text; }",
  "pageList":[{"componentType":"PageT","componentId":2,"componentAlias":"home","routerPath":"/",
    "sourceCode":"var count = 10;\nvar after;",
    "child":{"componentType":"ColumnT","componentId":3,"children":[
      {"componentType":"RaisedButtonT","componentId":4,"componentAlias":"buy","text":"buy"},
      {"componentType":"RaisedButtonT","componentId":5,"componentAlias":""},
      {"componentType":"RaisedButtonT","componentId":6,"componentAlias":"label"}]}}]})";

struct LoadedApp : ::testing::Test {
    void SetUp() override {
        previous = registerComponentType<TapT>();
        app = engine_test::parseApp(engine_test::json(kDocument));
        ASSERT_TRUE(app);
        lib = runTask(prepareAppScripts(app));
    }
    void TearDown() override {
        if (lib) lib->close();
        ComponentTypeTable::define(u"RaisedButtonT"_s, previous);
    }
    Value tap(std::int64_t id, Value argument = NoValue::blank()) {
        return runTask(app->componentById(id)->run(u"onTap"_s, std::move(argument)));
    }
    Value topLevel(const BlockRef& block, const QString& name) {
        VariableStack* v = block ? block->findVariable(name) : nullptr;
        return v ? v->value : Value(u"<absent>"_s);
    }
    QString text(std::int64_t id) { return base::textForm(app->componentById(id)->getValue(u"text"_s)); }
    // The text form of what a function of the scripts gives.
    QString call(const QString& name) { return base::textForm(runTask(runEvent(lib, lib->read(name), {}))); }

    ComponentTypeTable::Factory previous;
    engine_test::ToastRecorder toasts;
    std::shared_ptr<AppT> app;
    std::shared_ptr<ScriptRunTimeLib> lib;
};

TEST_F(LoadedApp, PreparesTheApplicationAndItsPagesIntoOneNameTable) {
    EXPECT_EQ(app->runTimeLib, lib);
    EXPECT_EQ(base::textForm(topLevel(app->variableStack, u"total"_s)), u"0"_s);
    auto* page = app->pages().front();
    EXPECT_EQ(base::textForm(topLevel(page->variableStack, u"count"_s)), u"10"_s);
    EXPECT_TRUE(lib->function(u"__buy_onTap"_s));
    EXPECT_TRUE(lib->function(u"__cpe6_onTap"_s));
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
}

TEST_F(LoadedApp, TapsRunByAliasAndByIdReadingAndWritingComponentsAndTopLevelVariables) {
    tap(4, Value(2));
    tap(4, Value(3));
    EXPECT_EQ(text(4), u"bought 5"_s);
    EXPECT_EQ(base::textForm(topLevel(app->variableStack, u"total"_s)), u"5"_s);
    EXPECT_EQ(base::textForm(topLevel(app->pages().front()->variableStack, u"count"_s)), u"12"_s);
    // Component 6 has an alias without a function, so its function goes by id.
    tap(6);
    EXPECT_EQ(text(6), u"5 of 12"_s);
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
}

TEST_F(LoadedApp, AFailedStatementReportsItsPositionAndTheEventGoesOn) {
    tap(5);
    ASSERT_EQ(toasts.toasts.size(), 1u);
    EXPECT_EQ(toasts.toasts[0].backgroundColor, VarnToast::kRed);
    EXPECT_EQ(toasts.toasts[0].text,
              u"运算表达式执行失败\n1 ~/ 0\nIntegerDivisionByZeroException\n"
              u"{\"codeFileName\":\"cpe1\",\"componentTriggers\":\"cpe5\",\"componentMethodTriggers\":\"onTap\","
              u"\"line\":9}"_s);
    EXPECT_EQ(base::textForm(topLevel(app->pages().front()->variableStack, u"after"_s)), u"went on"_s);
}

// One read site meets components of several families in turn: each answers as it would at a site of its own (a
// key, a method, a page's top-level variable, a report for what it lacks), whatever the site read before.
TEST_F(LoadedApp, AReadSiteServesComponentsOfEveryFamilyAlike) {
    runTask(app->componentById(5)->run(u"onLongPress"_s));
    EXPECT_EQ(base::textForm(topLevel(app->pages().front()->variableStack, u"after"_s)),
              u"[buy, null, null, buy, 10, null, 10, true, true, null]"_s);
    ASSERT_EQ(toasts.toasts.size(), 2u) << toasts.texts().join(u'\n').toStdString();
    EXPECT_TRUE(toasts.toasts[0].text.startsWith(u"试图访问目标组件的属性或方法[text]并不存在\n"_s));
    EXPECT_TRUE(toasts.toasts[1].text.startsWith(u"试图访问目标组件的属性或方法[count]并不存在\n"_s));
    // The site read buy's text by its slot; a new value is read the same way.
    app->componentById(4)->setValue(u"text"_s, Value(u"sold"_s));
    runTask(app->componentById(5)->run(u"onLongPress"_s));
    EXPECT_TRUE(base::textForm(topLevel(app->pages().front()->variableStack, u"after"_s)).startsWith(u"[sold, "_s));
}

// A name read as an alias finds the component the alias names at that moment: moved by a script, registered anew
// by the engine, gone.
TEST_F(LoadedApp, AnAliasReadAgainFindsTheComponentItNamesNow) {
    app->componentById(6)->setValue(u"text"_s, Value(u"six"_s));
    EXPECT_EQ(call(u"labelText"_s), u"six"_s);
    EXPECT_EQ(call(u"labelText"_s), u"six"_s);
    call(u"moveLabel"_s);
    EXPECT_EQ(call(u"labelText"_s), u"buy"_s);
    app->aliasMap.insert(u"label"_s, app->componentById(6)->weak_from_this());
    EXPECT_EQ(call(u"labelText"_s), u"six"_s);
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
    app->aliasMap.clear();
    EXPECT_EQ(call(u"labelText"_s), u"null"_s);
    ASSERT_FALSE(toasts.toasts.empty());
    EXPECT_TRUE(toasts.toasts.front().text.startsWith(u"[label]并未定义"_s))
        << toasts.texts().join(u'\n').toStdString();
}

// A member read of an alias takes the component that the name found last only while the name reads it still: the
// alias moved, a table entry of that name came, a variable of that name hides it.
TEST_F(LoadedApp, AMemberReadOfAnAliasFindsWhatTheNameReadsNow) {
    app->componentById(6)->setValue(u"text"_s, Value(u"six"_s));
    app->aliasMap.insert(u"shelf"_s, app->componentById(6)->weak_from_this());
    EXPECT_EQ(call(u"shelfText"_s), u"six"_s);
    EXPECT_EQ(call(u"shelfText"_s), u"six"_s);
    app->aliasMap.insert(u"shelf"_s, app->componentById(4)->weak_from_this());
    EXPECT_EQ(call(u"shelfText"_s), u"buy"_s);
    lib->define(u"shelf"_s, Value::weak(*app->componentById(6)));
    EXPECT_EQ(call(u"shelfText"_s), u"six"_s);
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
}

TEST_F(LoadedApp, AVariableHidesAnAliasAMemberReadFoundBefore) {
    app->componentById(6)->setValue(u"text"_s, Value(u"six"_s));
    app->componentById(5)->setValue(u"text"_s, Value(u"five"_s));
    app->aliasMap.insert(u"shelf"_s, app->componentById(6)->weak_from_this());
    EXPECT_EQ(call(u"shelfText"_s), u"six"_s);
    EXPECT_EQ(call(u"shelfText"_s), u"six"_s);
    EXPECT_EQ(call(u"shadowedShelf"_s), u"five"_s);
    EXPECT_EQ(call(u"shelfText"_s), u"six"_s);
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
}

TEST_F(LoadedApp, AMemberAComponentLacksIsReported) {
    runTask(app->componentById(4)->run(u"onLongPress"_s));
    ASSERT_EQ(toasts.toasts.size(), 1u);
    EXPECT_TRUE(toasts.toasts[0].text.startsWith(u"试图访问目标组件的属性或方法[nothing]并不存在\n"_s))
        << toasts.toasts[0].text.toStdString();
    EXPECT_TRUE(toasts.toasts[0].text.contains(u"\"componentTriggers\":\"buy\""_s));
}

TEST_F(LoadedApp, TheInterpretersLogLinesGoToTheInAppLog) {
    runTask(runEvent(lib, lib->read(u"__label_onLongPress"_s), {}));
    const TqNorm::LogList log = TqNorm::printLogList();
    auto entry = [&](const QString& head) -> const Log* {
        for (const Log& e : *log)
            if (base::textForm(e.log).startsWith(head)) return &e;
        return nullptr;
    };
    const Log* unsupported = entry(u"遇到暂不受支持的数据类型->DoStatement"_s);
    ASSERT_TRUE(unsupported);
    EXPECT_TRUE(base::textForm(unsupported->log).contains(u"代码所在应用：演示"_s));
    EXPECT_EQ(unsupported->color, logColor::black);
    const Log* failure = entry(u"脚本执行出错\n"_s);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->color, logColor::red);
}

// Under the client's guarded start, where Qt's messages go to the in-app log too, each unsupported node still gives
// one log line and one line of kinds, each logged once.
TEST_F(LoadedApp, AnUnsupportedNodeLogsOneLineAndOneKindsLineOnce) {
    TqNorm::clearPrintLog();
    TqNorm::run([&] { runTask(runEvent(lib, lib->read(u"__label_onLongPress"_s), {})); });
    qInstallMessageHandler(nullptr);
    const TqNorm::LogList log = TqNorm::printLogList();
    auto logged = [&](const QString& part) {
        std::int64_t times = 0;
        for (const Log& e : *log)
            if (base::textForm(e.log).contains(part)) times += e.num;
        return times;
    };
    EXPECT_EQ(logged(u"遇到暂不受支持的数据类型->DoStatement"_s), 1);
    EXPECT_EQ(logged(u"所在节点类型：Block，其子节点类型：DoStatement"_s), 1);
}

// Families whose key tables hold `data` at different places, and one that answers it its own way, counting reads.
class DataFirstT final : public Descriptor<DataFirstT> {
public:
    DataFirstT()
        : Descriptor(u"容器"_s, u"ContainerT"_s, u"child"_s) {}
    std::optional<QString> data;
    static KeyTable<DataFirstT> describe() { return KeyTable<DataFirstT>().prop(u"data"_s, &DataFirstT::data).alias(); }
    kit::WidgetRef build() override { return nullptr; }
};

class DataLastT final : public Descriptor<DataLastT> {
public:
    DataLastT()
        : Descriptor(u"宽高约束"_s, u"SizedBoxT"_s, u"child"_s) {}
    std::optional<double> width;
    std::optional<QString> data;
    static KeyTable<DataLastT> describe() {
        return KeyTable<DataLastT>().alias().prop(u"width"_s, &DataLastT::width).prop(u"data"_s, &DataLastT::data);
    }
    kit::WidgetRef build() override { return nullptr; }
};

class OwnDataT final : public Descriptor<OwnDataT> {
public:
    OwnDataT()
        : Descriptor(u"文本"_s, u"TextT"_s, QString()) {}
    std::optional<QString> data;
    int reads = 0;
    static KeyTable<OwnDataT> describe() { return KeyTable<OwnDataT>().alias().prop(u"data"_s, &OwnDataT::data); }
    base::Value getValue(const QString& key, Component* trigger = nullptr) override {
        if (key == u"data"_s) return Value(u"read "_s + QString::number(++reads));
        return Descriptor::getValue(key, trigger);
    }
    kit::WidgetRef build() override { return nullptr; }
};

// One read site meets components of families that keep the key at different places of their tables, and of one
// that answers it its own way: each read gives what the component's getValue gives, at every pass.
TEST(AppHost, AReadSiteReadsEachFamilysKeyWhereThatFamilyKeepsIt) {
    const auto first = registerComponentType<DataFirstT>();
    const auto last = registerComponentType<DataLastT>();
    const auto own = registerComponentType<OwnDataT>();
    engine_test::ToastRecorder toasts;
    {
        const auto app = engine_test::parseApp(engine_test::json(R"({"componentType":"AppT","componentId":1,
          "sourceCode":"dataOf(c) => c.data;\nmain() => [dataOf(a), dataOf(b), dataOf(c), a.data, b.data, c.data];",
          "pageList":[{"componentType":"PageT","componentId":2,"routerPath":"/","child":{"componentType":"ColumnT",
            "componentId":3,"children":[
              {"componentType":"ContainerT","componentId":4,"componentAlias":"a","data":"A"},
              {"componentType":"SizedBoxT","componentId":5,"componentAlias":"b","data":"B"},
              {"componentType":"TextT","componentId":6,"componentAlias":"c","data":"C"}]}}]})"));
        ASSERT_TRUE(app);
        const auto lib = runTask(prepareAppScripts(app));
        const auto call = [&] { return base::textForm(runTask(runEvent(lib, lib->read(u"main"_s), {}))); };
        EXPECT_EQ(call(), u"[A, B, read 1, A, B, read 2]"_s);
        EXPECT_EQ(call(), u"[A, B, read 3, A, B, read 4]"_s);
        app->componentById(5)->setValue(u"data"_s, Value(u"B2"_s));
        EXPECT_EQ(call(), u"[A, B2, read 5, A, B2, read 6]"_s);
        lib->close();
    }
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
    ComponentTypeTable::define(u"ContainerT"_s, first);
    ComponentTypeTable::define(u"SizedBoxT"_s, last);
    ComponentTypeTable::define(u"TextT"_s, own);
}

} // namespace
