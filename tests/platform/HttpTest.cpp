/*
 * Runs an HTTP client against local servers and checks what goes over the wire and what record
 * comes back. The tests build a request, drive the client's coroutine to its end with runTask,
 * then compare the response and, where it matters, the requests the server recorded. Failures are
 * expected as a response with an error kind and message, so the tests read fields instead of
 * catching exceptions from a send. Head limits are exercised with hand-written answers sent from
 * raw sockets, and the last test speaks to the head gate directly through its proxy handshake.
 */
#include "platform/HeadGate.h"
#include "platform/HttpClient.h"
#include "platform/HttpEncoding.h"

#include "LoopbackServer.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include "base/Json.h"
#include "base/Uncaught.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using namespace platform::http;
using testing_support::LoopbackServer;
using testing_support::runTask;

namespace {

// Turns Qt text into a std::string, which can be streamed into a gtest failure message.
std::string text(const QString& s) {
    return s.toStdString();
}

// Listens without naming a port, so the system picks a free one. The probe closes when the
// function returns, which leaves a port number that nothing listens on and a connection to it is
// refused.
int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Appends its name and the hook to a shared log; may change, answer or refuse as configured.
class Recorder : public Interceptor {
public:
    // Recorders built with the same log write into one list, so the order of calls across several
    // interceptors can be compared as a whole.
    Recorder(QString name, std::shared_ptr<QStringList> log)
        : name(std::move(name))
        , log(std::move(log)) {}
    QString name;
    std::shared_ptr<QStringList> log;
    // The three answers start as Continue, which makes a fresh recorder a pure observer. A test
    // sets them between calls to steer one hook at a time.
    Next requestAnswer = Next::Continue;
    Next responseAnswer = Next::Continue;
    Next errorAnswer = Next::Continue;

    QCoro::Task<Next> onRequest(Request& request, Response& response) override {
        *log << name + u".request"_s;
        // Appends to the header instead of replacing it, so its final value spells the order in
        // which the interceptors ran: a followed by b gives "ab".
        request.setHeader(u"X-Chain"_s, request.header(u"X-Chain"_s).value_or(QString()) + name);
        // An early answer means no server fills the response, so status and data have to be set
        // here before Resolve is returned.
        if (requestAnswer == Next::Resolve) {
            response.status = 200;
            response.data = u"answered by "_s + name;
        }
        co_return requestAnswer;
    }
    QCoro::Task<Next> onResponse(Response& response) override {
        *log << name + u".response"_s;
        // The response is marked as failed before Reject is returned, so it carries an error kind
        // and a message naming the interceptor that refused.
        if (responseAnswer == Next::Reject) response.fail(ErrorKind::Other, name + u" refused"_s);
        co_return responseAnswer;
    }
    QCoro::Task<Next> onError(Response& response) override {
        *log << name + u".error"_s;
        // Changes only the data. The replaced text lets the caller see which interceptor turned
        // the failure into an answer.
        if (errorAnswer == Next::Resolve) response.data = u"rescued by "_s + name;
        co_return errorAnswer;
    }
};

} // namespace

// One map is encoded in four list formats. Only the list a differs between them: repeated as
// a=1&a=..., repeated with encoded brackets, or joined by an encoded comma or pipe. The nested map
// is written as m[k] in each format, the double 1.0 keeps its decimal part, and the null value
// still leaves "n=".
TEST(HttpEncoding, ListFormatsAndNesting) {
    base::Map map;
    map.insert(u"a"_s, Value::list({1, u"x y"_s}));
    map.insert(u"m"_s, Value::map({{u"k"_s, 1.0}}));
    map.insert(u"n"_s, Value());
    const struct {
        ListFormat format;
        const char* expected;
    } cases[] = {
        {ListFormat::Multi, "a=1&a=x%20y&m%5Bk%5D=1.0&n="},
        {ListFormat::Brackets, "a%5B%5D=1&a%5B%5D=x%20y&m%5Bk%5D=1.0&n="},
        {ListFormat::Csv, "a=1%2Cx%20y&m%5Bk%5D=1.0&n="},
        {ListFormat::Pipes, "a=1%7Cx%20y&m%5Bk%5D=1.0&n="},
    };
    // The format's number is streamed with the comparison because the cases carry no name of their
    // own.
    for (const auto& c : cases)
        EXPECT_EQ(encodeQuery(map, c.format), QByteArray(c.expected)) << static_cast<int>(c.format);
}

// A name holds every level above its field: a map nested past the JSON depth is refused with the JSON encoder's
// message, as a query, as a form body and as the fields of a multipart form, and nothing is sent.
TEST(HttpEncoding, DataNestedPastTheJsonDepthIsRefused) {
    // Each round wraps the previous value once more, in a map when i is even and in a list when i
    // is odd. Both kinds of nesting therefore count towards the depth, and 200000 rounds go far
    // past the limit.
    Value deep = Value::map();
    for (int i = 0; i < 200000; ++i)
        deep = i % 2 ? Value::list({deep}) : Value::map({{u"k"_s, deep}});
    // Built from kJsonMaxDepth, so the expected text follows the limit when that constant changes.
    const QString tooDeep = u"JSON nesting deeper than %1 levels"_s.arg(base::kJsonMaxDepth);
    base::Map map;
    map.insert(u"a"_s, deep);
    for (const ListFormat format : {ListFormat::Multi, ListFormat::Brackets}) {
        try {
            (void)flattenFields(map, format);
            // Reached only when flattenFields returns normally, which would mean the nesting was
            // accepted.
            ADD_FAILURE() << "flattened " << static_cast<int>(format);
        } catch (const base::JsonError& e) {
            EXPECT_EQ(e.message(), tooDeep);
        }
    }
    LoopbackServer server;
    Client client;
    Request query;
    query.url = server.url("/echo");
    // The map goes into a reference-counted value, and the same value serves below as form data,
    // so both sends are refused for the same content.
    query.query = Value(base::makeRef<base::Map>(map));
    const Response asQuery = runTask(client.send(query));
    // Status 0 marks a call that got no answer from a server. The message starts with the part of
    // the request that could not be encoded and ends with the encoder's own text.
    EXPECT_EQ(asQuery.status, 0);
    EXPECT_EQ(asQuery.errorMessage, u"the request query cannot be sent: "_s + tooDeep);
    Request form;
    form.method = u"POST"_s;
    form.url = server.url("/echo");
    form.contentType = u"application/x-www-form-urlencoded"_s;
    form.data = query.query;
    const Response asForm = runTask(client.send(form));
    EXPECT_EQ(asForm.status, 0);
    EXPECT_EQ(asForm.errorMessage, u"the request data cannot be sent as a form: "_s + tooDeep);
    // Ten levels are fields as before.
    base::Map shallow;
    // Wraps the number 1 in ten maps under the key a. The result is one field whose name is a
    // followed by ten [k] parts, hence a size of 1.
    Value ten = Value(1);
    for (int i = 0; i < 10; ++i)
        ten = Value::map({{u"k"_s, ten}});
    shallow.insert(u"a"_s, ten);
    EXPECT_EQ(flattenFields(shallow, ListFormat::Brackets).size(), 1u);
}

// A path with a single leading slash replaces the server address's own path: "/api/login" on
// ".../api" gives ".../api/login", not ".../api/api/login", and "/base/" is dropped the same way.
// The query stays with the path. An address with its own scheme comes back unchanged.
TEST(HttpEncoding, PathsLandOnTheServerOfTheGivenAddress) {
    const struct {
        const char* address;
        const char* server;
        const char* expected;
    } cases[] = {
        {"/api/login", "http://127.0.0.1:4711/api", "http://127.0.0.1:4711/api/login"},
        {"/x?a=1", "https://host.example/base/", "https://host.example/x?a=1"},
        {"http://other/x", "http://127.0.0.1:4711/api", "http://other/x"},
        // Scheme-relative and relative addresses are not paths on the server.
        {"//evil.example/x", "http://127.0.0.1:4711", "//evil.example/x"},
        {"api/x", "http://127.0.0.1:4711", "api/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(onServerOf(QString::fromLatin1(c.address), QString::fromLatin1(c.server)),
                  QString::fromLatin1(c.expected))
            << c.address;
}

// Each case pairs a function that fills in a request with one that examines what the server
// received. The loop at the end sends the cases in order through one client, so a new body kind
// needs only a new entry.
TEST(HttpClient, BodiesArriveAsTheServerExpects) {
    LoopbackServer server;
    QTemporaryDir dir;
    const QString upload = dir.filePath(u"upload.bin"_s);
    {
        // The inner scope closes the file, which writes its buffered bytes to disk before a case
        // reads it for upload.
        QFile f(upload);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'f'));
    }
    struct Case {
        const char* name;
        std::function<void(Request&)> build;
        std::function<void(const testing_support::SeenRequest&)> check;
    };
    // The builders that use the upload path capture it by reference and run later, inside this
    // function, while the path and the temporary directory still exist.
    const std::vector<Case> cases = {
        {"json map", [](Request& r) { r.data = Value::map({{u"a"_s, 1}, {u"b"_s, Value::list({1.5, u"中"_s})}}); },
         [](const auto& seen) {
             EXPECT_EQ(seen.contentType, "application/json");
             EXPECT_EQ(seen.body, R"({"a":1,"b":[1.5,"中"]})");
         }},
        {"form fields",
         [](Request& r) {
             r.contentType = u"application/x-www-form-urlencoded"_s;
             // The brackets format set on the request decides the names: ids becomes ids[] twice.
             // The & and = inside q are encoded, since otherwise they would be read as field
             // separators.
             r.listFormat = ListFormat::Brackets;
             r.data = Value::map({{u"ids"_s, Value::list({1, 2})}, {u"q"_s, u"a&b=c"_s}});
         },
         [](const auto& seen) {
             EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
             EXPECT_EQ(seen.body, "ids%5B%5D=1&ids%5B%5D=2&q=a%26b%3Dc");
         }},
        {"multipart",
         [&](Request& r) {
             base::Map fields;
             fields.insert(u"title"_s, u"票据"_s);
             fields.insert(u"count"_s, 3);
             // A file wrapped as a host object inside an ordinary map must become a file part. Its
             // name holds a double quote on purpose, because the name is written between quotes in
             // the part's header.
             fields.insert(u"pic"_s, Value(base::Ref<base::HostObject>(base::makeRef<FileValue>(
                                         FilePart::fromBytes("PNGDATA", u"a\".png"_s, u"image/png"_s)))));
             r.form = FormData::fromMap(fields);
             // Sets a content type that contradicts the form. The check expects
             // multipart/form-data with a boundary, so the form has to win over this header;
             // without the boundary the server could not split the parts.
             r.setHeader(u"Content-Type"_s, u"application/x-www-form-urlencoded"_s);
             // Added after the form was made from the map, so parts from both sources have to
             // arrive in one body.
             r.form->addFile(u"doc"_s, FilePart::fromFile(upload));
         },
         [](const auto& seen) {
             EXPECT_EQ(seen.contentType.rfind("multipart/form-data; boundary=", 0), 0u) << seen.contentType;
             // Stops this check before the lookup below would dereference an iterator to a part
             // that did not arrive.
             ASSERT_EQ(seen.files.count("title"), 1u);
             EXPECT_EQ(seen.files.find("title")->second.content, "票据");
             EXPECT_EQ(seen.files.find("count")->second.content, "3");
             const auto& pic = seen.files.find("pic")->second;
             EXPECT_EQ(pic.content, "PNGDATA");
             EXPECT_EQ(pic.content_type, "image/png");
             // The quote inside the name arrives as %22, so it cannot end the quoted filename
             // early.
             EXPECT_EQ(pic.filename, "a%22.png");
             const auto& doc = seen.files.find("doc")->second;
             // No name was given for this part, so the last component of the path is used.
             EXPECT_EQ(doc.filename, "upload.bin");
             EXPECT_EQ(doc.content, std::string(5000, 'f'));
         }},
        {"text",
         [](Request& r) {
             r.contentType = u"text/plain; charset=utf-8"_s;
             r.data = u"plain 文本"_s;
         },
         [](const auto& seen) {
             EXPECT_EQ(seen.contentType, "text/plain; charset=utf-8");
             EXPECT_EQ(seen.body, "plain 文本");
         }},
        {"file as the whole body",
         [&](Request& r) {
             r.method = u"PUT"_s;
             r.file = FilePart::fromFile(upload, {}, u"application/octet-stream"_s);
         },
         [](const auto& seen) {
             EXPECT_EQ(seen.method, "PUT");
             EXPECT_EQ(seen.body, std::string(5000, 'f'));
             // A file body is announced with its exact size, here the 5000 bytes written at the
             // start of the test.
             EXPECT_EQ(seen.header("Content-Length"), "5000");
         }},
        {"query with the client's list format",
         [](Request& r) {
             r.method = u"GET"_s;
             r.data = Value();
             // No list format is set on this request, and the list comes out as a repeated name,
             // x=1&x=2. The blank in the token becomes %20, not a plus sign.
             r.query = Value::map({{u"x"_s, Value::list({1, 2})}, {u"token"_s, u"t k"_s}});
         },
         [](const auto& seen) { EXPECT_EQ(seen.target, "/echo?x=1&x=2&token=t%20k"); }},
        {"other method with a header",
         [](Request& r) {
             // The method is given in lower case and has to reach the server as PATCH.
             r.method = u"patch"_s;
             r.setHeader(u"X-Test"_s, u"yes"_s);
         },
         [](const auto& seen) {
             EXPECT_EQ(seen.method, "PATCH");
             EXPECT_EQ(seen.header("X-Test"), "yes");
         }},
    };
    Client client;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Request r;
        // These defaults are set before build runs, so a case can override the method, as the PUT,
        // GET and PATCH cases do.
        r.method = u"POST"_s;
        r.url = server.url("/echo");
        cases[i].build(r);
        const Response response = runTask(client.send(r));
        ASSERT_TRUE(response.ok()) << cases[i].name << text(response.errorMessage);
        // Exactly one request may be recorded per case. This count is what makes back() below the
        // request of the current case.
        ASSERT_EQ(server.seen().size(), i + 1) << cases[i].name;
        // The checks run inside lambdas, where a failure would not say which case it belongs to;
        // the trace adds the name.
        SCOPED_TRACE(cases[i].name);
        cases[i].check(server.seen().back());
    }
}

// Covers how an answer's body becomes data, and which statuses count as success. Decoding follows
// the response type and the content type, and a failed status keeps its decoded body so the caller
// can still read the server's message.
TEST(HttpClient, ResponseTypesAndTheStatusFilter) {
    LoopbackServer server;
    Client client;
    const Response json = runTask(client.get(server.url("/json")));
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json.status, 200);
    // A number written with a decimal part has to stay a double after decoding and not turn into
    // an integer.
    EXPECT_TRUE(json.data.get(u"data"_s).at(1).isDouble());
    EXPECT_EQ(json.data.get(u"message"_s).toString(), u"好"_s);

    // Half a surrogate pair in a string keeps the answer's data, as the script language's decoder keeps it.
    const Response lone = runTask(client.get(server.url("/json/lone-surrogate")));
    ASSERT_TRUE(lone.ok());
    // 0xD83D is the first half of a surrogate pair. Alone it is not valid Unicode, yet it has to
    // survive as one UTF-16 unit after the x.
    EXPECT_EQ(lone.data.get(u"data"_s).toString(), u"x"_s + QChar(0xD83D));

    const Response plain = runTask(client.get(server.url("/text")));
    EXPECT_TRUE(plain.data.isString()) << "a JSON-looking text body stays text";

    Request bytes;
    bytes.url = server.url("/json");
    bytes.responseType = ResponseType::Bytes;
    const Response raw = runTask(client.send(bytes));
    // With the Bytes type nothing is decoded: data stays null and the JSON text is found untouched
    // in body.
    EXPECT_TRUE(raw.data.isNull());
    EXPECT_TRUE(raw.body.startsWith("{\"code\":200"));

    const Response missing = runTask(client.get(server.url("/status/404")));
    EXPECT_EQ(missing.error, ErrorKind::BadStatus);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.statusMessage, u"Not Found"_s);
    EXPECT_EQ(missing.data.toString(), u"failed 404"_s);

    Request conflict;
    conflict.url = server.url("/status/409");
    // This filter takes the place of the default range check for one request, so a 409 is an
    // accepted answer while status still reports 409.
    conflict.validStatus = [](int s) { return (s >= 200 && s < 300) || s == 403 || s == 409; };
    const Response accepted = runTask(client.send(conflict));
    EXPECT_TRUE(accepted.ok());
    EXPECT_EQ(accepted.status, 409);

    // Options can be changed on a live client. The next call passes a relative address without a
    // leading slash, which is joined to this base.
    client.options().baseUrl = server.url("/");
    EXPECT_EQ(runTask(client.get(u"status/201"_s)).status, 201);
}

// Fixes the order of hooks for two interceptors and the effect of each answer. They run in list
// order in every phase. Resolve in a request hook skips the later request hooks and the network
// but not the response hooks, while Reject in a request or response hook moves on to the error
// hooks, starting again from the first interceptor.
TEST(HttpClient, InterceptorsRunInOrderAndMayAnswerOrRefuse) {
    LoopbackServer server;
    auto log = std::make_shared<QStringList>();
    auto a = std::make_shared<Recorder>(u"a"_s, log);
    auto b = std::make_shared<Recorder>(u"b"_s, log);
    Client client;
    client.interceptors() = {a, b};
    EXPECT_TRUE(client.hasInterceptor(a));
    // A recorder that is not in the list must not be found, even though it has the same type and
    // the same log as the installed ones.
    EXPECT_FALSE(client.hasInterceptor(std::make_shared<Recorder>(u"c"_s, log)));

    const struct {
        const char* name;
        const char* path;
        // Only these four hooks vary between cases. The other two answers, a's on errors and b's
        // on responses, stay at Continue throughout.
        Next aRequest, bRequest, aResponse, bError;
        QStringList order;
        bool ok;
        // Counts what seen() gains, not all traffic: the rescued case expects 0 although its 500
        // comes from the server.
        int requestsSeen;
    } cases[] = {
        {"plain",
         "/echo",
         Next::Continue,
         Next::Continue,
         Next::Continue,
         Next::Continue,
         {u"a.request"_s, u"b.request"_s, u"a.response"_s, u"b.response"_s},
         true,
         1},
        {"answered before sending",
         "/echo",
         Next::Resolve,
         Next::Continue,
         Next::Continue,
         Next::Continue,
         {u"a.request"_s, u"a.response"_s, u"b.response"_s},
         true,
         0},
        {"refused before sending",
         "/echo",
         Next::Continue,
         Next::Reject,
         Next::Continue,
         Next::Continue,
         {u"a.request"_s, u"b.request"_s, u"a.error"_s, u"b.error"_s},
         false,
         0},
        {"answer refused",
         "/echo",
         Next::Continue,
         Next::Continue,
         Next::Reject,
         Next::Continue,
         {u"a.request"_s, u"b.request"_s, u"a.response"_s, u"a.error"_s, u"b.error"_s},
         false,
         1},
        {"failure rescued",
         "/status/500",
         Next::Continue,
         Next::Continue,
         Next::Continue,
         Next::Resolve,
         {u"a.request"_s, u"b.request"_s, u"a.error"_s, u"b.error"_s},
         true,
         0},
    };
    for (const auto& c : cases) {
        // The log and both recorders are shared by all cases, so each round empties the log and
        // sets all four answers again; otherwise a Resolve or Reject would leak into the next
        // case.
        log->clear();
        a->requestAnswer = c.aRequest;
        b->requestAnswer = c.bRequest;
        a->responseAnswer = c.aResponse;
        b->errorAnswer = c.bError;
        // The server keeps its records across cases, so the difference is compared and not the
        // total.
        const std::size_t before = server.seen().size();
        const Response response = runTask(client.get(server.url(c.path)));
        EXPECT_EQ(*log, c.order) << c.name;
        EXPECT_EQ(response.ok(), c.ok) << c.name;
        EXPECT_EQ(server.seen().size() - before, static_cast<std::size_t>(c.requestsSeen)) << c.name;
        // Without a recorded request back() could be from an earlier case or not exist at all, so
        // the header is checked only when this case reached /echo.
        if (c.requestsSeen && QString::fromUtf8(c.path) == u"/echo"_s) {
            EXPECT_EQ(server.seen().back().header("X-Chain"), "ab") << c.name;
        }
    }
    // Relies on the last case having left b's error answer at Resolve. Placing another case after
    // it with a different answer would change this result.
    EXPECT_EQ(runTask(client.get(server.url("/status/500"))).data.toString(), u"rescued by b"_s);
}

// Cookies belong to one client and are kept only on request. The second client keeps cookies but
// never called /setcookie, and the forgetful one called it without keeping them, so both send
// none.
TEST(HttpClient, CookiesStayWithTheirClient) {
    LoopbackServer server;
    Client first({.keepCookies = true});
    Client second({.keepCookies = true});
    Client forgetful;
    for (Client* c : {&first, &forgetful})
        ASSERT_TRUE(runTask(c->get(server.url("/setcookie"))).ok());
    EXPECT_EQ(runTask(first.get(server.url("/cookie"))).data.toString(), u"sid=abc123"_s);
    EXPECT_EQ(runTask(second.get(server.url("/cookie"))).data.toString(), QString());
    EXPECT_EQ(runTask(forgetful.get(server.url("/cookie"))).data.toString(), QString());

    // A new client, so the cookie it shows can only come from the redirect within this one call.
    Client perCall({.keepCookies = true});
    EXPECT_EQ(runTask(perCall.get(server.url("/redirect-with-cookie"))).data.toString(), u"hop=1"_s)
        << "a cookie set on a redirect goes with the redirected request";
}

TEST(HttpClient, ARequestThatHearsNothingFailsAfterItsIdleTime) {
    // The server listens, so the connection succeeds, but nothing here reads from it or writes to
    // it. That leaves the idle time as the limit that ends the call.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    EXPECT_GT(ClientOptions{}.idleTimeout, 0) << "by default no request waits forever";
    Client client({.idleTimeout = 200});
    const Response r = runTask(client.get(u"http://127.0.0.1:%1/"_s.arg(silent.serverPort())));
    EXPECT_EQ(r.error, ErrorKind::ReceiveTimeout);
    // The message names the limit that ran out, so it must follow the configured 200.
    EXPECT_TRUE(r.statusMessage.contains(u"200 ms"_s)) << text(r.statusMessage);
}

// A redirect to another origin is followed only when the client carries no headers of its own.
// With a token or custom header the call fails instead of being followed without it, while a
// redirect within the same origin is followed with the token. A redirect loop has to end in a
// failure.
TEST(HttpClient, RedirectsKeepCredentialsAtHomeAndStayBounded) {
    LoopbackServer server;
    // Uses the host name localhost with the server's own port. The redirect therefore comes back
    // to the same server, where it can be recorded, yet counts as another origin.
    const QString elsewhere = u"http://localhost:%1/echo/away"_s.arg(server.port());
    // The target is percent-encoded so that its colons and slashes stay inside the single query
    // value "to".
    const QString away = server.url("/redirect-to?to=") + QString::fromLatin1(QUrl::toPercentEncoding(elsewhere));
    const struct {
        const char* name;
        QString url;
        QList<QPair<QString, QString>> headers;
        bool answered;
    } cases[] = {
        {"another origin, no credentials", away, {}, true},
        {"another origin with a token header", away, {{u"Authorization"_s, u"Bearer t"_s}}, false},
        {"another origin with a custom header", away, {{u"X-Token"_s, u"t"_s}}, false},
        {"the same origin with a token",
         server.url("/redirect-to?to=/echo/home"),
         {{u"Authorization"_s, u"t"_s}},
         true},
        {"a loop", server.url("/loop"), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client client({.headers = c.headers});
        const Response r = runTask(client.get(c.url));
        EXPECT_EQ(r.ok(), c.answered) << text(r.errorMessage);
        // The error message is empty exactly when the call succeeded, so callers may test either.
        EXPECT_EQ(r.errorMessage.isEmpty(), c.answered);
    }
    // Three cases point at /echo/away but only the one without headers may get there. A count of 1
    // proves that the other two were stopped before the redirected request was sent.
    int awayCount = 0;
    for (const auto& seen : server.seen()) {
        if (seen.target != "/echo/away") continue;
        ++awayCount;
        EXPECT_TRUE(seen.header("Authorization").empty());
    }
    EXPECT_EQ(awayCount, 1);
}

TEST(HttpClient, AProgressCallbackThatThrowsIsReportedAndTheRequestGoesOn) {
    LoopbackServer server;
    QStringList reports;
    // The handler is global and captures the local list by reference, so the previous one has to
    // be put back before the function ends. Nothing between the two calls is an ASSERT, which
    // could return early and leave it installed.
    const auto previous = base::setUncaughtHandler(
        [&](std::exception_ptr e, const QString& where) { reports << where + u": "_s + base::describeError(e); });
    Client client;
    Request request;
    request.url = server.url("/big/100000");
    request.onReceiveProgress = [](qint64, qint64) { throw std::runtime_error("progress failed"); };
    const Response r = runTask(client.send(request));
    base::setUncaughtHandler(previous);
    EXPECT_TRUE(r.ok()) << text(r.errorMessage);
    // The full size shows that the throwing callback did not cut the transfer short.
    EXPECT_EQ(r.body.size(), 100000);
    // Guards front() below; the callback may throw on several reports, so only the first is
    // compared.
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.front(), u"a download progress report: progress failed"_s);
}

// The cap is inclusive: 1000 bytes pass with a limit of 1000. Over the cap the call fails and
// hands back no partial body, whether or not the server announced a length.
TEST(HttpClient, AnswerBodiesHaveASizeCap) {
    LoopbackServer server;
    Client client({.maxBodyBytes = 1000});
    EXPECT_TRUE(runTask(client.get(server.url("/big/1000"))).ok());
    const Response big = runTask(client.get(server.url("/big/5000")));
    EXPECT_EQ(big.error, ErrorKind::Other);
    EXPECT_TRUE(big.errorMessage.contains(u"1000 bytes"_s)) << text(big.errorMessage);
    EXPECT_TRUE(big.body.isEmpty());
    const Response unsized = runTask(client.get(server.url("/unsized")));
    EXPECT_EQ(unsized.error, ErrorKind::Other) << "a body without a length is capped as it arrives";

    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.bin"_s);
    // The same client with the same 1000-byte cap is used, so the 5000 bytes on disk show that the
    // cap does not apply here.
    EXPECT_TRUE(runTask(client.download(server.url("/big/5000"), path)).ok()) << "downloads to a file are not capped";
    EXPECT_EQ(QFile(path).size(), 5000);
}

TEST(HttpClient, AnswerHeadsHaveASizeAndLineCap) {
    LoopbackServer server;
    // The number in the path sets how many header lines are sent, each under its own name. The
    // second route instead makes one header value of the given length, so the two caps can be
    // reached separately.
    server.server().Get(R"(/head/lines/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        for (int i = 0, n = std::stoi(req.matches[1]); i < n; ++i)
            res.set_header("X-Line-" + std::to_string(i), "v");
        res.set_content("ok", "text/plain");
    });
    server.server().Get(R"(/head/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Big", std::string(std::stoul(req.matches[1]), 'h'));
        res.set_content("ok", "text/plain");
    });
    struct Case {
        const char* path;
        QString failure; // empty: the answer is taken
    };
    // The first two heads stay under both caps of 100 lines and 65536 bytes. The others exceed one
    // of them, and the expected message tells which cap stopped the answer.
    const Case cases[] = {
        {"/head/lines/40", {}},
        {"/head/bytes/20000", {}},
        {"/head/bytes/70000", u"answer headers larger than 65536 bytes"_s},
        // Heads the network layer itself would refuse to read are stopped at the cap as they arrive.
        {"/head/lines/300", u"answer with more than 100 header lines"_s},
        {"/head/bytes/300000", u"answer headers larger than 65536 bytes"_s},
    };
    Client client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Response r = runTask(client.get(server.url(c.path)));
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(r.ok()) << text(r.errorMessage);
            EXPECT_EQ(r.data, Value(u"ok"_s));
        } else {
            EXPECT_EQ(r.error, ErrorKind::Other);
            EXPECT_EQ(r.errorMessage, c.failure);
            EXPECT_TRUE(r.headers.isEmpty()) << "nothing of the head is kept";
        }
    }
    // Raising the cap to 80000 lets the same 70000-byte head through, which shows that the limit
    // comes from the client's options.
    Client roomy({.maxHeaderBytes = 80000});
    EXPECT_TRUE(runTask(roomy.get(server.url("/head/bytes/70000"))).ok());
}

namespace {

// Answers every request with `answer`, written at once or, with a pace, one byte at a time.
class RawAnswerServer {
public:
    explicit RawAnswerServer(QByteArray answer, int paceMs = 0)
        : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, paceMs] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, paceMs] {
                    // A request can arrive in several reads, so its bytes are gathered in a
                    // property on the socket. That keeps the state separate for each connection
                    // and lets it go with the socket.
                    socket->setProperty("request", socket->property("request").toByteArray() + socket->readAll());
                    // Waits for the blank line that ends the request head. The answering flag
                    // keeps later bytes on the same connection from starting the answer a second
                    // time.
                    if (!socket->property("request").toByteArray().contains("\r\n\r\n") ||
                        socket->property("answering").toBool())
                        return;
                    socket->setProperty("answering", true);
                    if (paceMs == 0) {
                        socket->write(answer_);
                        return;
                    }
                    // The timer is a child of the socket, so it stops when the socket is deleted
                    // after a disconnect, even in the middle of an answer.
                    auto* pace = new QTimer(socket);
                    // The counter lives in the lambda and moves forward one byte per tick. Once it
                    // reaches the end, further ticks write nothing, and the connection stays open.
                    QObject::connect(pace, &QTimer::timeout, socket, [this, socket, sent = qsizetype(0)]() mutable {
                        if (sent < answer_.size()) socket->write(answer_.mid(sent++, 1));
                    });
                    pace->start(paceMs);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return u"http://127.0.0.1:%1/head"_s.arg(server_.serverPort()); }

private:
    // Declared before the server, so it is destroyed after it. The server's sockets are its
    // children and go with it, which means no handler outlives the bytes it writes.
    QByteArray answer_;
    QTcpServer server_;
};

} // namespace

// Heads over a cap fail as they arrive, with the cap's own message; a head that comes too slowly fails after the
// head time-out. The client's own idle time-out bounds each case.
TEST(HttpClient, AnswerHeadsFailAtTheirCapWhileTheyArrive) {
    // A line such as "X-Line-0: v" takes 13 bytes with its ending, so the first hundred come to
    // about 1400. The line cap is therefore reached long before the 65536-byte cap.
    QByteArray lines = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 200000; ++i)
        lines += "X-Line-" + QByteArray::number(i) + ": v\r\n";
    const struct {
        const char* name;
        QByteArray answer;
        int paceMs;
        QString failure;
    } cases[] = {
        {"10 MB in one line", "HTTP/1.1 200 OK\r\nX-Big: " + QByteArray(10 * 1024 * 1024, 'h') + "\r\n\r\nok", 0,
         u"answer headers larger than 65536 bytes"_s},
        {"200,000 short lines", lines + "\r\nok", 0, u"answer with more than 100 header lines"_s},
        {"one byte every 100 ms", "HTTP/1.1 200 OK\r\nX-Slow: " + QByteArray(200, 's') + "\r\n\r\nok", 100,
         u"answer headers not complete after 1500 ms"_s},
    };
    // The paced head has 229 bytes and would need about 23 seconds at one byte per 100 ms. Bytes
    // keep arriving, so no silence is long enough to count as idle; the 1500 ms limit on the whole
    // head has to end it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawAnswerServer server(c.answer, c.paceMs);
        Client client({.headTimeout = 1500});
        QElapsedTimer clock;
        clock.start();
        const Response r = runTask(client.get(server.url()));
        // The elapsed time is printed for the log and not asserted, so a slow machine does not
        // fail the test.
        std::printf("head: %-24s failed after %lld ms: %s\n", c.name, static_cast<long long>(clock.elapsed()),
                    qPrintable(r.errorMessage));
        EXPECT_EQ(r.error, ErrorKind::Other);
        // The answers open with a 200 status line, but a head that was not accepted must not lend
        // its status to the response.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errorMessage, c.failure);
        EXPECT_TRUE(r.headers.isEmpty());
    }
}

// Answers that end with their head: a HEAD's, whose length names the body it leaves out, and a head with no header
// line at all.
TEST(HttpClient, AnswersThatEndWithTheirHeadAreTaken) {
    LoopbackServer server;
    Client client({.responseType = ResponseType::Text});
    Request head;
    head.method = u"HEAD"_s;
    head.url = server.url("/big/1000");
    const Response headed = runTask(client.send(head));
    EXPECT_TRUE(headed.ok()) << text(headed.errorMessage);
    // The length is kept as a header although no body follows. A client that waited for those 1000
    // bytes would run into its time-out.
    EXPECT_EQ(headed.header(u"Content-Length"_s), std::optional<QString>(u"1000"_s));
    EXPECT_TRUE(headed.body.isEmpty());

    // The blank line follows the status line directly and the server keeps the connection open, so
    // the client must finish from the 204 alone and not wait for a close.
    RawAnswerServer bare("HTTP/1.1 204 No Content\r\n\r\n");
    const Response empty = runTask(client.get(bare.url()));
    EXPECT_TRUE(empty.ok()) << text(empty.errorMessage);
    EXPECT_EQ(empty.status, 204);
}

// Answers of every framing pass the head gate whole on one kept-alive connection, and the gate keeps step with
// them: the head of the answer after them is still held to the caps.
TEST(HttpClient, KeptAliveAnswersPassTheHeadGateWhole) {
    // 300 lines exceed the cap of 100, so this head is refused if the gate still knows where a new
    // answer begins after the four before it.
    QByteArray crowded = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 300; ++i)
        crowded += "X-Line-" + QByteArray::number(i) + ": v\r\n";
    // One entry is written per request, in this order. The first holds an interim 100 answer ahead
    // of the real one; the second has a chunk extension and a trailer, and its chunks of 3 and 4
    // bytes join to "chunked"; the third has no body at all. Misjudging where one ends would shift
    // the start of the next.
    const QList<QByteArray> answers = {
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfixed",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nchu\r\n4;x=1\r\nnked\r\n0\r\nX-Trailer: t\r\n\r\n",
        "HTTP/1.1 204 No Content\r\nX-Empty: yes\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nlast",
        crowded + "Content-Length: 2\r\n\r\nok",
    };
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    // The index is shared by all connections, so the order of answers holds even if the client
    // opens more than one.
    qsizetype next = 0, answeredBeforeLast = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
                // Takes one complete request head per round and drops it with its four-byte
                // ending. The requests are plain GETs without a body, so what remains is the start
                // of the next one, which is stored after the loop.
                for (qsizetype end; (end = seen.indexOf("\r\n\r\n")) >= 0; seen.remove(0, end + 4)) {
                    const int before = socket->property("answered").toInt();
                    // Remembers how many answers this connection had carried when the crowded one
                    // was due. Without that, a refusal on a fresh connection would prove nothing
                    // about keeping step.
                    if (next == answers.size() - 1) answeredBeforeLast = before;
                    socket->setProperty("answered", before + 1);
                    // value() returns empty bytes past the end of the list, so an extra request
                    // would get no answer instead of an index error.
                    socket->write(answers.value(next++));
                }
                socket->setProperty("seen", seen);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    const QString url = u"http://127.0.0.1:%1/"_s.arg(server.serverPort());
    Client client({.responseType = ResponseType::Text});
    EXPECT_EQ(runTask(client.get(url)).data, Value(u"fixed"_s));
    EXPECT_EQ(runTask(client.get(url)).data, Value(u"chunked"_s));
    const Response empty = runTask(client.get(url));
    EXPECT_EQ(empty.status, 204) << text(empty.errorMessage);
    EXPECT_EQ(runTask(client.get(url)).data, Value(u"last"_s));
    const Response refused = runTask(client.get(url));
    EXPECT_EQ(refused.errorMessage, u"answer with more than 100 header lines"_s);
    EXPECT_GE(answeredBeforeLast, 2) << "the last answer followed others on its connection";
    // Fewer connections than the five answers means that at least one was reused.
    EXPECT_LT(connections, answers.size());
}

// Every call that ends without an HTTP answer has status 0, and the error kind tells the causes
// apart: receive time-out, connect time-out, refused connection, cancellation, and Other for a
// request that cannot be sent.
TEST(HttpClient, TransportFailuresAreStatusZeroRecords) {
    LoopbackServer server;
    Client client;
    Request slow;
    slow.url = server.url("/slow");
    slow.receiveTimeout = 150;
    const Response late = runTask(client.send(slow));
    EXPECT_EQ(late.error, ErrorKind::ReceiveTimeout);
    EXPECT_EQ(late.status, 0);
    EXPECT_TRUE(late.statusMessage.contains(u"150 ms"_s)) << text(late.statusMessage);

    // A peer that takes the connection but never answers the TLS greeting: the connection is never usable.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Request hanging;
    hanging.url = u"https://127.0.0.1:%1/"_s.arg(silent.serverPort());
    // TCP connects at once here, but the TLS handshake never completes. The expected
    // ConnectTimeout shows that the connect limit covers the handshake too.
    hanging.connectTimeout = 100;
    const Response unanswered = runTask(client.send(hanging));
    EXPECT_EQ(unanswered.error, ErrorKind::ConnectTimeout) << text(unanswered.errorMessage);
    EXPECT_EQ(unanswered.status, 0);
    EXPECT_TRUE(unanswered.statusMessage.contains(u"100 ms"_s)) << text(unanswered.statusMessage);

    const Response refused = runTask(client.get(u"http://127.0.0.1:%1/"_s.arg(freePort())));
    EXPECT_EQ(refused.error, ErrorKind::Connection);
    EXPECT_EQ(refused.status, 0);
    EXPECT_FALSE(refused.statusMessage.isEmpty());

    CancelToken token;
    Request cancelled;
    cancelled.url = server.url("/slow");
    // The request and the timer's lambda each hold a copy of the token, and cancelling through one
    // copy has to reach the others.
    cancelled.cancelToken = token;
    auto pending = client.send(cancelled);
    // Fires after 20 ms while runTask is driving the pending call, so the cancellation arrives in
    // the middle of the request.
    QTimer::singleShot(20, [token]() mutable { token.cancel(); });
    const Response stopped = runTask(std::move(pending));
    EXPECT_EQ(stopped.error, ErrorKind::Cancelled);
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(runTask(client.send(cancelled)).error, ErrorKind::Cancelled) << "a cancelled token stops new calls";

    // Covers an address without a scheme, two schemes other than http and https, and one without a
    // host. Each must end as a failed record.
    const struct {
        const char* url;
    } invalid[] = {{"not a url"}, {"ftp://127.0.0.1/x"}, {"file:///etc/passwd"}, {"http://"}};
    for (const auto& c : invalid) {
        const Response r = runTask(client.get(QString::fromUtf8(c.url)));
        EXPECT_EQ(r.error, ErrorKind::Other) << c.url;
        EXPECT_EQ(r.status, 0) << c.url;
    }

    Request injected;
    injected.url = server.url("/echo");
    // The line break would turn one value into two header lines on the wire, so the request has to
    // be refused before it is sent.
    injected.setHeader(u"X-Test"_s, u"a\r\nX-Evil: 1"_s);
    EXPECT_EQ(runTask(client.send(injected)).error, ErrorKind::Other);
    // This is the only call here to /echo, and an empty record shows it never reached the server.
    EXPECT_TRUE(server.seen().empty());
}

TEST(HttpClient, ProgressReachesTheTotal) {
    LoopbackServer server;
    Client client;
    std::vector<std::pair<qint64, qint64>> sent, received;
    Request upload;
    upload.method = u"POST"_s;
    upload.url = server.url("/echo");
    upload.bytes = QByteArray(300000, 'b');
    upload.onSendProgress = [&](qint64 done, qint64 total) { sent.emplace_back(done, total); };
    ASSERT_TRUE(runTask(client.send(upload)).ok());
    ASSERT_FALSE(sent.empty());
    // The last report must have done equal to total, so a progress bar ends full.
    EXPECT_EQ(sent.back(), std::make_pair(qint64(300000), qint64(300000)));

    Request download;
    download.url = server.url("/big/400000");
    download.onReceiveProgress = [&](qint64 done, qint64 total) { received.emplace_back(done, total); };
    ASSERT_TRUE(runTask(client.send(download)).ok());
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), std::make_pair(qint64(400000), qint64(400000)));
    // Reports may repeat a value but must not go backwards.
    for (std::size_t i = 1; i < received.size(); ++i)
        EXPECT_LE(received[i - 1].first, received[i].first);

    // The request is reused with its callback, so the earlier reports are cleared first; otherwise
    // front() would still show the 400000 total.
    received.clear();
    download.url = server.url("/unsized");
    ASSERT_TRUE(runTask(client.send(download)).ok());
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().second, -1) << "an unknown length is reported as -1";
}

// Each failing download is tried twice: to a new path, where no file may appear, and over a
// finished file, which must keep its 70000 bytes. New content may take the target's place only
// once it is complete.
TEST(HttpClient, DownloadsNeverLeaveAPartialFile) {
    LoopbackServer server;
    QTemporaryDir dir;
    Client client;
    const QString target = dir.filePath(u"update.zip"_s);

    const Response good = runTask(client.download(server.url("/big/70000"), target));
    ASSERT_TRUE(good.ok()) << text(good.errorMessage);
    EXPECT_EQ(good.savedPath, target);
    EXPECT_EQ(QFileInfo(target).size(), 70000);

    const struct {
        const char* name;
        const char* path;
        ErrorKind error;
    } failures[] = {
        {"connection broken mid-body", "/broken", ErrorKind::Connection},
        {"error status", "/status/404", ErrorKind::BadStatus},
    };
    for (const auto& c : failures) {
        // The case name doubles as the file name, which gives each failure a path of its own.
        const QString fresh = dir.filePath(QString::fromUtf8(c.name));
        const Response r = runTask(client.download(server.url(c.path), fresh));
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_FALSE(QFile::exists(fresh)) << c.name;
        const Response over = runTask(client.download(server.url(c.path), target));
        EXPECT_FALSE(over.ok()) << c.name;
        EXPECT_EQ(QFileInfo(target).size(), 70000) << c.name << ": the earlier file stays whole";
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"update.zip"_s}) << "no temporary files remain";

    // Folders on the way to the target are not created; the call fails even though the server
    // would answer.
    const Response nowhere = runTask(client.download(server.url("/big/10"), dir.filePath(u"no/such/folder/f"_s)));
    EXPECT_EQ(nowhere.error, ErrorKind::Other);
}

// A server may give up on a connection that sent no request yet with an answer of its own (a 408) and close it.
// The gate hands nothing of it on and keeps the network layer's connection open: that layer, which may have opened
// the connection ahead for a later request, could take those bytes for that request's answer, or write the request
// into a connection it has not yet seen closed. The request that comes goes to the server on a new connection.
TEST(HeadGate, AnAnswerNoRequestAskedForIsNotHandedOn) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    bool firstGone = false;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // The number is copied into the handler below, so a disconnect can be matched to the
            // first connection even after others have been opened.
            const int n = ++connections;
            // Written as soon as the connection opens, before any request byte, which is what
            // makes it an answer nobody asked for.
            if (n == 1) socket->write("HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                if (socket->readAll().contains("\r\n\r\n"))
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [&, socket, n] {
                if (n == 1) firstGone = true;
                socket->deleteLater();
            });
        }
    });
    HeadGate gate([] { return HeadLimits{}; });
    ASSERT_NE(gate.port(), 0);
    QTcpSocket client;
    // The test socket has to reach the gate directly, so a proxy set for the application must not
    // apply to it.
    client.setProxy(QNetworkProxy::NoProxy);
    client.connectToHost(QHostAddress::LocalHost, gate.port());
    const QByteArray password = gate.password().toLatin1();
    // A SOCKS5 opening sent in one go: the greeting offering password login, the user "u" with the
    // gate's password, and a connect request for 127.0.0.1. The port follows high byte first, so
    // 4711 would be 0x12 0x67. The explicit length 8 is needed because the literal contains zero
    // bytes, which would otherwise end it early.
    client.write(QByteArray("\x05\x01\x02", 3) + '\x01' + char(1) + 'u' + char(password.size()) + password +
                 QByteArray("\x05\x01\x00\x01\x7f\x00\x00\x01", 8) + char(server.serverPort() >> 8) +
                 char(server.serverPort() & 0xff));
    QByteArray received;
    bool closed = false;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    QObject::connect(&client, &QTcpSocket::disconnected, [&] { closed = true; });
    // The gate lets go of the server's connection once it has its unasked answer.
    ASSERT_TRUE(testsupport::spinUntil([&] { return firstGone; }));
    // The greeting's, the password's and the connection's replies, then nothing.
    EXPECT_EQ(received.toHex().toStdString(), "0502"
                                              "0100"
                                              "05000001000000000000");
    EXPECT_FALSE(closed);
    // Clears the handshake replies so that the comparison below covers the answer to the request
    // alone.
    received.clear();
    client.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // Also ends on a close, so a dropped connection fails at the comparison below without waiting
    // for the spin to run out.
    ASSERT_TRUE(testsupport::spinUntil([&] { return received.endsWith("ok") || closed; }));
    EXPECT_EQ(received.toStdString(), "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    // The first connection got the 408 and the second carried the request, while the test's own
    // socket stayed the same.
    EXPECT_EQ(connections, 2);
}
