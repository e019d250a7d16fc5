// Documents run through the engine with the interpreter installed: one name table for the application and its
// pages, prepared in page order, and the application's events raised by the engine.
#include "engine/EngineTestSupport.h"

#include "base/TextForm.h"
#include "engine/AppRun.h"
#include "script/eval/EngineScripts.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

// The \n sequences are JSON escapes, kept as they are by the raw string and turned into line
// breaks when the JSON is parsed. who() is defined three times, onlyHome() once.
const char* const kRunDocument = R"({"componentType":"AppT","componentId":1,"initialRoute":"/",
  "sourceCode":"var loads = 0;\nwho() { return 'app'; }\n__cpe1_onAppLoad(p) { loads = loads + 1; return loads; }",
  "pageList":[
    {"componentType":"PageT","componentId":2,"componentAlias":"home","routerPath":"/",
     "sourceCode":"who() { return 'home'; }\nonlyHome() { return 1; }"},
    {"componentType":"PageT","componentId":3,"componentAlias":"list","routerPath":"/list/",
     "sourceCode":"who() { return 'list'; }"}]})";

struct RunApp : ::testing::Test {
    void SetUp() override {
        // Clearing the preparer also returns the one set before, which TearDown puts back; it has
        // to be taken before the install replaces it.
        previous = setAppScriptPreparer({});
        installAppScriptPreparer();
    }
    void TearDown() override {
        // app is still null when a test failed before or during runApp, hence both checks.
        if (app && app->runTimeLib) app->runTimeLib->cancelTimers();
        setAppScriptPreparer(previous);
    }
    Value call(const QString& name) {
        auto fn = app->runTimeLib->function(name);
        if (!fn) return Value(u"<none>"_s);
        return runTask(fn->invoke(scriptArgs(), nullptr));
    }
    AppScriptPreparer previous;
    engine_test::ToastRecorder toasts;
    std::shared_ptr<AppT> app;
};

TEST_F(RunApp, LaterPagesReplaceEarlierFunctionsOfTheSameName) {
    app = runTask(Component::runApp(engine_test::json(kRunDocument), {}));
    ASSERT_TRUE(app);
    ASSERT_TRUE(std::dynamic_pointer_cast<ScriptRunTimeLib>(app->runTimeLib));
    EXPECT_EQ(base::textForm(call(u"who"_s)), u"list"_s);
    // Preparing the list page afterwards replaces just the names it defines itself, so a function
    // of the home page alone stays callable.
    EXPECT_EQ(base::textForm(call(u"onlyHome"_s)), u"1"_s);
    // The handler returns loads after adding one: 0 becomes 1. Had it already run during runApp,
    // this would be 2.
    EXPECT_EQ(base::textForm(runTask(app->run(u"onAppLoad"_s))), u"1"_s);
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
}

TEST_F(RunApp, ScriptsWithSyntaxErrorsStillRunWhatParsed) {
    // The parentheses and brace of bad are never closed; good stands complete before it and must
    // still reach the table.
    app = runTask(Component::runApp(engine_test::json(R"({"componentType":"AppT","componentId":1,"initialRoute":"/",
          "sourceCode":"good() { return 2; }\nbad( { ",
          "pageList":[{"componentType":"PageT","componentId":2,"routerPath":"/"}]})"),
                                    {}));
    ASSERT_TRUE(app);
    EXPECT_EQ(base::textForm(call(u"good"_s)), u"2"_s);
}

} // namespace
