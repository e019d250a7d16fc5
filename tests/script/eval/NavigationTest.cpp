// Page navigation of scripts in an application run in the host shell, as varn-run runs it.
#include "engine/EngineTestSupport.h"

#include "../../platform/LoopbackServer.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/AppRun.h"
#include "engine/AppShell.h"
#include "engine/AppT.h"
#include "engine/ComponentEvents.h"
#include "engine/PageT.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnToast.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/TextField.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/Framework.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "script/eval/EngineScripts.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The application under test. Its script has a short function for each host operation the tests
// use, and those that wait for an answer store it in `result`, which read() returns. Because
// `result` starts as 'none', a test can tell an operation still waiting ('none') from one that
// ended with null. On the home page a box 900 high stands above the text with the alias `far`,
// which puts that text below a window 600 high. The second page prints the parameters it is opened
// with, so a test finds them in the print log.
const char* const kDocument = R"({"componentType":"AppT","componentId":1,"appId":"nav","initialRoute":"/",
  "sourceCode":"var result = 'none';\ngo(target, args) { result = pagePush(target, args); }\nclose(target, all) { result = pagePushAndClose(target, null, all); }\nback(r, enclosing) { pagePop(r, enclosing); }\ncan(enclosing) { return pageCanPop(enclosing); }\nread() { return result; }\nask(c, labels) { result = tipsBox(c, labels); }\nvar h;\nload() { h = loadingShow(); }\nprogress(p) { return loadingUpdate(h, p); }\nunload() { loadingClose(h); }\nlink(t) { return isVarnAppLink(t); }\ntranslated(t) { return tr(home, t); }\nmenu(items, c) { result = bottomMenu(items, c); }\npick(kind, init) { result = dateTimeSelect(kind, init); }\nyear(t) { return [dateTimeFormat(t, 'yyyy-MM-dd HH:mm')]; }\ncolour(n) { return colorFromColorType(n); }\nvar placedAt;\nmask(c, placed) { result = showLeadMask(c, '点这里', (r) { placedAt = r; return placed; }); }\nwhere() { return placedAt; }\nreveal(c) { return ensureVisible(c, 0); }\nvar closer;\npopup(c, items) { closer = popupMenu(c, items, (item) { result = item; }); }\ndown(url) { result = 'none'; result = fileDown(url, 'held.bin'); }\ntyped(kb) { result = showInputDialog('备注', '旧', null, null, '', kb); }\nmenuThen(items) { result = bottomMenu(items, true); print('menu answered'); }\naskThen(labels) { result = tipsBox('继续?', labels); print('box answered'); }\ntypedThen(t) { result = showInputDialog('备注', t, null, null, '', null); print('dialog answered'); }",
  "pageList":[
    {"componentType":"PageT","componentId":2,"componentAlias":"home","routerPath":"/",
     "child":{"componentType":"SingleChildScrollViewT","componentId":10,"componentAlias":"scroller",
       "child":{"componentType":"ColumnT","componentId":11,"children":[
         {"componentType":"SizedBoxT","componentId":12,"height":900},
         {"componentType":"TextT","componentId":13,"componentAlias":"far","data":"底部"}]}}},
    {"componentType":"PageT","componentId":3,"componentAlias":"second","routerPath":"/second/",
     "sourceCode":"__second_onPageGoto(params) { print('second $params'); }"}]})";

// Runs the application inside the shell on an offscreen host. There are two navigators, and the
// tests count the routes of both: the shell's holds the /init page and the application's page, and
// the application's own holds the pages of the document. The toasts a test has recorded stand for
// failed script calls, so an empty list means that nothing was reported.
class Navigation : public ::testing::Test {
protected:
    void SetUp() override {
        registerComponentFamilies();
        // Setting an empty preparer hands back the one in force, which TearDown() restores after
        // the test has used its own.
        previous = setAppScriptPreparer({});
        installAppScriptPreparer();
        VarnAppRunCache::put(u"nav_PROD"_s, engine_test::json(kDocument));
        AppShellProps props;
        // An empty first page for the shell. It is the one route left in root() once the
        // application's page has gone.
        props.routes[u"/init"_s] = [](const Value&) { return kit::make<kit::SizedBox>(); };
        host.setRoot(AppShell::create(std::move(props)));
        host.pumpAndSettle();
        openApp();
    }
    // Also called in the middle of a test, after the application was closed. The shell must be
    // mounted already, and `app` is set by the listener while the frames are pumped.
    void openApp() {
        // The listener captures `this` and serves just this opening; the former one is put back
        // after the pump, by when the load has been reported.
        const auto listener = setAppLoadListener([this](const AppLoadOutcome& o) { app = o.app; });
        AppShell::appShellPushOpenApp(u"varn://nav"_s);
        host.pumpAndSettle();
        setAppLoadListener(listener);
    }
    // Drops the waiting runs first, then takes the shell out of the tree by setting another root,
    // and after that clears what is shared between tests: the run cache, the print log and the
    // preparer.
    void TearDown() override {
        pending.clear();
        host.setRoot(kit::make<kit::SizedBox>());
        VarnAppRunCache::clear();
        TqNorm::clearPrintLog();
        setAppScriptPreparer(previous);
    }
    // Starts a script function; navigation completes it later.
    void start(const QString& name, std::vector<Value> args) {
        // Looked up anew on each call, since a test may have closed the application and opened it
        // again in between.
        auto fn = app->runTimeLib->function(name);
        ASSERT_TRUE(fn) << name.toStdString();
        // The task is kept in `pending` until TearDown(), because the script may still be waiting
        // for a tap or a pop when start() returns. The pump after it lets the page or prompt it
        // opened be built.
        pending.push_back(fn->invoke(scriptArgs(args), nullptr));
        host.pumpAndSettle();
    }
    // A function that completes at once.
    Value call(const QString& name, std::vector<Value> args = {}) {
        // Runs the task to its end before returning, without pumping frames for the host. An
        // operation that waits for a tap has to go through start(), as no tap could be sent from
        // here.
        return testing_support::runTask(app->runTimeLib->function(name)->invoke(scriptArgs(args), nullptr));
    }
    // Reads the script's variable, so between two operations it still gives the answer of the
    // earlier one.
    Value result() { return call(u"read"_s); }
    // The data of the Text widgets now in the tree. Tests use it to tell whether a prompt, menu or
    // overlay is open, so the frames must have been pumped after the change they look for.
    QStringList texts() const {
        QStringList out;
        for (auto* e : host.findElementsOfType<kit::Text>())
            out << static_cast<const kit::Text&>(e->widget()).props.data;
        return out;
    }
    // Taps the middle of the first Text whose data equals `text` in full, and adds a failure to
    // the test when there is none.
    void tapText(const QString& text) {
        for (kit::Element* e : host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == text) {
                auto* box = static_cast<kit::RenderBox*>(e->findRenderObject());
                // The centre is worked out in the box's own coordinates and then turned into
                // window coordinates, which the tap needs: a box of 40 by 20 is hit at its point
                // (20, 10).
                host.tap(box->localToGlobal({box->size().width / 2, box->size().height / 2}));
                host.pumpAndSettle();
                // Leaves at the first match because the tap may have rebuilt the tree, after which
                // the other elements found before it must not be touched.
                return;
            }
        ADD_FAILURE() << "no text " << text.toStdString();
    }
    // The script argument for a component. The alias must belong to a component that is alive, as
    // the locked pointer is dereferenced here.
    Value component(const QString& alias) { return Value::weak(*app->aliasMap.value(alias).lock()); }
    // The application's own navigator, with one route per open page of the document.
    kit::NavigatorState& inner() { return *app->navigatorKey->currentState(); }
    // The shell's navigator. Route 0 is the /init page and route 1 the application's page; the
    // prompts that the closing test opens lie above these.
    kit::NavigatorState& root() { return *AppShell::appShellRootNavigatorKey->currentState(); }
    QString currentName() { return inner().currentRoute()->settings().name; }

    AppScriptPreparer previous;
    engine_test::ToastRecorder toasts;
    kit::OffscreenHost host{{400, 600}};
    // Shared ownership: the test itself keeps the application alive until this is reset or the
    // fixture goes.
    std::shared_ptr<AppT> app;
    std::vector<QCoro::Task<Value>> pending;
};

TEST_F(Navigation, PushWaitsForThePopResultAndPassesArguments) {
    ASSERT_TRUE(app);
    // The argument says whether enclosing navigators count. With the home page alone there is
    // nothing to pop in the application's own navigator, so the answer differs between false and
    // true.
    EXPECT_EQ(call(u"can"_s, {Value(false)}), Value(false));
    EXPECT_EQ(call(u"can"_s, {Value(true)}), Value(true)) << "the shell's navigator holds the application";
    // The target is given as `second`, without slashes, and the route that opens bears the page's
    // full path, /second/.
    start(u"go"_s, {Value(u"second"_s), engine_test::json(R"({"n":1})")});
    EXPECT_EQ(currentName(), u"/second/"_s);
    // The arguments arrive twice: as the page's parameters, and as the argument of the page's own
    // function, whose print is the front entry of the log.
    EXPECT_EQ(base::textForm(routerPathGetPage(app.get(), u"/second/"_s)->pageParams), u"{n: 1}"_s);
    EXPECT_EQ(base::textForm(TqNorm::printLogList()->front().log), u"second {n: 1}"_s);
    EXPECT_EQ(result().toString(), u"none"_s) << "waits until the page is popped";
    EXPECT_EQ(call(u"can"_s, {Value(false)}), Value(true));
    // The value handed to the pop becomes what the waiting pagePush yields, so go() now runs on
    // and stores it in `result`.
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
    // Null and not 'none': the call came back at once instead of waiting for a page that never
    // opened.
    EXPECT_TRUE(result().isNull());
}

TEST_F(Navigation, PushAndCloseReplacesTheStackOrTheTopPage) {
    ASSERT_TRUE(app);
    start(u"go"_s, {Value(u"/second/"_s), Value()});
    // With false for `all` the stack goes from [/, /second/] to [/, /], still two routes; with
    // true, below, it becomes [/second/] alone.
    start(u"close"_s, {Value(u"/"_s), Value(false)});
    ASSERT_EQ(inner().routes().size(), 2u) << "the top page is replaced";
    EXPECT_EQ(currentName(), u"/"_s);
    start(u"close"_s, {Value(u"/second/"_s), Value(true)});
    ASSERT_EQ(inner().routes().size(), 1u) << "every other page goes";
    EXPECT_EQ(currentName(), u"/second/"_s);
}

TEST_F(Navigation, PopOnTheFirstPageClosesTheApplicationView) {
    ASSERT_TRUE(app);
    // The /init page and the application's page. The pop below finds a single page in the inner
    // navigator, so it takes the application's page off this one.
    ASSERT_EQ(root().routes().size(), 2u);
    start(u"back"_s, {Value(), Value(false)});
    EXPECT_EQ(root().routes().size(), 1u);
}

TEST_F(Navigation, TipsBoxYieldsThePressedLabel) {
    ASSERT_TRUE(app);
    // Both arguments are null: the content then shows as the text null, and two labels are
    // supplied, the last of which is tapped below.
    start(u"ask"_s, {Value(), Value()});
    for (const QString& shown : {u"塔默生意"_s, u"null"_s, u"取消"_s, u"确定"_s})
        EXPECT_TRUE(texts().contains(shown)) << shown.toStdString();
    tapText(u"确定"_s);
    EXPECT_EQ(result(), Value(u"确定"_s));
    start(u"ask"_s, {Value(u"继续?"_s), engine_test::json(R"(["否", "是", "稍后"])")});
    tapText(u"稍后"_s);
    EXPECT_EQ(result(), Value(u"稍后"_s));
    // A label that is no text fails the call.
    start(u"ask"_s, {Value(u"x"_s), engine_test::json("[1]")});
    // The failed call still ends and assigns null over the label left from the box before, and it
    // leaves one toast.
    EXPECT_TRUE(result().isNull());
    EXPECT_EQ(toasts.texts().size(), 1);
}

TEST_F(Navigation, LoadingOverlaysLinksAndTranslations) {
    ASSERT_TRUE(app);
    // The count belongs to the class and not to this application, so the test compares with the
    // value before instead of with zero.
    const int before = VarnToast::loadingCount();
    call(u"load"_s);
    host.pumpAndSettle();
    EXPECT_EQ(VarnToast::loadingCount(), before + 1);
    EXPECT_TRUE(texts().contains(u"请稍候"_s));
    // The update gives back the progress it was passed.
    EXPECT_EQ(call(u"progress"_s, {Value(0.5)}), Value(0.5));
    call(u"unload"_s);
    host.pumpAndSettle();
    EXPECT_EQ(VarnToast::loadingCount(), before);
    // There are three possible answers: an address of an application, some other text, and null
    // for text that is no address because of its space. Comparing text forms keeps null apart from
    // false.
    const std::pair<const char*, const char*> links[] = {
        {"varn://shop", "true"}, {"https://a.test/p", "false"}, {"word", "false"}, {"http://a b", "null"}};
    for (const auto& [text, answer] : links)
        EXPECT_EQ(base::textForm(call(u"link"_s, {Value(QString::fromUtf8(text))})), QString::fromLatin1(answer))
            << text;
    EXPECT_EQ(call(u"translated"_s, {Value(u"首页"_s)}), Value(u"首页"_s)) << "no translations: the text itself";
}

TEST_F(Navigation, BottomMenuYieldsTheTappedItem) {
    ASSERT_TRUE(app);
    // Three shapes of item: a plain text, a map with a `text`, and a map without one, whose row
    // shows the text form of the whole map. The flag after them asks for the cancel row.
    start(u"menu"_s, {engine_test::json(R"(["甲", {"text": "乙", "icon": "add"}, {"x": 1}])"), Value(true)});
    for (const QString& shown : {u"甲"_s, u"乙"_s, u"{x: 1}"_s, u"取消"_s})
        EXPECT_TRUE(texts().contains(shown)) << shown.toStdString();
    tapText(u"乙"_s);
    // What comes back is the item as it was passed, with its icon, not the label of its row.
    EXPECT_EQ(base::textForm(result()), u"{text: 乙, icon: add}"_s);
    EXPECT_FALSE(texts().contains(u"甲"_s)) << "the sheet closed";
    start(u"menu"_s, {engine_test::json(R"(["甲"])"), Value(true)});
    tapText(u"取消"_s);
    EXPECT_TRUE(result().isNull());
    start(u"menu"_s, {engine_test::json("[]"), Value(false)});
    EXPECT_TRUE(result().isNull());
    EXPECT_EQ(inner().routes().size(), 1u) << "no sheet for no items";
}

TEST_F(Navigation, DateTimeSelectCancelledYieldsTheInitialValue) {
    ASSERT_TRUE(app);
    start(u"pick"_s, {Value(u"date"_s), Value()});
    host.tapKey(kit::valueKey(u"picker-cancel"_s));
    host.pumpAndSettle();
    ASSERT_FALSE(result().isNull()) << "now, when no initial value was given";
    // Kept as the initial value of the two pickers that follow. Without a fixed start, a cancelled
    // picker's answer could not be compared for equality.
    const Value initial = result();
    start(u"pick"_s, {Value(u"time"_s), initial});
    host.tapKey(kit::valueKey(u"picker-cancel"_s));
    host.pumpAndSettle();
    EXPECT_EQ(result(), initial);
    start(u"pick"_s, {Value(u"date"_s), initial});
    host.tapKey(kit::valueKey(u"picker-confirm"_s));
    host.pumpAndSettle();
    // year() returns a list with one text, so its text form looks like [2031-05-06 07:08]. The
    // first 11 characters are the bracket and the date, [2031-05-06, and mid(1, 10) takes the same
    // ten characters of the date from the initial value. The time of day is left out of the
    // comparison.
    EXPECT_EQ(base::textForm(call(u"year"_s, {result()})).left(11),
              u"["_s + base::textForm(call(u"year"_s, {initial})).mid(1, 10))
        << "the initial day, chosen";
    // Checked before the next pick, which is meant to add a toast.
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
    start(u"pick"_s, {Value(u"week"_s), Value()});
    EXPECT_EQ(toasts.texts().size(), 1) << "a kind that names none fails the call";
}

TEST_F(Navigation, ThemeColoursByKindName) {
    ASSERT_TRUE(app);
    EXPECT_TRUE(base::textForm(call(u"colour"_s, {Value(u"primaryColor"_s)})).startsWith(u"Color(0x"_s));
    EXPECT_TRUE(call(u"colour"_s, {Value(u"noSuchColor"_s)}).isNull());
    EXPECT_EQ(toasts.texts().size(), 1);
}

TEST_F(Navigation, LeadMaskOverAComponent) {
    ASSERT_TRUE(app);
    const Value far = component(u"far"_s);
    start(u"mask"_s, {far, Value()});
    EXPECT_TRUE(result().isNull()) << "a null placement shows nothing";
    EXPECT_FALSE(texts().contains(u"点这里"_s));
    // The placing callback was run even though no mask came up: it stored the component's
    // rectangle before it returned null.
    ASSERT_TRUE(call(u"where"_s).asMap());
    // Measured from the application's root view: below the 300 px box.
    EXPECT_GE(call(u"where"_s).asMap()->value(QStringView(u"top")).toDouble(), 300.0);
    start(u"mask"_s, {far, engine_test::json(R"({"top": 100, "left": 20})")});
    EXPECT_TRUE(texts().contains(u"点这里"_s));
    // A function here shows that showLeadMask returns while the mask is still open, unlike the
    // prompts that wait for an answer.
    ASSERT_TRUE(result().asFunction()) << "the mask's close operation";
    // Near the top left corner, clear of the hint placed at 100 from the top and 20 from the left,
    // so the tap lands on the mask itself.
    host.tap({5, 5});
    host.pumpAndSettle();
    EXPECT_FALSE(texts().contains(u"点这里"_s)) << "a tap on the mask closes it";
}

TEST_F(Navigation, EnsureVisibleScrollsTheComponentIntoItsScrollView) {
    ASSERT_TRUE(app);
    // A plain pointer is enough, as the application owns the component for the length of the test.
    // It also serves as the key by which the host finds the component's rectangle.
    Component* far = app->aliasMap.value(u"far"_s).lock().get();
    ASSERT_TRUE(far);
    EXPECT_GE(host.globalRect(kit::objectKey(far)).top, 600.0) << "below the 600 px window at first";
    call(u"reveal"_s, {component(u"far"_s)});
    host.pumpAndSettle();
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
    const kit::Rect shown = host.globalRect(kit::objectKey(far));
    // Both edges are checked, so the text has to be wholly inside the window and not just touch
    // it.
    EXPECT_GE(shown.top, 0.0);
    EXPECT_LE(shown.bottom, 600.0);
}

TEST_F(Navigation, PopupMenuCallsOnSelectWithTheTappedItem) {
    ASSERT_TRUE(app);
    // Goes through call(), because popupMenu returns its close operation at once; the choice comes
    // later through the callback, which sets `result`. The rows cover a remark, a divider, a
    // checked row, a disabled row and an item that is a plain text.
    call(u"popup"_s,
         {component(u"far"_s), engine_test::json(R"([{"title": "复制", "remark": "到剪贴板"}, {"type": "divider"},
                                           {"title": "已选", "type": "checked", "value": true},
                                           {"title": "禁用", "enabled": false}, "纯文本"])")});
    host.pumpAndSettle();
    for (const QString& shown : {u"复制"_s, u"到剪贴板"_s, u"已选"_s, u"禁用"_s, u"纯文本"_s})
        EXPECT_TRUE(texts().contains(shown)) << shown.toStdString();
    // The disabled row must leave the menu open as well, since the next tap needs another row of
    // the same menu.
    tapText(u"禁用"_s);
    EXPECT_EQ(result(), Value(u"none"_s)) << "a disabled row ignores taps";
    tapText(u"纯文本"_s);
    EXPECT_EQ(result(), Value(u"纯文本"_s));
    EXPECT_FALSE(texts().contains(u"复制"_s)) << "the pop-up closed";
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
}

TEST_F(Navigation, InputDialogAsksForTheNamedKeyboard) {
    ASSERT_TRUE(app);
    // The last three rows are the fallbacks: no name, a name that is unknown and a value that is
    // not text give the ordinary text keyboard, and none of them raises a toast.
    const std::pair<Value, kit::TextInputType> cases[] = {
        {Value(u"number"_s), kit::TextInputType::number()},
        {Value(u"phone"_s), kit::TextInputType::phone()},
        {Value(u"signedDecimalNumber"_s), kit::TextInputType::numberWithOptions(true, true)},
        {Value(), kit::TextInputType::text()},
        {Value(u"abacus"_s), kit::TextInputType::text()},
        {Value(3), kit::TextInputType::text()},
    };
    for (const auto& [name, keyboard] : cases) {
        SCOPED_TRACE(base::textForm(name).toStdString());
        start(u"typed"_s, {name});
        const auto fields = host.findElementsOfType<kit::TextField>();
        // Holds in each round because the round before closed its dialog with the confirm button.
        // Otherwise two fields would be found and the front one might be the old one.
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(static_cast<const kit::TextField&>(fields.front()->widget()).props.editable.keyboardType, keyboard);
        tapText(u"确定"_s);
        EXPECT_EQ(result(), Value(u"旧"_s));
    }
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
}

// A body that stops after its first part until the test lets the rest go; with a length or without one.
class HeldDownload {
public:
    explicit HeldDownload(testing_support::LoopbackServer& server) {
        // Sends 1000 bytes for one call of the provider. It takes a copy of the shared flag rather
        // than `this`, so that a server thread can go on reading the flag after this object is
        // gone.
        const auto part = [released = released_](httplib::DataSink& sink, std::size_t offset) {
            // The first part goes out at once; a later one waits here, on the server's thread,
            // until the test releases it. That leaves the download standing at 1000 bytes for as
            // long as the test looks at it.
            if (offset > 0)
                while (!*released)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const std::string bytes(1000, 'd');
            return sink.write(bytes.data(), bytes.size());
        };
        // The length is announced as 4000, so after the first part the progress is 1000 / 4000, or
        // 25.00%.
        server.server().Get("/held/sized", [part](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                4000, "application/octet-stream",
                [part](std::size_t offset, std::size_t, httplib::DataSink& sink) { return part(sink, offset); });
        });
        server.server().Get("/held/unsized", [part](const httplib::Request&, httplib::Response& res) {
            // Chunked transfer announces no length, so the end has to be signalled: the provider
            // is called at offsets 0, 1000, 2000 and 3000 for data, and at 4000 it calls done().
            res.set_chunked_content_provider("application/octet-stream",
                                             [part](std::size_t offset, httplib::DataSink& sink) {
                                                 if (offset >= 4000) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 return part(sink, offset);
                                             });
        });
    }
    // Lets a waiting server thread leave its loop when a test ends early. In the test this object
    // is declared after the server, so it is destroyed, and the thread let go, before the server
    // is.
    ~HeldDownload() { release(); }
    void hold() { *released_ = false; }
    void release() { *released_ = true; }

private:
    // Shared with the server's threads, which may outlive this.
    std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(Navigation, DownloadsShowTheirProgressUntilTheyEnd) {
    ASSERT_TRUE(app);
    testing_support::LoopbackServer server;
    HeldDownload held(server);
    // Both bodies stop after the same 1000 bytes. With a length that is a quarter; without one
    // there is nothing to divide by, and the indicator is expected to stand at 50.00%.
    const std::pair<const char*, QString> cases[] = {{"/held/sized", u"25.00%"_s}, {"/held/unsized", u"50.00%"_s}};
    for (const auto& [path, shown] : cases) {
        SCOPED_TRACE(path);
        // Must come before the download starts, as the round before left the flag released and the
        // body would run through without a stop.
        held.hold();
        const int before = VarnToast::loadingCount();
        const Value args[] = {Value(server.url(path))};
        // Not started with start(), whose pumpAndSettle() would wait for an animation that goes on
        // as long as the download is held.
        invokeDetached(app->runTimeLib->function(u"down"_s), scriptArgs(args));
        const auto turnUntil = [this](const std::function<bool()>& done) {
            // The indicator spins: a frame at a time, never settled.
            testsupport::spinUntil(done, [this] { host.pump(std::chrono::milliseconds(16)); });
        };
        turnUntil([&] { return texts().contains(shown); });
        EXPECT_TRUE(texts().contains(shown)) << texts().join(u' ').toStdString();
        EXPECT_TRUE(texts().contains(u"请稍候"_s));
        EXPECT_EQ(VarnToast::loadingCount(), before + 1);
        held.release();
        turnUntil([&] { return VarnToast::loadingCount() == before; });
        EXPECT_EQ(VarnToast::loadingCount(), before) << "the indicator closes when the download ends";
        // Settling is possible again, now that the indicator has closed.
        host.pumpAndSettle();
        EXPECT_FALSE(texts().contains(u"请稍候"_s));
        // The script set `result` to 'none' before the download, so a path here comes from this
        // round. The file's name is the one asked for with something put before it, hence the test
        // of the ending alone.
        const QString saved = result().toString();
        EXPECT_TRUE(saved.endsWith(u"_held.bin"_s)) << saved.toStdString();
        // Four parts of 1000 bytes: what was held back did arrive after the release.
        EXPECT_EQ(QFile(saved).size(), 4000);
        QFile::remove(saved);
    }
}

// An event handler waits on a prompt of the application when the application closes: the handler's run ends
// quietly, since a cancel that the closing caused is no error.
TEST_F(Navigation, ClosingTheApplicationUnderAnOpenPromptLogsNoError) {
    // A script function that opens a prompt, its argument as JSON, and a text that is on the
    // screen while the prompt is open.
    struct Case {
        QString function;
        const char* argument;
        QString shown;
    };
    const Case prompts[] = {
        {u"menuThen"_s, R"(["甲", "乙"])", u"乙"_s},
        {u"askThen"_s, R"(["否", "稍后"])", u"稍后"_s},
        {u"typedThen"_s, R"("旧的备注")", u"备注"_s},
    };
    // The shell's pages above the first go at once, or the application's page goes from under its prompt, which is
    // then dismissed.
    const std::pair<const char*, std::function<void(kit::NavigatorState&)>> closings[] = {
        {"all pages above the first",
         [](kit::NavigatorState& n) { n.popUntil([](kit::Route& r) { return r.isFirst(); }); }},
        {"the application's page under its prompt",
         [this](kit::NavigatorState& n) {
             // Route 1 is the application's page, with the prompt above it. The frames pumped next
             // let the page go while its prompt is still up, and pop() then takes the prompt.
             n.removeRoute(n.routes().at(1));
             host.pumpAndSettle();
             n.pop();
         }},
    };
    for (const auto& [closing, close] : closings)
        for (const Case& c : prompts) {
            SCOPED_TRACE(c.function.toStdString() + " / " + closing);
            // A round ends with the application closed and `app` reset, so the rounds after the
            // first open it again.
            if (!app) openApp();
            ASSERT_TRUE(app);
            auto fn = app->runTimeLib->function(c.function);
            ASSERT_TRUE(fn);
            const Value args[] = {engine_test::json(c.argument)};
            // Detached, as an event handler's run is: the test holds no task that could receive
            // the cancel in its place.
            invokeDetached(fn, scriptArgs(args));
            host.pumpAndSettle();
            ASSERT_TRUE(texts().contains(c.shown)) << texts().join(u' ').toStdString();
            // Cleared once the prompt is up, so that the entries read below come from the closing
            // alone.
            TqNorm::clearPrintLog();
            close(root());
            host.pumpAndSettle();
            EXPECT_EQ(root().routes().size(), 1u) << "the application is gone";
            EXPECT_FALSE(texts().contains(c.shown)) << "so is its prompt";
            for (const Log& entry : *TqNorm::printLogList())
                EXPECT_FALSE(base::textForm(entry.log).contains(u"拦截到错误"_s))
                    << base::textForm(entry.log).toStdString();
            EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
            // Gives up the test's own reference as well, and tells the next round to open the
            // application anew.
            app = nullptr;
        }
}

} // namespace
