// The menu of each stand-in user after a sign-in from stored entries: the account service hands the organisation
// user to the menu, whose trusteeship answer is the account's.
#include "SignInSupport.h"
#include "StandIn.h"
#include "base/Json.h"
#include "engine/VarnAppBuild.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "host/HostStart.h"
#include "host/services/AppCenterGroups.h"
#include "host/services/QoMenu.h"
#include "host/services/QoUser.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

// Runs a whole sign-in against a local server and checks what the menu singleton holds afterwards.
// SetUp points the settings at that server, starts the host and hooks into QoMenu. signIn stores
// the entries, logs in and blocks until the menu has notified twice, and a test then reads the
// menu through titles or texts. The notification count and the list of opened addresses are
// written by the menu's hooks and read by the tests, and signIn may run several times within one
// test.
class MenuAfterSignIn : public ::testing::Test {
protected:
    void SetUp() override {
        server = hosttest::startStandIn();
        ASSERT_TRUE(server);
        // The settings go in before hostStart, so the host starts with these three addresses
        // already pointing at the local server.
        platform::installSettings(
            hosttest::standInSettings(*server, {platform::keys::apiLocal, platform::keys::accountProduction,
                                                platform::keys::merchantProduction}));
        ServiceLocator::reset();
        VarnAppRunCache::clear();
        previousSink = VarnToast::setSink([](const ToastRequest&) {});
        store = std::make_unique<platform::BoxStore>(data.path());
        (void)runTask(hostStart(store.get(), 2));
        ASSERT_TRUE(EngineStatics::appCache);
        QoMenu::it().addListener([this] { ++notes; });
        // The replacement notes the address and finishes at once, so menuSelect can be awaited
        // without an application being opened.
        QoMenu::it().openVarnApp = [this](QString uri, std::optional<Value>) -> QCoro::Task<void> {
            opened << uri;
            co_return;
        };
    }
    void TearDown() override {
        VarnToast::setSink(previousSink);
        hosttest::resetHostStatics();
        server->stop();
    }
    // Signs in from stored entries and waits until the menu has loaded its recent entries.
    void signIn(std::int64_t loginType, const QString& organization, std::int64_t userId) {
        hosttest::storeSignInEntries(Value::map({{u"loginType"_s, loginType},
                                                 {u"info"_s, Value::map({{u"access_token"_s, u"at-mode"_s}})},
                                                 {u"organization"_s, Value::map({{organization, userId}})}}));
        // An ASSERT in a helper leaves just that helper, so a fatal failure in storeSignInEntries
        // has to be looked up here before going on.
        if (::testing::Test::HasFatalFailure()) return;
        // Counting restarts for this login; otherwise the notifications of an earlier sign-in
        // would end the wait below at once.
        notes = 0;
        ASSERT_TRUE(runTask(QoUser::it().login(false)));
        testsupport::spinUntil([&] { return notes >= 2; });
        ASSERT_GE(notes, 2);
    }
    // Joins title and tile count, so a group 商品 with three tiles reads "商品:3" and one comparison
    // covers names, order and sizes.
    static QStringList titles(const std::vector<AppCenterGroup>& groups) {
        QStringList out;
        for (const auto& g : groups)
            out << g.title + u':' + QString::number(g.tiles.size());
        return out;
    }
    static QStringList texts(const std::vector<MenuItemRef>& items) {
        QStringList out;
        for (const auto& i : items)
            out << i->text;
        return out;
    }

    // Declared before the store, so it is destroyed after it and the directory outlives the files
    // opened in it.
    QTemporaryDir data;
    std::unique_ptr<platform::BoxStore> store;
    std::unique_ptr<devserver::DevServer> server;
    VarnToast::Sink previousSink;
    int notes = 0;
    QStringList opened;
};

TEST_F(MenuAfterSignIn, EachStandInUserGetsTheMenuOfTheirPermissionGroups) {
    const struct {
        const char16_t* organization;
        std::int64_t user;
        QStringList groups;
    } cases[] = {
        {u"admin_3", 345, {u"最近使用:3"_s, u"欢迎体验:2"_s, u"顶级分类:2"_s, u"商品:3"_s, u"营销:3"_s, u"报表:2"_s}},
        {u"merchant_12", 12, {u"收银:1"_s, u"商品:1"_s}},
        {u"merchant_13", 13, {}},
    };
    // The users follow one another in the same host, so groups left from the user before would
    // show: merchant_13 must end with none right after merchant_12 had two.
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.organization).toStdString());
        signIn(1, QString::fromUtf16(c.organization), c.user);
        EXPECT_EQ(titles(appCenterGroups(QoMenu::it(), 1280, 800)), c.groups);
    }
}

TEST_F(MenuAfterSignIn, TheAdministratorsRecentEntriesAndTrusteeship) {
    signIn(1, u"admin_3"_s, 345);
    QoMenu& menu = QoMenu::it();
    EXPECT_EQ(texts(menu.recentMenus), (QStringList{u"销售报表"_s, u"工作台"_s, u"会员卡"_s}));
    EXPECT_EQ(texts(menu.getShowBadgeAppList()), (QStringList{u"商品列表"_s, u"优惠券"_s}));
    runTask(menu.menuSelect(menu.menuMap.at(12)));
    EXPECT_EQ(texts(menu.recentMenus).first(), u"商品分类"_s);
    EXPECT_EQ(opened, QStringList{u"goodsCategory:"_s});

    // Signed in for someone else's shop, the entries saved before come back from the stand-in, and an entry
    // opens without being recorded.
    signIn(4, u"admin_3"_s, 345);
    ASSERT_TRUE(QoUser::it().isTrusteeship());
    // Entry 12, selected under the first sign-in, leads the three older entries, so that selection
    // has outlived the new sign-in.
    const QStringList saved{u"商品分类"_s, u"销售报表"_s, u"工作台"_s, u"会员卡"_s};
    EXPECT_EQ(texts(menu.recentMenus), saved);
    runTask(menu.menuSelect(menu.menuMap.at(13)));
    EXPECT_EQ(texts(menu.recentMenus), saved);
    // One address came from entry 12 and one from entry 13, so the second did open although the
    // recent list stayed the same.
    EXPECT_EQ(opened.size(), 2);
}

} // namespace
