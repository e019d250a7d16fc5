// The report export: addresses and bodies derived from the data source's address, and whole exports against the
// stand-in with the dialogs answered by taps.
#include "component/widget/DataDown.h"
#include "DevServer.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "component/widget/DataDownAddress.h"
#include "engine/DataSourceT.h"
#include "engine/EngineTestSupport.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Services.h"
#include "support/SpinUntil.h"

#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using data_down::parseExportAddress;

namespace {

// Comparing encoded text checks the order of the keys as well as their values, so the expected
// bodies below must list keys in the order in which they are added.
QString bodyText(const Value& v) {
    return base::jsonEncode(v);
}

TEST(DataDownAddress, SegmentsOriginAndQuery) {
    struct Case {
        const char* url;
        bool accepted;
        const char* origin;
        const char* kind;
    };
    // An address needs exactly three path segments after an http or https origin, or after a bare
    // leading slash, which leaves the origin empty. The last segment is the kind. Slashes in the
    // query are not counted, and a host without a scheme is refused.
    const Case cases[] = {
        {"https://api.test:8443/statement/v1/statement_exp?appid=a&token=t", true, "https://api.test:8443",
         "statement_exp"},
        {"http://h/a/b/c", true, "http://h", "c"},
        {"/api/report/sales?x=1", true, "", "sales"},
        {"http://h/a/b", false, "", ""},
        {"http://h/a/b/c/d", false, "", ""},
        // A trailing slash is a fourth, empty segment.
        {"http://h/a/b/c/", false, "", ""},
        {"http://h/a/b/c?q=/x/y/z", true, "http://h", "c"},
        {"ftp://h/a/b/c", false, "", ""},
        {"file:///a/b/c", false, "", ""},
        {"//h/a/b/c", false, "", ""},
        {"a/b/c", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto a = parseExportAddress(QString::fromUtf8(c.url));
        EXPECT_EQ(a.has_value(), c.accepted) << c.url;
        // The refused rows stop here, so their empty origin and kind are not compared.
        if (!a) continue;
        EXPECT_EQ(a->origin, QString::fromUtf8(c.origin)) << c.url;
        EXPECT_EQ(a->kind(), QString::fromUtf8(c.kind)) << c.url;
    }
}

TEST(DataDownAddress, TableAddressesAndBodies) {
    struct Case {
        const char* url;
        const char* condition;
        const char* exportUrl;
        const char* body;
    };
    // The export address keeps origin and first two segments and replaces the last. In the first
    // row appid stays A against the condition's "cond", while x goes out as the condition's "c".
    // In the last row the condition's paginate_type of 9 is overwritten with 1 but keeps its
    // place, ahead of excel_type.
    const Case cases[] = {
        // The download-link kind sends no excel_type; the address's own entries win over the condition's.
        {"https://h/api/report/statement_exp?appid=A&token=T&statement_id=5&x=1",
         R"({"x":"c","appid":"cond","day":"2024"})", "https://h/api/report/download_link",
         R"({"appid":"A","token":"T","statement_id":"5","x":"c","day":"2024","paginate_type":1,"current_page":1,)"
         R"("per_page":10000,"environment":"windows","fix":"csv"})"},
        // Any other kind is the excel export; without appid and token both go as null.
        {"https://h/api/report/sales?statement=s1", "null", "https://h/api/report/excel",
         R"({"statement":"s1","excel_type":"sales","paginate_type":1,"current_page":1,"per_page":10000,)"
         R"("appid":null,"token":null,"environment":"windows","fix":"csv"})"},
        // A decoded kind and query.
        {"https://h/api/report/%E9%94%80%E5%94%AE?name=a%26b", R"({"paginate_type":9})", "https://h/api/report/excel",
         R"({"name":"a&b","paginate_type":1,"excel_type":"销售","current_page":1,"per_page":10000,"appid":null,)"
         R"("token":null,"environment":"windows","fix":"csv"})"},
    };
    for (const Case& c : cases) {
        const auto a = parseExportAddress(QString::fromUtf8(c.url));
        ASSERT_TRUE(a) << c.url;
        EXPECT_EQ(data_down::tableExportUrl(*a), QString::fromUtf8(c.exportUrl)) << c.url;
        // The text "null" decodes to a null value, which stands for an export without conditions.
        const Value condition = base::jsonDecode(QByteArrayView(c.condition));
        EXPECT_EQ(bodyText(data_down::tableExportBody(*a, condition, u"csv"_s)), QString::fromUtf8(c.body)) << c.url;
    }
}

TEST(DataDownAddress, ExcelKeyIsOneQueryValue) {
    const auto a = parseExportAddress(u"https://h/api/report/sales"_s);
    ASSERT_TRUE(a);
    // The keys hold characters that would split a query if pasted in raw: an ampersand would start
    // a new entry, a hash sign would start the fragment and cut the key short, and a percent sign
    // would read as an escape.
    for (const QString& key : {u"k1"_s, u"a&key=b"_s, u"x/y#z"_s, u"50% 价"_s}) {
        const QUrl url(data_down::excelDownloadUrl(*a, key));
        EXPECT_EQ(url.path(), u"/api/report/excel/download"_s) << key.toStdString();
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue(u"environment"_s), u"web"_s) << key.toStdString();
        // Decoding the single value must give back the whole key; the empty fragment below
        // confirms that no part of it slipped out of the query.
        EXPECT_EQ(query.queryItemValue(u"key"_s, QUrl::FullyDecoded), key) << key.toStdString();
        EXPECT_TRUE(url.fragment().isEmpty()) << key.toStdString();
    }
}

TEST(DataDownAddress, ListAddressesAndBodies) {
    const auto a = parseExportAddress(u"https://h:81/api/orders/goods_list?appid=A&token=T&shop=3"_s);
    ASSERT_TRUE(a);
    // The first segment becomes "export", the second, "orders", stays, and the last is replaced;
    // the port is part of the origin and must survive.
    EXPECT_EQ(data_down::listSupportUrl(*a), u"https://h:81/export/orders/export_support"_s);
    EXPECT_EQ(data_down::listDownloadUrl(*a), u"https://h:81/export/orders/download_link"_s);
    EXPECT_EQ(bodyText(data_down::listSupportQuery(*a)),
              uR"({"appid":"A","export_support_value":"goods_list","token":"T","environment":"windows",)"
              uR"("paginate_type":4})"_s);

    // The body grows in three steps whose order shows in the text: start, options, end. The
    // condition's shop "4" goes out, not the address's 3. The option with_pay overwrites the 0 in
    // place, with_goods is appended, and the entries that are not a map or have no key are
    // skipped.
    Value body = data_down::listDownloadStart(*a, base::jsonDecode(QByteArrayView(R"({"shop":"4","with_pay":0})")));
    const Value options = base::jsonDecode(
        QByteArrayView(R"([{"key":"with_goods","value":1},{"key":"with_pay","value":2},"not an option",{"value":1}])"));
    data_down::addExportOptions(body, options);
    data_down::addListDownloadEnd(body, *a, Value(7), u"xls"_s);
    EXPECT_EQ(bodyText(body), uR"({"appid":"A","token":"T","shop":"4","with_pay":2,"with_goods":1,)"
                              uR"("export_support_id":7,"export_support_value":"goods_list","environment":"windows",)"
                              uR"("download_link_type_id":2,"fix":"xls"})"_s);
}

TEST(DataDownAddress, OptionSettlesOnItsDefault) {
    struct Case {
        const char* option;
        const char* settled;
    };
    // A value of 0, written as an integer or as 0.0, gives way to the default, while another value
    // stays. Without a default the 0 turns into null.
    const Case cases[] = {
        {R"({"value":0,"default":1})", R"({"value":1,"default":1})"},
        {R"({"value":0.0,"default":2})", R"({"value":2,"default":2})"},
        {R"({"value":2,"default":1})", R"({"value":2,"default":1})"},
        {R"({"value":0})", R"({"value":null})"},
    };
    for (const Case& c : cases) {
        Value option = base::jsonDecode(QByteArrayView(c.option));
        // asMap points into the option itself, so the change is made in place and encoding the
        // same option afterwards shows it.
        data_down::settleExportOption(*option.asMap());
        EXPECT_EQ(bodyText(option), QString::fromUtf8(c.settled)) << c.option;
    }
}

TEST(DataDownAddress, OnlyWebAddressesOpen) {
    struct Case {
        const char* url;
        bool web;
    };
    // The scheme decides, in either letter case. Local files, network shares, system and script
    // schemes and addresses without a scheme are turned down, because the address would otherwise
    // go to the platform's opener.
    const Case cases[] = {
        {"https://files.test/a.xlsx", true},    {"HTTP://files.test/a.csv", true},
        {"file:///C:/Windows/calc.exe", false}, {"\\\\server\\share\\a.exe", false},
        {"ms-settings:display", false},         {"javascript:alert(1)", false},
        {"/api/report/excel", false},           {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(data_down::isWebAddress(QString::fromUtf8(c.url)), c.web) << c.url;
}

// ---- whole exports

devserver::Config exportServerConfig() {
    devserver::Config config;
    config.root = testsupport::fixturesDir() + u"/devserver"_s;
    config.maxClockSkewSeconds = std::nullopt;
    return config;
}

// A minimal application: one page, and one data source with id 10, by which load() finds it again.
// The address is put into the JSON without escaping, so it must not contain quotes or backslashes.
QByteArray exportDocument(const QString& url) {
    return QStringLiteral(R"({"componentType":"AppT","componentId":1,"pageList":[
  {"componentType":"PageT","componentId":2,"routerPath":"/"}],
 "dataSourceList":[{"componentType":"DataSourceT","componentId":10,"componentAlias":"report","url":"%1",
   "method":"post","isTqInterface":true}]})")
        .arg(url)
        .toUtf8();
}

// Gives the element's box in the coordinates of the whole surface, which is what host.tap() takes.
// A null element, or one whose render object is not a box, gives an empty rectangle.
kit::Rect elementBox(kit::Element* e) {
    auto* box = e ? dynamic_cast<kit::RenderBox*>(e->findRenderObject()) : nullptr;
    if (!box) return {};
    return box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
}

// Runs an export from end to end: load() parses an application whose source points at the local
// server, start() launches the export, tapText() answers its dialogs while the host is pumped, and
// waitFinished() waits for the end. What was sent, shown and opened is then read from the
// recorders.
class DataDownExport : public ::testing::Test {
protected:
    // Registration is global and needed before load() parses a document, so it is done once for
    // the whole suite.
    static void SetUpTestSuite() { registerComponentFamilies(); }
    void SetUp() override {
        ASSERT_TRUE(server.start());
        TqNorm::disableLoading = true;
        TqNorm::printHttpRequest = false;
        TqNorm::httpInterceptor = nullptr;
        // The installed services are process-wide, so the earlier ones are kept here and put back
        // in TearDown().
        previous = platform::services();
        platform::Services stand = platform::Services::standIns();
        // With the recording launcher in place, an address the export opens is noted in a list and
        // no browser starts.
        stand.opener = std::make_shared<platform::Opener>(launcher);
        platform::installServices(stand);
        // The navigator uses the key that load() later gives the application, which is how the
        // export's dialogs find a place to open. The page below them is plain white and has no
        // transition, so it adds no texts that a lookup could mistake for a dialog's.
        host.setRoot(kit::make<kit::GestureArenaScope>(
            {.arena = &gestures.arena(),
             .child = kit::make<kit::Theme>(
                 {.data = kit::ThemeData::light(),
                  .child = kit::make<kit::Navigator>(
                      {.key = navigatorKey, .onGenerateRoute = [](const kit::RouteSettings& s) {
                           return kit::makePageRoute({.settings = s,
                                                      .builder =
                                                          [](kit::BuildContext&) {
                                                              return kit::make<kit::ColoredBox>(
                                                                  {.color = kit::Color(0xFFFFFFFF)});
                                                          },
                                                      .transition = kit::PageTransition::none});
                       }})})}));
        host.pumpAndSettle();
    }
    void TearDown() override {
        // Replacing the root and pumping unmounts the tree, with any dialog still open, while the
        // members it refers to are still alive.
        host.setRoot(kit::make<kit::SizedBox>());
        host.pump();
        server.stop();
        platform::installServices(previous);
        TqNorm::disableLoading = false;
    }

    // Can be called several times in a test; each call replaces the application and the source. A
    // failed ASSERT in here returns from this helper alone, and the test itself goes on.
    void load(const QString& path) {
        app = engine_test::parseApp(engine_test::json(exportDocument(server.baseUrl() + path).constData()));
        ASSERT_TRUE(app);
        app->runTimeLib = std::make_shared<engine_test::StubRunTimeLib>();
        app->navigatorKey = navigatorKey;
        source = std::dynamic_pointer_cast<DataSourceT>(app->componentById(10)->shared_from_this());
        ASSERT_TRUE(source);
        // A marker standing for the page's own rows, so that a test can tell whether the export
        // wrote its reply over them.
        source->data = Value(u"rows of the page"_s);
    }

    bool spinUntil(const std::function<bool()>& done) {
        // The host is pumped by 20 ms between checks, so frames and replies both advance while the
        // test waits.
        return testsupport::spinUntil(done, [this] { host.pump(std::chrono::milliseconds(20)); });
    }
    bool shows(const QString& text) { return textElement(text) != nullptr; }
    kit::Element* textElement(const QString& text) {
        for (kit::Element* e : host.findElementsOfType<kit::Text>()) {
            // A text made of spans is compared by its plain text, any other by its data. The match
            // is exact and the first element found wins.
            const auto& p = static_cast<const kit::Text&>(e->widget()).props;
            if ((p.textSpan ? p.textSpan->toPlainText() : p.data) == text) return e;
        }
        return nullptr;
    }
    // Waits for the text and taps it.
    void tapText(const QString& text) {
        ASSERT_TRUE(spinUntil([&] { return shows(text); })) << text.toStdString();
        // The box is looked up after the wait, so the tap goes to the centre of the text as it is
        // laid out now. Settling afterwards lets the dialog finish closing or the next one open.
        const kit::Rect r = elementBox(textElement(text));
        host.tap({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        host.pumpAndSettle();
    }
    // Starts an export; `finished` turns true when it ends.
    void start(QCoro::Task<void> task) { TqNorm::spawn(track(std::move(task))); }
    bool waitFinished() {
        return spinUntil([this] { return finished; });
    }

    // The requests the stand-in received for a path.
    std::vector<devserver::Received> requestsTo(const std::string& path) const {
        std::vector<devserver::Received> out;
        // The path is compared whole and without the query, which the server records in a field of
        // its own.
        for (const auto& r : server.received())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // The red, orange and grey tips of the export and of the request path, in order.
    QStringList tips() const {
        QStringList out = toasts.texts();
        for (const auto& call : ui.callsOf(u"toast"_s))
            out << call.text;
        return out;
    }
    QStringList launched() const {
        QStringList out;
        // The encoded form is compared, so a missing or doubled escape in an opened address would
        // show.
        for (const QUrl& u : launcher->launched)
            out << u.toString(QUrl::FullyEncoded);
        return out;
    }

    // Members are built in this order and destroyed in reverse: the override refers to the
    // recorder above it, and the gestures reference needs the host.
    devserver::DevServer server{exportServerConfig()};
    RecordingNormUi ui;
    NormUiOverride uiOverride{ui};
    engine_test::ToastRecorder toasts;
    kit::OffscreenHost host{{900, 700}};
    // The host's own: it outlives the tree whose recognisers leave it.
    kit::ViewGestures& gestures = host.services().gestures();
    std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> navigatorKey =
        kit::GlobalKey<kit::NavigatorState>::create();
    std::shared_ptr<platform::RecordingLauncher> launcher = std::make_shared<platform::RecordingLauncher>();
    platform::Services previous;
    std::shared_ptr<AppT> app;
    std::shared_ptr<DataSourceT> source;
    // Set when the export ends and not cleared by load() or start(). A test that runs a second
    // export must set it back to false, or waitFinished() returns at once.
    bool finished = false;

private:
    // The task is taken by value, so it lives in this coroutine's frame until the export ends. If
    // the export throws, the flag stays false and the wait in the test fails.
    QCoro::Task<void> track(QCoro::Task<void> task) {
        co_await std::move(task);
        finished = true;
    }
};

Value bodyOf(const devserver::Received& r) {
    return base::jsonDecode(QByteArrayView(r.body.data(), qsizetype(r.body.size())));
}

TEST_F(DataDownExport, TableDownloadLinkOpensTheReplyAddress) {
    load(u"/api/report/statement_exp?appid=A&token=T&statement_id=5"_s);
    // The condition carries an appid of its own to show, through the whole path, that the
    // address's A is the one sent.
    start(DataDown::downTableData(app, source, Value::map({{u"day", u"2024-01-01"}, {u"appid", u"cond"}})));
    tapText(u"csv"_s);
    tapText(u"继续导出"_s);
    ASSERT_TRUE(waitFinished());
    const auto sent = requestsTo("/api/report/download_link");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(bodyText(bodyOf(sent[0])),
              uR"({"appid":"A","token":"T","statement_id":"5","day":"2024-01-01","paginate_type":1,"current_page":1,)"
              uR"("per_page":10000,"environment":"windows","fix":"csv"})"_s);
    // The opened address comes from the server's reply; the export does not work it out itself.
    EXPECT_EQ(launched(), QStringList{u"https://files.example.test/report/statement.xlsx"_s});
    // The export's answer does not replace what the page shows from its data source.
    EXPECT_EQ(base::textForm(source->data), u"rows of the page"_s);
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'|').toStdString();
}

TEST_F(DataDownExport, TableExcelKeyOpensTheEncodedDownloadAddress) {
    load(u"/api/report/sales?statement=s1"_s);
    start(DataDown::downTableData(app, source));
    // No format is tapped, so the body must carry the preselected one, xlsx.
    tapText(u"继续导出"_s);
    ASSERT_TRUE(waitFinished());
    const auto sent = requestsTo("/api/report/excel");
    ASSERT_EQ(sent.size(), 1u);
    const Value body = bodyOf(sent[0]);
    EXPECT_EQ(base::textForm(body.get(u"excel_type")), u"sales"_s);
    EXPECT_EQ(base::textForm(body.get(u"fix")), u"xlsx"_s);
    ASSERT_EQ(launched().size(), 1);
    const QUrl opened = launcher->launched[0];
    // Path and key are checked apart: the path without its query, then the key decoded. The key
    // holds an ampersand, a slash and a hash sign, so it comes back whole only if it was encoded.
    EXPECT_EQ(opened.toString(QUrl::RemoveQuery), server.baseUrl() + u"/api/report/excel/download"_s);
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(u"key"_s, QUrl::FullyDecoded), u"k-1&next=/x#y"_s);
}

TEST_F(DataDownExport, EndsWithoutRequestOrWithTheRightTip) {
    struct Case {
        const char* path;
        const char* tap; // the chooser's button, or none to dismiss it
        bool web = true;
        const char* tip = nullptr;
        bool sends = true;
        bool opens = false;
    };
    // The first two rows have two and four path segments, so they end with the address tip and
    // send nothing. Cancelling also sends nothing, but without a tip. In the rows after that the
    // request goes out, and the reply or the launcher decides between a tip and an opened address.
    const Case cases[] = {
        {"/api/report", nullptr, true, "数据源未配置符合规范的接口url", false},
        {"/api/report/sales/", nullptr, true, "数据源未配置符合规范的接口url", false},
        {"/api/report/sales", "取消导出", true, nullptr, false},
        {"/api/report/statement_exp?statement_id=broken", "继续导出", true, "(500)导出服务异常", true},
        {"/api/report/statement_exp", "继续导出", false, "当前环境无法通过浏览器下载表格，请重试", true},
        {"/api/report/statement_exp?statement_id=local", "继续导出", true,
         "导出文件的下载地址不是网页地址，未打开：file:///C:/Windows/System32/calc.exe", true},
        {"/api/report/statement_exp", "继续导出", true, nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // All rows share one fixture, so the records of the row before and the finished flag must
        // be cleared before the next export starts.
        server.clearReceived();
        toasts.toasts.clear();
        ui.calls.clear();
        launcher->launched.clear();
        launcher->handlesWeb = c.web;
        finished = false;
        load(QString::fromUtf8(c.path));
        start(DataDown::downTableData(app, source));
        if (c.tap) tapText(QString::fromUtf8(c.tap));
        // An export with a refused address may have ended already without opening a dialog;
        // waiting for the chooser would then fail, so it is dismissed only while the export is
        // still running.
        if (!c.tap && !finished) {
            // The barrier outside the dialog dismisses it.
            ASSERT_TRUE(spinUntil([&] { return shows(u"选择导出类型"_s); }));
            host.tap({5, 5});
            host.pumpAndSettle();
        }
        ASSERT_TRUE(waitFinished());
        // Requests to any path are counted, so a stray request fails the row as well.
        EXPECT_EQ(server.received().size(), c.sends ? 1u : 0u);
        EXPECT_EQ(tips(), c.tip ? QStringList{QString::fromUtf8(c.tip)} : QStringList{});
        EXPECT_EQ(launched().size(), c.opens ? 1 : 0);
    }
}

TEST_F(DataDownExport, ListExportAsksForTheExtraColumns) {
    load(u"/api/orders/goods_list?appid=A&token=T"_s);
    start(DataDown::downListData(app, source, Value::map({{u"shop", 3}})));
    // The first dialog appears only after the support request has been answered, hence the wait
    // before anything is checked or tapped.
    ASSERT_TRUE(spinUntil([&] { return shows(u"订单列表还有些扩展数据可供选择下载。"_s); }));
    // A value 0 shows its default ticked; the disabled option says so and ignores taps.
    EXPECT_TRUE(shows(u"该选项无法自定义"_s));
    tapText(u"商品明细"_s); // ticked by its default: now not exported
    tapText(u"支付明细"_s); // not exported: now exported
    tapText(u"门店信息"_s); // disabled: stays exported
    // Both dialogs have a button with this text. This tap closes the column choice; the tap on
    // "xls" then waits for the format chooser, so the second tap on the button lands there.
    tapText(u"继续导出"_s);
    tapText(u"xls"_s);
    tapText(u"继续导出"_s);
    ASSERT_TRUE(waitFinished());

    const auto support = requestsTo("/export/orders/export_support");
    ASSERT_EQ(support.size(), 1u);
    EXPECT_EQ(support[0].method, "GET");
    EXPECT_EQ(QUrlQuery(QString::fromStdString(support[0].query)).toString(QUrl::FullyDecoded),
              u"appid=A&export_support_value=goods_list&token=T&environment=windows&paginate_type=4"_s);
    const auto download = requestsTo("/export/orders/download_link");
    ASSERT_EQ(download.size(), 1u);
    // In the body 1 means exported and 2 not exported: with_goods went from its default 1 to 2,
    // with_pay turned to 1, and the disabled with_shop kept 1. The shop stays the number 3, as it
    // was passed in.
    EXPECT_EQ(
        bodyText(bodyOf(download[0])),
        uR"({"appid":"A","token":"T","shop":3,"with_goods":2,"with_pay":1,"with_shop":1,"export_support_id":7,)"
        uR"("export_support_value":"goods_list","environment":"windows","download_link_type_id":2,"fix":"xls"})"_s);
    EXPECT_EQ(launched(), QStringList{u"https://files.example.test/export/orders.xlsx"_s})
        << tips().join(u'|').toStdString();
}

TEST_F(DataDownExport, ListWithoutOptionsOrSupport) {
    load(u"/api/orders/plain"_s);
    start(DataDown::downListData(app, source));
    // One tap is enough here: without options there is no column dialog, and the format chooser
    // comes straight away.
    tapText(u"继续导出"_s);
    ASSERT_TRUE(waitFinished());
    ASSERT_EQ(requestsTo("/export/orders/download_link").size(), 1u);
    EXPECT_EQ(base::textForm(bodyOf(requestsTo("/export/orders/download_link")[0]).get(u"export_support_id")), u"8"_s);

    server.clearReceived();
    finished = false;
    load(u"/api/orders/unsupported"_s);
    start(DataDown::downListData(app, source));
    ASSERT_TRUE(waitFinished());
    // The single request is the question whether the list supports exporting; after a refusal no
    // download is asked for.
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(toasts.texts().contains(u"当前列表页面不支持导出下载"_s)) << toasts.texts().join(u'|').toStdString();
}

TEST_F(DataDownExport, AnApplicationNotShownGetsATip) {
    load(u"/api/report/sales"_s);
    // Without a navigator key there is nowhere to open the chooser. The address itself is valid,
    // so the tip can come from the missing navigator alone, and nothing may be sent.
    app->navigatorKey = nullptr;
    start(DataDown::downTableData(app, source));
    ASSERT_TRUE(waitFinished());
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(toasts.texts(), QStringList{u"应用尚未显示，无法打开导出窗口"_s});
}

} // namespace
