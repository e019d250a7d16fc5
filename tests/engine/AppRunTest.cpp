// Running a document: the first page chosen, the application's own navigator with its initial stack, the arrival
// events, back, disposal, localisation and the debug ribbon.
#include "engine/AppRun.h"
#include "EngineTestSupport.h"
#include "engine/AppPack.h"
#include "engine/VarnSetting.h"
#include "engine/view/FullTipsWidget.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/BackKey.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/CornerBanner.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "support/RunTask.h"

using namespace Qt::Literals::StringLiterals;
using namespace engine_test;
using base::Value;
using testing_support::runTask;

namespace {

// Event names in the tests come from these aliases: "home" gives __home_onPageGoto and "list"
// gives __list_onPageReturn. The list page comes second, so the tests reach it as pages()[1]. Its
// allowBack is false, which the back tests depend on. The one translation table is en_US with a
// single entry, so any other word or language has nothing to be found in it.
const char* const kTwoPages = R"({"componentType":"AppT","componentId":1,"appName":"演示","initialRoute":"/",
  "i18n":{"en_US":{"确定":"OK"}},
  "pageList":[
    {"componentType":"PageT","componentId":2,"componentAlias":"home","routerPath":"/",
     "child":{"componentType":"TextT","componentId":4,"componentAlias":"label"}},
    {"componentType":"PageT","componentId":3,"componentAlias":"list","routerPath":"/list/","allowBack":false,
     "child":{"componentType":"TextT","componentId":5}}]})";

// A library whose one function is the page's arrival event.
class WaitingLib final : public RunTimeLib {
public:
    // Keeps a reference to the function, so the library and the test can both hold the same one.
    explicit WaitingLib(base::Ref<ScriptFunction> fn)
        : fn_(std::move(fn)) {}
    // Every other name gets a null reference, so the application's own events find no function and
    // only the home page's arrival can wait.
    base::Ref<ScriptFunction> function(const QString& name) const override {
        return name == u"__home_onPageGoto"_s ? fn_ : base::Ref<ScriptFunction>();
    }
    void cancelTimers() override {}

private:
    base::Ref<ScriptFunction> fn_;
};

// Runs documents with a stub library in place of the interpreter.
class AppRun : public ::testing::Test {
protected:
    // The lambda reads lib when a document runs, not when it is installed. A test may therefore
    // put another library in lib first, and the next run gets that one.
    void SetUp() override {
        previous_ = setAppScriptPreparer([this](std::shared_ptr<AppT> app) -> QCoro::Task<void> {
            app->runTimeLib = lib;
            co_return;
        });
    }
    // The tree goes first, so that the application is torn down while the fixture's library and
    // settings are still in place. The preparer and the settings are shared by the whole process;
    // left as they are, a stub library or a locale would carry over into the next test.
    void TearDown() override {
        host.setRoot(kit::make<kit::SizedBox>());
        setAppScriptPreparer(previous_);
        VarnSetting::install(VarnSetting());
    }
    // Drives the run to its end and hands back its result. An error inside the task comes out here
    // as an exception, which the tests on refused documents catch. A root that is not an
    // application gives an empty pointer instead.
    std::shared_ptr<AppT> run(const char* doc, Value arguments = {}, std::optional<QString> route = {},
                              bool isDebug = false) {
        return runTask(Component::runApp(json(doc), std::move(arguments), std::move(route), isDebug));
    }
    // Mounts the application and pumps until it is quiet, by which time the arrival events of the
    // first pages have been raised. A run alone builds nothing, so anything that needs a context
    // or a navigator state comes after this call.
    void show(const std::shared_ptr<AppT>& app) {
        host.setRoot(app->builder());
        host.pumpAndSettle();
    }
    // The state belongs to the mounted navigator and is dereferenced unchecked, so call show()
    // first.
    static kit::NavigatorState& navigator(AppT& app) { return *app.navigatorKey->currentState(); }
    // Lists the stack from the bottom up, so the page on show is the last name. A route without a
    // name appears as an empty string.
    static QStringList routeNames(AppT& app) {
        QStringList out;
        for (const auto& r : navigator(app).routes())
            out << r->settings().name;
        return out;
    }
    // Takes the first argument of each call in call order. A call made with no arguments would
    // read past the end, so use it only for events that pass one. A null argument reads "null".
    static QStringList argTexts(const StubFunction* fn) {
        QStringList out;
        for (const auto& call : fn->calls)
            out << base::textForm(call.args[0]);
        return out;
    }

    // Functions are defined here before the document is shown, or later if the event is still to
    // come. The application shares ownership through runTimeLib.
    std::shared_ptr<StubRunTimeLib> lib = std::make_shared<StubRunTimeLib>();
    ToastRecorder toasts;
    // The size, pixel and ribbon checks are written for exactly 400 by 600.
    kit::OffscreenHost host{{400, 600}};

private:
    AppScriptPreparer previous_;
};

// Each row is run without being shown, so what it checks has been settled by the run itself: the
// page opened, the parameters stored and the navigator key made.
TEST_F(AppRun, TheFirstPageFollowsTheRouteWithFallbacks) {
    const char* noHome = R"({"componentType":"AppT","componentId":1,"pageList":[
      {"componentType":"PageT","componentId":2,"routerPath":"/a/"},
      {"componentType":"PageT","componentId":3,"routerPath":"/b/"}]})";
    // An empty toast means that no message may appear at all.
    struct Case {
        const char* doc;
        std::optional<QString> route;
        QString opened;
        QString toast;
    };
    // A name lacking slashes still matches: "list" and "/list" both open "/list/" silently. An
    // unknown "/nope/" falls back to the document's initial route "/" in the first document. The
    // second document has no initial route, so it falls back to its first page, "/a/".
    const Case cases[] = {
        {kTwoPages, std::nullopt, u"/"_s, {}},
        {kTwoPages, u""_s, u"/"_s, {}},
        {kTwoPages, u"list"_s, u"/list/"_s, {}},
        {kTwoPages, u"/list"_s, u"/list/"_s, {}},
        {kTwoPages, u"/nope/"_s, u"/"_s, u"无效的页面路由[/nope/]"_s},
        {noHome, u"/nope/"_s, u"/a/"_s, u"无效的页面路由[/nope/]"_s},
        // A document without an initial route and no route asked for.
        {noHome, std::nullopt, u"/a/"_s, u"无效的页面路由[null]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route.value_or(u"<none>"_s).toStdString());
        // One recorder serves all the rows, so a message from the row before would otherwise be
        // counted again.
        toasts.toasts.clear();
        auto app = run(c.doc, json(R"({"id":7})"), c.route);
        ASSERT_TRUE(app);
        EXPECT_EQ(app->initialRoute, c.opened);
        EXPECT_EQ(toasts.texts(), c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
        if (!c.toast.isEmpty()) {
            EXPECT_EQ(toasts.toasts.front().backgroundColor, VarnToast::kRed);
        }
        // Both the page that was opened and the application hold the arguments, even where the
        // route asked for was replaced by a fallback.
        PageT* page = routerPathGetPage(app.get(), c.opened);
        ASSERT_TRUE(page);
        EXPECT_EQ(base::textForm(page->pageParams), u"{id: 7}"_s);
        EXPECT_EQ(base::textForm(app->initialParams), u"{id: 7}"_s);
        EXPECT_TRUE(app->navigatorKey);
        EXPECT_EQ(app->runTimeLib, lib);
    }
}

// Two kinds of refusal: a root that is a page or a list gives no application, while an application
// with no pageList throws AppRunError.
TEST_F(AppRun, DocumentsThatCannotRun) {
    EXPECT_FALSE(run(R"({"componentType":"PageT","componentId":1})"));
    EXPECT_FALSE(run(R"([1, 2])"));
    EXPECT_THROW(run(R"({"componentType":"AppT","componentId":1})"), AppRunError);
}

// A root refused for one value says which key holds it and what the key takes.
TEST_F(AppRun, ARefusedRootNamesItsKey) {
    // Stays empty if the run does not throw, and then the startsWith check fails. That is why no
    // separate check for a missing exception is needed.
    QString failure;
    try {
        run(R"({"componentType":"AppT","componentId":1,"initialRoute":5,"pageList":[
          {"componentType":"PageT","componentId":2,"routerPath":"/"}]})");
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(failure.startsWith(u"组件数据有误->AppT(componentId:1)："_s)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(u"\"initialRoute\""_s)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(u"String"_s)) << failure.toStdString();
}

// Slashes are supplied at both ends before comparing, so "list" becomes "/list/" and the empty
// string becomes "/". No path at all finds no page, which is different from an empty path. The
// match is on the whole path: "/list/x/" does not find "/list/".
TEST_F(AppRun, RouterPathsNormalise) {
    auto app = run(kTwoPages);
    EXPECT_EQ(routerPathGetPage(app.get(), u"list"_s)->componentId, 3);
    EXPECT_EQ(routerPathGetPage(app.get(), u"list/"_s)->componentId, 3);
    EXPECT_EQ(routerPathGetPage(app.get(), u"/"_s)->componentId, 2);
    EXPECT_EQ(routerPathGetPage(app.get(), u""_s)->componentId, 2);
    EXPECT_EQ(routerPathGetPage(app.get(), std::nullopt), nullptr);
    EXPECT_EQ(routerPathGetPage(app.get(), u"/list/x/"_s), nullptr);
}

TEST_F(AppRun, AnInitialRouteStacksAboveHomeAndBackReturnsToIt) {
    auto* appLoad = lib->define(u"__cpe1_onAppLoad"_s);
    auto* homeGoto = lib->define(u"__home_onPageGoto"_s);
    auto* listGoto = lib->define(u"__list_onPageGoto"_s);
    // Asking for a page other than the home page puts two routes on the stack, which leaves back
    // somewhere to return to.
    auto app = run(kTwoPages, json(R"({"id":7})"), u"/list/"_s);
    show(app);
    EXPECT_EQ(routeNames(*app), (QStringList{u"/"_s, u"/list/"_s}));
    // The home page arrives first with its own (empty) parameters; the route's page gets its route's arguments.
    EXPECT_EQ(argTexts(appLoad), QStringList{u"null"_s});
    EXPECT_EQ(argTexts(homeGoto), QStringList{u"null"_s});
    // The run was given {id: 7}, yet null is expected here, unlike a run that opens on the home
    // page, where onAppLoad and the page's event both receive those arguments.
    EXPECT_EQ(argTexts(listGoto), QStringList{u"null"_s});

    // The list page refuses back (allowBack false): it stays.
    auto* listReturn = lib->define(u"__list_onPageReturn"_s);
    // True means the request was dealt with, not that a page closed: the return event has run once
    // and both routes are still there. The event function was defined after the page was shown and
    // is still found, so it is looked up when the event is raised.
    EXPECT_TRUE(runTask(navigator(*app).handleBack()));
    host.pumpAndSettle();
    EXPECT_EQ(listReturn->calls.size(), 1u);
    EXPECT_EQ(routeNames(*app).size(), 2);

    // Changed on the live page, which shows that allowBack is read anew for each request.
    app->pages()[1]->allowBack = true;
    EXPECT_TRUE(runTask(navigator(*app).handleBack()));
    host.pumpAndSettle();
    EXPECT_EQ(routeNames(*app), QStringList{u"/"_s});
    // On the first page the application passes back on.
    EXPECT_FALSE(runTask(navigator(*app).handleBack()));
    // Neither the second page of the initial stack nor the way back to the first raises the
    // application's load event again.
    EXPECT_EQ(appLoad->calls.size(), 1u);
}

// The window's Escape takes the same way as a back request: the page's return event, then its allowBack.
TEST_F(AppRun, EscapeGoesBackThroughThePageReturnEvent) {
    auto* listReturn = lib->define(u"__list_onPageReturn"_s);
    auto app = run(kTwoPages, {}, u"/list/"_s);
    // The dispatcher is given the key rather than the navigator state, so it can be made before
    // the tree exists. It must stay alive as long as Escape is expected to work.
    kit::BackKeyDispatcher back(host.binding(), app->navigatorKey);
    show(app);
    EXPECT_TRUE(host.sendKey(Qt::Key_Escape));
    host.pumpAndSettle();
    // The event is raised even though allowBack then keeps the page, as with a back request made
    // directly.
    EXPECT_EQ(listReturn->calls.size(), 1u);
    EXPECT_EQ(routeNames(*app).size(), 2);
    app->pages()[1]->allowBack = true;
    EXPECT_TRUE(host.sendKey(Qt::Key_Escape));
    host.pumpAndSettle();
    EXPECT_EQ(listReturn->calls.size(), 2u);
    EXPECT_EQ(routeNames(*app), QStringList{u"/"_s});
}

// Runs the same steps twice, once with a load event that answers nothing and once with one that
// answers false.
TEST_F(AppRun, AppLoadRunsOncePerRunAndFalseSkipsOnlyTheFirstPageGoto) {
    for (const bool answerFalse : {false, true}) {
        SCOPED_TRACE(answerFalse);
        // A new library for each pass starts the call counts from zero. It has to be in place
        // before run(), which is when the preparer hands it to the application.
        lib = std::make_shared<StubRunTimeLib>();
        auto* appLoad = lib->define(u"__cpe1_onAppLoad"_s, answerFalse ? Value(false) : Value());
        auto* homeGoto = lib->define(u"__home_onPageGoto"_s);
        auto* listGoto = lib->define(u"__list_onPageGoto"_s);
        auto app = run(kTwoPages, json(R"({"id":7})"));
        show(app);
        EXPECT_EQ(argTexts(appLoad), QStringList{u"{id: 7}"_s});
        // Answering false suppresses the home page's arrival event, but the list page further down
        // still gets its own.
        EXPECT_EQ(argTexts(homeGoto), answerFalse ? QStringList() : QStringList{u"{id: 7}"_s});

        navigator(*app).pushNamed(u"/list/"_s, Value(json(R"({"n":2})")));
        host.pumpAndSettle();
        navigator(*app).pop();
        host.pumpAndSettle();
        // This second visit passes no arguments. The page's parameters must become null again and
        // not keep the {n: 2} of the first visit, as both visits use the same page component.
        navigator(*app).pushNamed(u"/list/"_s);
        host.pumpAndSettle();
        EXPECT_EQ(appLoad->calls.size(), 1u);
        EXPECT_EQ(argTexts(listGoto), (QStringList{u"{n: 2}"_s, u"null"_s}));
        EXPECT_EQ(base::textForm(app->pages()[1]->pageParams), u"null"_s);
        // Checked with ASSERT because the next line reads through it. It is completed once the
        // arrival events of the latest visit have ended.
        ASSERT_TRUE(app->pages()[1]->pageInitFuture);
        EXPECT_TRUE(app->pages()[1]->pageInitFuture->isCompleted());
        // Takes this application down before the next pass replaces the library.
        host.setRoot(kit::make<kit::SizedBox>());
    }
}

TEST_F(AppRun, UnnamedRoutesRaiseNothingAndUnknownNamesHaveNoRoute) {
    auto* listGoto = lib->define(u"__list_onPageGoto"_s);
    auto app = run(kTwoPages);
    show(app);
    // Only an exact route path names a page route.
    EXPECT_THROW(navigator(*app).pushNamed(u"/list"_s), kit::NavigatorError);
    // A route built without a name matches no page, so it is shown without raising an arrival
    // event.
    navigator(*app).push(
        kit::makePageRoute({.builder = [](kit::BuildContext&) { return kit::make<kit::SizedBox>(); }}));
    host.pumpAndSettle();
    EXPECT_TRUE(listGoto->calls.empty());
}

// Replacing the root unmounts the application. The page's destroy event, the application's destroy
// event and the cancelling of timers must each happen exactly once, and the application must let
// go of its context.
TEST_F(AppRun, TheRootGoingAwayRaisesAppDestroyAndStopsTimers) {
    auto* destroy = lib->define(u"__cpe1_onAppDestroy"_s);
    auto* pageDestroy = lib->define(u"__home_onPageDestroy"_s);
    auto app = run(kTwoPages);
    show(app);
    EXPECT_EQ(app->rootContext != nullptr, true);
    host.setRoot(kit::make<kit::SizedBox>());
    host.pump();
    EXPECT_EQ(destroy->calls.size(), 1u);
    EXPECT_EQ(pageDestroy->calls.size(), 1u);
    EXPECT_EQ(lib->timersCancelled, 1);
    EXPECT_EQ(app->rootContext, nullptr);
}

TEST_F(AppRun, PagesTellTheApplicationTheirSize) {
    auto* sized = lib->define(u"__cpe1_onSizeChanged"_s);
    auto app = run(kTwoPages);
    show(app);
    // The report is a task of its own after the build.
    EXPECT_TRUE(sized->calls.empty());
    // Settling in show() does not run the report, so one more pump is needed before the call can
    // be seen.
    host.pump();
    ASSERT_FALSE(sized->calls.empty());
    const auto& last = sized->calls.back().args;
    EXPECT_EQ(base::textForm(last[0]), u"400.0"_s);
    EXPECT_EQ(base::textForm(last[1]), u"600.0"_s);
    // The arguments are width, height and the page itself, the last as a weak reference, so the
    // script does not keep the page alive.
    EXPECT_EQ(last[2].asWeak<Component>(), app->pages()[0]);
    // How many reports a page makes is left open. The test asks only for more than before and for
    // the new width in the last one.
    const auto before = sized->calls.size();
    host.setSize({500, 600});
    host.pumpAndSettle();
    // The same extra pump as after the first build, as the report follows the layout as a separate
    // task.
    host.pump();
    EXPECT_GT(sized->calls.size(), before);
    EXPECT_EQ(base::textForm(sized->calls.back().args[0]), u"500.0"_s);
}

// An event function that finishes when the test says so.
class WaitingFunction final : public ScriptFunction {
public:
    // Waits on a copy of the completer, which shares its state with the member: completing done
    // from the test lets the wait go on. The copy lives in the coroutine, so the wait itself does
    // not go through the member.
    QCoro::Task<Value> invoke(ScriptArgs, std::shared_ptr<Component>) override {
        auto wait = done;
        co_await wait;
        co_return Value();
    }
    // Answers null at once; the wait in this test goes through invoke().
    Value callBound(std::span<const Value>, const base::Map*, std::shared_ptr<Component>) override { return {}; }
    // Complete it once to let the waiting event finish.
    base::Completer<void> done;
};

// The order matters: the library is swapped after the run and before the page is shown, since the
// arrival event is raised only on showing.
TEST_F(AppRun, AWaitingPageShowsItsTipUntilItsArrivalEventsEnd) {
    auto waiting = base::Ref<WaitingFunction>(new WaitingFunction);
    auto app = run(R"({"componentType":"AppT","componentId":1,"initialRoute":"/","pageList":[
      {"componentType":"PageT","componentId":2,"componentAlias":"home","routerPath":"/","waitPageInitialize":true,
       "child":{"componentType":"TextT","componentId":4,"componentAlias":"label"}}]})");
    auto lookup = std::make_shared<WaitingLib>(waiting);
    // Replaces the stub library that the preparer put in during the run.
    app->runTimeLib = lookup;
    // A flag shared by the whole process, set here so that the later change to true can only come
    // from the waiting page.
    TqNorm::disableLoading = false;
    show(app);
    auto shown = [this] {
        QStringList out;
        for (auto* e : host.findElementsOfType<kit::Text>())
            out << static_cast<const kit::Text&>(e->widget()).props.data;
        return out;
    };
    EXPECT_EQ(shown(), QStringList{u"正在准备页面数据..."_s});
    EXPECT_EQ(host.findElementsOfType<FullTipsWidget>().size(), 1u) << "the full-area tip stands in the page's place";
    EXPECT_TRUE(TqNorm::disableLoading) << "no loading indicator while the page waits";
    // The component exists as soon as the document is read; a null context shows that the page's
    // content has not been built behind the tip.
    EXPECT_EQ(app->componentByAlias(u"label"_s)->context, nullptr);
    // Ends the arrival event. The pump that follows lets the page swap the tip for its content and
    // put the loading flag back.
    waiting->done.complete();
    host.pumpAndSettle();
    EXPECT_FALSE(TqNorm::disableLoading);
    EXPECT_NE(app->componentByAlias(u"label"_s)->context, nullptr);
    EXPECT_FALSE(shown().contains(u"正在准备页面数据..."_s));
}

// A text is looked up by locale first and by language next; when neither has a table, or the table
// lacks the word, the text comes back unchanged.
TEST_F(AppRun, TextsTranslateByTheLocale) {
    struct Case {
        std::optional<VarnLocale> locale;
        QString ok;
    };
    const Case cases[] = {
        {VarnLocale{u"en"_s, u"US"_s}, u"OK"_s},
        // Same language, another country: en_US still.
        {VarnLocale{u"en"_s, u"GB"_s}, u"OK"_s},
        {VarnLocale{u"zh"_s, u"CH"_s}, u"确定"_s},
        {std::nullopt, u"确定"_s},
        {VarnLocale{u"fr"_s, u"FR"_s}, u"确定"_s},
    };
    for (const Case& c : cases) {
        VarnSetting s;
        s.locale = c.locale;
        // The locale has to be installed before the run, and each row installs a whole new
        // setting, so nothing is left from the row before.
        VarnSetting::install(std::move(s));
        auto app = run(kTwoPages);
        Component* label = app->componentByAlias(u"label"_s);
        // Translation goes through the component's context. Before the first build there is none,
        // so even the en_US row returns the text as it was given.
        EXPECT_EQ(label->translate(u"确定"_s), u"确定"_s) << "not built yet";
        show(app);
        EXPECT_EQ(label->translate(u"确定"_s), c.ok);
        // This word is in no table, so it stays as it is whatever the locale.
        EXPECT_EQ(label->translate(u"取消"_s), u"取消"_s);
        ASSERT_TRUE(label->context);
        // A missing text stays missing and does not turn into an empty string.
        EXPECT_EQ(i18nTranslate(*label->context, std::nullopt), std::nullopt);
        host.setRoot(kit::make<kit::SizedBox>());
    }
}

// The same label is asked each time, without a new run. Going back to zh_CH must also work: that
// locale has no table, so the original text returns and the English one must not linger.
TEST_F(AppRun, ALocaleSwitchReachesTheRunningApplication) {
    VarnSetting s;
    s.locale = VarnLocale{u"zh"_s, u"CH"_s};
    VarnSetting::install(std::move(s));
    auto app = run(kTwoPages);
    show(app);
    Component* label = app->componentByAlias(u"label"_s);
    EXPECT_EQ(label->translate(u"确定"_s), u"确定"_s);
    VarnSetting::switchLocale({u"en"_s, u"US"_s});
    host.pumpAndSettle();
    EXPECT_EQ(label->translate(u"确定"_s), u"OK"_s);
    VarnSetting::switchLocale({u"zh"_s, u"CH"_s});
    host.pumpAndSettle();
    EXPECT_EQ(label->translate(u"确定"_s), u"确定"_s);
}

TEST_F(AppRun, TheRibbonShowsOnlyForDebugRuns) {
    for (const bool debug : {false, true}) {
        auto app = run(kTwoPages, {}, {}, debug);
        show(app);
        EXPECT_EQ(host.findElementsOfType<kit::CornerBanner>().size(), debug ? 1u : 0u);
        // The sampled point is (377, 577), 23 pixels in from both edges, compared with the centre
        // of the window, which the ribbon does not reach.
        if (debug) {
            // The ribbon crosses the bottom-end corner.
            EXPECT_NE(host.pixel(400 - 23, 600 - 23), host.pixel(200, 300));
        }
        host.setRoot(kit::make<kit::SizedBox>());
    }
}

} // namespace
