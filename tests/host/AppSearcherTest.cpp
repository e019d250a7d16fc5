/*
 * Tests the application searcher at three levels: pure matching and JSON records, the model's
 * search passes, and the page itself. For the passes a fake merchant API records each request and
 * leaves it open until the case answers it, so replies can arrive late or after a newer query. The
 * page tests run against a local server and check both what is shown and which requests came in.
 * Settings, search types, services and the cache are global, so the fixtures set them up afresh
 * and clear them afterwards.
 */
#include "StandIn.h"
#include "base/Json.h"
#include "engine/TqConfig.h"
#include "engine/VarnInit.h"
#include "engine/VarnToast.h"
#include "host/services/QoHttp.h"
#include "host/services/QoMenu.h"
#include "host/services/QoUser.h"
#include "host/widgets/WAppCenter.h"
#include "host/widgets/WAppSearcher.h"
#include "host/widgets/WAppSearcherModel.h"
#include "host/widgets/WSearcherBoxEx.h"
#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Navigator.h"
#include "kit/text/TextEditing.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/Text.h"
#include "norm/TqNorm.h"
#include "platform/Box.h"
#include "platform/Settings.h"
#include "support/Fixtures.h"
#include "support/ImageCompare.h"
#include "support/RunTask.h"
#include "support/SpinUntil.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

#include <ranges>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using testing_support::runTask;

namespace {

MenuItemRef entryOf(MenuItemMap& map, std::int64_t id, const QString& text, std::int64_t type,
                    std::vector<MenuItemRef> children = {}) {
    std::optional<std::vector<MenuItemRef>> kids;
    // A menu without children is passed as absent rather than as an empty list.
    if (!children.empty()) kids = std::move(children);
    return MMenuItem::make(map, text, {.id = id, .type = type, .argChildren = std::move(kids)});
}

// Keeps the order, so a comparison also checks the order of the results.
std::vector<std::int64_t> idsOf(const std::vector<MenuItemRef>& items) {
    std::vector<std::int64_t> out;
    for (const auto& i : items)
        out.push_back(i->id);
    return out;
}

// A goods entry with two children and a folder under it, a folder of marketing entries and a report.
std::vector<MenuItemRef> sampleMenus(MenuItemMap& map) {
    const auto deep = entryOf(map, 41, u"商品深层"_s, 2);
    return {entryOf(map, 1, u"商品"_s, 2,
                    {entryOf(map, 11, u"商品列表"_s, 2), entryOf(map, 12, u"商品隐藏"_s, 3),
                     entryOf(map, 13, u"商品分组"_s, 1, {deep})}),
            entryOf(map, 2, u"营销"_s, 1, {entryOf(map, 21, u"商品券"_s, 2), entryOf(map, 22, u"Coupon"_s, 2)}),
            entryOf(map, 3, u"报表"_s, 4)};
}

TEST(AppSearcherMatching, TopLevelEntriesAndTheirChildrenByPlainSubstring) {
    MenuItemMap map;
    const auto menus = sampleMenus(map);
    struct Case {
        QString text;
        std::vector<std::int64_t> ids;
    };
    // For the empty text, 12 is left out as hidden, 2 and 13 as folders, and 41 for its depth.
    // Folder 2 is not listed itself, yet its children 21 and 22 are. Matching respects case and
    // does not trim the text.
    const Case cases[] = {
        // Every text contains the empty one: all entries that are neither folders nor hidden.
        {u""_s, {1, 11, 21, 22, 3}},
        // Menu order, each parent before its children.
        {u"商品"_s, {1, 11, 21}},
        {u"Coupon"_s, {22}},
        {u"coupon"_s, {}},
        {u" 商品"_s, {}},
        // Nothing deeper than a direct child.
        {u"深层"_s, {}},
        // Hidden entries and folders.
        {u"隐藏"_s, {}},
        {u"分组"_s, {}},
        {u"营销"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(matchLocalMenus(menus, c.text)), c.ids) << c.text.toStdString();
}

TEST(AppSearcherRecords, GroupsItemsTypesAndLabels) {
    platform::Settings s;
    // The labels depend on these hosts, so the settings have to be installed before label() is
    // called.
    s.set(QLatin1String(platform::keys::docsHost), u"docs.example.test"_s);
    s.set(QLatin1String(platform::keys::platformDomain), u"example.test"_s);
    platform::installSettings(s);

    // Only the first of the four elements has both a name and an address. The other two objects
    // and the bare number are skipped without failing the whole group.
    const MSearchMenu group = MSearchMenu::fromJson(base::jsonDecode(
        uR"({"name":"文档","result":[{"name":"a","url":"varn://a","app_name":"应用"},{"name":"no url"},{"url":"x"},5]})"));
    EXPECT_EQ(group.name, u"文档"_s);
    ASSERT_EQ(group.items.size(), 1u);
    EXPECT_EQ(group.items[0].appName, u"应用"_s);
    EXPECT_TRUE(group.items[0].appid.isEmpty());
    // A missing result list counts as an empty one, while a missing name stays absent.
    EXPECT_TRUE(MSearchMenu::fromJson(base::jsonDecode(uR"({"name":"x"})")).items.empty());
    EXPECT_FALSE(MSearchMenu::fromJson(base::jsonDecode(uR"({"result":[]})")).name);

    const MSearchType type = MSearchType::fromJson(base::jsonDecode(uR"({"id":2,"search_type_name":"文档"})"));
    EXPECT_EQ(type.id, 2);
    EXPECT_EQ(type.text, u"文档"_s);
    EXPECT_FALSE(MSearchType::fromJson(Value::map()).text);

    struct Case {
        std::optional<QString> appName;
        QString url;
        QString label;
    };
    // A non-empty application name wins; otherwise the address's host decides. The documentation
    // host also lies under the platform domain, so it has to be tested first to get its own label.
    // A foreign or unreadable address is shown as it is.
    const Case cases[] = {
        {u"商品管家"_s, u"http://docs.example.test/a"_s, u"商品管家"_s},
        {u""_s, u"http://docs.example.test/a"_s, u"塔默手册"_s},
        {std::nullopt, u"https://shop.example.test/x"_s, u"塔默网站"_s},
        {std::nullopt, u"https://elsewhere.test/x"_s, u"https://elsewhere.test/x"_s},
        {std::nullopt, u"not an address"_s, u"not an address"_s},
        {std::nullopt, u"http://[broken"_s, u"http://[broken"_s},
    };
    for (const auto& c : cases) {
        const MSearchMenuItem item{u"n"_s, {}, c.appName, c.url};
        EXPECT_EQ(item.label(), c.label) << c.url.toStdString();
    }
    // The settings are global, so the default ones are put back for the cases that follow.
    platform::installSettings(platform::Settings());
}

// The merchant API held in the test's hand: every call waits until the test answers it, except those of a path
// answered at once.
struct MerchantCall {
    QString path;
    Value query;
    QoHttpGetOptions options;
    base::Completer<Value> answer;
};

// Holds the calls in the order they were made. A path entered in the immediate map is answered
// during the call itself.
struct FakeMerchant {
    std::vector<std::shared_ptr<MerchantCall>> calls;
    std::map<QString, Value> immediate;

    std::vector<std::shared_ptr<MerchantCall>> of(const QString& path) const {
        std::vector<std::shared_ptr<MerchantCall>> out;
        for (const auto& c : calls)
            if (c->path == path) out.push_back(c);
        return out;
    }
};

// The parameters are taken by value because the coroutine lives on after the calling expression
// has ended. The fake is only pointed to, so it must outlive the open calls.
QCoro::Task<Value> fakeMerchantGet(FakeMerchant* fake, QString path, Value query, QoHttpGetOptions options) {
    // Each request gets an answer of its own, so two requests to one path can be completed in any
    // order.
    auto call = std::make_shared<MerchantCall>(MerchantCall{path, query, options, {}});
    fake->calls.push_back(call);
    if (const auto it = fake->immediate.find(path); it != fake->immediate.end()) call->answer.complete(it->second);
    // The coroutine awaits its own copy of the completer; completing the one in the recorded call
    // wakes it.
    const base::Completer<Value> answer = call->answer;
    co_return co_await answer;
}

// Each named group gets one item, and the groups without items come after them.
Value groupsNamed(const QStringList& names, const QStringList& emptyOnes = {}) {
    Value list = Value::list();
    for (const QString& n : names)
        list.asList()->append(Value::map(
            {{u"name"_s, n},
             {u"result"_s, Value::list({Value::map({{u"name"_s, n + u"项"_s}, {u"url"_s, u"varn://"_s + n}})})}}));
    for (const QString& n : emptyOnes)
        list.asList()->append(Value::map({{u"name"_s, n}, {u"result"_s, Value::list()}}));
    return list;
}

// Suggestions arrive as rows under a "data" key, the shape the model reads them from.
Value suggestionPage(const QStringList& texts) {
    Value rows = Value::list();
    for (const QString& t : texts)
        rows.asList()->append(Value::map({{u"search_text_content"_s, t}}));
    return Value::map({{u"data"_s, rows}, {u"current_page"_s, 1}});
}

QStringList namesOf(const std::vector<MSearchMenu>& groups) {
    QStringList out;
    for (const auto& g : groups)
        out << g.name.value_or(QString());
    return out;
}

// Runs the model without a page. Answering a call resumes the waiting pass at once, so the cases
// can check the model in the line after complete().
class Passes : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<platform::BoxStore>(data.path());
        EngineStatics::appCache = store->open(u"zeVided"_s, nullptr);
        ASSERT_TRUE(EngineStatics::appCache);
        // The kind of organisation decides whether the model goes online: "merchant" does, while
        // "agent" searches only locally.
        ASSERT_TRUE(TqConfig::setOrganizationKey(u"merchant"_s).ok);
        ServiceLocator::reset();
        menu = &ServiceLocator::put(std::make_shared<QoMenu>());
        menu->menus = sampleMenus(menu->menuMap);
        ServiceLocator::put(std::make_shared<QoUser>()).token = u"t-passes"_s;
        kSearchTypes().clear();
        // The ids 7 and 8 differ from 1, the id used when no types are loaded, so a query shows
        // which of the two it took.
        fake.immediate[u"search_type"_s] =
            base::jsonDecode(uR"([{"id":7,"search_type_name":"小程序"},{"id":8,"search_type_name":"文档"}])");
        model = WAppSearcherModel::create();
        // Replaces the model's only way to the network; the pointer to the fake stays valid as
        // long as the fixture.
        model->get = [this](QString path, Value query, QoHttpGetOptions options) {
            return fakeMerchantGet(&fake, std::move(path), std::move(query), std::move(options));
        };
        // What a user could have seen at any moment.
        model->changed = [this] {
            mostGroupsShown = std::max(mostGroupsShown, model->remoteResults.size());
            for (const QString& s : model->suggestions)
                if (!suggestionsShown.contains(s)) suggestionsShown << s;
        };
    }
    void TearDown() override {
        // A real request always ends, with an answer or a failure: the calls a case left open end here, and the
        // passes waiting on them with them, instead of holding the model to the end of the run.
        for (std::size_t i = 0; i < fake.calls.size(); ++i)
            fake.calls[i]->answer.complete(Value());
        // The hook captures the fixture, so it is cut before the fixture goes, in case something
        // still holds the model.
        model->changed = nullptr;
        kSearchTypes().clear();
        ServiceLocator::reset();
        EngineStatics::appCache.reset();
    }
    // Starts the pass without waiting for it, so the case goes on while requests are open and can
    // look at the state in between.
    void pass(const QString& text, bool online = false) { TqNorm::spawn(model->onValueChanged(text, online)); }
    std::shared_ptr<MerchantCall> last(const QString& path) const {
        const auto calls = fake.of(path);
        return calls.empty() ? nullptr : calls.back();
    }

    // Declared before the store, and so destroyed after it: the directory is removed only when the
    // store is closed.
    QTemporaryDir data;
    std::unique_ptr<platform::BoxStore> store;
    QoMenu* menu = nullptr;
    FakeMerchant fake;
    std::shared_ptr<WAppSearcherModel> model;
    std::size_t mostGroupsShown = 0;
    QStringList suggestionsShown;
};

TEST_F(Passes, AnEditMatchesLocallyAndFetchesSuggestions) {
    pass(u"商品"_s);
    // Local matching is done before any answer has come in.
    EXPECT_EQ(idsOf(model->localResults), (std::vector<std::int64_t>{1, 11, 21}));
    ASSERT_EQ(fake.of(u"search_type"_s).size(), 1u);
    const auto fetch = last(u"search_text"_s);
    ASSERT_TRUE(fetch);
    EXPECT_EQ(fetch->query.get(u"keyword"), Value(u"商品"_s));
    EXPECT_EQ(fetch->query.get(u"simple"), Value(1));
    // 7 is the id of the first type, the one selected at the start.
    EXPECT_EQ(fetch->query.get(u"search_text_type_id"), Value(7));
    EXPECT_EQ(fetch->query.get(u"token"), Value(u"t-passes"_s));
    EXPECT_EQ(fetch->query.get(u"appid"),
              Value(platform::settings().value(QLatin1String(platform::keys::overviewAppId))));
    EXPECT_EQ(fetch->options.paginateType, EPaginateType::pageDeail);
    EXPECT_EQ(fetch->options.currentPage, 1);
    EXPECT_EQ(fetch->options.perPage, 5);
    EXPECT_EQ(fetch->options.router, u"apps_overview"_s);
    EXPECT_EQ(fetch->options.version, u"v1"_s);
    EXPECT_EQ(fetch->options.host, platform::settings().merchantHost(false));
    fetch->answer.complete(suggestionPage({u"商品上架"_s, u"商品分类"_s}));
    EXPECT_EQ(model->suggestions, (QStringList{u"商品上架"_s, u"商品分类"_s}));
    // An edit alone asks only for suggestions; results need an online search.
    EXPECT_TRUE(fake.of(u"search"_s).empty());
    EXPECT_FALSE(model->remotePending);
    EXPECT_FALSE(model->suggestPending);

    // The same text again without an online search does nothing; the types stay loaded.
    const auto before = fake.calls.size();
    pass(u"商品"_s);
    // The count of all calls is compared, so neither suggestions nor types may be fetched again.
    EXPECT_EQ(fake.calls.size(), before);

    // An answer without a "data" list gives no suggestions.
    pass(u"商"_s);
    last(u"search_text"_s)->answer.complete(Value::map({{u"rows"_s, Value::list()}}));
    EXPECT_TRUE(model->suggestions.isEmpty());
    EXPECT_EQ(fake.of(u"search_type"_s).size(), 1u);
}

TEST_F(Passes, AnOnlineSearchShowsGroupsAndHidesSuggestions) {
    pass(u"商品"_s);
    last(u"search_text"_s)->answer.complete(suggestionPage({u"商品上架"_s}));
    // The text has not changed, but asking for an online search still starts a pass.
    pass(u"商品"_s, true);
    EXPECT_TRUE(model->suggestions.isEmpty());
    // The online pass asks for no suggestions of its own.
    EXPECT_EQ(fake.of(u"search_text"_s).size(), 1u);
    const auto search = last(u"search"_s);
    ASSERT_TRUE(search);
    EXPECT_EQ(search->query.get(u"keyword"), Value(u"商品"_s));
    EXPECT_EQ(search->query.get(u"search_type_id"), Value(7));
    EXPECT_EQ(search->options.paginateType, EPaginateType::only);
    EXPECT_TRUE(model->searching);
    search->answer.complete(groupsNamed({u"小程序"_s, u"文档"_s}, {u"解决方案"_s}));
    EXPECT_FALSE(model->searching);
    // The group without items is left out, and the others keep the order of the answer.
    EXPECT_EQ(namesOf(model->remoteResults), (QStringList{u"小程序"_s, u"文档"_s}));

    // Another type searches the same text again with its id.
    model->changeSearchType(1);
    // The old groups go before the new answer has arrived, so results of another type are not left
    // standing.
    EXPECT_TRUE(model->remoteResults.empty());
    const auto second = last(u"search"_s);
    ASSERT_NE(second, search);
    EXPECT_EQ(second->query.get(u"search_type_id"), Value(8));
    second->answer.complete(groupsNamed({u"文档"_s}));
    EXPECT_EQ(namesOf(model->remoteResults), (QStringList{u"文档"_s}));

    // Any edit after it empties the results and fetches suggestions for the new text.
    pass(u"商品券"_s);
    EXPECT_TRUE(model->remoteResults.empty());
    EXPECT_EQ(last(u"search_text"_s)->query.get(u"keyword"), Value(u"商品券"_s));
    // The chosen type also applies to the suggestions, which now carry 8 instead of 7.
    EXPECT_EQ(last(u"search_text"_s)->query.get(u"search_text_type_id"), Value(8));
    EXPECT_EQ(fake.of(u"search"_s).size(), 2u);
}

TEST_F(Passes, ASlowAnswerAfterANewerQueryIsDropped) {
    pass(u"商品"_s, true);
    const auto slow = last(u"search"_s);
    ASSERT_TRUE(slow);
    // The newer pass matches locally at once and waits for the older remote stage.
    pass(u"商品券"_s);
    EXPECT_EQ(idsOf(model->localResults), (std::vector<std::int64_t>{21}));
    EXPECT_TRUE(fake.of(u"search_text"_s).empty());
    slow->answer.complete(groupsNamed({u"小程序"_s}));
    // The peak of 0 proves that the outdated groups were not shown even briefly.
    EXPECT_EQ(mostGroupsShown, 0u);
    EXPECT_TRUE(model->remoteResults.empty());
    EXPECT_FALSE(model->searching);

    // Suggestions too: those of the older text never show under the newer one.
    const auto olderFetch = last(u"search_text"_s);
    ASSERT_TRUE(olderFetch);
    EXPECT_EQ(olderFetch->query.get(u"keyword"), Value(u"商品券"_s));
    // The text changes while the older fetch is open, so its answer no longer belongs to the
    // field's text.
    pass(u"商品券2"_s);
    olderFetch->answer.complete(suggestionPage({u"旧建议"_s}));
    EXPECT_FALSE(suggestionsShown.contains(u"旧建议"_s));
    const auto newerFetch = last(u"search_text"_s);
    // A different call object shows that the newer pass sent its own request once the older one
    // was answered.
    ASSERT_NE(newerFetch, olderFetch);
    EXPECT_EQ(newerFetch->query.get(u"keyword"), Value(u"商品券2"_s));
    newerFetch->answer.complete(suggestionPage({u"新建议"_s}));
    EXPECT_EQ(model->suggestions, QStringList{u"新建议"_s});

    // Enter twice on one text: only the second search's answer shows.
    pass(u"商品券2"_s, true);
    const auto first = last(u"search"_s);
    pass(u"商品券2"_s, true);
    // By now a second search for the same text is waiting. The equal text must not make this first
    // answer count as current.
    first->answer.complete(groupsNamed({u"旧"_s}));
    const auto again = last(u"search"_s);
    ASSERT_NE(again, first);
    again->answer.complete(groupsNamed({u"新"_s}));
    EXPECT_EQ(namesOf(model->remoteResults), QStringList{u"新"_s});
    EXPECT_EQ(mostGroupsShown, 1u);
}

TEST_F(Passes, TheSearchButtonAndUnloadedTypes) {
    // A failed load leaves the types empty: requests carry type 1 and the next pass tries again.
    fake.immediate[u"search_type"_s] = Value();
    pass(u"商品"_s, true);
    EXPECT_TRUE(kSearchTypes().empty());
    // With no types loaded the request still goes out, carrying 1 as its type.
    EXPECT_EQ(last(u"search"_s)->query.get(u"search_type_id"), Value(1));
    // A results answer that is not a list gives no groups.
    last(u"search"_s)->answer.complete(Value::map({{u"name"_s, u"x"_s}}));
    EXPECT_TRUE(model->remoteResults.empty());

    pass(u"商"_s, true);
    last(u"search"_s)->answer.complete(groupsNamed({u"小程序"_s}));
    EXPECT_EQ(model->remoteResults.size(), 1u);
    // The first load failed, so the second pass asked again; a successful load would have left the
    // count at 1.
    EXPECT_EQ(fake.of(u"search_type"_s).size(), 2u);

    // "搜索": local matching and suggestions for the field's text again, no results request, results emptied.
    const auto searches = fake.of(u"search"_s).size();
    model->searchAgain(u"商"_s);
    EXPECT_TRUE(model->remoteResults.empty());
    EXPECT_EQ(idsOf(model->localResults), (std::vector<std::int64_t>{1, 11, 21}));
    EXPECT_EQ(last(u"search_text"_s)->query.get(u"keyword"), Value(u"商"_s));
    EXPECT_EQ(fake.of(u"search"_s).size(), searches);
}

TEST_F(Passes, OtherOrganisationKindsSearchOnlyLocally) {
    ASSERT_TRUE(TqConfig::setOrganizationKey(u"agent"_s).ok);
    pass(u"商品"_s, true);
    EXPECT_EQ(idsOf(model->localResults), (std::vector<std::int64_t>{1, 11, 21}));
    // Not even the types are requested by a pass, although it was asked to go online.
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_TRUE(model->suggestions.isEmpty());
    // The page still loads the types once when it opens.
    runTask(model->init());
    // The second call finds the types loaded and sends nothing, which the count of 1 confirms.
    runTask(model->init());
    EXPECT_EQ(fake.of(u"search_type"_s).size(), 1u);
}

TEST_F(Passes, TheTabBarComesWithTheSearchTypes) {
    fake.immediate[u"search_type"_s] = Value();
    kit::OffscreenHost host({480, 800});
    host.setRoot(kit::make<WAppSearcher>({.model = model}));
    host.pumpAndSettle();
    // Without types there is nothing to choose from, so not even a first tab is built.
    EXPECT_FALSE(host.findElement(kit::valueKey(u"searcherTab:0"_s)));
    fake.immediate[u"search_type"_s] = base::jsonDecode(uR"([{"id":7,"search_type_name":"小程序"}])");
    // Loading again through the model, with the page already open, must be enough to bring up the
    // tabs.
    runTask(model->init());
    host.pumpAndSettle();
    EXPECT_TRUE(host.findElement(kit::valueKey(u"searcherTab:0"_s)));
    // One type gives exactly one tab.
    EXPECT_FALSE(host.findElement(kit::valueKey(u"searcherTab:1"_s)));
    EXPECT_TRUE(host.errors().empty());
}

// The search box alone.
struct BoxCalls {
    QStringList changed;
    int cleared = 0;
    QStringList submitted;
};

// The callbacks hold a reference to the caller's record, which has to be there whenever one of
// them runs. Without a controller the box manages its text by itself.
kit::WidgetRef boxFor(BoxCalls& calls, std::shared_ptr<kit::TextEditingController> controller = {}) {
    return kit::make<WSearcherBoxEx>({.hintText = u"搜索"_s,
                                      .onSubmitted = [&calls](const QString& t) { calls.submitted << t; },
                                      .onChanged = [&calls](const QString& t) { calls.changed << t; },
                                      .onCleared = [&calls] { ++calls.cleared; },
                                      .controller = std::move(controller),
                                      .autofocus = true});
}

TEST(SearcherBox, EditsClearAndSubmit) {
    kit::OffscreenHost host({400, 80});
    BoxCalls calls;
    host.setRoot(boxFor(calls));
    host.pumpAndSettle();
    // Empty: the clear button does nothing.
    host.tapKey(WSearcherBoxEx::clearKey());
    EXPECT_EQ(calls.cleared, 0);
    // A key code of 0 with a text stands for typed characters; the special keys further on come
    // without a text.
    host.sendKey(0, u"a"_s);
    host.sendKey(0, u"b"_s);
    EXPECT_EQ(calls.changed, (QStringList{u"a"_s, u"ab"_s}));
    host.sendKey(Qt::Key_Backspace);
    host.sendKey(Qt::Key_Backspace);
    // Deleting the last character reports a clearing instead of a change to the empty text, so
    // only three changes are recorded.
    EXPECT_EQ(calls.changed, (QStringList{u"a"_s, u"ab"_s, u"a"_s}));
    EXPECT_EQ(calls.cleared, 1);
    host.sendKey(0, u"c"_s);
    host.pumpAndSettle();
    host.tapKey(WSearcherBoxEx::clearKey());
    host.pumpAndSettle();
    EXPECT_EQ(calls.cleared, 2);
    // The field keeps the focus: typing goes on into it.
    host.sendKey(0, u"d"_s);
    host.sendKey(Qt::Key_Return);
    // Only "d" is submitted, which shows that the button really emptied the field and not just
    // reported it.
    EXPECT_EQ(calls.submitted, QStringList{u"d"_s});
    EXPECT_TRUE(host.errors().empty());
}

TEST(SearcherBox, TextPutInByTheCallerLeavesTheClearButtonAsItWas) {
    kit::OffscreenHost host({400, 80});
    BoxCalls calls;
    auto controller = std::make_shared<kit::TextEditingController>();
    host.setRoot(boxFor(calls, controller));
    host.pumpAndSettle();
    // Setting the text from outside is not an edit by the user, so the clear button stays inactive
    // and the tap below leaves the text alone.
    controller->setText(u"外部"_s);
    host.pumpAndSettle();
    host.tapKey(WSearcherBoxEx::clearKey());
    EXPECT_EQ(calls.cleared, 0);
    EXPECT_EQ(controller->text(), u"外部"_s);
    // Gone from the view, the box leaves the caller's controller working.
    host.setRoot(kit::make<kit::SizedBox>({}));
    host.pumpAndSettle();
    controller->setText(u"仍可用"_s);
    EXPECT_EQ(controller->text(), u"仍可用"_s);
}

// The page against the stand-in, as a merchant signed in with the fixture user's menu.
class SearcherPage : public ::testing::Test {
protected:
    void SetUp() override {
        // The server comes first, because the settings installed next are made from it.
        server = hosttest::startStandIn();
        ASSERT_TRUE(server);
        platform::installSettings(
            hosttest::standInSettings(*server, {platform::keys::apiLocal, platform::keys::accountProduction,
                                                platform::keys::merchantProduction, platform::keys::merchantTest}));
        store = std::make_unique<platform::BoxStore>(data.path());
        EngineStatics::appCache = store->open(u"zeVided"_s, nullptr);
        ASSERT_TRUE(EngineStatics::appCache);
        ASSERT_TRUE(TqConfig::setOrganizationUserId(77).ok);
        ASSERT_TRUE(TqConfig::setOrganizationKey(u"merchant"_s).ok);
        ServiceLocator::reset();
        kSearchTypes().clear();
        // Toast texts are collected here instead of being shown, so a case can demand that no
        // error was reported.
        previousSink = VarnToast::setSink([this](const ToastRequest& t) { toasts << t.text; });
        ServiceLocator::put(std::make_shared<QoHttp>());
        ServiceLocator::put(std::make_shared<QoUser>()).token = u"t-searcher"_s;
        menu = &ServiceLocator::put(std::make_shared<QoMenu>());
        // The three ways of opening an address are replaced by recorders, so a tap on an entry
        // leaves only its address in the list.
        menu->openVarnApp = [this](QString uri, std::optional<Value>) -> QCoro::Task<void> {
            opened << uri;
            co_return;
        };
        menu->openShellLink = [this](QString uri) -> QCoro::Task<void> {
            opened << uri;
            co_return;
        };
        menu->openWebApp = [this](QString uri) -> QCoro::Task<void> {
            opened << uri;
            co_return;
        };
        QFile f(testsupport::fixturesDir() + u"/menu/user.json"_s);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        runTask(menu->initMenuAsync(base::jsonDecode(QByteArrayView(f.readAll()))));
        // Forgets the requests made during the setup, so that the cases count only those of the
        // page.
        server->clearReceived();
    }
    void TearDown() override {
        // The tree goes first, while the services and the cache its widgets use still exist.
        host.reset();
        kSearchTypes().clear();
        // The sink captures the fixture, so it must not stay installed beyond this point.
        VarnToast::setSink(previousSink);
        ServiceLocator::reset();
        EngineStatics::appCache.reset();
        platform::installSettings(platform::Settings());
        server->stop();
    }
    // The searcher pushed over a first page, as the application centre opens it.
    void openPage() {
        host = std::make_unique<kit::OffscreenHost>(kit::Size{480, 800});
        host->setRoot(kit::make<kit::Navigator>({.routes = {{u"/"_s, [this](kit::BuildContext& c) -> kit::WidgetRef {
                                                                 // Keeps the first page's context, which is what the
                                                                 // searcher is opened from. It stays usable while
                                                                 // that page lies in the navigator.
                                                                 below = &c;
                                                                 return kit::make<kit::ColoredBox>(
                                                                     {.color = kit::Color(0xFFFFFFFF)});
                                                             }}}}));
        host->pumpAndSettle();
        ASSERT_TRUE(below);
        WAppSearcher::open(*below);
        host->pumpAndSettle();
        // The name of a search type is on the screen only after the server's reply, so the page is
        // ready for use from here on.
        ASSERT_TRUE(waitFor([this] { return texts().contains(u"文档"_s); }));
    }
    QStringList texts() const {
        QStringList out;
        for (auto* e : host->findElementsOfType<kit::Text>())
            out << static_cast<const kit::Text&>(e->widget()).props.data;
        return out;
    }
    // The texts of every field on the screen, bottom page first.
    QStringList fieldTexts() const {
        // The order matters to the case that has both the strip's field and the searcher's field
        // on the screen.
        QStringList out;
        for (auto* e : host->findElementsOfType<kit::EditableText>())
            out << static_cast<const kit::EditableText&>(e->widget()).props.controller->text();
        return out;
    }
    // Lets replies come in and frames run until `done` holds (a spinner never settles, so frames are pumped).
    bool waitFor(const std::function<bool()>& done) {
        const bool held = testsupport::spinUntil(done, [this] { host->pump(std::chrono::milliseconds(16)); });
        // One more frame lets a change that came with the last reply be built and drawn before the
        // case looks at it.
        host->pump(std::chrono::milliseconds(16));
        return held;
    }
    std::vector<QUrlQuery> queriesOf(const std::string& path) const {
        std::vector<QUrlQuery> out;
        // The whole path is compared, so "search" does not also count the requests for
        // "search_type" and "search_text".
        for (const auto& r : server->received())
            if (r.path == "/api/apps_overview/v1/" + path) out.emplace_back(QString::fromStdString(r.query));
        return out;
    }
    // The keywords are Chinese and travel percent-encoded, so they are fully decoded before
    // comparing.
    static QString item(const QUrlQuery& q, const QString& key) { return q.queryItemValue(key, QUrl::FullyDecoded); }

    QTemporaryDir data;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<platform::BoxStore> store;
    QStringList toasts;
    VarnToast::Sink previousSink;
    QoMenu* menu = nullptr;
    QStringList opened;
    std::unique_ptr<kit::OffscreenHost> host;
    kit::BuildContext* below = nullptr;
};

TEST_F(SearcherPage, OpensEmptyWithTheSearchTypes) {
    openPage();
    const QStringList shown = texts();
    for (const auto& t :
         {u"本地应用"_s, u"模糊搜索"_s, u"搜索结果"_s, u"暂无数据"_s, u"搜索"_s, u"小程序"_s, u"解决方案"_s})
        EXPECT_TRUE(shown.contains(t)) << t.toStdString();
    // The empty text would match nearly every menu entry, but the untouched page lists none.
    EXPECT_FALSE(shown.contains(u"商品列表"_s));
    ASSERT_EQ(queriesOf("search_type").size(), 1u);
    const QUrlQuery types = queriesOf("search_type")[0];
    EXPECT_EQ(item(types, u"token"_s), u"t-searcher"_s);
    EXPECT_EQ(item(types, u"appid"_s), platform::settings().value(QLatin1String(platform::keys::overviewAppId)));
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
}

TEST_F(SearcherPage, TypingSuggestsAndEnterShowsGroupedResults) {
    openPage();
    host->sendKey(0, u"商品"_s);
    // Waits for a suggestion, which can only come from the server; the local matches would be
    // there sooner.
    ASSERT_TRUE(waitFor([this] { return texts().contains(u"商品上架"_s); }));
    QStringList shown = texts();
    EXPECT_TRUE(shown.contains(u"商品列表"_s));
    EXPECT_TRUE(shown.contains(u"商品分类"_s));
    EXPECT_TRUE(shown.contains(u"商品分类管理"_s));
    const auto fetches = queriesOf("search_text");
    ASSERT_FALSE(fetches.empty());
    // The last request is the one for the complete text.
    const QUrlQuery& q = fetches.back();
    EXPECT_EQ(item(q, u"keyword"_s), u"商品"_s);
    EXPECT_EQ(item(q, u"simple"_s), u"1"_s);
    EXPECT_EQ(item(q, u"search_text_type_id"_s), u"1"_s);
    EXPECT_EQ(item(q, u"current_page"_s), u"1"_s);
    EXPECT_EQ(item(q, u"per_page"_s), u"5"_s);
    // Typing alone fetches suggestions but no results.
    EXPECT_TRUE(queriesOf("search").empty());

    host->sendKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([this] { return texts().contains(u"商品中心"_s); }));
    shown = texts();
    // Suggestions give way to the groups; the empty group is left out.
    EXPECT_FALSE(shown.contains(u"商品上架"_s));
    // These cover the different sources of a label: an application name, the names given to the
    // platform's hosts, and the bare address where neither applies.
    for (const auto& t :
         {u"商品管家"_s, u"qoapp://poster"_s, u"商品上架指南"_s, u"塔默手册"_s, u"平台商品规则"_s, u"塔默网站"_s})
        EXPECT_TRUE(shown.contains(t)) << t.toStdString();
    EXPECT_FALSE(shown.contains(u"搜索结果"_s));
    EXPECT_EQ(item(queriesOf("search").back(), u"search_type_id"_s), u"1"_s);
    // Compared before the tap and the change of tab below, which would alter the picture.
    testsupport::expectMatchesReference(host->image(), testsupport::testsDir() + u"/host/app_searcher.png"_s);

    // A result opens its address; another tab searches again with its type.
    host->tapKey(kit::valueKey(u"searcherRemote:varn://goodsCenter/home"_s));
    ASSERT_TRUE(waitFor([this] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{u"varn://goodsCenter/home"_s});
    host->tapKey(kit::valueKey(u"searcherTab:1"_s));
    // All three conditions are needed: the request arrives before its answer, and the old groups
    // vanish before the new ones appear.
    ASSERT_TRUE(waitFor([this] {
        return queriesOf("search").size() == 2 && !texts().contains(u"商品中心"_s) &&
               texts().contains(u"商品上架指南"_s);
    }));
    EXPECT_EQ(item(queriesOf("search").back(), u"search_type_id"_s), u"2"_s);
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u'|').toStdString();
}

TEST_F(SearcherPage, ASuggestionSearchesOnlineAndTheSearchButtonDoesNot) {
    openPage();
    host->sendKey(0, u"商品"_s);
    ASSERT_TRUE(waitFor([this] { return texts().contains(u"商品上架"_s); }));
    host->tapKey(kit::valueKey(u"searcherSuggestion:商品上架"_s));
    // The request being recorded is not enough; the progress text must also be gone, so that the
    // answer has been dealt with.
    ASSERT_TRUE(waitFor([this] { return !queriesOf("search").empty() && !texts().contains(u"正在查询"_s); }));
    EXPECT_EQ(item(queriesOf("search").back(), u"keyword"_s), u"商品上架"_s);
    // Tapping a suggestion also puts its text into the field.
    EXPECT_EQ(fieldTexts(), QStringList{u"商品上架"_s});
    EXPECT_TRUE(texts().contains(u"暂无数据"_s));

    const auto fetches = queriesOf("search_text").size();
    host->tapKey(kit::valueKey(u"searcherSearch"_s));
    ASSERT_TRUE(waitFor([&] { return queriesOf("search_text").size() > fetches; }));
    // The button asked for suggestions again, but the only search is still that of the tapped
    // suggestion.
    EXPECT_EQ(queriesOf("search").size(), 1u);
}

TEST_F(SearcherPage, ASlowResultAfterANewerEditIsNotShown) {
    openPage();
    host->sendKey(0, u"慢"_s);
    host->sendKey(Qt::Key_Return);
    // The progress text proves that the slow request is on its way before the text is changed.
    ASSERT_TRUE(waitFor([this] { return texts().contains(u"正在查询"_s); }));
    host->sendKey(0, u"x"_s);
    // The newer pass asks for its suggestions once the slow answer is in.
    ASSERT_TRUE(waitFor([this] {
        for (const auto& q : queriesOf("search_text"))
            if (item(q, u"keyword"_s) == u"慢x"_s) return true;
        return false;
    }));
    ASSERT_TRUE(waitFor([this] { return texts().contains(u"暂无数据"_s); }));
    EXPECT_FALSE(texts().contains(u"慢的结果"_s));
}

TEST_F(SearcherPage, TheCentreSearchStripOpensTheSearcher) {
    // Starts from the application centre itself instead of openPage(), since the way in is what is
    // tested.
    host = std::make_unique<kit::OffscreenHost>(kit::Size{480, 800});
    host->setRoot(kit::make<kit::Navigator>(
        {.routes = {{u"/"_s, [](kit::BuildContext&) -> kit::WidgetRef { return std::make_shared<WAppCenter>(); }}}}));
    host->pumpAndSettle();
    EXPECT_FALSE(texts().contains(u"本地应用"_s));
    // The strip's own field takes no taps and no text.
    host->tapKey(kit::valueKey(u"appCentreSearch"_s));
    host->pumpAndSettle();
    ASSERT_TRUE(texts().contains(u"本地应用"_s));
    // The searcher's field has the focus: typing searches at once.
    host->sendKey(0, u"报表"_s);
    // The entry is found by its id in the local results, which need no answer from the server.
    ASSERT_TRUE(waitFor([this] { return host->findElement(kit::valueKey(u"searcherLocal:21"_s)) != nullptr; }));
    // The strip's field below stays empty and only the searcher's field took the text.
    EXPECT_EQ(fieldTexts(), (QStringList{QString(), u"报表"_s}));
    host->tapKey(kit::valueKey(u"searcherLocal:21"_s));
    ASSERT_TRUE(waitFor([this] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{u"report"_s});
}

// By keyboard: the first Tab stop is the strip itself (its field takes no focus and shows no caret), and Enter
// opens the searcher.
TEST_F(SearcherPage, TheCentreSearchStripOpensTheSearcherFromTheKeyboard) {
    host = std::make_unique<kit::OffscreenHost>(kit::Size{480, 800});
    host->setRoot(kit::make<kit::Navigator>(
        {.routes = {{u"/"_s, [](kit::BuildContext&) -> kit::WidgetRef { return std::make_shared<WAppCenter>(); }}}}));
    host->pumpAndSettle();
    // The result tells that some widget handled the key, so a focus stop was found.
    EXPECT_TRUE(host->sendKey(Qt::Key_Tab));
    host->pump();
    const kit::Rect strip = host->globalRect(kit::valueKey(u"appCentreSearch"_s));
    const kit::FocusNode* focused = host->services().focusManager().primaryFocus();
    ASSERT_NE(focused, nullptr);
    ASSERT_TRUE(focused->rectOf);
    // The focused area equals the whole strip, which rules out that the field inside it took the
    // focus.
    EXPECT_EQ(focused->rectOf(), std::optional<kit::Rect>(strip));
    // The ring shows at the left edge of the strip's box (inside whatever margin lies around it).
    double ringAt = strip.left;
    // Walks right along the middle row until the ring's colour appears. Adding 0.5 samples the
    // centre of a pixel, and the walk ends at the strip's middle if there is no ring, which then
    // fails the limit of 24 below.
    while (ringAt < strip.center().dx &&
           host->pixel(ringAt + 0.5, strip.center().dy).rgba() != kit::kFocusIndicatorColor.value)
        ++ringAt;
    EXPECT_LT(ringAt, strip.left + 24);
    host->sendKey(0, u"x"_s);
    // The strip holds the focus but takes no text, so the typed letter must not appear.
    EXPECT_EQ(fieldTexts(), QStringList{QString()});
    host->sendKey(Qt::Key_Return);
    host->pumpAndSettle();
    EXPECT_TRUE(texts().contains(u"本地应用"_s));
}

} // namespace

namespace {

// Opening an entry from the recent group by keyboard moves it to the front; the focus moves with its tile.
TEST_F(SearcherPage, TheFocusStaysOnAnEntryThatMovesToTheFrontOfTheRecentGroup) {
    std::vector<MenuItemRef> openable;
    // Takes three entries that can be opened and have an address and a positive id, since the tile
    // keys are made from the ids.
    for (const MenuItemRef& item : menu->menuMap | std::views::values)
        if (item->openable && item->uri && item->id > 0 && openable.size() < 3) openable.push_back(item);
    ASSERT_EQ(openable.size(), 3u);
    // Emptied first, so that the recent group consists of exactly the entries selected here.
    menu->recentMenus.clear();
    for (const MenuItemRef& item : openable)
        runTask(menu->menuSelect(item));
    // Held by reference to the entry, not by position, because its position is about to change.
    const MenuItemRef second = menu->recentMenus.at(1);
    const auto tileKey = [](const MenuItemRef& item) {
        return kit::valueKey(u"appCentreTile"_s + QString::number(item->id));
    };
    host = std::make_unique<kit::OffscreenHost>(kit::Size{480, 800});
    host->setRoot(kit::make<kit::Navigator>(
        {.routes = {{u"/"_s, [](kit::BuildContext&) -> kit::WidgetRef { return std::make_shared<WAppCenter>(); }}}}));
    host->pumpAndSettle();
    // Both places are measured before the move, to compare with afterwards.
    const kit::Rect front = host->globalRect(tileKey(menu->recentMenus.front()));
    const kit::Rect place = host->globalRect(tileKey(second));
    const kit::FocusNode* focused = nullptr;
    // The number of stops before the tile is not fixed, so Tab is pressed until the focused area
    // equals the tile's place, at most 20 times.
    for (int tabs = 0; tabs < 20 && !focused; ++tabs) {
        host->sendKey(Qt::Key_Tab);
        host->pump();
        const kit::FocusNode* now = host->services().focusManager().primaryFocus();
        if (now && now->rectOf && now->rectOf() == std::optional<kit::Rect>(place)) focused = now;
    }
    ASSERT_NE(focused, nullptr) << "no Tab stop on the second recent entry";
    host->sendKey(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !opened.isEmpty(); }));
    host->pumpAndSettle();
    ASSERT_EQ(menu->recentMenus.front(), second);
    EXPECT_EQ(host->globalRect(tileKey(second)), front);
    // The same node must still have the focus. This is compared by address before the pointer is
    // used again, as a rebuilt tile could have replaced the node.
    ASSERT_EQ(host->services().focusManager().primaryFocus(), focused);
    ASSERT_TRUE(focused->rectOf);
    // The node reports the front place now, so the focus has travelled with the tile instead of
    // staying at the old position.
    EXPECT_EQ(focused->rectOf(), std::optional<kit::Rect>(front));
}

} // namespace
