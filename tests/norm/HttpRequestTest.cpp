/*
 * Sends requests through TqNorm::httpRequest to a local test server and checks both ends: what the
 * server received, and what reached the caller, the recorded user interface calls and the log.
 * Most tests post a code to /api/codes, and the answer to that code decides the path: data, a
 * prompt and a resend, a dialog, or a failure. A failure usually gives null, or in safe mode an
 * HttpRequestData record that tells why. Answers to prompts and dialogs are queued in ui before
 * the request, because the call runs to its end inside the helper. Loading switches, interceptor
 * and login handler are set on TqNorm itself, not on a single call.
 */
#include "NormServer.h"
#include "base/TextForm.h"
#include "norm/HttpRequestData.h"
#include "support/RunTask.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Qt::Literals::StringLiterals;
using testing_support::runTask;

namespace {

// The entries keep the order written here; expected bodies and log texts such as "{password: ***,
// n: 1}" depend on it.
base::Value form(std::initializer_list<std::pair<base::Value, base::Value>> entries) {
    return base::Value::map(entries);
}

// Gives nullptr when the value holds no such record, which is how the tests tell a failure record
// from data. The pointer does not own the record, so keep the value alive while using it.
HttpRequestData* record(const base::Value& v) {
    return v.asObject<HttpRequestData>();
}

// The echo fixture describes the request it received.
QString echoed(const base::Value& v, QStringView field) {
    return base::textForm(v.get(field));
}

class HttpRequestTest : public normtest::ServerTest {
protected:
    // Runs the coroutine to its end and hands back its result, so tests can read everything in
    // plain order. Work that the call starts on its own, such as a follow-up request, may still be
    // pending afterwards. The parameters are taken by value, so one set can serve several calls.
    base::Value request(const QString& path, HttpRequestParams params = {}) {
        return runTask(TqNorm::httpRequest(url(path), std::move(params)));
    }
    // Replaces any data already in params; a test that needs other entries calls request() itself.
    // No type is set here, and data without a type makes the request a POST, as MethodRules shows.
    base::Value code(const char* c, HttpRequestParams params = {}) {
        params.data = form({{u"c", c}});
        return request(u"/api/codes"_s, std::move(params));
    }
    // In safe mode most failures come back as a record with code and message instead of null.
    HttpRequestParams safe() {
        HttpRequestParams p;
        p.safeMode = true;
        return p;
    }
};

TEST_F(HttpRequestTest, SuccessHandsBackTheData) {
    const auto data = request(u"/api/ok"_s);
    EXPECT_EQ(base::textForm(data), u"{a: 1, list: [1, 2]}"_s);
    EXPECT_EQ(ui.countOf(u"loading"_s), 1);
    EXPECT_EQ(ui.countOf(u"closeLoading"_s), 1);
    EXPECT_EQ(ui.countOf(u"toast"_s), 0);

    // The count below stays at 1, the indicator of the first request, because this one shows none.
    TqNorm::disableLoading = true;
    request(u"/api/ok"_s);
    EXPECT_EQ(ui.countOf(u"loading"_s), 1) << "no loading indicator while a page prepares";
}

TEST_F(HttpRequestTest, OverlappingRequestsCloseEachTheirOwnLoadingIndicator) {
    // Both tasks start running when they are created, before the first co_await, so the two
    // requests overlap.
    auto both = [this]() -> QCoro::Task<void> {
        auto first = TqNorm::httpRequest(url(u"/api/ok"_s));
        auto second = TqNorm::httpRequest(url(u"/api/ok"_s));
        co_await std::move(first);
        co_await std::move(second);
    };
    testing_support::runTask(both());
    const auto shown = ui.callsOf(u"loading"_s), closed = ui.callsOf(u"closeLoading"_s);
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_NE(shown[0].number, shown[1].number);
    // Compared as sets because either request may finish first; only the pairing of numbers
    // matters.
    EXPECT_EQ(std::set({closed[0].number, closed[1].number}), std::set({shown[0].number, shown[1].number}))
        << "the first to finish leaves the other's indicator open";

    // Two waiting pages: the first to end its wait leaves loading off for the other.
    auto page = TqNorm::holdLoadingOff();
    auto otherPage = TqNorm::holdLoadingOff();
    page.reset();
    request(u"/api/ok"_s);
    // The 2 are the indicators of the overlapping requests above. One hold is still in place here,
    // so this request adds none; after the second reset the next one makes it 3.
    EXPECT_EQ(ui.countOf(u"loading"_s), 2);
    otherPage.reset();
    request(u"/api/ok"_s);
    EXPECT_EQ(ui.countOf(u"loading"_s), 3);
}

TEST_F(HttpRequestTest, OptionsAreSetOnTheClientOfTheCall) {
    request(u"/api/ok"_s);
    // A call without a client of its own writes its options to the default client, so they can be
    // read there afterwards.
    const auto& shared = TqNorm::defaultClient().options();
    EXPECT_EQ(shared.connectTimeout, 50000);
    EXPECT_EQ(shared.receiveTimeout, 0) << "no receive limit";
    EXPECT_EQ(shared.contentType, u"application/x-www-form-urlencoded"_s);
    EXPECT_EQ(shared.responseType, platform::http::ResponseType::Text);
    EXPECT_EQ(shared.listFormat, platform::http::ListFormat::Brackets);

    // Passed by pointer, so it must outlive the call; request() returns after the call has ended,
    // which keeps that rule here.
    platform::http::Client own;
    HttpRequestParams p;
    p.client = &own;
    p.connectTimeout = 1234;
    p.receiveTimeout = 99;
    p.upload = true;
    request(u"/api/ok"_s, p);
    EXPECT_EQ(own.options().connectTimeout, 1234);
    EXPECT_EQ(own.options().receiveTimeout, 99);
    EXPECT_EQ(own.options().listFormat, platform::http::ListFormat::Multi) << "uploads keep the client's list format";
}

TEST_F(HttpRequestTest, MethodRules) {
    // An empty type leaves the choice to the data: null gives GET, and a map, even an empty one,
    // gives POST.
    struct Case {
        std::optional<QString> type;
        base::Value data;
        std::string method;
        std::string query;
        std::string body;
    };
    // The case of a type does not matter, as "Put" and "delete" show, and PATCH falls back to GET.
    // GET carries the data in the query, where the list [1, 2] under l becomes l[]=1&l[]=2; the
    // other methods carry it in the body.
    const Case cases[] = {
        {std::nullopt, {}, "GET", "", ""},
        {std::nullopt, base::Value::map(), "POST", "", ""},
        {std::nullopt, form({{u"a", 1}}), "POST", "", "a=1"},
        {u"GET"_s, form({{u"a", 1}, {u"l", base::Value::list({1, 2})}}), "GET", "a=1&l[]=1&l[]=2", ""},
        {u"PATCH"_s, form({{u"a", 1}}), "GET", "a=1", ""},
        {u"Put"_s, form({{u"a", 1}}), "PUT", "", "a=1"},
        {u"delete"_s, form({{u"a", 1}}), "DELETE", "", "a=1"},
    };
    for (const auto& c : cases) {
        // Without this the size check would count requests of earlier rows, and front() would
        // still be the first row's.
        server.clearReceived();
        HttpRequestParams p;
        p.type = c.type;
        p.data = c.data;
        const auto answer = request(u"/api/echo"_s, p);
        ASSERT_EQ(server.received().size(), 1u);
        const auto sent = server.received().front();
        SCOPED_TRACE(c.method + " " + base::textForm(c.data).toStdString());
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.query, c.query);
        EXPECT_EQ(sent.body, c.body);
        EXPECT_EQ(echoed(answer, u"method"), QString::fromStdString(c.method));
    }
}

TEST_F(HttpRequestTest, JsonContentTypeAndInterceptor) {
    struct AddHeader : platform::http::Interceptor {
        int seen = 0;
        // Being a coroutine it could wait before it answers; Continue lets the request go on with
        // the added header.
        QCoro::Task<platform::http::Next> onRequest(platform::http::Request& r, platform::http::Response&) override {
            ++seen;
            r.setHeader(u"X-Token"_s, u"user-token"_s);
            co_return platform::http::Next::Continue;
        }
    };
    auto interceptor = std::make_shared<AddHeader>();
    TqNorm::httpInterceptor = interceptor;
    // A new client starts without interceptors, so a size of 1 after two calls shows that the
    // second call found the interceptor already in place. It still runs for each request, hence
    // seen is 2.
    platform::http::Client own;
    HttpRequestParams p;
    p.client = &own;
    p.contentType = u"application/json"_s;
    p.data = form({{u"n", 1}, {u"s", u"x"}});
    request(u"/api/echo"_s, p);
    request(u"/api/echo"_s, p);
    EXPECT_EQ(own.interceptors().size(), 1u) << "appended once";
    EXPECT_EQ(interceptor->seen, 2);
    // The list holds both requests; the last is the one sent when the interceptor was already
    // attached.
    const auto sent = server.received().back();
    EXPECT_EQ(sent.body, "{\"n\":1,\"s\":\"x\"}");
    EXPECT_EQ(sent.header("X-Token"), "user-token");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
}

TEST_F(HttpRequestTest, FallThroughRows) {
    struct Case {
        const char* code;
        bool toast;
    };
    // Codes that end without a resend or a dialog. The 401 row belongs here because this test sets
    // no login handler.
    const Case cases[] = {{"401", false}, {"412", false}, {"505", false}, {"605", false}, {"999", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ui.calls.clear();
        EXPECT_TRUE(code(c.code).isNull());
        const auto kept = code(c.code, safe());
        ASSERT_NE(record(kept), nullptr);
        EXPECT_EQ(record(kept)->code, std::atoll(c.code));
        EXPECT_EQ(record(kept)->requestId, u"r-"_s + QString::fromLatin1(c.code));
        EXPECT_EQ(record(kept)->time, 1);
        // Each row calls twice, once plain and once in safe mode, so a code with a tip shows 2
        // toasts: safe mode changes the result, not the tip.
        EXPECT_EQ(ui.countOf(u"toast"_s), c.toast ? 2 : 0);
    }
    // The calls are cleared at the start of each row, so what is left belongs to the last one,
    // 999.
    const auto toast = ui.callsOf(u"toast"_s).front();
    EXPECT_EQ(toast.text, u"(999)未知错误"_s);
    EXPECT_EQ(toast.color, logColor::red);
    EXPECT_EQ(toast.number, 2000);

    ui.calls.clear();
    // Either switch alone is enough to keep the toast away: noInjection here, showErrTips below.
    HttpRequestParams quiet;
    quiet.noInjection = true;
    code("999", quiet);
    HttpRequestParams noTips;
    noTips.showErrTips = false;
    code("999", noTips);
    EXPECT_EQ(ui.countOf(u"toast"_s), 0);
}

TEST_F(HttpRequestTest, EnvelopeEdges) {
    EXPECT_TRUE(code("nulldata", safe()).isNull()) << "success with null data is no failure record";
    EXPECT_TRUE(code("text200").isNull()) << "a text code is not 200";
    EXPECT_NE(record(code("text200", safe())), nullptr);
    // A code sent as text is not converted: the record exists, but its code stays empty instead of
    // becoming 200.
    EXPECT_EQ(record(code("text200", safe()))->code, std::nullopt);
}

TEST_F(HttpRequestTest, ReLoginHandlerRunsAfterTheCall) {
    int ran = 0;
    // The handler holds ran by reference and runs after the request has returned, so the test has
    // to wait for it before ran goes out of scope.
    TqNorm::reLoginHandler = [&ran]() -> QCoro::Task<void> {
        ++ran;
        co_return;
    };
    EXPECT_TRUE(code("401", safe()).isNull()) << "null at once, also in safe mode";
    // Still 0, because the handler waits for a later turn of the event loop, which spinUntil below
    // provides.
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(normtest::spinUntil([&] { return ran == 1; }));
}

TEST_F(HttpRequestTest, HookHandlesCodesBeforeTheTable) {
    std::vector<QString> seen;
    HttpRequestParams p = safe();
    // Returning true marks the code as handled, so the password prompt that 408 would open is left
    // out. The caller still gets a failure record with code 408: the hook replaces the handling,
    // not the result.
    p.tqCallBackProcess = [&seen](base::Value answer, QString, base::Value data,
                                  QString method) -> QCoro::Task<std::optional<bool>> {
        // Joins the code of the answer, the data that was sent and the method in lower case; for
        // this call that gives "408 {c: 408} post".
        seen.push_back(base::textForm(answer.get(u"code")) + u' ' + base::textForm(data) + u' ' + method);
        co_return true;
    };
    const auto result = code("408", p);
    EXPECT_EQ(ui.countOf(u"password"_s), 0);
    ASSERT_NE(record(result), nullptr);
    EXPECT_EQ(record(result)->code, 408);
    EXPECT_EQ(seen, (std::vector<QString>{u"408 {c: 408} post"_s}));
}

TEST_F(HttpRequestTest, PromptsThatResend) {
    struct Case {
        const char* code;
        QString prompt;
        QString title;
        int maxLength;
        QString key;
        QString cancelMessage;
    };
    // The key is the entry under which the typed text is added to the data for the resend. The pin
    // prompt has neither title nor length limit, so its row expects an empty text and 0.
    const Case cases[] = {
        {"408", u"password"_s, u"请校验密码"_s, 30, u"password"_s, u"中途取消了密码验证。"_s},
        {"410", u"password"_s, u"请输入验证码"_s, 4, u"code"_s, u"中途取消了验证码验证。"_s},
        {"413", u"pin"_s, {}, 0, u"password_pay"_s, u"中途取消了密码验证。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        ui.calls.clear();
        ui.passwordAnswers = {u"9876"_s};
        const auto answer = code(c.code);
        const auto prompts = ui.callsOf(c.prompt);
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].text, c.title);
        EXPECT_EQ(prompts[0].number, c.maxLength);
        // For 408 the resend carries {c: 408, password: 9876}: the first data plus the typed text.
        EXPECT_EQ(echoed(answer, u"params"), u"{c: "_s + QString::fromLatin1(c.code) + u", "_s + c.key + u": 9876}"_s);

        ui.passwordAnswers = {u""_s};
        EXPECT_TRUE(code(c.code).isNull());
        ui.passwordAnswers = {u""_s};
        // A cancelled prompt is recorded with 403, not with the code that opened it, and the
        // message tells which check was given up.
        const auto cancelled = code(c.code, safe());
        ASSERT_NE(record(cancelled), nullptr);
        EXPECT_EQ(record(cancelled)->code, 403);
        EXPECT_EQ(record(cancelled)->message, c.cancelMessage);
    }
}

TEST_F(HttpRequestTest, ResendNeedsMapData) {
    ui.passwordAnswers = {u"pw"_s};
    HttpRequestParams p = safe();
    p.type = u"post"_s;
    // A list has no place for a named entry such as the password, so this data cannot be extended
    // for a resend.
    p.data = base::Value::list({u"c", 408});
    const auto result = request(u"/api/codes"_s, p);
    // The list body carries no "c", so the fixture has no case: 404 from the server.
    ASSERT_NE(record(result), nullptr);

    ui.passwordAnswers = {u"pw"_s};
    // The same code with a map, but as an upload: the prompt is answered and the resend then
    // fails. The record keeps the 408 of the first answer, unlike a cancelled prompt, which gives
    // 403.
    HttpRequestParams upload = safe();
    upload.upload = true;
    upload.data = form({{u"c", u"408"}});
    const auto failed = request(u"/api/codes"_s, upload);
    ASSERT_NE(record(failed), nullptr) << "a failed resend is a failure, never the body as data";
    EXPECT_EQ(record(failed)->code, 408);
    EXPECT_TRUE(logTexts().last().startsWith(u"httpRequest->[error]:"_s));
}

TEST_F(HttpRequestTest, ConfirmationWithCountdown) {
    ui.dialogAnswers = {u"确定"_s};
    HttpRequestParams p;
    // The entry "param" is there to disappear: the confirmed resend carries c and the token from
    // the answer, and nothing of it.
    p.data = form({{u"c", u"418"}, {u"param", u"dropped"}});
    const auto answer = request(u"/api/codes"_s, p);
    const auto dialog = ui.callsOf(u"dialog"_s).at(0);
    EXPECT_EQ(dialog.text, u"确认执行?"_s);
    EXPECT_EQ(dialog.actions, (QStringList{u"取消"_s, u"确定"_s}));
    // One waiting time for each button, in the order of the actions: cancel can be pressed at
    // once, while confirm is held back by a countdown from 5.
    EXPECT_EQ(dialog.disabledTime, (std::vector<int>{0, 5}));
    EXPECT_EQ(echoed(answer, u"params"), u"{c: 418, confirm_token: ct-1}"_s);

    ui.dialogAnswers = {u"取消"_s};
    // Cancelling sends no second request; the safe record carries the message for a given-up
    // confirmation.
    const auto cancelled = code("418", safe());
    EXPECT_EQ(record(cancelled)->message, u"中途取消了操作确认。"_s);
}

TEST_F(HttpRequestTest, MessageAndChoiceDialogs) {
    ui.dialogAnswers = {u"知道了"_s};
    EXPECT_TRUE(code("407").isNull());
    EXPECT_EQ(ui.callsOf(u"dialog"_s).at(0).actions, QStringList{u"知道了"_s});

    ui.choiceAnswers = {0};
    server.clearReceived();
    // The call does not wait for the choice, so its result is already the plain failure record for
    // 406.
    EXPECT_EQ(record(code("406", safe()))->code, 406) << "falls through while the dialog is open";
    EXPECT_EQ(ui.callsOf(u"choice"_s).at(0).text, u"请选择处理方式"_s);
    // The follow-up runs on its own; it is done when its loading indicator closes.
    EXPECT_TRUE(normtest::spinUntil([&] { return ui.countOf(u"closeLoading"_s) == 3; }));
    ASSERT_EQ(server.received().size(), 2u);
    EXPECT_EQ(server.received().back().path, "/api/echo");
    EXPECT_EQ(server.received().back().method, "POST");
    EXPECT_EQ(server.received().back().body, "c=406");

    ui.choiceAnswers = {1};
    server.clearReceived();
    code("406");
    // A follow-up would start on its own, so pending events are handled before the requests are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.received().size(), 1u) << "an entry without api only closes";
}

TEST_F(HttpRequestTest, RedirectAndPasswordSetting) {
    // The answer names another address and method; the same data is sent there with PUT, and the
    // caller gets that second answer.
    const auto moved = code("409");
    EXPECT_EQ(echoed(moved, u"method"), u"PUT"_s);
    EXPECT_EQ(echoed(moved, u"params"), u"{c: 409}"_s);

    EXPECT_TRUE(code("409-away").isNull()) << "answers may not send the data to a foreign host";
    EXPECT_TRUE(logTexts().join(u'\n').contains(u"refused api"_s));

    // The prompts are taken in pairs. a1 and b2 differ, which opens the dialog and asks again; c3
    // and c3 agree and are sent. That makes 4 prompts and 1 dialog.
    ui.passwordAnswers = {u"a1"_s, u"b2"_s, u"c3"_s, u"c3"_s};
    ui.dialogAnswers = {u"知道了"_s};
    server.clearReceived();
    const auto set = code("411");
    EXPECT_EQ(ui.countOf(u"password"_s), 4);
    EXPECT_FALSE(ui.callsOf(u"password"_s).at(0).flag) << "no cancel";
    EXPECT_EQ(ui.callsOf(u"dialog"_s).at(0).text, u"两次密码输入不一致(请重新设置)"_s);
    const auto received = server.received();
    // The first request, the one that sets the password, and the resend of the first with the new
    // password added.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[1].path, "/api/setpassword");
    EXPECT_EQ(echoed(set, u"params"), u"{c: 411, password: c3}"_s);

    // The two entries agree, so no mismatch dialog comes up; it is the server that turns the
    // password down. The record then holds 403 and its own message instead of 411.
    ui.passwordAnswers = {u"bad"_s, u"bad"_s};
    const auto refused = code("411", safe());
    ASSERT_NE(record(refused), nullptr);
    EXPECT_EQ(record(refused)->code, 403);
    EXPECT_EQ(record(refused)->message, u"设置密码失败。"_s);
    // Queued again because the call before has used up both answers.
    ui.passwordAnswers = {u"bad"_s, u"bad"_s};
    EXPECT_TRUE(code("411").isNull());
}

TEST_F(HttpRequestTest, HttpFailures) {
    const auto missing = code("404");
    EXPECT_TRUE(missing.isNull());
    const auto toast = ui.callsOf(u"toast"_s).at(0);
    // Status, reason phrase and body are joined without a separator: "(404)", "Not Found",
    // "missing page". The message of the safe record is a fixed text instead.
    EXPECT_EQ(toast.text, u"(404)Not Foundmissing page"_s);
    const auto kept = code("404", safe());
    EXPECT_EQ(record(kept)->code, 404);
    EXPECT_EQ(record(kept)->message, u"发起网络请求失败。"_s);

    HttpRequestParams raw;
    // Without parsing the caller gets the response object itself, also for a failed status, and
    // has to read the status from it.
    raw.autoParse = false;
    const auto response = code("404", raw);
    ASSERT_NE(response.asObject<HttpResponse>(), nullptr);
    EXPECT_EQ(response.asObject<HttpResponse>()->response.status, 404);
}

// A call that shows no tip (a request the person did not make) leaves its failure in the log alone.
TEST_F(HttpRequestTest, AFailureWithoutTipGoesToTheLog) {
    HttpRequestParams quiet;
    quiet.showErrTips = false;
    EXPECT_TRUE(code("404", quiet).isNull());
    EXPECT_EQ(ui.countOf(u"toast"_s), 0);
    // Looks for a whole line equal to the text that the toast would have shown.
    EXPECT_TRUE(logTexts().contains(u"(404)Not Foundmissing page"_s)) << logTexts().join(u'\n').toStdString();
}

// A wait that the person sees offers to stop it: stopping ends a request that the server never answers at once, as
// given up, without a tip. A request that shows no wait offers nothing.
TEST_F(HttpRequestTest, AWaitThePersonSeesCanBeStopped) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Keeps the accepted connections open, since a closed one would end the request without the
    // stop. Declared after the server, so the sockets are deleted before the server that is their
    // parent, and none is deleted twice.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so all of them are taken.
        while (QTcpSocket* s = silent.nextPendingConnection())
            held.emplace_back(s);
    });
    // Empty until the call ends, which keeps "still waiting" apart from the null that a stopped
    // call returns.
    std::optional<base::Value> result;
    const auto call = [&]() -> QCoro::Task<void> {
        const QString address = u"http://127.0.0.1:%1/api/ok"_s.arg(silent.serverPort());
        result = co_await TqNorm::httpRequest(address);
    };
    // The task runs at once up to its first wait. The lambda is a named variable because its
    // captures must stay alive until the coroutine has finished.
    QCoro::Task<void> running = call();
    ASSERT_TRUE(normtest::spinUntil([&] { return !held.empty(); })) << "the request did not reach the server";
    const auto shown = ui.callsOf(u"loading"_s);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].flag) << "the wait offers no way out";
    // The stop function is filed under the number of its loading indicator, so the right wait is
    // ended even if several are shown.
    ui.stopWaiting.at(shown[0].number)();
    ASSERT_TRUE(normtest::spinUntil([&] { return result.has_value(); })) << "stopping did not end the wait";
    EXPECT_TRUE(result->isNull());
    EXPECT_EQ(ui.countOf(u"toast"_s), 0);
    EXPECT_EQ(ui.countOf(u"closeLoading"_s), 1);

    HttpRequestParams unseen;
    unseen.showLoading = false;
    request(u"/api/ok"_s, unseen);
    EXPECT_EQ(ui.countOf(u"loading"_s), 1);
    // Still the entry of the first call: without an indicator no stop function is registered.
    EXPECT_EQ(ui.stopWaiting.size(), 1u);
}

TEST_F(HttpRequestTest, UnreadableAnswers) {
    EXPECT_EQ(base::textForm(code("html")), u"<html>hi</html>"_s) << "the body as the client handed it over";
    const auto kept = code("html", safe());
    ASSERT_NE(record(kept), nullptr) << "in safe mode it never passes for data";
    // The code is 200 although this is a failure, so the code alone does not tell success; the
    // presence of the record does.
    EXPECT_EQ(record(kept)->code, 200);

    HttpRequestParams raw;
    raw.autoParse = false;
    const auto response = request(u"/api/ok"_s, raw);
    EXPECT_EQ(response.asObject<HttpResponse>()->response.status, 200);

    HttpRequestParams json;
    // Here the client decodes the body and the result is the whole envelope, so "code" can be read
    // from it; the default path would have returned its data part.
    json.responseType = platform::http::ResponseType::Json;
    const auto decoded = request(u"/api/ok"_s, json);
    EXPECT_EQ(base::textForm(decoded.get(u"code")), u"200"_s) << "decoded by the client, no envelope reading";
}

TEST_F(HttpRequestTest, TransportFailureIsStatusZeroWithFiveLogLines) {
    const QString gone = url(u"/api/codes"_s);
    server.stop();
    // Safe mode keeps the record, so the 0 that stands for a request without any HTTP answer can
    // be checked.
    HttpRequestParams p = safe();
    p.data = form({{u"password", u"hunter2"}, {u"n", 1}});
    const auto result = runTask(TqNorm::httpRequest(gone, p));
    ASSERT_NE(record(result), nullptr);
    EXPECT_EQ(record(result)->code, 0);
    const auto lines = logTexts();
    // The five lines of the report are the method, the kind of error, its reason, the address and
    // the data with the password masked; the tip text follows as the sixth, hence at least 6
    // before indexing.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], u"httpRequest->[post] -> catch!"_s);
    EXPECT_EQ(lines[1], u"HttpError [connection error]"_s);
    EXPECT_FALSE(lines[2].isEmpty());
    EXPECT_EQ(lines[3], gone);
    EXPECT_EQ(lines[4], u"{password: ***, n: 1}"_s);
    // The reason once: "(0)" and the body, no status line.
    EXPECT_EQ(lines[5], u"(0)"_s + lines[2]);
    EXPECT_EQ(ui.callsOf(u"toast"_s).at(0).text, lines[5]);
    for (const auto& line : lines)
        EXPECT_FALSE(line.contains(u"hunter2"_s));
}

// A failed request's report goes to the log and to a toast; neither shows the user information of its address or
// a secret of its data.
TEST_F(HttpRequestTest, AFailedRequestShowsNoSecretInItsLogOrToast) {
    QString gone = url(u"/api/codes"_s);
    // Puts a user name and password into the address; the name may appear in the report, the
    // password has to be masked.
    gone.replace(u"http://"_s, u"http://user:up-25@"_s);
    server.stop();
    HttpRequestParams p = safe();
    // Two ways for a secret to sit in the data: inside a free text under a harmless key, with and
    // without a space after the colon, and as the value of a key that names a secret.
    p.data = form({{u"note", u"password: colon-1 token:colon-2"}, {u"apiKey", u"ak-3"}});
    runTask(TqNorm::httpRequest(gone, p));
    QStringList shown = logTexts();
    for (const auto& toast : ui.callsOf(u"toast"_s))
        shown << toast.text;
    // Makes sure that a toast was shown at all; otherwise the checks for missing texts would pass
    // on the log alone.
    ASSERT_FALSE(ui.callsOf(u"toast"_s).empty());
    EXPECT_TRUE(shown.join(u'\n').contains(u"user:***@"_s)) << shown.join(u'\n').toStdString();
    for (const char16_t* secret : {u"up-25", u"colon-1", u"colon-2", u"ak-3"})
        EXPECT_FALSE(shown.join(u'\n').contains(QString::fromUtf16(secret))) << shown.join(u'\n').toStdString();
}

TEST_F(HttpRequestTest, TraceLines) {
    TqNorm::printHttpRequest = true;
    HttpRequestParams p;
    p.data = form({{u"user", u"li"}, {u"password", u"pw"}});
    request(u"/api/ok"_s, p);
    // The whole list is compared, so order and number of lines count. The password is masked in
    // the data line, while the answer is printed as it came, with its envelope.
    EXPECT_EQ(
        logTexts(),
        (QStringList{u"httpRequest->[post]:"_s + url(u"/api/ok"_s), u"httpRequest->[data]:{user: li, password: ***}"_s,
                     u"httpRequest->[response]⮟"_s,
                     u"{code: 200, message: 成功, data: {a: 1, list: [1, 2]}, requestId: r-ok, time: 1700000000}"_s}));

    // Empties the log first, so the check below sees just the second request, whose own switch
    // outweighs the global one.
    TqNorm::clearPrintLog();
    p.forcedProhibitionPrintDebug = true;
    request(u"/api/ok"_s, p);
    EXPECT_TRUE(logTexts().isEmpty());
}

TEST_F(HttpRequestTest, JsonTryCalls) {
    // Blanks around the text are accepted, and 2.0 stays a floating-point number instead of
    // turning into 2.
    const auto decoded = TqNorm::jsonDecodeTry(u"  {\"a\": [1, 2.0]}\n"_s);
    EXPECT_EQ(decoded.success, true);
    EXPECT_EQ(base::textForm(decoded.data), u"{a: [1, 2.0]}"_s);
    // Text that breaks off gives success false and null data; the caller needs no exception
    // handling.
    const auto broken = TqNorm::jsonDecodeTry(u"{\"a\": "_s);
    EXPECT_EQ(broken.success, false);
    EXPECT_TRUE(broken.data.isNull());
    EXPECT_EQ(TqNorm::jsonEncodeTry(form({{u"x", 1.0}})).data, base::Value(u"{\"x\":1.0}"_s));
    // NaN has no form in JSON, so encoding reports failure instead of writing something else.
    EXPECT_EQ(TqNorm::jsonEncodeTry(base::Value(std::nan(""))).success, false);
    auto record = base::makeRef<HttpRequestData>();
    record->code = 7;
    // The record is written with all five fields in a fixed order; those not set appear as null
    // and are not left out.
    EXPECT_EQ(TqNorm::jsonEncodeTry(base::Value(base::Ref<base::HostObject>(record))).data,
              base::Value(u"{\"code\":7,\"message\":null,\"data\":null,\"requestId\":null,\"time\":null}"_s));
}

} // namespace
