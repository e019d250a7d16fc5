// The data source: parameter typing and checks, content types, requests against the stand-in, failures that
// answer false, the data path and the client's headers.
#include "ListServerTest.h"

#include "base/Json.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using list_test::ListServerTest;

namespace {

// Calls `getValue` without an application, which works here because none of the entries is bound
// to a component.
TEST(DataSourceParams, EntriesReadTheirValueByType) {
    struct Case {
        const char* type;
        Value value;
        const char* expected;
    };
    // Text is parsed by the entry's type, and what does not parse becomes null rather than an
    // error: "1.5" is no int, and broken JSON is no json. For bool the text is case-sensitive, so
    // "TRUE" gives false. A type the entry does not know passes the value through as it is.
    const Case cases[] = {
        {"String", Value(12), "\"12\""},
        {"String", Value(u""_s), "null"},
        {"String", Value::list(), "null"},
        {"int", Value(u"12"_s), "12"},
        {"int", Value(u"1.5"_s), "null"},
        {"int", Value(), "null"},
        {"double", Value(u"1.5"_s), "1.5"},
        {"double", Value(u"x"_s), "null"},
        {"bool", Value(u"true"_s), "true"},
        {"bool", Value(u"TRUE"_s), "false"},
        {"json", Value(u"{\"a\":1}"_s), "{\"a\":1}"},
        {"json", Value(u"{broken"_s), "null"},
        {"json", Value(3), "null"},
        {"other", Value(3), "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RequestData entry;
        entry.type = QString::fromUtf8(c.type);
        entry.value = c.value;
        EXPECT_EQ(base::jsonEncode(entry.getValue(nullptr)), QString::fromUtf8(c.expected));
    }
}

// The entry is declared int, yet the bound method "12" comes back as text: the type conversion
// applies to an entry's own value, not to one taken from a component.
TEST(DataSourceParams, BoundEntriesTakeTheComponentsValueUnconverted) {
    auto app = engine_test::parseApp(engine_test::json(R"({"componentType":"AppT","componentId":1,
      "dataSourceList":[{"componentType":"DataSourceT","componentId":7,"url":"u","method":"12"},
                        {"componentType":"DataSourceT","componentId":8,"url":""}]})"));
    ASSERT_TRUE(app);
    auto entry = RequestData::fromJson(
        *engine_test::json(R"({"key":"k","type":"int","componentData":{"componentId":7,"key":"method"}})").asMap());
    EXPECT_EQ(base::jsonEncode(entry.getValue(app.get())), u"\"12\""_s);
    // The same entry is pointed at other components by changing its binding, so each `getValue`
    // call has to look the component up again.
    entry.componentData->componentId = 8;
    entry.componentData->key = u"url"_s;
    EXPECT_TRUE(entry.getValue(app.get()).isNull()) << "an empty text is no value";
    // No component has the id 99; a binding without a target reads as null instead of failing.
    entry.componentData->componentId = 99;
    EXPECT_TRUE(entry.getValue(app.get()).isNull());
}

// Follows one data source through reading, writing, changing and cloning. The charset suffix is
// dropped from the content type on each way in: the document, `setValue` and `setContentType`.
TEST(DataSourceModel, ContentTypeIsKeptNormalisedAndJsonKeepsItsOrder) {
    auto app = engine_test::parseApp(engine_test::json(R"({"componentType":"AppT","componentId":1,
      "dataSourceList":[{"componentType":"DataSourceT","componentId":7,"componentAlias":"ds","url":"u",
        "requestContentType":"application/json; charset=utf-8","dataPath":["data",0],
        "post":[{"key":"a","value":1}]}]})"));
    auto* ds = dynamic_cast<DataSourceT*>(app->componentById(7));
    ASSERT_TRUE(ds);
    EXPECT_EQ(ds->getValue(u"requestContentType"_s).toString(), u"application/json"_s);
    // Keys missing from the document are written as null, and the one parameter gains its
    // defaults, type String and allowEmpty false.
    EXPECT_EQ(
        base::jsonEncode(ds->toJson()),
        uR"({"componentType":"DataSourceT","componentId":7,"data":null,"url":"u","method":null,"showLoading":null,)"
        uR"("autoDeleteNullKey":null,"post":[{"key":"a","type":"String","value":1,"allowEmpty":false,)"
        uR"("componentData":null}],"componentAlias":"ds","requestContentType":"application/json",)"
        uR"("isTqInterface":null,"failToRetainOriginal":null,"dataPath":["data",0]})"_s);
    ds->setValue(u"requestContentType"_s, Value(u"text/plain"_s));
    EXPECT_EQ(ds->getValue(u"requestContentType"_s).toString(), u"text/plain"_s);
    EXPECT_EQ(ds->setContentType(Value(u"application/json; charset=utf-8"_s)), u"application/json"_s);
    // The type name of `data` follows its current value, which is null before a request; `post`
    // reports its list type.
    EXPECT_EQ(ds->getValueType(u"data"_s), u"Null"_s);
    EXPECT_EQ(ds->getValueType(u"post"_s), u"List<RequestData>"_s);
    // A data path is a list of steps, so a plain number is refused with an exception.
    EXPECT_THROW(ds->setValue(u"dataPath"_s, Value(3)), ComponentTypeError);

    // A copy shares the parameter list and has a client of its own.
    CloneMap map;
    auto copy = std::dynamic_pointer_cast<DataSourceT>(ds->clone(nullptr, {}, -1, map));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->post, ds->post);
    // Headers and cookies stay with the client, so a shared one would carry them from one data
    // source to its copy.
    EXPECT_NE(copy->httpClient, ds->httpClient);
}

TEST(DataSourceModel, DataPathWalksMapsAndLists) {
    const Value answer = engine_test::json(R"({"data":{"list":[1,{"x":2}]}})");
    struct Case {
        const char* steps;
        const char* expected;
    };
    // A text step looks up a map key and a number indexes a list from 0. An index past the end, or
    // a number used on a map, gives null, and an empty path answers with the whole value. For
    // ["data","list",1,"x"] the walk takes the map at index 1 and ends at 2.
    const Case cases[] = {{R"(["data","list"])", "[1,{\"x\":2}]"},
                          {R"(["data","list",1,"x"])", "2"},
                          {R"(["data","list",5])", "null"},
                          {R"(["data",0])", "null"},
                          {R"([])", "{\"data\":{\"list\":[1,{\"x\":2}]}}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        EXPECT_EQ(base::jsonEncode(DataSourceT::walkDataPath(answer, engine_test::json(c.steps))),
                  QString::fromUtf8(c.expected));
    }
}

// Runs requests on the fixture's `source` to their end before returning, so the assertions after
// `request` see the final `data`. `echoed` reads one part of the reply that the echo address sends
// back.
class DataSourceRequest : public ListServerTest {
protected:
    bool request(DataSourceRequestArgs args = {}) { return await(DataSourceT::request(source, std::move(args))); }
    Value echoed(const char* part) const { return source->data.get(QString::fromUtf8(part)); }
};

TEST_F(DataSourceRequest, RefusedRequestsToastSendNothingAndKeepData) {
    load();
    // A marker value: if a refused request touched `data`, the comparison below would fail.
    source->data = Value(u"kept"_s);
    struct Case {
        const char* post;
        const char* url;
        QString toast;
    };
    // The cases cover a missing url, a parameter without a key and a required text left blank. The
    // second toast names the data source by its id, 10, and counts entries from 1, so the entry at
    // index 1 is item 2.
    const Case cases[] = {
        {R"([{"key":"a","value":1}])", "", u"请指定数据源url!"_s},
        {R"([{"key":"a","value":1},{"value":2}])", nullptr, u"数据源[10]第2项参数名不正确!"_s},
        {R"([{"key":"name","type":"String","value":""}])", nullptr, u"name值不正确"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.post);
        // Toasts and received requests pile up across the loop; clearing both makes the checks
        // speak for this case alone.
        toasts.toasts.clear();
        server.clearReceived();
        source->setValue(u"post"_s, engine_test::json(c.post));
        // A null url in the table means that the loaded address stays in use. The address is put
        // back at the end of each round because the first case blanks it.
        if (c.url) source->url = QString::fromUtf8(c.url);
        EXPECT_FALSE(request());
        EXPECT_EQ(toasts.texts(), QStringList{c.toast});
        EXPECT_TRUE(server.received().empty());
        EXPECT_EQ(source->data.toString(), u"kept"_s);
        source->url = url(u"/api/goods/list"_s);
    }
}

TEST_F(DataSourceRequest, ParametersFromEntriesAndHooks) {
    load("", u"/api/echo"_s);
    // Four kinds of entry at once: a typed value, an allowed null, a plain text and one bound to
    // the method of this same data source, id 10. The null entry is dropped, the bound one yields
    // "get", and the hook below replaces "s1" with "hooked".
    source->setValue(u"post"_s, engine_test::json(R"([
        {"key":"page","type":"int","value":"12"},
        {"key":"gone","allowEmpty":true},
        {"key":"shop","value":"s1"},
        {"key":"bound","componentData":{"componentId":10,"key":"method"}}])"));
    app->requestHooks = engine_test::json(R"({"shop":"hooked","token":"t"})");
    ASSERT_TRUE(request());
    EXPECT_EQ(base::jsonEncode(echoed("query")), uR"({"bound":"get","page":"12","shop":"hooked","token":"t"})"_s);

    // With `params` the entries are skipped, hooks still win; an allowed empty entry goes as null when kept.
    ASSERT_TRUE(request({.params = engine_test::json(R"({"token":"mine","x":1})"), .method = Value(u"post"_s)}));
    EXPECT_EQ(base::jsonEncode(echoed("params")), uR"({"token":"t","x":1,"shop":"hooked"})"_s);
    // With the hooks cleared and null keys kept, the single entry is all that is sent, so its null
    // can be seen in the body.
    app->requestHooks = Value();
    source->autoDeleteNullKey = false;
    source->setValue(u"post"_s, engine_test::json(R"([{"key":"gone","allowEmpty":true}])"));
    source->method = u"post"_s;
    ASSERT_TRUE(request());
    EXPECT_EQ(base::jsonEncode(echoed("params")), uR"({"gone":null})"_s);
}

TEST_F(DataSourceRequest, HeadersStayForLaterRequests) {
    load("", u"/api/echo"_s);
    ASSERT_TRUE(request({.headers = engine_test::json(R"({"x-shop":"s9"})")}));
    EXPECT_EQ(echoed("headers").get(u"x-shop").toString(), u"s9"_s);
    // No headers are passed this time; the value must come from what the first request left on the
    // client.
    ASSERT_TRUE(request());
    EXPECT_EQ(echoed("headers").get(u"x-shop").toString(), u"s9"_s);
}

TEST_F(DataSourceRequest, CookiesStayWithTheDataSourceThatReceivedThem) {
    load("", u"/api/session"_s);
    ASSERT_TRUE(request({.params = engine_test::json(R"({"login":"1"})")}));
    ASSERT_TRUE(request());
    EXPECT_EQ(echoed("headers").get(u"cookie").toString(), u"shop_session=s-42"_s);
    // Another data source of the same application has a store of its own.
    CloneMap map;
    // The clone is taken after the login, so a cookie store copied or shared along with it would
    // show up in the echoed headers.
    auto other = std::dynamic_pointer_cast<DataSourceT>(source->clone(nullptr, {}, -1, map));
    ASSERT_TRUE(await(DataSourceT::request(other, {})));
    EXPECT_TRUE(other->data.get(u"headers").get(u"cookie").isNull());
}

TEST_F(DataSourceRequest, FailuresAnswerFalseAndNeverStoreARawBody) {
    load();
    struct Case {
        const char* query;
        bool retain;
        bool tq;
        const char* data;
    };
    // What `data` holds after a failure depends on `failToRetainOriginal`: without it null, with
    // it the reply, be it the JSON error or the plain text. The earlier value "before" is gone in
    // each case.
    const Case cases[] = {
        {"?fail=1", false, true, "null"},
        {"?fail=1", true, true,
         "{\"code\":505,\"message\":\"服务异常\",\"data\":null,\"requestId\":\"r-505\",\"time\":1}"},
        {"?html=1", false, true, "null"},
        {"-missing", false, false, "null"},
        {"-missing", true, false, "\"no fixture for /api/goods/list-missing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + (c.retain ? " retain" : "") + (c.tq ? " tq" : " raw"));
        source->data = Value(u"before"_s);
        source->failToRetainOriginal = c.retain;
        source->isTqInterface = c.tq;
        // The case text is appended to the address as it stands: "?fail=1" adds a query, while
        // "-missing" changes the path itself to one without a fixture.
        EXPECT_FALSE(request({.url = Value(url(u"/api/goods/list"_s) + QString::fromUtf8(c.query))}));
        EXPECT_EQ(base::jsonEncode(source->data), QString::fromUtf8(c.data));
    }
}

TEST_F(DataSourceRequest, TheApplicationsResultCodeHookHearsFailures) {
    load();
    // The hook is found by its name in the run-time library. It receives the decoded reply first,
    // the address second and the method fourth.
    engine_test::StubFunction* hook = lib->define(u"__cpe1_onTqHttpRequestStatusCodeProcess"_s, Value(true));
    EXPECT_FALSE(request({.params = engine_test::json(R"({"fail":"1"})")}));
    ASSERT_EQ(hook->calls.size(), 1u);
    EXPECT_EQ(hook->calls[0].args[0].get(u"code").toInt(), 505);
    // The address ends without a query, so `fail` reached the hook's caller as a parameter and is
    // not part of this text.
    EXPECT_TRUE(hook->calls[0].args[1].toString().endsWith(u"/api/goods/list"_s));
    EXPECT_EQ(hook->calls[0].args[3].toString(), u"get"_s);
    EXPECT_TRUE(source->data.isNull());
    // A call-back given to the request replaces the event.
    engine_test::StubFunction* own = lib->define(u"own"_s, Value(false));
    EXPECT_FALSE(request({.params = engine_test::json(R"({"fail":"1"})"),
                          .callBack = Value(base::Ref<base::Function>(lib->functions[u"own"_s]))}));
    // The counts together prove the replacement: the call-back ran once, and the hook still stands
    // at the one call of the first request.
    EXPECT_EQ(own->calls.size(), 1u);
    EXPECT_EQ(hook->calls.size(), 1u);
}

TEST_F(DataSourceRequest, ResultIsWalkedAlongTheDataPathAndDebugLeavesData) {
    load();
    // Steps into the `data` list, takes the item at index 1, which is the second, and stores only
    // its name.
    source->setValue(u"dataPath"_s, engine_test::json(R"(["data",1,"name"])"));
    ASSERT_TRUE(request({.params = engine_test::json(R"({"per_page":3})")}));
    EXPECT_EQ(source->data.toString(), u"商品2"_s);
    source->data = Value(u"kept"_s);
    // A debug request still answers true, but its result is not written to `data`.
    ASSERT_TRUE(request({.params = engine_test::json(R"({"current_page":2,"per_page":3})"), .debug = true}));
    EXPECT_EQ(source->data.toString(), u"kept"_s);
}

} // namespace
