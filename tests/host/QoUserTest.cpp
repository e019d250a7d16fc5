// The account service against the local stand-in: sign-in from stored entries in each login type, answers of the
// organisation-user request it must refuse, application tokens and the account messages.
#include "host/services/QoUser.h"
#include "SignInSupport.h"
#include "StandIn.h"
#include "base/Json.h"
#include "engine/TqConfig.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "host/HostStart.h"
#include "host/services/ApiClients.h"
#include "host/services/QoStorage.h"
#include "host/services/QoVarn.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"
#include "support/RunTask.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

class AccountService : public ::testing::Test {
protected:
    void SetUp() override {
        server = hosttest::startStandIn();
        ASSERT_TRUE(server);
        platform::installSettings(
            hosttest::standInSettings(*server, {platform::keys::apiLocal, platform::keys::accountProduction,
                                                platform::keys::merchantProduction}));
        ServiceLocator::reset();
        VarnAppRunCache::clear();
        // The lambda captures this fixture, so the sink that was active before is kept and put
        // back in TearDown. Otherwise a later toast would write into a destroyed list.
        previousSink = VarnToast::setSink([this](const ToastRequest& t) { toasts << t.text; });
        store = std::make_unique<platform::BoxStore>(data.path());
        (void)runTask(hostStart(store.get(), 2));
        // storedInfo() dereferences this cache without a check, so a host start that left it unset
        // has to end the test here.
        ASSERT_TRUE(EngineStatics::appCache);
        QoVarn::it().varnRegisterCallback();
    }
    void TearDown() override {
        // The menu's requests started by a sign-in answer first: they write into the services reset below.
        QEventLoop drain;
        // The timer ends the loop after 200 ms. Until then, pending answers are delivered while
        // the store, the server and the toast sink still exist.
        QTimer::singleShot(200, &drain, &QEventLoop::quit);
        drain.exec();
        VarnToast::setSink(previousSink);
        hosttest::resetHostStatics();
        server->stop();
    }
    // Builds the record that a later login(false) reads. For example, storeEntries(1,
    // "merchant_12", 345) gives loginType 1, the access token "at-mode" and an organisation map
    // with the one pair merchant_12 → 345.
    void storeEntries(std::int64_t loginType, const QString& organization, std::int64_t userId) {
        hosttest::storeSignInEntries(Value::map({{u"loginType"_s, loginType},
                                                 {u"info"_s, Value::map({{u"access_token"_s, u"at-mode"_s}})},
                                                 {u"organization"_s, Value::map({{organization, userId}})}}));
    }
    // Decodes the JSON text in the app cache instead of reading QoUser's info in memory, so a
    // check on it proves what was really written.
    Value storedInfo() const { return base::jsonDecode(EngineStatics::appCache->get(QoUser::tqInfoKey()).toString()); }
    // Compares only the end of the path, so callers need not know the base address. The count
    // covers everything the server has received since SetUp.
    std::size_t requestsTo(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server->received())
            if (r.path.ends_with(path)) ++n;
        return n;
    }
    // Passes the message as a one-element argument list straight to the callback and runs the task
    // to its end, so the reply is ready when this returns.
    Value send(Value message) { return runTask(QoVarn::it().varnCallback({std::move(message)})); }

    // Declared before the store on purpose: members are destroyed in reverse order, so the store
    // goes before the folder that holds its files.
    QTemporaryDir data;
    std::unique_ptr<platform::BoxStore> store;
    std::unique_ptr<devserver::DevServer> server;
    QStringList toasts;
    VarnToast::Sink previousSink;
};

TEST_F(AccountService, StoredEntriesSignInInEachLoginType) {
    struct Case {
        std::int64_t type;
        bool ok, experience, trusteeship;
    };
    // Types 0 to 2 sign in without a special mode, 3 sets the experience flag, and 4 and 5 both
    // set trusteeship. Type 9 stands for a type without support, which must fail with a toast.
    const Case cases[] = {{0, true, false, false}, {1, true, false, false}, {2, true, false, false},
                          {3, true, true, false},  {4, true, false, true},  {5, true, false, true},
                          {9, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        toasts.clear();
        // Empties the account record so that a mode left by the previous round cannot decide the
        // flags checked below.
        QoUser::it().info = Value();
        storeEntries(c.type, u"merchant_12"_s, 345);
        EXPECT_EQ(runTask(QoUser::it().login(false)), c.ok);
        EXPECT_EQ(QoUser::it().isExperience(), c.experience);
        EXPECT_EQ(QoUser::it().isTrusteeship(), c.trusteeship);
        // Checks both directions: the toast must appear for type 9 and must be absent for the
        // types that sign in.
        EXPECT_EQ(toasts.contains(u"暂不支持该方式登录"_s), !c.ok);
        if (c.experience || c.trusteeship) {
            // The mode is kept in the stored entry, so a restart reads it again.
            EXPECT_EQ(storedInfo().get(u"access_token"), Value(u"at-mode"_s));
            EXPECT_EQ(storedInfo().get(u"snsapi"),
                      Value(c.experience ? u"snsapi_experience"_s : u"snsapi_trusteeship"_s));
        }
    }
    // Every round stores the same organisation, so these values do not depend on which round wrote
    // them last. "merchant_12" ends up as the key "merchant", without its number.
    EXPECT_EQ(TqConfig::organizationKey(), std::optional<QString>(u"merchant"_s));
    EXPECT_EQ(TqConfig::organizationUserId(), std::optional<std::int64_t>(345));
    EXPECT_EQ(QoUser::it().userInfo.intOf(u"id"), 345);
    // The empty user record has 0 in this place, so 1 shows that the role was filled during
    // sign-in.
    EXPECT_EQ(QoUser::it().userInfo.permissionRole()->intOf(u"permission_role_attribute_id"), 1);
}

TEST_F(AccountService, AnAdministratorKeepsOnlyStoresWithAnId) {
    storeEntries(1, u"admin_3"_s, 345);
    ASSERT_TRUE(runTask(QoUser::it().login(false)));
    // The size is asserted first because the next line indexes element 0, which an empty list
    // would not have.
    ASSERT_EQ(QoUser::it().stores.asList()->size(), 1);
    EXPECT_EQ((*QoUser::it().stores.asList())[0].get(u"id"), Value(7));
}

TEST_F(AccountService, AnUnreadableOrganisationUserStoresNothing) {
    for (const std::int64_t id : {666, 667}) {
        SCOPED_TRACE(id);
        // Clears the token in memory, and the next line clears the storage, so the empty values
        // checked after the failed login belong to this round.
        QoUser::it().token.clear();
        QoStorage::it().removeKey();
        storeEntries(0, u"merchant_1"_s, id);
        EXPECT_FALSE(runTask(QoUser::it().login(false)));
        EXPECT_TRUE(QoUser::it().token.isEmpty());
        EXPECT_TRUE(QoStorage::it().getString(u"token"_s).isEmpty());
    }
    // Toasts are not cleared between the two ids, so this asks for the message at least once over
    // both rounds.
    EXPECT_TRUE(toasts.contains(u"登录失败：平台返回的用户信息有误"_s)) << toasts.join(u"; "_s).toStdString();
}

TEST_F(AccountService, ApplicationTokensAreFetchedOnceAndBelongToTheUser) {
    storeEntries(1, u"merchant_12"_s, 345);
    ASSERT_TRUE(runTask(QoUser::it().login(false)));
    const Value ask = Value::map(
        {{u"msg"_s, u"wm_oauth"_s}, {u"appid"_s, u"a1"_s}, {u"router"_s, u"shop"_s}, {u"version"_s, u"v12"_s}});
    EXPECT_EQ(send(ask), Value(u"app-token"_s));
    // The count is taken after the first answer. The second identical message must return the same
    // token and leave the count at 1, which means it was answered without a request.
    const std::size_t asked = requestsTo("/authorize");
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(send(ask), Value(u"app-token"_s));
    EXPECT_EQ(requestsTo("/authorize"), asked);
    // An application the stand-in does not know gets no token.
    const Value other = Value::map({{u"msg"_s, u"wm_oauth"_s}, {u"appid"_s, u"a2"_s}, {u"router"_s, u"none"_s}});
    // The refusal reaches the application as a null reply, not as an exception.
    EXPECT_TRUE(send(other).isNull());
}

TEST_F(AccountService, MessagesThatReadTheAccountLeaveItAsItWas) {
    storeEntries(1, u"merchant_12"_s, 12);
    ASSERT_TRUE(runTask(QoUser::it().login(false)));
    for (const char* msg : {"wm_tq_info", "wm_user_info", "wm_is_experience"}) {
        SCOPED_TRACE(msg);
        const Value ask = Value::map({{u"msg"_s, QString::fromLatin1(msg)}});
        // Comparing the encoded JSON covers the whole reply, so a message that altered any value
        // it reports would differ on its second run.
        const QString first = base::jsonEncode(send(ask));
        EXPECT_EQ(base::jsonEncode(send(ask)), first);
    }
    // The entry stored above holds "at-mode", but sign-in with type 1 leaves "at-1" in the record.
    // The three messages must not replace it.
    EXPECT_EQ(QoUser::it().info.get(u"access_token"), Value(u"at-1"_s));
}

TEST_F(AccountService, UserInfoChangeReplacesTheRecord) {
    const Value changed = send(Value::map({{u"msg"_s, u"wm_user_info_change"_s},
                                           {u"data"_s, Value::map({{u"id"_s, 8}, {u"nick_name"_s, u"新名字"_s}})}}));
    EXPECT_EQ(changed.get(u"nick_name"), Value(u"新名字"_s));
    // The platform account's secret is kept from applications.
    const Value withSecret = send(Value::map(
        {{u"msg"_s, u"wm_user_info_change"_s},
         {u"data"_s, Value::map({{u"id"_s, 8}, {u"tessmar"_s, Value::map({{u"id"_s, 1}, {u"secret"_s, u"s"_s}})}})}}));
    EXPECT_EQ(withSecret.get(u"tessmar").get(u"id"), Value(1));
    EXPECT_FALSE(withSecret.get(u"tessmar").asMap()->contains(u"secret"_s));
    // Only the reply is stripped. The record in memory still holds the secret "s", so code inside
    // the host can go on using it.
    EXPECT_EQ(QoUser::it().userInfo.tessmar()->textOf(u"secret"), u"s"_s);
    EXPECT_EQ(QoUser::it().userInfo.intOf(u"id"), 8);
    // A record of the wrong shape is refused with the table's tip and keeps the old one.
    (void)send(Value::map({{u"msg"_s, u"wm_user_info_change"_s}, {u"data"_s, Value::map({{u"id"_s, u"eight"_s}})}}));
    // The id "eight" is text where an integer is needed, so the whole change is dropped and 8 from
    // the previous message stays.
    EXPECT_EQ(QoUser::it().userInfo.intOf(u"id"), 8);
    EXPECT_TRUE(toasts.contains(u"调用时出错了：wm_user_info_change"_s)) << toasts.join(u"; "_s).toStdString();
}

// Needs no fixture, as the record comes from a static function. The role object is present but has
// no permission groups, so code may read the role before sign-in.
TEST(AccountRecords, InitialUserInfoHasAnEmptyRoleWithAttributeZero) {
    const TQUserInfo user = QoUser::emptyUserInfo();
    ASSERT_TRUE(user.permissionRole());
    EXPECT_EQ(user.permissionRole()->intOf(u"permission_role_attribute_id"), 0);
    EXPECT_FALSE(user.permissionRole()->permissionGroups());
    EXPECT_FALSE(user.tessmar());
}

} // namespace

namespace {

// Tests the request clients alone, with only a server and two settings, without starting the host
// or its storage.
class ApiClients : public ::testing::Test {
protected:
    void SetUp() override {
        devserver::Config config;
        config.root = testsupport::fixturesDir() + u"/devserver"_s;
        server = std::make_unique<devserver::DevServer>(config);
        // baseUrl() is used in the settings below, so a server that failed to start must end the
        // setup here.
        ASSERT_TRUE(server->start());
        platform::Settings s;
        s.set(QString::fromLatin1(platform::keys::accountProduction), server->baseUrl() + u"/api/"_s);
        s.set(QString::fromLatin1(platform::keys::hostAppId), u"host-app"_s);
        platform::installSettings(s);
    }
    void TearDown() override {
        platform::installSettings(platform::Settings());
        server->stop();
    }
    // The kind travels in the request data and picks the answer, while T picks the record it is
    // read into. The word template is required because the type of client depends on a template
    // parameter.
    template <class T, class Client> T post(Client& client, const char* kind) {
        return runTask(client.template post<T>(u"clients"_s, Value::map({{u"kind"_s, QString::fromLatin1(kind)}})));
    }
    std::unique_ptr<devserver::DevServer> server;
};

TEST_F(ApiClients, EnvelopeIsUnwrappedIntoTheAskedRecord) {
    IOauth oauth;
    // The setting supplies "/api/", and the client adds "oauth/v1/" and the method name.
    EXPECT_EQ(oauth._getUrl(u"authorize"_s), server->baseUrl() + u"/api/oauth/v1/authorize"_s);
    const MOauth grant = post<MOauth>(oauth, "grant");
    EXPECT_EQ(grant.original().textOf(u"tessmarid"), u"tm"_s);
    // The host application id goes with every request of the OAuth client.
    const Value echoed = post<Value>(oauth, "echo");
    EXPECT_EQ(echoed.get(u"query").get(u"appid"), Value(u"host-app"_s)) << base::jsonEncode(echoed).toStdString();
    // An id given to the constructor is sent in place of the one from the settings: "web-app"
    // here, not "host-app".
    IUser user(u"web-app"_s);
    EXPECT_EQ(post<MUser>(user, "user").textOf(u"token"), u"t"_s);
    EXPECT_EQ(post<Value>(user, "echo").get(u"query").get(u"appid"), Value(u"web-app"_s));
    IUser unnamed(std::nullopt);
    // Without an id, the user client sends none at all and does not fall back to the host's
    // setting.
    EXPECT_TRUE(post<Value>(unnamed, "echo").get(u"query").get(u"appid").isNull());
    // A record missing a required key is the reader's error.
    EXPECT_THROW(post<MUser>(user, "grant"), RecordError);
    // The user client reads this same kind into MUser above, so the result depends on the client
    // as well as on the record type.
    EXPECT_THROW(post<MUser>(oauth, "user"), RecordError);
}

TEST_F(ApiClients, FailedAnswersCarryMessageAndErrorValue) {
    IOauth oauth;
    // Uses try and catch because the fields of the error are checked. ADD_FAILURE covers the case
    // where nothing is thrown.
    try {
        post<Value>(oauth, "fail");
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.kind, u"bad response"_s);
        EXPECT_EQ(e.message, u"服务繁忙"_s);
        EXPECT_EQ(e.errorValue, Value(u"req-1"_s));
    }
    try {
        post<Value>(oauth, "text");
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.message, u"网络请求失败"_s);
        // Here the message is only the general network text, and the actual cause is carried in
        // the error value.
        EXPECT_EQ(e.errorValue, Value(u"返回未支持的数据结构"_s));
    }
}

} // namespace
