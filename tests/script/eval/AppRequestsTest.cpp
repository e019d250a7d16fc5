// Scripts' own requests, request hooks, the application cache, agency tokens and cloud files, against the local
// platform stand-in.
#include "engine/EngineTestSupport.h"

#include "DevServer.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "component/middleWidget/ScriptCache.h"
#include "engine/VarnInit.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/FilePicker.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "script/eval/AppRequests.h"
#include "script/eval/AppScriptHost.h"
#include "script/eval/ScriptRunTimeLib.h"
#include "support/Fixtures.h"
#include "support/RunTask.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

constexpr char kKeyId[] = "LTAI-test-id";
constexpr char kKeySecret[] = "test-secret-0123456789";

devserver::Config standInConfig() {
    devserver::Config config;
    config.root = testsupport::fixturesDir() + u"/devserver"_s;
    config.accessKeyId = QString::fromLatin1(kKeyId);
    config.accessKeySecret = QString::fromLatin1(kKeySecret);
    return config;
}

// gtest builds a new fixture for each test, so the server, the temporary folder and the recorders
// start empty. The cache pointer, the installed settings and the TqNorm flags are process-wide
// instead, which is why SetUp assigns them every time and TearDown puts them back for whichever
// test runs next.
struct ScriptRequests : ::testing::Test {
    void SetUp() override {
        // Started before the settings are filled in, because the addresses below are built from
        // the base URL of the running server.
        ASSERT_TRUE(server.start());
        platform::Settings s;
        const QString base = server.baseUrl();
        s.set(QString::fromLatin1(platform::keys::bucketBaseUrl), base + u'/');
        s.set(QString::fromLatin1(platform::keys::ossAccessKeyId), QString::fromLatin1(kKeyId));
        s.set(QString::fromLatin1(platform::keys::ossAccessKeySecret), QString::fromLatin1(kKeySecret));
        // Both agency hosts are paths on the same server. The production one has an extra segment,
        // so the path of a received request tells which of the two settings a call picked.
        s.set(QString::fromLatin1(platform::keys::agencyLocal), base + u"/api"_s);
        s.set(QString::fromLatin1(platform::keys::agencyProduction), base + u"/api/production"_s);
        s.set(QString::fromLatin1(platform::keys::engineAppId), u"engine-app"_s);
        platform::installSettings(s);
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<platform::BoxStore>(dir.path());
        EngineStatics::appCache = store->open(u"zeVided"_s);
        ASSERT_TRUE(EngineStatics::appCache);
        // The log is shared by the whole process, so entries of earlier tests would otherwise
        // reach the tests that search it.
        TqNorm::clearPrintLog();
        TqNorm::printHttpRequest = false;
        TqNorm::disableLoading = false;
    }
    // The libraries are closed while the cache, the settings and the server are still in place.
    // gtest calls this even after a failed assertion in SetUp, so it must also cope with an empty
    // library list and a cache that was never opened.
    void TearDown() override {
        for (auto& lib : libs)
            lib->close();
        EngineStatics::appCache.reset();
        platform::installSettings(platform::Settings());
        TqNorm::printHttpRequest = false;
        server.stop();
    }

    // An application of the name and id whose script is `source`, with "URL" standing for the stand-in.
    std::shared_ptr<AppT> load(const QString& source, const QString& name = u"演示"_s,
                               const std::optional<QString>& id = u"shop"_s, const Value& dataSources = {}) {
        // The application is described as a document and goes through the engine's own parser, so
        // the tests start from the same kind of input as a stored application rather than from a
        // hand-built object.
        base::Map doc;
        doc.insert(u"componentType"_s, u"AppT"_s);
        doc.insert(u"componentId"_s, 1);
        doc.insert(u"appName"_s, name);
        // Without an id the key is left out altogether, not stored as null or as empty text;
        // ApplicationWithoutIdUsesTheNullFolder depends on this.
        if (id) doc.insert(u"appId"_s, *id);
        // A plain text replacement of each upper-case "URL" in the script, so a test script can't
        // use these letters for anything else. 'URL/api/echo' becomes the server's base address
        // followed by /api/echo.
        doc.insert(u"sourceCode"_s, QString(source).replace(u"URL"_s, server.baseUrl()));
        // The maps are changed in place through the caller's value, so this has to come before the
        // list is put into the document. Entries that are no map, or whose url is no string, stay
        // as they are.
        if (const base::List* list = dataSources.asList())
            for (const Value& d : *list)
                if (base::Map* m = d.asMap(); m && m->value(u"url"_s).isString())
                    m->insert(Value(u"url"_s),
                              QString(m->value(u"url"_s).toString()).replace(u"URL"_s, server.baseUrl()));
        if (!dataSources.isNull()) doc.insert(u"dataSourceList"_s, dataSources);
        auto app = engine_test::parseApp(Value(base::makeRef<base::Map>(std::move(doc))));
        // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
        // so can't be used in a function that returns one.
        EXPECT_TRUE(app);
        // The scripts' top-level statements have run when this returns, so a test can call
        // functions and read variables at once. The library is kept for TearDown to close, and the
        // application is kept so that it lives as long as the fixture.
        libs.push_back(runTask(prepareAppScripts(app)));
        apps.push_back(app);
        return app;
    }
    static Value call(const std::shared_ptr<AppT>& app, const QString& function) {
        auto fn = app->runTimeLib->function(function);
        if (!fn) return Value(u"<none>"_s);
        return runTask(fn->invoke(scriptArgs(), nullptr));
    }
    static QString json(const Value& v) { return base::jsonEncode(v); }
    // Returns copies, in the order of arrival, of the requests whose path begins with the prefix;
    // rfind with position 0 tests the start only. "/api/" therefore also matches
    // "/api/production/...". The query is a separate field and takes no part in the match.
    std::vector<devserver::Received> receivedUnder(const std::string& prefix) const {
        std::vector<devserver::Received> out;
        for (const auto& r : server.received())
            if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
        return out;
    }

    // Declaration order matters here, since members are destroyed in reverse: the store goes
    // before the temporary folder that holds its files, and the override goes before the recorder
    // it refers to.
    devserver::DevServer server{standInConfig()};
    QTemporaryDir dir;
    std::unique_ptr<platform::BoxStore> store;
    RecordingNormUi ui;
    NormUiOverride uiOverride{ui};
    engine_test::ToastRecorder toasts;
    std::vector<std::shared_ptr<ScriptRunTimeLib>> libs;
    std::vector<std::shared_ptr<AppT>> apps;
};

TEST_F(ScriptRequests, HooksJoinMapDataAndChangeTheScriptsMap) {
    auto app = load(uR"(
var given = {'shop': 'mine', 'own': 1};
before() { return getRequestHooks(); }
setHooks() { var h = {'shop': 'S1'}; requestHooks(h); h['late'] = 2; return getRequestHooks(); }
send() { var r = httpRequest('URL/api/echo', given, 'post'); return [r['params'], given]; }
sendList() { return httpRequest('URL/api/echo', [1, 2], 'post')['body']; }
sendNone() { return httpRequest('URL/api/echo')['query']; }
grow() { getRequestHooks()['more'] = 3; return httpRequest('URL/api/echo', {})['query']; }
)"_s);
    // The hooks last from one call to the next, so these lines depend on their order: this one
    // must run before setHooks, while no hooks exist and the answer is null rather than an empty
    // map.
    EXPECT_TRUE(call(app, u"before"_s).isNull());
    // 'late' is missing from the answer although the script added it to h, so requestHooks keeps a
    // copy of the map it is given.
    EXPECT_EQ(json(call(app, u"setHooks"_s)), uR"({"shop":"S1"})"_s);
    // The hook's 'S1' wins over the script's 'mine', and the second element shows that the merge
    // is written into the script's own variable, not into a copy made for the request.
    EXPECT_EQ(json(call(app, u"send"_s)), uR"([{"shop":"S1","own":1},{"shop":"S1","own":1}])"_s);
    // Hooks join maps only. A list is sent as its JSON text, and a request without data gets no
    // map made up for it, so its query stays empty.
    EXPECT_EQ(json(call(app, u"sendList"_s)), uR"("[1,2]")"_s);
    EXPECT_EQ(json(call(app, u"sendNone"_s)), uR"({})"_s);
    // In contrast to requestHooks, getRequestHooks hands out the live map: adding 'more' to it
    // changes the request that follows. The number 3 comes back as the text "3" because it
    // travelled in the query.
    EXPECT_EQ(json(call(app, u"grow"_s)), uR"({"more":"3","shop":"S1"})"_s);
}

TEST_F(ScriptRequests, UrlAloneSendsAJsonGetWithTheLoadingIndicator) {
    auto app = load(u"go() { return httpRequest('URL/api/echo'); }"_s);
    const Value answer = call(app, u"go"_s);
    EXPECT_EQ(base::textForm(answer.asMap()->value(u"method")), u"GET"_s);
    const auto echo = receivedUnder("/api/echo");
    ASSERT_EQ(echo.size(), 1u);
    // One opening and one closing, so the indicator is neither left open nor shown twice when the
    // script passes nothing but the address.
    EXPECT_EQ(ui.countOf(u"loading"_s), 1);
    EXPECT_EQ(ui.countOf(u"closeLoading"_s), 1);
}

TEST_F(ScriptRequests, CookiesReachTheRedirectOfTheirCallOnly) {
    auto app = load(uR"(
first() { return httpRequest('URL/api/scripts/login?step=cookie')['headers']['cookie']; }
again() { return httpRequest('URL/api/echo')['headers']['cookie']; }
withHeader() { return httpRequest('URL/api/echo', null, 'get', true, true, false, {'X-Shop': 'S1'})['headers']['x-shop']; }
)"_s);
    // The script returns the headers that the server echoed, so this cookie was really sent on a
    // request made within the same call.
    EXPECT_EQ(base::textForm(call(app, u"first"_s)), u"sid=s-1"_s);
    EXPECT_TRUE(call(app, u"again"_s).isNull()) << "no cookie outlives its call";
    EXPECT_EQ(base::textForm(call(app, u"withHeader"_s)), u"S1"_s);
    EXPECT_TRUE(call(app, u"again"_s).isNull()) << "nor does a header";
}

// Each row: the request, auto parse, safe mode, and what the script receives.
TEST_F(ScriptRequests, ResultMappingTable) {
    // The expected text is the JSON form of the result, which keeps a script null (null) apart
    // from a string (in quotes) and shows whether an envelope or just its data came back.
    struct Row {
        const char* query;
        bool autoParse;
        bool safeMode;
        QString expected;
    };
    // With parsing on, code 200 is reduced to its data in either mode. Safe mode makes a
    // difference on failure: code 505 gives null without it and a full envelope with it, where an
    // absent data is filled in as null. With parsing off the decoded answer is passed on as it
    // came, so the 505 row has no data key at all.
    const Row rows[] = {
        {"api/ok", true, false, uR"({"a":1,"list":[1,2]})"_s},
        {"api/ok", true, true, uR"({"a":1,"list":[1,2]})"_s},
        {"api/ok", false, false,
         uR"({"code":200,"message":"成功","data":{"a":1,"list":[1,2]},"requestId":"r-ok","time":1700000000})"_s},
        {"api/codes?c=505", true, false, u"null"_s},
        {"api/codes?c=505", true, true,
         uR"({"code":505,"message":"服务异常","data":null,"requestId":"r-505","time":1})"_s},
        {"api/codes?c=505", false, false, uR"({"code":505,"message":"服务异常","requestId":"r-505","time":1})"_s},
        {"api/codes?c=html", true, false, uR"("<html>hi</html>")"_s},
        // The request wrapper reports an unreadable envelope in safe mode.
        {"api/codes?c=html", true, true,
         uR"({"code":200,"message":"返回的数据无法解析。","data":"<html>hi</html>","requestId":null,"time":null})"_s},
        {"api/codes?c=html", false, false, uR"("<html>hi</html>")"_s},
        {"api/scripts/login?step=fail", true, false, u"null"_s},
        {"api/scripts/login?step=fail", true, true,
         uR"({"code":500,"message":"发起网络请求失败。","data":null,"requestId":null,"time":null})"_s},
        {"api/scripts/login?step=fail", false, false, uR"("boom")"_s},
        {"api/scripts/login?step=plain", true, false, u"null"_s},
        {"api/scripts/login?step=plain", false, false, uR"({"plain":1})"_s},
    };
    auto app = load(uR"(
var url; var parse; var safe;
go() { return httpRequest(url, null, 'get', false, parse, safe); }
)"_s);
    // One application serves all rows, so each row sets all three variables; a value left over
    // from the row before would test another combination. findVariable is used without a null
    // check, which holds because the script declares each of these names at its top level.
    for (const Row& row : rows) {
        auto* block = app->variableStack.get();
        block->findVariable(u"url"_s)->value = Value(server.baseUrl() + u'/' + QString::fromLatin1(row.query));
        block->findVariable(u"parse"_s)->value = Value(row.autoParse);
        block->findVariable(u"safe"_s)->value = Value(row.safeMode);
        EXPECT_EQ(json(call(app, u"go"_s)), row.expected)
            << row.query << " parse " << row.autoParse << " safe " << row.safeMode;
    }
}

TEST_F(ScriptRequests, TokensInScriptRequestsAreMaskedInTheLog) {
    TqNorm::printHttpRequest = true;
    auto app = load(u"go() { return httpRequest('URL/api/echo', {'access_token': 'very-secret-1'}, 'post'); }"_s);
    call(app, u"go"_s);
    const auto log = TqNorm::printLogList();
    // Without this check the loop below would pass on an empty log and prove nothing about
    // masking.
    ASSERT_FALSE(log->empty());
    for (const auto& entry : *log)
        EXPECT_FALSE(base::textForm(entry.log).contains(u"very-secret-1"_s)) << base::textForm(entry.log).toStdString();
}

TEST_F(ScriptRequests, ControlCharactersInTheAddressAreRefused) {
    // The doubled backslashes leave the escapes to the script's own string literal, instead of
    // breaking the script text itself across lines.
    auto app = load(u"go() { return httpRequest('URL/api/echo\\r\\nX-Evil: 1'); }"_s);
    call(app, u"go"_s);
    // The result of the call is ignored on purpose. What counts is that no request arrived, not
    // even one cut off before the line break.
    EXPECT_TRUE(receivedUnder("/api/echo").empty());
}

TEST_F(ScriptRequests, CacheIsKeptPerApplicationName) {
    const QString source = uR"(
put() { putCache('k', {'n': 1}); putCache('other', 2); }
get() { return getCache('k'); }
del() { delCache('k'); }
clear() { clearCache(); }
)"_s;
    // The second application shares the name but not the id, and the third shares the id but not
    // the name. Together they show that the name alone separates the entries.
    auto first = load(source);
    auto sameName = load(source, u"演示"_s, u"another"_s);
    auto otherName = load(source, u"别的"_s);
    // An entry of the engine itself, without a name prefix. It must survive the clearCache call
    // further down.
    EngineStatics::appCache->put(u"setting"_s, Value(true));
    call(first, u"put"_s);
    EXPECT_EQ(json(call(sameName, u"get"_s)), uR"({"n":1})"_s);
    EXPECT_TRUE(call(otherName, u"get"_s).isNull());
    // The stored key is the hexadecimal MD5 of the UTF-8 name, then "_", then the script's key. It
    // is worked out here independently, since a change of this form would leave entries already on
    // disk out of reach.
    const QString prefix =
        QString::fromLatin1(QCryptographicHash::hash(u"演示"_s.toUtf8(), QCryptographicHash::Md5).toHex()) + u'_';
    EXPECT_TRUE(EngineStatics::appCache->contains(prefix + u"k"_s));
    // Views that remember a choice read and write the entries scripts see.
    EXPECT_EQ(json(scriptCacheGet(sameName.get(), u"k"_s)), uR"({"n":1})"_s);
    ASSERT_TRUE(scriptCachePut(otherName.get(), u"k"_s, Value(3)));
    EXPECT_EQ(json(call(otherName, u"get"_s)), u"3"_s);

    // Overwrites the 3 stored above with {"n":1}, which is the value that must still be there
    // after the other name has been cleared.
    call(otherName, u"put"_s);
    call(first, u"clear"_s);
    EXPECT_TRUE(call(first, u"get"_s).isNull());
    EXPECT_EQ(json(call(otherName, u"get"_s)), uR"({"n":1})"_s) << "another name's entries stay";
    EXPECT_TRUE(EngineStatics::appCache->contains(u"setting"_s));
    call(otherName, u"del"_s);
    EXPECT_TRUE(call(otherName, u"get"_s).isNull());

    // From here on there is no cache. Each routine must report this and return rather than fail.
    // The put function calls putCache twice, hence the repeated message in the list, and the
    // message for deleting is the one that names the key.
    EngineStatics::appCache.reset();
    EXPECT_TRUE(call(first, u"get"_s).isNull());
    call(first, u"put"_s);
    call(first, u"clear"_s);
    call(first, u"del"_s);
    EXPECT_EQ(toasts.texts(), (QStringList{u"缓存系统未初始化，无法取出数据"_s, u"缓存系统未初始化，无法压入数据"_s,
                                           u"缓存系统未初始化，无法压入数据"_s, u"缓存系统未初始化，无法清空"_s,
                                           u"缓存系统未初始化，无法删除[k]"_s}));
}

TEST_F(ScriptRequests, OauthTokenFollowsTheChainOnTheLevelsHost) {
    auto app = load(uR"(
local() { return oauthToken('shop-app', 'shop', 2, 'user-token'); }
refused() { return oauthToken('shop-app', 'shop', 2, 'wrong-token'); }
production() { return oauthToken('shop-app', 'shop', 5, 'user-token'); }
)"_s);
    // The third argument selects the host: 2 leads to the local address and 5 to the production
    // one. A successful call makes three requests in a fixed order, authorize, decrypted_data and
    // then the application's own user address, whose answer supplies the token.
    EXPECT_EQ(base::textForm(call(app, u"local"_s)), u"shop-token"_s);
    const auto sent = receivedUnder("/api/");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].path, "/api/oauth/v12/authorize");
    EXPECT_NE(sent[0].body.find("appid=engine-app"), std::string::npos) << sent[0].body;
    EXPECT_EQ(sent[1].path, "/api/oauth/v12/decrypted_data");
    EXPECT_EQ(sent[1].query, "appid=shop-app");
    EXPECT_EQ(sent[2].path, "/api/shop/v12/user");
    EXPECT_EQ(ui.countOf(u"loading"_s), 0);

    server.clearReceived();
    // textForm writes a null as "null", so comparing with an empty QString asks for an empty text
    // as the result of a failed login. The single request below shows that the chain stops at the
    // first refusal.
    EXPECT_EQ(base::textForm(call(app, u"refused"_s)), QString());
    EXPECT_EQ(receivedUnder("/api/").size(), 1u);
    server.clearReceived();
    EXPECT_EQ(base::textForm(call(app, u"production"_s)), QString());
    // The empty result by itself wouldn't tell which host was asked; the path of the one request
    // does.
    const auto production = receivedUnder("/api/production/");
    ASSERT_EQ(production.size(), 1u);
    EXPECT_EQ(production[0].path, "/api/production/oauth/v12/authorize");
}

TEST_F(ScriptRequests, CloudFilesStayInTheApplicationsFolder) {
    auto app = load(uR"(
var name = 'a.txt';
put() { return tqOSSFilePut([104, 105], name, 2); }
putText() { return tqOSSFilePut('hi', 'b.txt', 2); }
del(url) { return tqOSSFileDel(url); }
)"_s);
    // An object's address is the bucket address, the fixed storage folder, the application's id
    // and the file name. The tests for deleting vary the id part and the part after it.
    const QString folder = server.baseUrl() + u"/varnAppCloudStorage/shop/"_s;
    EXPECT_EQ(base::textForm(call(app, u"put"_s)), folder + u"a.txt"_s);
    // The same name a second time gives an empty text and a toast, while the object already stored
    // is left alone. The next line fails for another reason: a string isn't accepted as file
    // content, although its name is still unused.
    EXPECT_EQ(base::textForm(call(app, u"put"_s)), QString()) << "no overwrite";
    EXPECT_EQ(base::textForm(call(app, u"putText"_s)), QString());
    app->variableStack->findVariable(u"name"_s)->value = Value(u"../other/a.txt"_s);
    EXPECT_EQ(base::textForm(call(app, u"put"_s)), QString());
    EXPECT_EQ(toasts.texts(), (QStringList{u"云端存在同名文件，上传失败"_s,
                                           u"上传文件到塔默云空间时遇到无效的文件内容"_s, u"文件名无效，上传失败"_s}));
    toasts.toasts.clear();

    // call() passes no arguments, so functions that need one are invoked here directly.
    auto del = [&](const QString& url) {
        auto fn = app->runTimeLib->function(u"del"_s);
        const Value args[] = {Value(url)};
        return base::textForm(runTask(fn->invoke(scriptArgs(args), nullptr)));
    };
    server.clearReceived();
    // An address outside the bucket is answered with true, yet nothing is sent and no toast
    // appears. That is why four messages are expected below for five calls.
    EXPECT_EQ(del(u"https://elsewhere.example/a.txt"_s), u"true"_s);
    EXPECT_EQ(del(server.baseUrl() + u"/varnAppCloudStorage/other/a.txt"_s), u"false"_s);
    // The folder itself names no file, so it is refused like another application's address. The
    // two lines after it try to leave the folder with "..", plain and percent-encoded, so the
    // check has to hold for the decoded path too.
    EXPECT_EQ(del(folder), u"false"_s);
    EXPECT_EQ(del(folder + u"../other/a.txt"_s), u"false"_s);
    EXPECT_EQ(del(folder + u"%2e%2e/other/a.txt"_s), u"false"_s);
    EXPECT_TRUE(server.received().empty()) << "refused deletes send nothing";
    EXPECT_EQ(toasts.texts(), QStringList(4, u"url无效无法删除"_s));
    EXPECT_EQ(del(folder + u"a.txt"_s), u"true"_s);
    EXPECT_EQ(server.received().size(), 1u);
    // The variable still holds "../other/a.txt" here, so this upload is refused for its name,
    // whatever the delete has freed.
    EXPECT_EQ(base::textForm(call(app, u"put"_s)), QString()) << "the name still leaves the folder";
    app->variableStack->findVariable(u"name"_s)->value = Value(u"a.txt"_s);
    EXPECT_EQ(base::textForm(call(app, u"put"_s)), folder + u"a.txt"_s) << "free again after the delete";
}

TEST_F(ScriptRequests, CloudFileNamesAreEscapedInTheAddressAndKeptInTheKey) {
    auto app = load(uR"(
put(name) { return tqOSSFilePut([104, 105], name, 2, true); }
del(url) { return tqOSSFileDel(url, true); }
)"_s);
    const QString folder = server.baseUrl() + u"/varnAppCloudStorage/shop/"_s;
    struct Case {
        QString name;
        QString inAddress;
    };
    // The percent sign is escaped as well: "%41" becomes "%2541", because left alone it would be
    // read back as "A" and name another object. Characters beyond ASCII are escaped byte by byte
    // from their UTF-8 form, while "-", "_", "." and "~" stay.
    const Case cases[] = {
        {u"17_a b#1?x=%41.png"_s, u"17_a%20b%231%3Fx%3D%2541.png"_s},
        {u"17_图片.png"_s, u"17_%E5%9B%BE%E7%89%87.png"_s},
        {u"17_plain-name_~.png"_s, u"17_plain-name_~.png"_s},
    };
    const auto run = [&](const char16_t* fn, const QString& arg) {
        auto f = app->runTimeLib->function(QString::fromUtf16(fn));
        const Value args[] = {Value(arg)};
        return base::textForm(runTask(f->invoke(scriptArgs(args), nullptr)));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Each round ends with a second upload, which has to be forgotten before the next round
        // counts its own single request.
        server.clearReceived();
        const QString url = run(u"put", c.name);
        EXPECT_EQ(url, folder + c.inAddress);
        // The store took the name as it was picked, under a signature made over that name.
        const auto put = receivedUnder("/varnAppCloudStorage/");
        ASSERT_EQ(put.size(), 1u);
        EXPECT_EQ(QString::fromStdString(put[0].path), u"/varnAppCloudStorage/shop/"_s + c.name);
        EXPECT_EQ(QUrl(url).path(QUrl::FullyDecoded), u"/varnAppCloudStorage/shop/"_s + c.name)
            << "the address names the same object";
        // Deleting by the returned address removes that object, so the name is free again.
        EXPECT_EQ(run(u"del", url), u"true"_s);
        // The name can be taken again only because the delete reached the very object that the
        // upload made. An address decoded wrongly would leave the object in place and turn this
        // into a refusal for a name in use.
        EXPECT_EQ(run(u"put", c.name), folder + c.inAddress);
    }
    EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'\n').toStdString();
}

TEST_F(ScriptRequests, ApplicationWithoutIdUsesTheNullFolder) {
    auto app = load(u"put() { return tqOSSFilePut([1], 'x.bin', 1, true); }"_s, u"演示"_s, std::nullopt);
    EXPECT_EQ(base::textForm(call(app, u"put"_s)), server.baseUrl() + u"/varnAppCloudStorage/null/x.bin"_s);
    // With true as the last argument the upload shows no loading indicator.
    EXPECT_EQ(ui.countOf(u"loading"_s), 0);
}

TEST_F(ScriptRequests, DesktopNoticesAndExports) {
    auto app = load(uR"(
login() { return tqWeChatLoginWeb(); }
down() { return tqDownTableData(null); }
downList() { return tqDownListData(5, {'a': 1}); }
downSource() { return tqDownTableData(report); }
downListSource() { return tqDownListData(report, {'a': 1}); }
)"_s,
                    u"演示"_s, u"shop"_s,
                    base::jsonDecode(QStringView(uR"([{"componentType":"DataSourceT","componentId":10,)"
                                                 uR"("componentAlias":"report","url":"URL/api/report"}])")));
    EXPECT_TRUE(call(app, u"login"_s).isNull());
    const auto dialogs = ui.callsOf(u"dialog"_s);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, u"不在微信环境内，无法微信授权登陆!"_s);
    EXPECT_EQ(dialogs[0].actions, QStringList{u"确定"_s});

    // A value that is no data source fails the call with a message that names the routine.
    EXPECT_TRUE(call(app, u"down"_s).isNull());
    EXPECT_TRUE(call(app, u"downList"_s).isNull());
    // Toasts and log entries are searched together, so the test fixes the wording of the message
    // but not the place where it is reported.
    QStringList reports = toasts.texts();
    for (const auto& entry : *TqNorm::printLogList())
        reports << base::textForm(entry.log);
    const QString all = reports.join(u'\n');
    EXPECT_TRUE(all.contains(u"tqDownTableData: the export needs a data source component, not null"_s))
        << all.toStdString();
    EXPECT_TRUE(all.contains(u"tqDownListData: the export needs a data source component, not 5"_s))
        << all.toStdString();

    // A data source reaches the export, which refuses an address without three path segments before any dialog.
    toasts.toasts.clear();
    // The configured address has just two path segments, /api/report, so both exports stop with
    // the toast about the address.
    EXPECT_TRUE(call(app, u"downSource"_s).isNull());
    EXPECT_TRUE(call(app, u"downListSource"_s).isNull());
    EXPECT_EQ(toasts.texts(), QStringList(2, u"数据源未配置符合规范的接口url"_s));
    // The list of requests was never cleared in this test, so this also covers the login notice
    // and the two failed calls above.
    EXPECT_TRUE(server.received().empty());
}

TEST_F(ScriptRequests, PickedFilesComeAsMapsAndUploadAsStreams) {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"notes.txt"_s);
    {
        // The inner block closes the file, and so flushes it, before the picker is asked to read
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello stream");
    }
    // The services are process-wide and TearDown doesn't restore them, so the set in use is kept
    // here and put back in the last line.
    const platform::Services before = platform::services();
    auto picker = std::make_shared<platform::ScriptedFilePicker>();
    // One answer for each pick, in order: the file for pick(), the file again for the first
    // plain(), and an empty answer, meaning cancelled, for the second plain(). A further filePick
    // call in this test needs a further answer.
    picker->answers = {{path}, {path}, {}};
    platform::Services services = platform::Services::standIns();
    services.filePicker = picker;
    platform::installServices(services);

    auto app = load(uR"(
var picked;
pick() { picked = filePick('custom', true, false, true, true, ['txt']); return picked; }
plain() { return filePick('png'); }
up() { var f = picked[0]; return tqOSSFilePut(f['stream'], 'up.txt', f['size'], true); }
form() { return httpRequest('URL/api/echo', {'shop': 'S1', 'file': picked[0]['formFile']}, 'post'); }
)"_s);
    const Value picked = call(app, u"pick"_s);
    ASSERT_TRUE(picked.isList() && picked.asList()->size() == 1) << base::textForm(picked).toStdString();
    const base::Map* entry = (*picked.asList())[0].asMap();
    QStringList keys;
    for (const auto& item : *entry)
        keys << base::textForm(item.key);
    // The keys are compared as a list, so their order is part of what scripts can rely on.
    // formFile appears only on request, whereas stream is there without a value when it wasn't
    // asked for, as the plain pick below shows.
    EXPECT_EQ(keys, (QStringList{u"name"_s, u"path"_s, u"data"_s, u"formFile"_s, u"size"_s, u"stream"_s}));
    EXPECT_EQ(base::textForm(entry->value(u"name")), u"notes.txt"_s);
    EXPECT_EQ(json(entry->value(u"data")), u"[104,101,108,108,111,32,115,116,114,101,97,109]"_s)
        << "a form part needs the bytes, so they are read";
    EXPECT_EQ(entry->value(u"size"), Value(12));
    EXPECT_FALSE(entry->value(u"stream").isNull());
    ASSERT_EQ(picker->requests.size(), 1u);
    EXPECT_EQ(picker->requests[0].kind, platform::FileKind::Custom);
    EXPECT_EQ(picker->requests[0].extensions, QStringList{u"txt"_s});
    EXPECT_TRUE(picker->requests[0].multiple);

    const Value plain = call(app, u"plain"_s);
    const base::Map* plainEntry = (*plain.asList())[0].asMap();
    EXPECT_FALSE(plainEntry->contains(u"formFile"));
    EXPECT_TRUE(plainEntry->value(u"stream").isNull());
    EXPECT_EQ(picker->requests[1].kind, platform::FileKind::Image) << "a name of no kind picks images";
    EXPECT_EQ(picker->requests[1].title, u"塔默生意"_s);
    EXPECT_TRUE(picker->requests[1].readData);
    EXPECT_FALSE(picker->requests[1].multiple);
    EXPECT_EQ(json(call(app, u"plain"_s)), u"[]"_s) << "a cancelled picker";

    server.clearReceived();
    // picked still holds the first pick, because plain() returns its result without storing it.
    // The upload takes the stream and the size from that entry, and 12 is the byte length of
    // "hello stream".
    EXPECT_EQ(base::textForm(call(app, u"up"_s)), server.baseUrl() + u"/varnAppCloudStorage/shop/up.txt"_s);
    const auto put = receivedUnder("/varnAppCloudStorage/shop/up.txt");
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0].body, "hello stream");

    const Value echo = call(app, u"form"_s);
    ASSERT_TRUE(echo.isMap()) << base::textForm(echo).toStdString();
    // The script doesn't ask for a form: a form file among the map's values is enough to turn the
    // post into multipart. The other value travels as an ordinary field beside it.
    EXPECT_TRUE(base::textForm(echo.asMap()->value(u"headers").asMap()->value(u"content-type"))
                    .startsWith(u"multipart/form-data"_s));
    EXPECT_EQ(json(echo.asMap()->value(u"params")), uR"({"file":"hello stream","shop":"S1"})"_s);
    platform::installServices(before);
}

} // namespace
