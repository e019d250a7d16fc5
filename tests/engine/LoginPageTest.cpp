// The engine's own sign-in: the phone sign-in with its storage credentials, the
// sign-in page and the sign-up rules. A scripted worker answers the channel.
#include "engine/LoginPage.h"
#include "DevServer.h"
#include "EngineTestSupport.h"
#include "engine/AppShell.h"
#include "engine/VarnInit.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/TextField.h"
#include "kit/navigation/Navigator.h"
#include "kit/rendering/RenderObject.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Text.h"
#include "norm/AliCloudOSS.h"
#include "norm/NoteSync.h"
#include "norm/TqNorm.h"
#include "platform/Settings.h"
#include "support/RunTask.h"

#include <QtCore/QDir>

using namespace Qt::Literals::StringLiterals;
using namespace engine_test;
using base::Value;

namespace {

// Answers the channel's messages by the last segment of their path and records them.
struct ScriptedWorker {
    // Makes this object the channel's sender for its lifetime. The lambda holds `this`, so the
    // object must stay where it is until the destructor takes the sender away.
    ScriptedWorker() {
        NoteSync::setSender([this](std::int64_t id, const Value& message) {
            const QString path = message.asMap()->value(u"path").toString();
            // The last segment is enough to tell the calls apart: a path ending in
            // /sts/v1/assume_role gives "assume_role", whichever account address stands before it.
            const QString operation = path.section(u'/', -1);
            // Recorded before it is answered, so the list keeps the sending order even if the
            // answer leads straight to the next message.
            messages.push_back({id, operation, message});
            // An operation without an entry stays unanswered but is still recorded. An entry is
            // not used up: it answers every later message of that operation until a test replaces
            // it.
            if (const auto it = answers.find(operation); it != answers.end()) NoteSync::answer(id, it->second);
        });
    }
    // Without this the channel would keep a lambda pointing at a destroyed worker, and the next
    // message would run it.
    ~ScriptedWorker() { NoteSync::setSender({}); }
    QStringList operations() const {
        QStringList out;
        for (const auto& m : messages)
            out << m.operation;
        return out;
    }
    // The payload of message `i`. Neither the index nor the type is checked, so tests first assert
    // the list of operations.
    const base::Map& data(std::size_t i) const { return *messages[i].message.asMap()->value(u"data").asMap(); }

    struct Message {
        std::int64_t id;
        QString operation;
        Value message;
    };
    std::vector<Message> messages;
    // Keyed by operation, and read when a message arrives, so a test can change an answer between
    // two calls.
    std::map<QString, Value> answers;
};

// The answer to assume_role. The sign-in test looks for its prefix and AccessKeyId again in what
// EngineAccount keeps.
const char* const kCredentials = R"({"response":"https://bucket.example","prefix":"/app/7",
  "credentials":{"AccessKeyId":"tmp-id","AccessKeySecret":"tmp-secret","SecurityToken":"tmp-token",
  "Expiration":"2026-12-15T22:00:00Z"}})";

// Runs an eager task on the host's manual clock and keeps its outcome.
template <typename T> struct Outcome {
    // Both members are empty while the task runs; the end fills exactly one of them, the value on
    // return or the message on an exception.
    std::optional<T> value;
    std::optional<QString> error;
    bool done() const { return value || error; }
};
// Both parameters are taken by value because they must live in the coroutine's frame: `start` has
// returned long before a suspended task goes on.
template <typename T> QCoro::Task<void> keep(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        out->value = co_await std::move(task);
    } catch (const std::exception& e) {
        // Turns the exception into text, so a test can check a failure as plain data. Only types
        // derived from std::exception are caught here.
        out->error = QString::fromUtf8(e.what());
    }
}
// Runs the task up to its first suspension and returns at once, so a task that never suspends is
// already done here. The task of `keep` is dropped on purpose: QCoro lets the coroutine run on,
// and the shared outcome stays alive in its frame.
template <typename T> std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task) {
    auto out = std::make_shared<Outcome<T>>();
    keep(std::move(task), out);
    return out;
}

// Members are destroyed in reverse order, so the host with its widgets goes before the worker that
// answers them, and the worker before the toast recorder.
class EngineSignIn : public ::testing::Test {
protected:
    // Gives production and test different addresses, so the path of a message shows which one was
    // chosen. The sign-in record is static and is cleared, so that a test starts signed out.
    void SetUp() override {
        platform::Settings s;
        s.set(QString::fromLatin1(platform::keys::accountProduction), u"https://account.example"_s);
        s.set(QString::fromLatin1(platform::keys::accountTest), u"https://account-test.example"_s);
        platform::installSettings(s);
        EngineStatics::loginInfo = Value();
        TqNorm::clearPrintLog();
    }
    // The login record, the environment switch and the settings are process-wide and would leak
    // into the next test. The page is unmounted first, while the worker still listens.
    void TearDown() override {
        host.setRoot(kit::make<kit::SizedBox>());
        EngineStatics::loginInfo = Value();
        EngineStatics::requestTqIsUat = [] { return false; };
        platform::installSettings(platform::Settings());
    }

    // The sign-in page pushed on a shell's root navigator; its result lands in `closed`.
    void showPage() {
        AppShellProps props;
        props.routes[u"/init"_s] = [](const Value&) { return kit::make<kit::SizedBox>(); };
        host.setRoot(AppShell::create(std::move(props)));
        // The shell has to be built before the push below, because the navigator's state is
        // reached through its key.
        host.pumpAndSettle();
        auto popped = AppShell::appShellRootNavigatorKey->currentState()->push(
            CustomMaterialPageRoute([](kit::BuildContext&) { return LoginPage(); }));
        // Waiting starts while the page is still open; `closed` stays undone until the route is
        // popped, which is how tests see that the page remains.
        closed = start(waitFor(popped));
        host.pumpAndSettle();
    }
    // Unpacks the route's std::any. The pointer form of any_cast gives null for an empty result or
    // another type, and the marker text then stands in for it, so such a close is still seen as
    // done.
    static QCoro::Task<Value> waitFor(base::Completer<kit::RouteResult> popped) {
        const kit::RouteResult result = co_await popped;
        const Value* value = std::any_cast<Value>(&result);
        co_return value ? *value : Value(u"no result"_s);
    }
    QStringList texts() const {
        QStringList out;
        for (auto* e : host.findElementsOfType<kit::Text>())
            out << static_cast<const kit::Text&>(e->widget()).props.data;
        return out;
    }
    // A running countdown keeps scheduling frames, so `settle` false runs just one.
    void tapText(const QString& text, bool settle = true) {
        // Needs the whole text to match and takes the first hit, so with equal labels the order of
        // the elements decides.
        for (kit::Element* e : host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == text) {
                auto* box = static_cast<kit::RenderBox*>(e->findRenderObject());
                // Taps the centre of the text in global coordinates, so the hit goes through
                // whatever lies on top there, as a real tap would.
                host.tap(box->localToGlobal({box->size().width / 2, box->size().height / 2}));
                if (settle)
                    host.pumpAndSettle();
                else
                    host.pump();
                return;
            }
        // Not fatal: the test goes on after a missing text, and later expectations may fail as a
        // result.
        ADD_FAILURE() << "no text " << text.toStdString();
    }
    // The controller of the page's field number `index` (phone first).
    std::shared_ptr<kit::TextEditingController> field(std::size_t index) const {
        // Looked up anew on each call, since switching modes may rebuild the fields. An index past
        // the end throws from `at`.
        const auto fields = host.findElementsOfType<kit::TextField>();
        return static_cast<const kit::TextField&>(fields.at(index)->widget()).props.controller;
    }

    ToastRecorder toasts;
    ScriptedWorker worker;
    kit::OffscreenHost host{{400, 700}};
    std::shared_ptr<Outcome<Value>> closed;
};

TEST_F(EngineSignIn, BadInputIsRefusedBeforeAnythingIsSent) {
    struct Row {
        QString mobile;
        QString secret;
        bool isCode;
        QString tip;
    };
    // Each row breaks one rule: a number not starting with 1, one of ten digits, an empty secret,
    // and a code of five characters. An empty code gets the password tip, because emptiness is
    // reported the same way in both modes.
    const Row rows[] = {
        {u"23800138000"_s, u"pass"_s, false, u"请输入正确的手机号码"_s},
        {u"1380013800"_s, u"pass"_s, false, u"请输入正确的手机号码"_s},
        {u"13800138000"_s, u""_s, false, u"请输入正确的密码"_s},
        {u"13800138000"_s, u""_s, true, u"请输入正确的密码"_s},
        {u"13800138000"_s, u"12345"_s, true, u"请输入正确的验证码"_s},
    };
    for (const Row& row : rows) {
        toasts.toasts.clear();
        auto outcome = start(EngineAccount::login(row.mobile, row.secret, row.isCode));
        // Read without running the clock: a refusal has to be complete by the time `start`
        // returns.
        EXPECT_EQ(outcome->value, std::optional<bool>(false)) << row.mobile.toStdString();
        EXPECT_EQ(toasts.texts(), QStringList{row.tip}) << row.mobile.toStdString();
    }
    // Checked once after the loop, so it covers all the rows together.
    EXPECT_TRUE(worker.messages.empty());
}

TEST_F(EngineSignIn, SignInStoresTheRecordAndRenewsCredentialsEveryHalfHour) {
    // This token has to travel on: the second request must carry it, and the stored record must
    // contain it.
    worker.answers[u"oauth"_s] = json(R"({"access_token":"engine-token","original":{"nick_name":"小明"}})");
    worker.answers[u"assume_role"_s] = json(kCredentials);
    // Selects the test address, which the two path checks below rely on.
    EngineStatics::requestTqIsUat = [] { return true; };
    auto outcome = start(EngineAccount::login(u"13800138000"_s, u"1234"_s, true));
    // Unlike a refusal, this sign-in goes through the channel twice, so the pending work has to
    // run before the outcome is read.
    host.clock().runPending();
    ASSERT_EQ(outcome->value, std::optional<bool>(true)) << outcome->error.value_or(QString()).toStdString();
    ASSERT_EQ(worker.operations(), (QStringList{u"oauth"_s, u"assume_role"_s}));
    EXPECT_EQ(worker.messages[0].message.asMap()->value(u"path").toString(),
              u"https://account-test.example/oauth/v1/oauth"_s);
    // The payload is copied into a map of its own to make a Value that can be encoded. Comparing
    // the whole text also catches extra keys; "code" and "mobile_code" appear because the login
    // was made with isCode true.
    EXPECT_EQ(
        base::jsonEncode(Value(base::makeRef<base::Map>(worker.data(0)))),
        uR"({"appid":"10000000002","oauth_type":"mobile_code","mobile":"13800138000","code":"1234","environment":"windows"})"_s);
    EXPECT_EQ(worker.messages[1].message.asMap()->value(u"path").toString(),
              u"https://account-test.example/sts/v1/assume_role"_s);
    EXPECT_EQ(worker.data(1).value(u"access_token"), Value(u"engine-token"_s));
    EXPECT_EQ(EngineStatics::loginInfo.asMap()->value(u"access_token"), Value(u"engine-token"_s));
    ASSERT_TRUE(EngineAccount::temporaryOss());
    EXPECT_EQ(EngineAccount::temporaryOss()->accessKeyId, u"tmp-id"_s);
    EXPECT_EQ(EngineAccount::temporaryPrefix(), std::optional<QString>(u"/app/7"_s));

    // 1799 seconds is one short of the half hour of 1800, so the count must still be the two
    // messages of the sign-in.
    host.clock().advance(std::chrono::seconds(1799));
    EXPECT_EQ(worker.messages.size(), 2u);
    host.clock().advance(std::chrono::seconds(1));
    EXPECT_EQ(worker.operations().back(), u"assume_role"_s) << "renewed after 30 minutes";
}

TEST_F(EngineSignIn, FailedCredentialsMakeTheSignInFailThoughTheRecordIsKept) {
    worker.answers[u"oauth"_s] = json(R"({"access_token":"engine-token"})");
    // A null answer stands for refused credentials. The login then yields false, yet the record
    // from the first answer is already stored, so `loginInfo` alone doesn't prove a successful
    // sign-in.
    worker.answers[u"assume_role"_s] = Value();
    auto outcome = start(EngineAccount::login(u"13800138000"_s, u"secret"_s, false));
    host.clock().runPending();
    EXPECT_EQ(outcome->value, std::optional<bool>(false));
    EXPECT_TRUE(EngineStatics::loginInfo.isMap());

    // A record of the wrong type takes another way out: the task throws, and the outcome holds an
    // error and no value.
    worker.answers[u"oauth"_s] = Value(u"not a map"_s);
    auto wrong = start(EngineAccount::login(u"13800138000"_s, u"secret"_s, false));
    host.clock().runPending();
    EXPECT_TRUE(wrong->error && wrong->error->contains(u"is not a subtype"_s));
}

TEST_F(EngineSignIn, SignUpChecksInOrder) {
    struct Row {
        QString mobile, password, confirmation, code, tip;
    };
    const QString passwordRule = u"密码位数为8-15位，且必须由数字和字母或字符其中2种组成，请检查"_s;
    // Each row has a single fault, so the tip names the check that caught it: a ten-digit phone, a
    // password of one kind of character, one of 16 characters, a differing confirmation, and a
    // three-digit code.
    const Row rows[] = {
        {u"1380013800"_s, u"abcd1234"_s, u"abcd1234"_s, u"1234"_s, u"请输入正确的手机号码"_s},
        {u"13800138000"_s, u"abcdefgh"_s, u"abcdefgh"_s, u"1234"_s, passwordRule},
        {u"13800138000"_s, u"abcd1234abcd1234"_s, u"abcd1234abcd1234"_s, u"1234"_s, passwordRule},
        {u"13800138000"_s, u"abcdEFGH"_s, u"abcdEFGx"_s, u"1234"_s, u"2次输入的密码并不一致"_s},
        {u"13800138000"_s, u"abcd1234"_s, u"abcd1234"_s, u"123"_s, u"请输入正确的验证码"_s},
    };
    for (const Row& row : rows) {
        toasts.toasts.clear();
        auto outcome = start(EngineAccount::signUp(row.mobile, row.password, row.confirmation, row.code));
        EXPECT_EQ(outcome->value, std::optional<bool>(false));
        EXPECT_EQ(toasts.texts(), QStringList{row.tip}) << row.password.toStdString();
    }
    EXPECT_TRUE(worker.messages.empty());
    worker.answers[u"signup"_s] = Value(true);
    toasts.toasts.clear();
    // Has no digit, yet is accepted: upper and lower case count as two kinds, which also lets the
    // fourth row above get as far as the confirmation.
    auto accepted = start(EngineAccount::signUp(u"13800138000"_s, u"abcdEFGH"_s, u"abcdEFGH"_s, u"1234"_s));
    host.clock().runPending();
    EXPECT_EQ(accepted->value, std::optional<bool>(true));
    EXPECT_EQ(toasts.texts(), QStringList{u"恭喜创造者身份注册成功，你可以立即登录"_s});
}

TEST_F(EngineSignIn, ThePageSignsInAndClosesWithTheAnswer) {
    worker.answers[u"oauth"_s] = json(R"({"access_token":"engine-token"})");
    worker.answers[u"assume_role"_s] = json(kCredentials);
    showPage();
    for (const QString& text : {u"登录"_s, u"手机"_s, u"密码"_s, u"验证码登录"_s, u"快速注册"_s})
        EXPECT_TRUE(texts().contains(text)) << text.toStdString();
    // Kept in the temporary directory for looking at; nothing compares it.
    host.image().save(QDir::temp().filePath(u"login_page.png"_s));
    field(0)->setText(u"13800138000"_s);
    field(1)->setText(u"pass-1"_s);
    // Switches to code mode, where the second field is labelled for a code. The mode must be
    // switched back below, since the page's answer reports it.
    tapText(u"验证码登录"_s);
    EXPECT_TRUE(texts().contains(u"验证码"_s));
    EXPECT_EQ(field(1)->text(), u"pass-1"_s) << "the typed secret stays";
    tapText(u"密码登录"_s);
    tapText(u"登录"_s); // the button's label comes before the bar's title of the same text
    // Fatal on purpose: the next line dereferences the value, which is empty while the page is
    // open.
    ASSERT_TRUE(closed->done());
    // The answer holds the phone number and the mode, but not the typed secret.
    EXPECT_EQ(base::jsonEncode(*closed->value), uR"({"userName":"13800138000","passwordIsVerificationCode":false})"_s);
}

TEST_F(EngineSignIn, TheCodeButtonCountsDownOnlyAfterACodeWasSent) {
    showPage();
    tapText(u"验证码登录"_s);
    // The phone field is still empty, so the number is refused before the channel is used.
    tapText(u"立即发送"_s);
    EXPECT_EQ(toasts.texts(), QStringList{u"请输入正确的手机号码"_s});
    EXPECT_TRUE(worker.messages.empty());
    field(0)->setText(u"13800138000"_s);
    // This time the request does go out and is counted; the refusal comes from the answer, and the
    // button must stay ready.
    worker.answers[u"code"_s] = Value(false);
    tapText(u"立即发送"_s);
    EXPECT_EQ(worker.operations(), QStringList{u"code"_s});
    EXPECT_TRUE(texts().contains(u"立即发送"_s)) << "a refused code starts no countdown";
    worker.answers[u"code"_s] = Value(true);
    // Runs a single frame, because settling would not end while the countdown keeps asking for
    // frames. The label starts at 60 and drops by one with each pumped second.
    tapText(u"立即发送"_s, false);
    EXPECT_TRUE(texts().contains(u"60秒后重发"_s)) << texts().join(u',').toStdString();
    host.pump(std::chrono::seconds(1));
    EXPECT_TRUE(texts().contains(u"59秒后重发"_s)) << texts().join(u',').toStdString();
    tapText(u"59秒后重发"_s, false);
    // Two messages are the refused and the accepted request; the tap on the running countdown must
    // add none.
    EXPECT_EQ(worker.messages.size(), 2u) << "nothing is sent during a countdown";
    // With the second pumped above this makes 60, the full countdown, after which the button
    // offers sending again.
    for (int i = 0; i < 59; ++i)
        host.pump(std::chrono::seconds(1));
    EXPECT_TRUE(texts().contains(u"立即发送"_s));
    EXPECT_FALSE(closed->done());
}

TEST_F(EngineSignIn, TheSignUpBoxRegistersAndCloses) {
    showPage();
    tapText(u"快速注册"_s);
    for (const QString& text : {u"注册新用户"_s, u"确认密码"_s, u"立即注册"_s, u"关闭"_s})
        EXPECT_TRUE(texts().contains(text)) << text.toStdString();
    host.image().save(QDir::temp().filePath(u"signup_box.png"_s));
    const auto fields = host.findElementsOfType<kit::TextField>();
    ASSERT_EQ(fields.size(), 6u) << "the page's two fields and the box's four";
    const QString typed[] = {u"13800138000"_s, u"abcd1234"_s, u"abcd1234"_s, u"1234"_s};
    // Indices 0 and 1 belong to the page beneath, so the box's fields are 2 to 5: phone, password,
    // confirmation, code.
    for (std::size_t i = 0; i < 4; ++i)
        field(2 + i)->setText(typed[i]);
    worker.answers[u"signup"_s] = Value(true);
    tapText(u"立即注册"_s);
    // Must be fatal, as `data(0)` on the next line reads the first message unchecked.
    ASSERT_EQ(worker.operations(), QStringList{u"signup"_s});
    EXPECT_EQ(worker.data(0).value(u"password"), Value(u"abcd1234"_s));
    EXPECT_FALSE(texts().contains(u"注册新用户"_s)) << "closed after the registration";
    EXPECT_FALSE(closed->done()) << "the page stays";
}

// Uses no fixture, because here EngineAccount's own function serves the channel instead of the
// script. The test therefore sets and restores the process-wide state itself.
TEST(EngineSignInStandIn, TheClientsWorkerServesTheChannelAgainstTheStandIn) {
    devserver::Config config;
    config.root = testsupport::fixturesDir() + u"/devserver"_s;
    devserver::DevServer server(config);
    ASSERT_TRUE(server.start());
    platform::Settings s;
    // Both keys get the same address, so the outcome doesn't depend on which environment is
    // chosen.
    for (const char* key : {platform::keys::accountProduction, platform::keys::accountTest})
        s.set(QString::fromLatin1(key), server.baseUrl() + u"/api"_s);
    platform::installSettings(s);
    NoteSync::setSender(&EngineAccount::serveChannel);
    ToastRecorder toasts;

    // The refused attempt comes first, while the record is still null; after a successful one the
    // check for an empty record would mean nothing.
    EXPECT_FALSE(testing_support::runTask(EngineAccount::login(u"13800138000"_s, u"wrong-pass"_s, false)));
    EXPECT_TRUE(EngineStatics::loginInfo.isNull()) << "a refused sign-in stores nothing";
    EXPECT_TRUE(testing_support::runTask(EngineAccount::login(u"13800138000"_s, u"pass-1234"_s, false)));
    EXPECT_EQ(EngineStatics::loginInfo.asMap()->value(u"access_token"), Value(u"engine-token"_s));
    EXPECT_EQ(EngineAccount::temporaryPrefix(), std::optional<QString>(u"/app"_s));
    EXPECT_TRUE(testing_support::runTask(EngineAccount::sendCode(u"13800138000"_s)));
    EXPECT_FALSE(testing_support::runTask(EngineAccount::sendCode(u"13900139000"_s)));

    // The channel is detached and the settings are reset before the server stops, so nothing later
    // is sent to an address that no longer answers.
    NoteSync::setSender({});
    EngineStatics::loginInfo = Value();
    platform::installSettings(platform::Settings());
    server.stop();
}

} // namespace
