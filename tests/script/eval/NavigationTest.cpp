// Page navigation of scripts in an application run in the host shell, as varn-run runs it.
#include "engine/EngineTestSupport.h"

#include "base/TextForm.h"
#include "engine/AppRun.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/PageT.h"
#include "engine/VarnAppBuild.h"
#include "kit/host/OffscreenHost.h"
#include "norm/TqNorm.h"
#include "script/eval/EngineScripts.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

const char* const kDocument = R"({"componentType":"AppT","componentId":1,"appId":"nav","initialRoute":"/",
  "sourceCode":"var result = 'none';\ngo(target, args) { result = pagePush(target, args); }\nclose(target, all) { result = pagePushAndClose(target, null, all); }\nback(r, enclosing) { pagePop(r, enclosing); }\ncan(enclosing) { return pageCanPop(enclosing); }\nread() { return result; }",
  "pageList":[
    {"componentType":"PageT","componentId":2,"componentAlias":"home","routerPath":"/"},
    {"componentType":"PageT","componentId":3,"componentAlias":"second","routerPath":"/second/",
     "sourceCode":"__second_onPageGoto(params) { print('second $params'); }"}]})";

class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        previous = setAppScriptPreparer({});
        installAppScriptPreparer();
        VarnAppRunCache::put(u"nav_PROD"_s, engine_test::json(kDocument));
        const auto listener = setAppLoadListener([this](const AppLoadOutcome& o) { app = o.app; });
        AppShellProps props;
        props.routes[u"/init"_s] = [](const Value&) { return kit::make<kit::SizedBox>(); };
        host.setRoot(AppShell::create(std::move(props)));
        host.pumpAndSettle();
        AppShell::appShellPushOpenApp(u"varn://nav"_s);
        host.pumpAndSettle();
        setAppLoadListener(listener);
    }
    void TearDown() override {
        pending.clear();
        host.setRoot(kit::make<kit::SizedBox>());
        VarnAppRunCache::clear();
        TqNorm::clearPrintLog();
        setAppScriptPreparer(previous);
    }
    // Starts a script function; navigation completes it later.
    void start(const QString& name, std::vector<Value> args) {
        auto fn = app->runTimeLib->function(name);
        ASSERT_TRUE(fn) << name.toStdString();
        pending.push_back(fn->invoke(scriptArgs(args), nullptr));
        host.pumpAndSettle();
    }
    // A function that completes at once.
    Value call(const QString& name, std::vector<Value> args = {}) {
        return testing_support::runTask(app->runTimeLib->function(name)->invoke(scriptArgs(args), nullptr));
    }
    Value result() { return call(u"read"_s); }
    kit::NavigatorState& inner() { return *app->navigatorKey->currentState(); }
    kit::NavigatorState& root() { return *AppShell::appShellRootNavigatorKey->currentState(); }
    QString currentName() { return inner().currentRoute()->settings().name; }

    AppScriptPreparer previous;
    engine_test::ToastRecorder toasts;
    kit::OffscreenHost host{{400, 600}};
    std::shared_ptr<AppT> app;
    std::vector<QCoro::Task<Value>> pending;
};

TEST_F(Navigation, PushWaitsForThePopResultAndPassesArguments) {
    ASSERT_TRUE(app);
    EXPECT_EQ(call(u"can"_s, {Value(false)}), Value(false));
    EXPECT_EQ(call(u"can"_s, {Value(true)}), Value(true)) << "the shell's navigator holds the application";
    start(u"go"_s, {Value(u"second"_s), engine_test::json(R"({"n":1})")});
    EXPECT_EQ(currentName(), u"/second/"_s);
    EXPECT_EQ(base::textForm(routerPathGetPage(app.get(), u"/second/"_s)->pageParams), u"{n: 1}"_s);
    EXPECT_EQ(base::textForm(TqNorm::printLogList()->front().log), u"second {n: 1}"_s);
    EXPECT_EQ(result().toString(), u"none"_s) << "waits until the page is popped";
    EXPECT_EQ(call(u"can"_s, {Value(false)}), Value(true));
    start(u"back"_s, {Value(u"done"_s), Value(false)});
    EXPECT_EQ(inner().routes().size(), 1u);
    EXPECT_EQ(result().toString(), u"done"_s);
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
}

TEST_F(Navigation, AnUnknownRouteTipsAndYieldsNull) {
    ASSERT_TRUE(app);
    start(u"go"_s, {Value(u"/nowhere"_s), Value()});
    EXPECT_EQ(inner().routes().size(), 1u);
    EXPECT_EQ(toasts.texts(), QStringList{u"无效的页面路由[/nowhere]"_s});
    EXPECT_TRUE(result().isNull());
}

TEST_F(Navigation, PushAndCloseReplacesTheStackOrTheTopPage) {
    ASSERT_TRUE(app);
    start(u"go"_s, {Value(u"/second/"_s), Value()});
    start(u"close"_s, {Value(u"/"_s), Value(false)});
    ASSERT_EQ(inner().routes().size(), 2u) << "the top page is replaced";
    EXPECT_EQ(currentName(), u"/"_s);
    start(u"close"_s, {Value(u"/second/"_s), Value(true)});
    ASSERT_EQ(inner().routes().size(), 1u) << "every other page goes";
    EXPECT_EQ(currentName(), u"/second/"_s);
}

TEST_F(Navigation, PopOnTheFirstPageClosesTheApplicationView) {
    ASSERT_TRUE(app);
    ASSERT_EQ(root().routes().size(), 2u);
    start(u"back"_s, {Value(), Value(false)});
    EXPECT_EQ(root().routes().size(), 1u);
}

} // namespace
