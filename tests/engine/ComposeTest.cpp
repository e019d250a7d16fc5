// Composition documents run as a user meets them, with taps and rebuilds: rows whose buttons change their list,
// lists inside lists with and without a row event, page adapters and tab containers inside rows, lists inside a
// page adapter, rows removed while their handler waits on a request, and page adapters that name a page they are
// inside. Each run ends with every row built, no view error and no red toast.
#include "AppDriver.h"
#include "EngineTestSupport.h"

#include "base/Async.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/AppRun.h"
#include "engine/AppShell.h"
#include "engine/ForLaYouT.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnAppLink.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/ErrorWidget.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "platform/HttpClient.h"
#include "script/eval/EngineScripts.h"
#include "support/ShownTexts.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Holds every request until the test lets it go, then answers it with an empty success.
class HeldRequests final : public platform::http::Interceptor {
public:
    QCoro::Task<platform::http::Next> onRequest(platform::http::Request&, platform::http::Response& response) override {
        const base::Completer<void> gate;
        gates_.push_back(gate);
        co_await gate;
        response.status = 200;
        response.data = engine_test::json(R"({"code":200,"msg":"ok","data":{}})");
        co_return platform::http::Next::Resolve;
    }
    std::size_t held() const {
        return static_cast<std::size_t>(
            std::count_if(gates_.begin(), gates_.end(), [](const auto& g) { return !g.isCompleted(); }));
    }
    void releaseAll() {
        const auto gates = gates_;
        for (const auto& g : gates)
            g.complete();
    }

private:
    std::vector<base::Completer<void>> gates_;
};

struct ComposeCase {
    const char* document;
    kit::Size size;
    // "ALIAS:ROW[:ROW]" taps a row's copy (outer list first), "ALIAS" a component; "=release" answers the held
    // requests; "=size WxH" lays the window out again at another size.
    std::vector<const char*> steps;
    // Printed lines, in this order among the others.
    std::vector<const char*> logs;
    std::vector<const char*> shown;
    std::vector<const char*> notShown = {};
    // Part of the message of the error view that stands in for a bad part of the document.
    const char* badDocument = nullptr;
    // Part of the one error the toolkit reports.
    const char* toolkitError = nullptr;
};

const ComposeCase kCases[] = {
    {"rows-change.json",
     {400, 700},
     {"drop:1", "drop:1", "rename:0", "reset", "drop:3", "rename:1"},
     {"删除 1 乙", "删除 1 丙", "改名 0", "重置", "删除 3 丁", "改名 1"},
     {"甲", "乙改", "丙"},
     {"丁", "甲改"}},
    {"inner-lists.json",
     {400, 700},
     {"pick:1:0", "pick:0:1", "more", "pick:0:1", "pick:1:0"},
     {"选 1 饮料 0 茶", "选 0 水果 1 香蕉", "换数据", "选 0 饮料 1 咖啡", "选 1 水果 0 梨"},
     {"饮料", "茶", "咖啡", "水果", "梨"},
     {"苹果", "项"}},
    {"inner-lists-plain.json", {400, 700}, {"pick:1:1", "pick:0:0"}, {"选 1 1 子二", "选 0 0 子一"}, {"分组", "项"}},
    {"adapter-tabs-in-rows.json",
     {400, 700},
     {"tabB:1", "again", "tabA:1", "=size 600x700", "tabB:1", "tabB:0"},
     {"适配 0 false", "适配 1 false", "选项卡 1", "重建", "适配 2 false", "选项卡 1", "选项卡 1", "选项卡 0"},
     {"适配页", "适配页", "适配页", "乙内容"}},

    {"lists-in-adapter.json",
     {1000, 800},
     {"choose:1", "choose:0", "=size 400x800", "=size 1000x800", "choose:1"},
     {"选中 1", "选中 0", "选中 1"},
     {"笔", "纸", "纸 0", "纸 1"},
     {"未选择"}},
    {"rows-removed-waiting.json",
     {400, 700},
     {"ask:1", "ask:0", "clear", "=release"},
     {"请求 1", "请求 0", "清空", "回答 1 null", "回答 0 null"},
     {"清空"},
     {"甲", "乙"}},
    {"adapter-self.json", {400, 700}, {"=size 1000x800"}, {}, {"自身"}, {}, "页面适配器不能显示它所在的页面"},
    {"adapter-cycle.json", {1000, 800}, {"=size 400x800"}, {}, {"甲页"}, {}, "页面适配器不能显示它所在的页面"},
    // A scaffold's frame is in one place at a time: the page shows in the row built last, and the toolkit says so.
    {"adapter-scaffold-in-rows.json",
     {400, 700},
     {},
     {},
     {"脚手架页"},
     {},
     nullptr,
     "a global key was used by two widgets at once: Scaffold"},
};

class Compose : public ::testing::TestWithParam<ComposeCase> {
protected:
    static void SetUpTestSuite() { registerComponentFamilies(); }
    void SetUp() override {
        previous = setAppScriptPreparer({});
        installAppScriptPreparer();
        TqNorm::clearPrintLog();
        TqNorm::disableLoading = true;
        TqNorm::printHttpRequest = false;
        TqNorm::httpInterceptor = held;
    }
    void TearDown() override {
        held->releaseAll();
        host.setRoot(kit::make<kit::SizedBox>());
        host.pump();
        TqNorm::httpInterceptor = nullptr;
        TqNorm::disableLoading = false;
        VarnAppRunCache::clear();
        TqNorm::clearPrintLog();
        setAppScriptPreparer(previous);
    }

    void open(const char* document, kit::Size size) {
        QFile f(testsupport::fixturesDir() + u"/apps/compose/"_s + QString::fromUtf8(document));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << document;
        const Value doc = base::jsonDecode(f.readAll());
        const QString link = u"varn://"_s + doc.get(u"appId").toString() + u".dev"_s;
        VarnAppRunCache::put(VarnAppLink::parse(link)->cacheKey(), doc);
        const auto listener = setAppLoadListener([this](const AppLoadOutcome& o) { app = o.app; });
        host.setSize(size);
        AppShellProps props;
        props.routes[AppShell::initialRoute] = [link](const Value&) { return varnAppBuild(link, {}); };
        host.setRoot(AppShell::create(std::move(props)));
        settle();
        setAppLoadListener(listener);
        ASSERT_TRUE(app) << document;
    }
    void settle() {
        for (int i = 0; i < 40; ++i) {
            QCoreApplication::processEvents();
            host.pump(std::chrono::milliseconds(16));
        }
    }
    void step(const QString& s) {
        if (s == u"=release"_s) {
            held->releaseAll();
        } else if (s.startsWith(u"=size "_s)) {
            const QStringList wh = s.mid(6).split(u'x');
            host.setSize({wh[0].toDouble(), wh[1].toDouble()});
        } else {
            AppDriver driver(host, [this](const QString& line) { driven << line; }, [this] { settle(); });
            driver.tap(*app, s);
        }
        settle();
    }
    QStringList logs() const {
        QStringList out;
        if (const auto list = TqNorm::printLogList())
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                out << base::textForm(it->log);
        return out;
    }
    QStringList texts() const {
        QStringList out;
        for (const auto& t : testsupport::shownTexts(host))
            out << t.data;
        return out;
    }
    QStringList errorViews() const {
        QStringList out;
        for (kit::Element* e : host.findElementsOfType<kit::ErrorWidget>())
            out << static_cast<const kit::ErrorWidget&>(e->widget()).props.message;
        return out;
    }

    AppScriptPreparer previous;
    engine_test::ToastRecorder toasts;
    std::shared_ptr<HeldRequests> held = std::make_shared<HeldRequests>();
    kit::OffscreenHost host{{400, 700}};
    std::shared_ptr<AppT> app;
    QStringList driven;
};

TEST_P(Compose, TapsAndRebuildsLeaveEveryRowBuilt) {
    const ComposeCase& c = GetParam();
    open(c.document, c.size);
    for (const char* s : c.steps)
        step(QString::fromUtf8(s));
    const QString trace = u"driven:\n"_s + driven.join(u'\n') + u"\nlog:\n"_s + logs().join(u'\n') + u"\ntexts: "_s +
                          texts().join(u' ') + u"\ntoasts: "_s + toasts.texts().join(u' ');
    SCOPED_TRACE(trace.toStdString());

    // The printed lines come in the expected order.
    const QStringList printed = logs();
    qsizetype at = 0;
    for (const char* expected : c.logs) {
        const qsizetype found = printed.indexOf(QString::fromUtf8(expected), at);
        EXPECT_GE(found, 0) << "missing or out of order: " << expected;
        if (found >= 0) at = found + 1;
    }
    for (const QString& line : driven)
        EXPECT_TRUE(line.contains(u" at ("_s)) << line.toStdString();
    const QStringList shown = texts();
    // A text listed n times is shown at least n times.
    for (const char* text : c.shown)
        EXPECT_GE(
            shown.count(QString::fromUtf8(text)),
            std::count_if(c.shown.begin(), c.shown.end(), [text](const char* t) { return !std::strcmp(t, text); }))
            << "not shown so often: " << text;
    for (const char* text : c.notShown)
        EXPECT_FALSE(shown.contains(QString::fromUtf8(text))) << "shown: " << text;
    EXPECT_FALSE(shown.contains(u"请稍候..."_s)) << "a row never came";
    for (const ToastRequest& t : toasts.toasts)
        EXPECT_NE(t.backgroundColor, VarnToast::kRed) << t.text.toStdString();
    const auto reported = host.errors();
    const QStringList errors(reported.begin(), reported.end());
    if (c.toolkitError) {
        ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_TRUE(errors.front().contains(QString::fromUtf8(c.toolkitError))) << errors.front().toStdString();
    } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }
    const QStringList bad = errorViews();
    if (c.badDocument) {
        ASSERT_FALSE(bad.isEmpty());
        EXPECT_TRUE(bad.front().contains(QString::fromUtf8(c.badDocument))) << bad.front().toStdString();
    } else {
        EXPECT_TRUE(bad.isEmpty()) << bad.join(u'\n').toStdString();
    }
    EXPECT_EQ(held->held(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Documents, Compose, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.document;
    name = name.substr(0, name.find('.'));
    std::erase(name, '-');
    return name;
});

} // namespace
