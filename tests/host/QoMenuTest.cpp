#include "host/services/QoMenu.h"
#include "StandIn.h"
#include "base/Json.h"
#include "base/TextForm.h"
#include "component/staticConst/IconKeyCodec.h"
#include "engine/HostWidgetT.h"
#include "engine/TqConfig.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "host/HostEnv.h"
#include "host/services/AppCenterGroups.h"
#include "host/services/QoHttp.h"
#include "host/services/QoUser.h"
#include "host/services/QoVarn.h"
#include "host/widgets/AppCenterTipsAnimation.h"
#include "host/widgets/WAppCenter.h"
#include "host/widgets/WMenuItem.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Navigator.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/NormUi.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

// One call of a replaced opener. `how` tells which opener ran; `arguments` stays empty for web and
// shell openings, and also for a varn opening that was given none.
struct Opened {
    QString uri;
    std::optional<Value> arguments;
    QString how;
};

// Each test gets its own server, cache directory and services. The settings, the services, the
// toast sink and the cache are process-wide, so SetUp installs them and TearDown takes them out
// again.
class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        server = hosttest::startStandIn();
        ASSERT_TRUE(server);
        // Installed before any service is created, so that nothing built below can pick up other
        // settings.
        platform::installSettings(
            hosttest::standInSettings(*server, {platform::keys::apiLocal, platform::keys::accountProduction}));
        store = std::make_unique<platform::BoxStore>(data.path());
        EngineStatics::appCache = store->open(u"zeVided"_s, nullptr);
        ASSERT_TRUE(EngineStatics::appCache);
        // User 77 is the default of these tests: its history record has id 5, and its number is
        // part of the badge marker keys.
        ASSERT_TRUE(TqConfig::setOrganizationUserId(77).ok);
        ServiceLocator::reset();
        // setSink() hands back the sink it replaces, which TearDown restores. The lambda holds
        // `this`, so it must not stay installed beyond the fixture.
        previousSink = VarnToast::setSink([this](const ToastRequest& t) { toasts << t.text; });
        ServiceLocator::put(std::make_shared<QoHttp>());
        // The locator owns the service and `menu` is a plain pointer to it. A test that registers
        // another QoMenu has to set the pointer anew before using it again.
        menu = &ServiceLocator::put(std::make_shared<QoMenu>());
        // Reads the member on each call, so a test can switch trusteeship on halfway through.
        menu->user.isTrusteeship = [this] { return trusteeship; };
        // The three openers record the call and finish at once. Nothing is really opened, and the
        // order in `opened` is the order of the calls.
        menu->openVarnApp = [this](QString uri, std::optional<Value> args) -> QCoro::Task<void> {
            opened.push_back({uri, args, u"varn"_s});
            co_return;
        };
        menu->openWebApp = [this](QString uri) -> QCoro::Task<void> {
            opened.push_back({uri, std::nullopt, u"web"_s});
            co_return;
        };
        menu->openShellLink = [this](QString uri) -> QCoro::Task<void> {
            opened.push_back({uri, std::nullopt, u"shell"_s});
            co_return;
        };
        // One listener without an id and one for the history id: comparing the two counters shows
        // whether a change went to everyone or just to the recent entries.
        menu->addListener([this] { ++allNotes; });
        menu->addListener([this] { ++historyNotes; }, EMenuBuild::history);
    }
    // The sink goes first because it writes into this fixture, and the services are dropped while
    // the cache and the server still exist.
    void TearDown() override {
        VarnToast::setSink(previousSink);
        ServiceLocator::reset();
        EngineStatics::appCache.reset();
        platform::installSettings(platform::Settings());
        server->stop();
    }
    Value userFixture() const {
        QFile f(testsupport::fixturesDir() + u"/menu/user.json"_s);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return base::jsonDecode(QByteArrayView(f.readAll()));
    }
    // Waits for the whole build, history answer included, so recentMenus can be read straight
    // after it. menu->initMenu() is the form that does not wait.
    void init() { runTask(menu->initMenuAsync(userFixture())); }
    // at() throws for an unknown id, so a wrong id ends the test instead of yielding a null entry.
    MenuItemRef entry(std::int64_t id) { return menu->menuMap.at(id); }
    // Requests that change the stored history. rfind(prefix, 0) == 0 tests for a path that starts
    // with the prefix, and GETs are skipped so that the read made by each build does not count.
    std::vector<devserver::Received> storageWrites() const {
        std::vector<devserver::Received> out;
        for (const auto& r : server->received())
            if (r.path.rfind("/api/tessmar/v1/app_storage", 0) == 0 && r.method != "GET") out.push_back(r);
        return out;
    }
    // Saves are started without waiting; let them finish.
    void settle() {
        testsupport::spinUntil([&] { return menu->savesInFlight() == 0; });
        // Reports a wait that ended before the count reached zero. A fatal failure in a helper
        // leaves the helper alone, so the calling test still goes on.
        ASSERT_EQ(menu->savesInFlight(), 0);
    }
    static std::vector<std::int64_t> ids(const std::vector<MenuItemRef>& items) {
        std::vector<std::int64_t> out;
        for (const auto& i : items)
            out.push_back(i->id);
        return out;
    }

    // Declared before the store that lives in it: members are destroyed in reverse order, so the
    // store is closed before the directory is removed.
    QTemporaryDir data;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<platform::BoxStore> store;
    QStringList toasts;
    VarnToast::Sink previousSink;
    QoMenu* menu = nullptr;
    bool trusteeship = false;
    std::vector<Opened> opened;
    int allNotes = 0;
    int historyNotes = 0;
};

// Checks the plain records without a service or server: the defaults of an entry, what reading and
// writing JSON keeps, and the lookup of an icon code.
TEST(MenuRecords, ItemsHistoryAndPermissionForms) {
    MenuItemMap map;
    const auto display = MMenuItem::make(map, u"标题"_s);
    EXPECT_EQ(display->type, 1);
    EXPECT_EQ(display->id, 0);
    EXPECT_FALSE(display->openable);
    // The same id twice: the later entry takes the place of the earlier one in the map, so at(4)
    // must give the second.
    MMenuItem::make(map, u"a"_s, {.id = 4, .type = 2});
    const auto second = MMenuItem::make(map, u"b"_s, {.id = 4, .type = 2});
    EXPECT_EQ(map.at(4), second);
    EXPECT_TRUE(second->openable);

    const MUserHistory empty = MUserHistory::fromJson(Value::map());
    EXPECT_TRUE(empty.userHistory.isEmpty());
    EXPECT_TRUE(empty.userHistoryId.empty());
    EXPECT_FALSE(empty.id);
    MUserHistory h =
        MUserHistory::fromJson(base::jsonDecode(u"{\"id\":3,\"user_history\":[\"1\"],\"user_history_id\":[1,2]}"));
    EXPECT_EQ(h.id, 3);
    // The record id is read but not written back into the value. In a save it travels in the
    // request path instead, as in /app_storage/5.
    EXPECT_EQ(base::jsonEncode(h.toJson()), u"{\"user_history\":[\"1\"],\"user_history_id\":[1,2]}"_s);

    // A field missing from the input is still written, as a key holding null; contains() checks
    // the key itself and not just its value. In toString() the missing fields read "null".
    const PermissionInfo p = PermissionInfo::fromJson(Value::map({{u"permission_group_name"_s, u"n"_s}}));
    EXPECT_TRUE(p.toJson().get(u"permission_group_badge").isNull());
    EXPECT_TRUE(p.toJson().asMap()->contains(u"permission_group_badge"_s));
    EXPECT_EQ(p.toString(), u"n/null/null/null"_s);

    // 0xe600 is 58880. A key without a code and an entry without a key both give no code, rather
    // than 0.
    std::map<QString, std::int64_t> codes{{u"e600"_s, 58880}};
    const auto icon = MMenuItem::make(map, u"i"_s, {.iconKey = u"e600"_s});
    EXPECT_EQ(icon->iconCode(codes), 58880);
    EXPECT_FALSE(MMenuItem::make(map, u"j"_s, {.iconKey = u"nope"_s})->iconCode(codes));
    EXPECT_FALSE(display->iconCode(codes));
}

// The expected top level mixes groups and a leaf: 21 has no group above it, and the app centre
// later gathers it under 顶级分类.
TEST_F(Menu, TreeFromPermissionGroups) {
    init();
    // Empty groups, leaves without an address and entries without a parent id are left out.
    EXPECT_EQ(ids(menu->menus), (std::vector<std::int64_t>{1, 21, 3}));
    const auto& goods = *entry(1)->argChildren;
    // Kind 3 and child groups without an address are hidden; a child group with one keeps its own children.
    EXPECT_EQ(ids(goods), (std::vector<std::int64_t>{11, 12, 14}));
    EXPECT_EQ(ids(*entry(14)->argChildren), (std::vector<std::int64_t>{141}));
    EXPECT_EQ(entry(11)->parentId, 1);
    EXPECT_EQ(entry(11)->badgeTitle, u"新"_s);
    EXPECT_EQ(menu->permissions.size(), 13u);
    EXPECT_GE(allNotes, 2);
}

// A badge shows while its end lies ahead, its badge id is one that is shown, and the cache does
// not already hold its current badge key for this user.
TEST_F(Menu, BadgesShownAndClearedByTheSeenMarker) {
    init();
    // Shown: future end, badge id 3. Not shown: past end (12), badge id 1 (31).
    EXPECT_EQ(ids(menu->getShowBadgeAppList()), (std::vector<std::int64_t>{11}));
    // The last two parts are the user id and the entry id, so one user's marker does not hide the
    // badge from another.
    EXPECT_EQ(menu->seenBadgeKey(11), u"0-77-11"_s);
    // What is stored is the badge's own key, new-1, and not a mere flag. That is why a marker
    // holding another key, such as "older" below, no longer hides the badge.
    menu->markBadgeSeen(*entry(11));
    EXPECT_EQ(EngineStatics::appCache->get(u"0-77-11"_s), Value(u"new-1"_s));
    EXPECT_TRUE(menu->getShowBadgeAppList().empty());
    // Building again proves that the marker is read back from the cache; the check before it could
    // pass on the changed entry alone.
    init();
    EXPECT_TRUE(menu->getShowBadgeAppList().empty());
    // A new badge key shows again.
    ASSERT_TRUE(EngineStatics::appCache->put(u"0-77-11"_s, u"older"_s).ok);
    init();
    EXPECT_EQ(ids(menu->getShowBadgeAppList()), (std::vector<std::int64_t>{11}));
}

// A slow history answer for an earlier sign-in neither replaces the newer one's nor touches a replaced service.
TEST_F(Menu, ASlowHistoryOfAnEarlierBuildIsDropped) {
    // Runs the event loop for the full time. The test is about something that must not happen, so
    // there is no condition to wait for.
    const auto spin = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    ASSERT_TRUE(TqConfig::setOrganizationUserId(79).ok);
    // Started without waiting, so the request for user 79 is still open when the build for user 77
    // begins.
    menu->initMenu(userFixture());
    ASSERT_TRUE(TqConfig::setOrganizationUserId(77).ok);
    init();
    // Gives the late answer time to arrive. Without this the checks below could pass before there
    // was anything to drop.
    spin(700);
    EXPECT_EQ(ids(menu->recentMenus), (std::vector<std::int64_t>{21, 12}));
    EXPECT_EQ(menu->userHistory.id, 5);

    // The service goes while its request is under way; the answer arrives to nobody.
    ASSERT_TRUE(TqConfig::setOrganizationUserId(79).ok);
    menu->initMenu(userFixture());
    ServiceLocator::put(std::make_shared<QoHttp>());
    // The pointer moves to the new service, as the locator has let go of the old one. This service
    // is never built, so a recent entry in it could come from nowhere but the late answer.
    menu = &ServiceLocator::put(std::make_shared<QoMenu>());
    spin(700);
    EXPECT_TRUE(menu->recentMenus.empty());
}

TEST_F(Menu, HistoryLoadedTrimmedAndSaved) {
    init();
    // Unknown ids, 0 and repeats are dropped.
    EXPECT_EQ(ids(menu->recentMenus), (std::vector<std::int64_t>{21, 12}));
    // The string list is kept apart from the ids: it holds just 12, while 21 is among the recent
    // entries too, so those cannot come from this list alone.
    EXPECT_EQ(menu->userHistory.userHistory, QStringList{u"12"_s});
    EXPECT_EQ(menu->userHistory.id, 5);

    // init() has already notified both listeners, so the selection is measured from here.
    const int generalBefore = allNotes, historyBefore = historyNotes;
    runTask(menu->menuSelect(entry(11)));
    settle();
    EXPECT_EQ(ids(menu->recentMenus), (std::vector<std::int64_t>{11, 21, 12}));
    auto writes = storageWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].method, "PUT");
    EXPECT_EQ(writes[0].path, "/api/tessmar/v1/app_storage/5");
    const Value body = base::jsonDecode(QByteArrayView(writes[0].body.data(), qsizetype(writes[0].body.size())));
    // The value is JSON held in a string inside the JSON body, so it takes a second decoding. The
    // ids stand with the latest first.
    const Value stored = base::jsonDecode(body.get(u"app_storage_value").toString());
    EXPECT_EQ(base::jsonEncode(stored.get(u"user_history_id")), u"[11,21,12]"_s);
    EXPECT_EQ(historyNotes, historyBefore + 1) << "an entry added to recent entries rebuilds their group";
    EXPECT_EQ(allNotes, generalBefore) << "and nothing else";

    // Already first: nothing changes, nothing is saved.
    runTask(menu->menuSelect(entry(11)));
    settle();
    EXPECT_EQ(storageWrites().size(), 1u);
    // Moving an entry to the front removes its older place.
    runTask(menu->menuSelect(entry(12)));
    EXPECT_EQ(ids(menu->recentMenus), (std::vector<std::int64_t>{12, 11, 21}));

    // The save of the move has not been waited for yet, so settle() below covers both. Three
    // writes in all: 11 added, 12 moved to the front, the list cleared. Selecting 11 again added
    // none.
    menu->clearMenuHistory();
    settle();
    EXPECT_TRUE(menu->recentMenus.empty());
    EXPECT_EQ(storageWrites().size(), 3u);
}

// The saves and reads of the recent entries are requests the person did not make: with the platform gone they
// fail in the log, with no red toast over what the person opened.
TEST_F(Menu, RecentEntriesFailInTheLogNotInAToast) {
    init();
    // Declared before the override that refers to it, so it outlives the override at the end of
    // the test.
    RecordingNormUi ui;
    NormUiOverride installed(ui);
    // Emptied after the first build, so that the count below covers the failed save and the failed
    // read and nothing earlier.
    TqNorm::clearPrintLog();
    // Stopped after a first build that worked: entry 11 must exist before it can be selected.
    server->stop();
    runTask(menu->menuSelect(entry(11)));
    settle();
    init();
    // A toast can come by two ways, through the norm layer's UI or through the VarnToast sink from
    // SetUp, so both are checked.
    EXPECT_EQ(ui.countOf(u"toast"_s), 0);
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u", "_s).toStdString();
    // endsWith() gives a bool, which adds 1 for each log line that ends as a caught failure.
    int failures = 0;
    for (const auto& line : *TqNorm::printLogList())
        failures += base::textForm(line.log).endsWith(u"] -> catch!"_s);
    EXPECT_EQ(failures, 2) << "the save and the read, each once";
}

// User 80 has no stored record, so the first save creates one with POST. The id in its answer, 41,
// turns the next save into a PUT on that record.
TEST_F(Menu, FirstSaveTakesTheNewRecordId) {
    ASSERT_TRUE(TqConfig::setOrganizationUserId(80).ok);
    init();
    EXPECT_FALSE(menu->userHistory.id);
    EXPECT_TRUE(menu->recentMenus.empty());
    runTask(menu->menuSelect(entry(11)));
    // The first save must be answered before the second selection, or the service would not know
    // the id yet.
    settle();
    runTask(menu->menuSelect(entry(21)));
    settle();
    const auto writes = storageWrites();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].method, "POST");
    EXPECT_EQ(writes[1].method, "PUT");
    EXPECT_EQ(writes[1].path, "/api/tessmar/v1/app_storage/41");
}

// Unlike a request that fails outright, which stays in the log, an answer that cannot be read does
// raise a toast. The tree does not depend on the history and keeps its three top entries.
TEST_F(Menu, UnreadableHistoryTipsAndLeavesItEmpty) {
    ASSERT_TRUE(TqConfig::setOrganizationUserId(78).ok);
    init();
    EXPECT_TRUE(toasts.contains(u"获取用户历史信息失败"_s));
    EXPECT_TRUE(menu->recentMenus.empty());
    EXPECT_EQ(ids(menu->menus).size(), 3u);
}

TEST_F(Menu, SelectOpensEachKind) {
    init();
    runTask(menu->menuSelect(entry(11)));
    runTask(menu->menuSelect(entry(21)));
    runTask(menu->menuSelect(entry(141)));
    MenuItemMap display;
    // Without a type the entry gets type 1 and cannot be opened even though it has an address.
    // Four selections therefore leave three openings.
    const auto heading = MMenuItem::make(display, u"标题"_s, {.uri = u"nowhere"_s});
    runTask(menu->menuSelect(heading));
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].uri, u"goodsList"_s);
    ASSERT_TRUE(opened[0].arguments);
    // The argument values stay text: "1" is not turned into a number.
    EXPECT_EQ(base::jsonEncode(*opened[0].arguments), u"{\"x\":\"1\",\"y\":\"two\"}"_s);
    EXPECT_EQ(opened[1].uri, u"report"_s);
    EXPECT_FALSE(opened[1].arguments);
    EXPECT_EQ(opened[2].how, u"web"_s);
    EXPECT_EQ(opened[2].uri, u"qoapp://deep"_s);

    // Id 0 opens but is not recorded; trusteeship opens without recording.
    const auto before = ids(menu->recentMenus);
    const auto zero = MMenuItem::make(display, u"零"_s, {.uri = u"zero"_s, .type = 2});
    runTask(menu->menuSelect(zero));
    // Entry 12 is chosen on purpose. The selections above turned [21,12] into [141,21,11,12], so
    // 12 stands last and recording it would visibly change the order.
    trusteeship = true;
    runTask(menu->menuSelect(entry(12)));
    EXPECT_EQ(ids(menu->recentMenus), before);
    EXPECT_EQ(opened.size(), 5u);

    // Five openings came before, so these two land at 5 and 6. The scheme picks the opener: varn
    // goes to the shell link, https to the web.
    runTask(menu->openFromUrl(u"varn://app/x"_s));
    runTask(menu->openFromUrl(u"https://example.com/a"_s));
    EXPECT_EQ(opened[5].how, u"shell"_s);
    EXPECT_EQ(opened[6].how, u"web"_s);
}

// Values are percent-decoded: %22 and %5C become a quote and a backslash, which the JSON then
// escapes. A pair is split at its first "=", so e=a=b keeps a=b as the value, and an empty query
// gives an empty map rather than one blank key.
TEST(MenuQuery, ArgumentsOfAQuery) {
    const struct {
        const char16_t* query;
        const char16_t* json;
    } cases[] = {
        {u"a=1&b=2", u"{\"a\":\"1\",\"b\":\"2\"}"},
        {u"q=%22x%5C", u"{\"q\":\"\\\"x\\\\\"}"},
        {u"e=a=b", u"{\"e\":\"a=b\"}"},
        {u"", u"{}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::jsonEncode(QoMenu::queryArguments(QString::fromUtf16(c.query))), QString::fromUtf16(c.json))
            << QString::fromUtf16(c.query).toStdString();
}

TEST_F(Menu, HostMessages) {
    init();
    VarnTable table;
    menu->registerVarnCallback(table);
    // Looks the handler up by name and waits for its answer; at() throws if the name was never
    // registered.
    const auto send = [&](const char16_t* name, Value m) { return runTask(table.at(QString::fromUtf16(name))(m)); };
    // "report" is the address of entry 21 and 营销 is the title of a group, so types 0 and 1 each
    // find their key. Type 2, or no type at all, is answered with false even though the key
    // exists.
    EXPECT_EQ(
        send(u"wm_permission_request", Value::map({{u"permission_type"_s, 0}, {u"permission_key"_s, u"report"_s}})),
        Value(true));
    EXPECT_EQ(send(u"wm_permission_request", Value::map({{u"permission_type"_s, 1}, {u"permission_key"_s, u"营销"_s}})),
              Value(true));
    EXPECT_EQ(
        send(u"wm_permission_request", Value::map({{u"permission_type"_s, 2}, {u"permission_key"_s, u"report"_s}})),
        Value(false));
    EXPECT_EQ(send(u"wm_permission_request", Value::map({{u"permission_key"_s, u"report"_s}})), Value(false));

    // Twelve more after 21 and 12 make 14 recent entries, enough to see the default limit of 10.
    // The ids start at 1000 to keep clear of the fixture's own.
    for (int i = 0; i < 12; ++i) {
        MMenuItem::make(menu->menuMap, u"r"_s, {.id = 1000 + i, .type = 2});
        menu->recentMenus.push_back(menu->menuMap.at(1000 + i));
    }
    EXPECT_EQ(send(u"wm_user_history", Value::map()).asList()->size(), 10);
    EXPECT_EQ(send(u"wm_user_history", Value::map({{u"count"_s, 3}})).asList()->size(), 3);
    EXPECT_EQ(send(u"wm_user_history", Value::map({{u"user_menu"_s, true}})).asList()->size(), 0);

    const Value first = send(u"wm_user_history", Value::map()).at(0);
    EXPECT_EQ(first.get(u"id"), Value(21));
    // The menu value from the answer is sent back as it came, which shows that a receiver can open
    // an entry with what the history message gave it.
    send(u"wm_open_app_from_item", Value::map({{u"menu"_s, first.get(u"menu")}}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].uri, u"report"_s);
}

} // namespace

namespace {

// Checks the groups as data, without drawing them. Their order matters to the checks by index:
// welcome, top-level leaves, then one group for each menu group, with the recent group ahead of
// them when there is one.
TEST_F(Menu, CentreGroupsAndCountsByOrientation) {
    init();
    // With no recent entries that group is left out, so the welcome group stands first.
    menu->recentMenus.clear();

    const auto titles = [](const std::vector<AppCenterGroup>& groups) {
        QStringList out;
        for (const auto& g : groups)
            out << g.title;
        return out;
    };
    EXPECT_EQ(titles(appCenterGroups(*menu, 800, 600)),
              (QStringList{u"欢迎体验"_s, u"顶级分类"_s, u"商品"_s, u"营销"_s}));
    // Type 4 takes an entry out of its own group's tiles. The recent group still lists such
    // entries, as the cases below show with entries of type 4.
    entry(12)->type = 4;
    const auto groups = appCenterGroups(*menu, 800, 600);
    EXPECT_EQ(ids(groups[2].tiles), (std::vector<std::int64_t>{11, 14}));
    EXPECT_EQ(ids(groups[1].tiles), (std::vector<std::int64_t>{21}));

    // The limit is 11 when the view is wider than tall and 7 when it is taller: 15 entries show
    // 11, and 8 show 7. Counts at or below the limit show whole. The square case has 6, under both
    // limits.
    const struct {
        int width, height, recent, shown;
    } cases[] = {{800, 600, 10, 10}, {800, 600, 15, 11}, {600, 800, 7, 7}, {600, 800, 8, 7}, {600, 600, 6, 6}};
    for (const auto& c : cases) {
        menu->recentMenus.clear();
        for (int i = 0; i < c.recent; ++i)
            menu->recentMenus.push_back(MMenuItem::make(menu->menuMap, u"r"_s, {.id = 500 + i, .type = 4}));
        const auto g = appCenterGroups(*menu, c.width, c.height);
        ASSERT_EQ(g[0].kind, -2);
        EXPECT_TRUE(g[0].clearable);
        EXPECT_EQ(int(g[0].tiles.size()), c.shown) << c.width << "x" << c.height << " " << c.recent;
    }
}

// No colour gives opaque red, 0xFFFF0000, which is 4294901760 in decimal. Both decimal and 0x
// forms are read, and digits beyond 32 bits are cut off, so 0x1FF00FF00 becomes 0xFF00FF00. Text
// that is no number gives 0, not the default red.
TEST(AppCentre, BadgeColours) {
    EXPECT_EQ(appCenterBadgeColor(std::nullopt), 0xFFFF0000u);
    EXPECT_EQ(appCenterBadgeColor(u"4294901760"_s), 0xFFFF0000u);
    EXPECT_EQ(appCenterBadgeColor(u"0xFF00FF00"_s), 0xFF00FF00u);
    EXPECT_EQ(appCenterBadgeColor(u"0x1FF00FF00"_s), 0xFF00FF00u);
    EXPECT_EQ(appCenterBadgeColor(u"red"_s), 0u);
}

} // namespace

namespace {

TEST_F(Menu, CentreShowsItsGroups) {
    // User 80 has no history, so there is no recent group at first. The marker written before
    // init() hides the only badge, so there is no welcome group either.
    ASSERT_TRUE(TqConfig::setOrganizationUserId(80).ok);
    ASSERT_TRUE(EngineStatics::appCache->put(u"0-80-11"_s, u"new-1"_s).ok);
    init();
    kit::OffscreenHost host({800, 600});
    // This test opens a dialog, so the centre sits in a Navigator; tests without a dialog set it
    // as the root directly.
    host.setRoot(kit::make<kit::Navigator>(
        {.routes = {{u"/"_s, [](kit::BuildContext&) -> kit::WidgetRef { return std::make_shared<WAppCenter>(); }}}}));
    host.pumpAndSettle();
    QStringList texts;
    for (auto* e : host.findElementsOfType<kit::Text>())
        texts << static_cast<const kit::Text&>(e->widget()).props.data;
    for (const auto& t :
         {u"应用中心"_s, u"顶级分类"_s, u"商品"_s, u"营销"_s, u"商品列表"_s, u"子分组"_s, u"优惠券"_s, u"报表"_s})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    EXPECT_FALSE(texts.contains(u"欢迎体验"_s));
    EXPECT_FALSE(texts.contains(u"最近使用"_s));
    testsupport::expectMatchesReference(host.image(), testsupport::testsDir() + u"/host/app_centre.png"_s);

    // Opening an entry lists the recent group at once.
    runTask(menu->menuSelect(entry(21)));
    settle();
    host.pumpAndSettle();
    // The list still holds the texts of the first look and would otherwise mix them with the new
    // ones.
    texts.clear();
    for (auto* e : host.findElementsOfType<kit::Text>())
        texts << static_cast<const kit::Text&>(e->widget()).props.data;
    EXPECT_TRUE(texts.contains(u"最近使用"_s));
    EXPECT_TRUE(texts.contains(u"清空"_s));

    // Emptying asks first; a tap beside the dialog and 取消 close it alike, and only 确定 empties.
    const kit::Offset at = host.globalRect(kit::valueKey(u"appCentreClear")).center();
    const auto asks = [&host] {
        for (auto* e : host.findElementsOfType<kit::Text>())
            if (static_cast<const kit::Text&>(e->widget()).props.data == u"确定要清空最近使用记录吗？"_s) return true;
        return false;
    };
    // The order matters: confirm empties the list, while the first two must leave it filled so
    // that the button is still there for the next round.
    for (const char* close : {"beside", "cancel", "confirm"}) {
        SCOPED_TRACE(close);
        host.tap(at);
        host.pumpAndSettle();
        ASSERT_TRUE(asks());
        // The dialog opens with the focus on 取消: Enter answers it without a Tab first.
        const kit::FocusNode* focused = host.services().focusManager().primaryFocus();
        ASSERT_TRUE(focused && focused->rectOf && focused->rectOf());
        EXPECT_TRUE(host.globalRect(kit::valueKey(u"appCentreClearCancel"_s)).contains(focused->rectOf()->center()));
        // std::string makes this compare the characters; two plain char pointers would be compared
        // by address.
        if (close == std::string("beside"))
            host.tap({4, 4});
        else
            host.tapKey(
                kit::valueKey(close == std::string("cancel") ? u"appCentreClearCancel"_s : u"appCentreClearConfirm"_s));
        host.pumpAndSettle();
        // Confirming starts a save of the emptied list, which has to finish before the test ends.
        settle();
        EXPECT_FALSE(asks());
        EXPECT_EQ(menu->recentMenus.empty(), close == std::string("confirm"));
    }
    // Replacing the root closes the centre, which takes its listeners off the menu service while
    // that service still exists.
    host.setRoot(kit::make<kit::SizedBox>());
}

} // namespace

namespace {

// The group list shows its scroll bar from the first frame, before any scrolling, and it follows the list.
TEST_F(Menu, CentreShowsItsScrollBar) {
    init();
    // Small enough that the groups do not fit, so there is something to scroll.
    kit::OffscreenHost host({320, 240});
    host.setRoot(std::make_shared<WAppCenter>());
    host.pumpAndSettle();
    // The thumb's grey along the right edge, below the search strip.
    const auto thumbRows = [&host] {
        std::vector<int> rows;
        // Column 317 lies just inside the right edge of the 320-wide view. A row counts as thumb
        // when its red part is below 200, so the first row in the list is the thumb's top within
        // the range looked at.
        for (int y = 100; y < 232; ++y)
            if (host.pixel(317, y).red() < 200) rows.push_back(y);
        return rows;
    };
    const auto before = thumbRows();
    ASSERT_FALSE(before.empty());
    host.scroll({160, 180}, {0, 200});
    host.pumpAndSettle();
    const auto after = thumbRows();
    ASSERT_FALSE(after.empty());
    EXPECT_GT(after.front(), before.front());
    host.setRoot(kit::make<kit::SizedBox>());
}

TEST_F(Menu, CentreMessagesAnswerFromTheMenu) {
    // Entry 11 draws its glyph from this code; entry 12 has none and falls back to the
    // broken-image icon below.
    menu->iconCodes[u"e601"_s] = 0xe601;
    init();
    ServiceLocator::put(std::make_shared<QoVarn>());
    QoVarn::it().varnRegisterCallback();
    const auto send = [](Value m) { return runTask(QoVarn::it().varnCallback({std::move(m)})); };
    const auto msg = [](const char16_t* name) { return Value::map({{u"msg"_s, QString::fromUtf16(name)}}); };

    // The answer is the number of entries with a badge to show: entry 11 alone here, and 8 at the
    // end of the test, when seven more have been added.
    EXPECT_EQ(send(msg(u"wm_app_center_tips_update")), Value(1));
    const auto iconOf = [&](Value appId) {
        Value m = msg(u"wm_app_center_get_item_icon");
        // Without an id the key is left out altogether, which covers a message that names no
        // entry.
        if (!appId.isNull()) m.asMap()->insert(u"appId"_s, appId);
        // The answer is held: the icon lives inside it.
        const Value answer = send(m);
        const auto* icon = IconValue::from(answer);
        return icon ? std::optional(icon->icon) : std::nullopt;
    };
    // A second-level entry by id: its glyph, or the broken-image icon without one; no entry, no icon.
    EXPECT_EQ(iconOf(Value(11)), (kit::IconData{0xe601, u"tqicons"_s, {}, false}));
    EXPECT_EQ(iconOf(Value(12)), kit::IconData::material(0xe3ad));
    EXPECT_FALSE(iconOf(Value(1)));
    EXPECT_FALSE(iconOf(Value()));

    // The answer is kept in a variable for the same reason as the icon above: `centre` points into
    // it.
    const Value centreView = send(msg(u"wm_view_app_center"));
    const auto* centre = centreView.asObject<WidgetHandle>();
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(dynamic_cast<const WAppCenter*>(centre->widget.get()));

    // The tips view lists the badge entries and plays only while shown.
    EXPECT_EQ(send(msg(u"wm_app_center_play_animation")), Value());
    const Value tipsView = send(msg(u"wm_app_center_get_item_widget"));
    const auto* tips = tipsView.asObject<WidgetHandle>();
    ASSERT_NE(tips, nullptr);
    const auto* view = dynamic_cast<const AppCenterTipsAnimation*>(tips->widget.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->children.size(), 1u);
    kit::OffscreenHost host({300, 300});
    host.setRoot(kit::make<kit::Center>({.child = tips->widget}));
    host.pumpAndSettle();
    QStringList texts;
    for (auto* e : host.findElementsOfType<kit::Text>())
        texts << static_cast<const kit::Text&>(e->widget()).props.data;
    EXPECT_EQ(texts, QStringList{u"商品列表"_s});
    // The same message was answered before the view existed. Now the view is mounted, so it
    // reaches a state that can play.
    send(msg(u"wm_app_center_play_animation"));
    // A single frame, because pumpAndSettle() would let the animation run on and the value would
    // no longer be 180.
    host.pump();
    EXPECT_DOUBLE_EQ(kAppCenterTipsAnimationState()->currentState()->value(), 180);
    host.setRoot(kit::make<kit::SizedBox>());
    host.pumpAndSettle();

    // At most five entries fly in.
    for (int i = 0; i < 7; ++i)
        entry(1)->argChildren->push_back(
            MMenuItem::make(menu->menuMap, u"新"_s, {.id = 600 + i, .type = 2, .badgeShow = true}));
    // Group 1 now has eight entries with a badge. The view takes five of them, while the count in
    // the message below still gives all eight.
    const Value moreView = send(msg(u"wm_app_center_get_item_widget"));
    const auto* more = moreView.asObject<WidgetHandle>();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(dynamic_cast<const AppCenterTipsAnimation&>(*more->widget).children.size(), 5u);
    EXPECT_EQ(send(msg(u"wm_app_center_tips_update")), Value(8));
}

// A tap on the tile goes through the whole path: it stores the marker, clears the badge on the
// entry and opens it.
TEST_F(Menu, TappingABadgeTileMarksItSeenOnceAndOpensIt) {
    init();
    kit::OffscreenHost host({800, 600});
    host.setRoot(std::make_shared<WAppCenter>());
    host.pumpAndSettle();
    // The welcome group lists the entry first.
    const auto tile = kit::valueKey(u"appCentreTile11"_s);
    host.tapKey(tile);
    host.pumpAndSettle();
    settle();
    EXPECT_EQ(EngineStatics::appCache->get(u"0-77-11"_s), Value(u"new-1"_s));
    // badgeShow is optional; value_or(true) makes an unset flag fail, so the tap must have set it
    // to false.
    EXPECT_FALSE(entry(11)->badgeShow.value_or(true));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].uri, u"goodsList"_s);

    // A second tap opens again but leaves the marker alone.
    ASSERT_TRUE(EngineStatics::appCache->put(u"0-77-11"_s, u"changed"_s).ok);
    // The marker was overwritten just before. If the tap marked the entry again, new-1 would come
    // back in place of "changed".
    host.tapKey(tile);
    host.pumpAndSettle();
    settle();
    EXPECT_EQ(EngineStatics::appCache->get(u"0-77-11"_s), Value(u"changed"_s));
    EXPECT_EQ(opened.size(), 2u);
    host.setRoot(kit::make<kit::SizedBox>());
}

TEST_F(Menu, AnEntryAddedToRecentEntriesRebuildsOnlyTheirGroup) {
    init();
    ASSERT_FALSE(menu->recentMenus.empty());
    kit::OffscreenHost host({800, 600});
    host.setRoot(std::make_shared<WAppCenter>());
    host.pumpAndSettle();
    // The same entry has the same key in each group that shows it, so this counts the groups in
    // which it is currently drawn.
    const auto tilesOf = [&host](std::int64_t id) {
        const QString key = u"appCentreTile"_s + QString::number(id);
        int n = 0;
        for (auto* e : host.findElementsOfType<WMenuItem>())
            n += kit::keysEqual(e->widget().key(), kit::valueKey(key)) ? 1 : 0;
        return n;
    };
    // The recent group comes first in the centre, so the first tile found is its first entry.
    const auto firstRecent = [&host] {
        auto tiles = host.findElementsOfType<WMenuItem>();
        return tiles.empty() ? QString()
                             : static_cast<const WMenuItem&>(tiles.front()->widget()).props.text.value_or(QString());
    };
    const int before = tilesOf(11);
    ASSERT_GE(before, 1) << "the welcome group lists the entry";

    host.tapKey(kit::valueKey(u"appCentreTile11"_s));
    host.pumpAndSettle();
    settle();
    EXPECT_EQ(firstRecent(), entry(11)->text) << "the recent group shows the entry first at once";
    // The tap added a recent tile but sent no general update, so the welcome tile is still drawn.
    // Starting from 2, the count runs 2, 3 and, after notify() below, 2 again.
    EXPECT_EQ(tilesOf(11), before + 1) << "the welcome group waits for the next general update";

    menu->notify();
    host.pumpAndSettle();
    EXPECT_EQ(tilesOf(11), before) << "a seen badge leaves the welcome group";
    EXPECT_EQ(firstRecent(), entry(11)->text);
    host.setRoot(kit::make<kit::SizedBox>());
}

// The centre resized and scrolled to either end, step after step, draws what a centre shown afresh at that size and
// end draws: every group's header over its own tiles, none missing or left where an earlier size put it.
TEST_F(Menu, TheCentreResizedAndScrolledShowsWhatAFreshOneShows) {
    init();
    ASSERT_FALSE(menu->recentMenus.empty());
    constexpr double kEnd = 1e5, kTop = -1e5;
    // Wheel turns far enough to reach an end: the view stops there.
    const auto scrollTo = [](kit::OffscreenHost& host, kit::Size size, double towards) {
        host.scroll({size.width / 2, size.height / 2}, {0, towards});
        host.pumpAndSettle();
    };
    // Draws the expected picture in a host of its own that has never had another size. It reads
    // the same menu service, so the content is the same and just the layout's past differs.
    const auto fresh = [&](kit::Size size, double end) {
        kit::OffscreenHost host(size);
        host.setRoot(std::make_shared<WAppCenter>());
        host.pumpAndSettle();
        scrollTo(host, size, end);
        // Both pictures are brought to one format without alpha, so that the comparison sees
        // colours alone.
        QImage image = host.image().convertToFormat(QImage::Format_RGB32);
        host.setRoot(kit::make<kit::SizedBox>());
        return image;
    };
    struct Step {
        kit::Size size;
        double end;
    };
    // Large to small and back, at either end; at the end of a small view that then grows, the end moves up.
    const std::vector<Step> steps{{{1000, 700}, kTop}, {{400, 300}, kTop},  {{400, 300}, kEnd}, {{1000, 700}, kEnd},
                                  {{400, 300}, kEnd},  {{1000, 700}, kTop}, {{320, 480}, kEnd}, {{800, 600}, kEnd},
                                  {{800, 600}, kTop},  {{320, 480}, kTop},  {{1000, 700}, kTop}};
    // The small view scrolls: its ends differ.
    const QImage smallEnd = fresh({400, 300}, kEnd);
    // If both ends looked alike, the steps below would pass without proving anything about
    // scrolling. More than a twentieth of the picture must differ.
    EXPECT_GT(testsupport::differingShare(fresh({400, 300}, kTop), smallEnd, 0), 0.05);
    // One host goes through all the steps, so whatever an earlier size or scroll position leaves
    // behind is carried into the next comparison.
    kit::OffscreenHost host(steps.front().size);
    host.setRoot(std::make_shared<WAppCenter>());
    host.pumpAndSettle();
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.size.width << "x" << step.size.height
                                        << (step.end == kEnd ? " at the end" : " at the top"));
        // The new size is laid out before the wheel turns, because the end of the list depends on
        // the size.
        host.setSize(step.size);
        host.pumpAndSettle();
        scrollTo(host, step.size, step.end);
        const QImage shown = host.image().convertToFormat(QImage::Format_RGB32);
        const QImage expected = fresh(step.size, step.end);
        EXPECT_EQ(testsupport::differingShare(shown, expected, 0), 0.0);
        // Stops at the first step that differs and keeps its two pictures, which later steps would
        // otherwise overwrite.
        if (HasFailure()) {
            shown.save(QDir::temp().filePath(u"app_centre_resized.png"_s));
            expected.save(QDir::temp().filePath(u"app_centre_fresh.png"_s));
            break;
        }
    }
    EXPECT_TRUE(host.errors().empty());
    host.setRoot(kit::make<kit::SizedBox>());
}

// `account` is made once, before any QoUser is registered, and its answer still follows what
// happens later, so it looks the user up at each call. No user service, or one without the
// information, counts as no trusteeship.
TEST_F(Menu, TrusteeshipComesFromTheAccount) {
    MenuUserAccess account = MenuUserAccess::fromAccount();
    EXPECT_FALSE(account.isTrusteeship());
    auto& user = ServiceLocator::put(std::make_shared<QoUser>());
    EXPECT_FALSE(account.isTrusteeship());
    user.info = Value::map({{u"snsapi"_s, u"snsapi_trusteeship"_s}});
    EXPECT_TRUE(account.isTrusteeship());
}

} // namespace

namespace {

// Replacing the menu service while the centre is shown: closing the centre takes its listeners off the service
// it registered with (or of none when that one is gone) and leaves the new service's listeners alone.
TEST_F(Menu, ClosingTheCentreAfterTheServiceIsReplacedRemovesFromTheOldOne) {
    for (const bool keepOld : {true, false}) {
        SCOPED_TRACE(keepOld ? "old service kept" : "old service gone");
        // The test holds its own reference, so replacing the service in the locator does not end
        // it. That lets the loop choose whether the old one survives.
        auto first = std::make_shared<QoMenu>();
        ServiceLocator::put(first);
        // The history has to be loaded, because the recent group must be on screen to add its
        // listener to the centre's.
        runTask(first->initMenuAsync(userFixture()));
        ASSERT_FALSE(first->recentMenus.empty());
        kit::OffscreenHost host({800, 600});
        host.setRoot(std::make_shared<WAppCenter>());
        host.pumpAndSettle();
        ASSERT_GE(first->listenerCount(), 2u) << "the centre and its recent group listen";

        auto second = std::make_shared<QoMenu>();
        ServiceLocator::put(second);
        int reached = 0;
        // Plain listeners to be harmed: a removal aimed at the wrong service would bring the count
        // below 4.
        for (int i = 0; i < 4; ++i)
            second->addListener([&reached] { ++reached; });
        // The locator already holds the second service, so this lets go of the test's hold on the
        // first before the centre is closed.
        if (!keepOld) first.reset();
        host.setRoot(kit::make<kit::SizedBox>());
        host.pumpAndSettle();

        if (first) {
            EXPECT_EQ(first->listenerCount(), 0u);
        }
        EXPECT_EQ(second->listenerCount(), 4u);
        // Counting the calls as well shows that the four listeners are still reached, each once,
        // and not merely still listed.
        second->notify();
        EXPECT_EQ(reached, 4);
    }
}

} // namespace
