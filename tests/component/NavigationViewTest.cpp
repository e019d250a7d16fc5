// The bottom navigation, tabs, carousel and slidable rows as a user meets them: shown in an application whose
// script functions record their calls, touched through the offscreen host.
#include "ComponentScriptStub.h"

#include "base/TextForm.h"
#include "component/widget/BottomNavigationT.h"
#include "engine/HostWidgetT.h"
#include "kit/material/Tabs.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

std::vector<QString> textsShown(const kit::OffscreenHost& host) {
    std::vector<QString> out;
    for (kit::Element* e : host.findElementsOfType<kit::Text>())
        out.push_back(static_cast<const kit::Text&>(e->widget()).props.data);
    return out;
}

bool shows(const kit::OffscreenHost& host, const QString& text) {
    const auto all = textsShown(host);
    return std::find(all.begin(), all.end(), text) != all.end();
}

QString barDoc(const QString& extra = {}) {
    return uR"({"componentType":"BottomNavigationT","componentId":10,"componentAlias":"nav","index":0,
        "iconSize":24.0,"selectedFontSize":14.0,"unselectedFontSize":12.0)"_s +
           extra + u"}"_s;
}

// Lets the components' coalesced rebuilds run, then the frames they ask for.
void settle(AppScene& s) {
    s.host.clock().runPending();
    s.host.pumpAndSettle();
}

BottomNavigationT& barOf(AppScene& s) {
    return static_cast<BottomNavigationT&>(*s.root);
}

} // namespace

TEST(BottomNavigationView, TapStoresTheIndexBeforeTheHandlerRuns) {
    AppScene s(barDoc());
    auto* onTap = s.lib->define(u"__nav_onTap"_s);
    std::vector<std::int64_t> indexSeen;
    onTap->onCall = [&](const auto&) { indexSeen.push_back(s.root->getValue(u"index"_s).toInt(-1)); };
    s.show();
    ASSERT_TRUE(shows(s.host, u"首页"_s) && shows(s.host, u"我的"_s)) << "the two default items";

    s.host.tap({300, 28});
    settle(s);
    ASSERT_EQ(onTap->calls.size(), 1u);
    EXPECT_EQ(base::textForm(onTap->calls[0].args.at(0)), u"1"_s);
    EXPECT_EQ(indexSeen, std::vector<std::int64_t>{1});

    // The selected item again: the same two steps.
    s.host.tap({300, 28});
    s.host.pumpAndSettle();
    EXPECT_EQ(onTap->calls.size(), 2u);
}

TEST(BottomNavigationView, BadgesShowTheirCountsOnlyAboveZero) {
    struct Case {
        QString count;
        QString shown; // empty: no badge
    };
    const Case cases[] = {
        {u"5"_s, u"5"_s}, {u"0"_s, {}}, {u"-3"_s, {}}, {u"99"_s, u"99"_s}, {u"100"_s, u"99+"_s}, {u"null"_s, {}},
    };
    for (const auto& c : cases) {
        AppScene s(barDoc(uR"(,"badgesData":{"1":)"_s + c.count + u"}"_s));
        s.show();
        std::vector<QString> texts = textsShown(s.host);
        std::erase_if(texts, [](const QString& t) { return t == u"首页"_s || t == u"我的"_s; });
        EXPECT_EQ(texts, c.shown.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.shown})
            << c.count.toStdString();
    }
}

TEST(BottomNavigationView, AnUnknownIconLeavesAnEmptyPlace) {
    AppScene s(barDoc(uR"(,"items":[{"title":"甲","icons":"no_such_icon"},{"title":"乙","icons":"home"}])"_s));
    s.show();
    const auto icons = s.host.findElementsOfType<kit::Icon>();
    EXPECT_EQ(std::count_if(icons.begin(), icons.end(),
                            [](kit::Element* e) { return static_cast<const kit::Icon&>(e->widget()).props.icon; }),
              1);
    EXPECT_TRUE(shows(s.host, u"甲"_s));
}

TEST(BottomNavigationView, ItemReferencesAndMethodsBeforeAndAfterShowing) {
    AppScene s(barDoc());
    BottomNavigationT& bar = barOf(s);
    EXPECT_EQ(bar.itemNameGetIndex(u"我的"_s), 1);
    EXPECT_EQ(bar.itemNameGetIndex(u"设置"_s), -1);

    // By title and by position alike; a title no item has changes nothing.
    bar.updateBadges(Value(u"我的"_s), Value(3));
    EXPECT_EQ(bar.badgeCount(1), 3);
    bar.updateBadges(Value(1), Value(4));
    EXPECT_EQ(bar.badgeCount(1), 4);
    const QString before = base::jsonEncode(bar.badgesData);
    bar.updateBadges(Value(u"设置"_s), Value(9));
    bar.updateBadges(Value(7), Value(9));
    bar.updateBadges(Value(1.0), Value(9));
    EXPECT_EQ(base::jsonEncode(bar.badgesData), before);

    // Before the bar was ever shown an override is not taken.
    const auto marker = kit::uniqueKey();
    const auto view = [&] { return kit::make<kit::SizedBox>({.key = marker, .width = 24.0, .height = 24.0}); };
    bar.setItemWidget(Value(0), view(), false);
    EXPECT_FALSE((*bar.items)[0]->iconsWidget);
    bar.showTips(Value(0), u"提示"_s);

    s.show();
    bar.setItemWidget(Value(u"首页"_s), view(), false);
    settle(s);
    EXPECT_TRUE(s.host.findElement(marker)) << "the override replaces the glyph";

    // The active override of an item without an active icon shows nothing new.
    const auto other = kit::uniqueKey();
    bar.setItemWidget(Value(1), kit::make<kit::SizedBox>({.key = other, .width = 24.0}), true);
    settle(s);
    EXPECT_FALSE(s.host.findElement(other));

    // Once the bar is gone the kept anchors are dead: a tip opens nowhere instead of using a stale view.
    s.host.setRoot(kit::make<kit::SizedBox>({}));
    s.host.pumpAndSettle();
    EXPECT_TRUE(bar.itemContexts->live.empty());
    bar.showTips(Value(0), u"提示"_s);
    EXPECT_TRUE(bar.itemContexts->shown.contains(0));
}

TEST(BottomNavigationView, AClonesItemsAndBadgesAreItsOwn) {
    AppScene s(barDoc(uR"(,"badgesData":{"0":2})"_s));
    s.show();
    BottomNavigationT& bar = barOf(s);
    bar.setItemWidget(Value(0), kit::make<kit::SizedBox>({}), false);
    CloneMap map;
    auto copy = std::static_pointer_cast<BottomNavigationT>(bar.clone(nullptr, {}, -1, map));
    ASSERT_TRUE(copy->items && copy->items->size() == 2);
    EXPECT_FALSE((*copy->items)[0]->iconsWidget);
    EXPECT_NE((*copy->items)[0], (*bar.items)[0]);
    copy->updateBadges(Value(0), Value(8));
    EXPECT_EQ(bar.badgeCount(0), 2);
    EXPECT_EQ(copy->badgeCount(0), 8);
}

namespace {

QString textNode(int id, const QString& text) {
    return uR"({"componentType":"TextT","componentId":)"_s + QString::number(id) + uR"(,"data":")"_s + text +
           uR"("})"_s;
}

QString tabsDoc(const QStringList& headers, const QStringList& bodies, const QString& extra = {}) {
    QStringList h, b;
    int id = 20;
    for (const auto& t : headers)
        h << textNode(id++, t);
    for (const auto& t : bodies)
        b << textNode(id++, t);
    const auto list = [](const QStringList& l) { return l.isEmpty() ? u"null"_s : u"["_s + l.join(u',') + u"]"_s; };
    return uR"({"componentType":"TabDivT","componentId":10,"componentAlias":"tabs","indicatorWeight":2.0,
        "isScrollable":false,"allowScrolling":true,"tabHeaderHeight":30.0,"index":0,"tabHeader":)"_s +
           list(h) + uR"(,"tabBody":)"_s + list(b) + extra + u"}"_s;
}

// The placeholder texts among the views of a tab bar's headers or of a tab view's pages, in order; "*" for a
// component's own view.
template <typename W, typename Of> std::vector<QString> placeholders(const kit::OffscreenHost& host, Of of) {
    std::vector<QString> out;
    for (kit::Element* e : host.findElementsOfType<W>())
        for (const auto& view : of(static_cast<const W&>(e->widget()).props)) {
            const auto* text = dynamic_cast<const kit::Text*>(view.get());
            out.push_back(text ? text->props.data : u"*"_s);
        }
    return out;
}

} // namespace

TEST(TabDivView, MissingHeadersAndPagesAreFilledWithTheirTips) {
    struct Case {
        QStringList headers;
        QStringList bodies;
        std::vector<QString> tabs;
        std::vector<QString> pages;
        QString firstPage;
    };
    const QString noBody = u"请拖入组件至tabBody"_s;
    const Case cases[] = {
        {{}, {}, {u"标题"_s}, {u"内容"_s}, u"内容"_s},
        {{u"甲"_s, u"乙"_s, u"丙"_s}, {u"一"_s}, {u"*"_s, u"*"_s, u"*"_s}, {u"*"_s, noBody, noBody}, u"一"_s},
        {{u"甲"_s}, {u"一"_s, u"二"_s}, {u"*"_s, u"请拖入组件至tabHeader"_s}, {u"*"_s, u"*"_s}, u"一"_s},
    };
    for (const auto& c : cases) {
        AppScene s(tabsDoc(c.headers, c.bodies));
        s.show();
        const auto tabs = [](const kit::TabBar::Props& p) { return p.tabs; };
        const auto pages = [](const kit::TabBarView::Props& p) { return p.children; };
        EXPECT_EQ(placeholders<kit::TabBar>(s.host, tabs), c.tabs) << c.headers.join(u',').toStdString();
        EXPECT_EQ(placeholders<kit::TabBarView>(s.host, pages), c.pages) << c.headers.join(u',').toStdString();
        EXPECT_TRUE(shows(s.host, c.firstPage));
    }
}

TEST(TabDivView, EverySettledChangeIsStoredAndReportedOnce) {
    AppScene s(tabsDoc({u"甲"_s, u"乙"_s, u"丙"_s}, {u"一"_s, u"二"_s, u"三"_s}), {300, 200});
    auto* onChange = s.lib->define(u"__tabs_onIndexChange"_s);
    std::vector<std::int64_t> seen;
    onChange->onCall = [&](const auto&) { seen.push_back(s.root->getValue(u"index"_s).toInt(-1)); };
    s.show();

    // Right after the first build: the listener is already there.
    s.host.tap({150, 15});
    settle(s);
    EXPECT_EQ(seen, std::vector<std::int64_t>{1});
    EXPECT_TRUE(shows(s.host, u"二"_s));

    // From a script: the stored index moves the shown tab, and the handler runs once, after the animation.
    s.root->setValue(u"index"_s, Value(2));
    settle(s);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));
    // The tab shown already, and positions outside the tabs: nothing moves, nothing runs.
    s.root->setValue(u"index"_s, Value(2));
    s.root->setValue(u"index"_s, Value(7));
    s.root->setValue(u"index"_s, Value());
    settle(s);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_TRUE(s.root->getValue(u"index"_s).isNull());
    s.root->setValue(u"index"_s, Value(2));

    // A swipe of the body to the left settles on the previous tab.
    s.host.drag({150, 120}, {200, 0}, 10);
    settle(s);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 1}));
    EXPECT_EQ(s.root->toJson().get(u"index").toInt(), 1);
}

TEST(TabDivView, SwipingOffStillLetsHeadersChangeTheTab) {
    AppScene s(tabsDoc({u"甲"_s, u"乙"_s}, {u"一"_s, u"二"_s}, uR"(,"allowScrolling":false)"_s), {300, 200});
    auto* onChange = s.lib->define(u"__tabs_onIndexChange"_s);
    s.show();
    s.host.drag({150, 120}, {-200, 0}, 10);
    settle(s);
    EXPECT_TRUE(onChange->calls.empty());
    s.host.tap({225, 15});
    settle(s);
    EXPECT_EQ(onChange->calls.size(), 1u);
    EXPECT_EQ(s.root->getValue(u"index"_s).toInt(), 1);
}

TEST(TabDivView, AnIndexOutsideTheTabsOpensTheFirstAndStaysStored) {
    AppScene s(tabsDoc({u"甲"_s, u"乙"_s, u"丙"_s}, {u"一"_s, u"二"_s, u"三"_s}, uR"(,"index":5)"_s), {300, 200});
    s.show();
    EXPECT_TRUE(shows(s.host, u"一"_s));
    EXPECT_EQ(s.root->getValue(u"index"_s).toInt(), 5);
}

TEST(TabDivView, APageKeepsItsStateWhileAnotherTabIsShown) {
    const QString field = uR"({"componentType":"TextFieldT","componentId":40,"componentAlias":"input","maxLines":1})"_s;
    AppScene s(uR"({"componentType":"TabDivT","componentId":10,"componentAlias":"tabs","isScrollable":false,
        "tabHeaderHeight":30.0,"index":0,"tabHeader":[)"_s +
                   textNode(20, u"甲"_s) + u","_s + textNode(21, u"乙"_s) + uR"(],"tabBody":[)"_s + field + u","_s +
                   textNode(22, u"二"_s) + u"]}"_s,
               {300, 200});
    s.show();
    s.byId(40)->setValue(u"data"_s, Value(u"留着"_s));
    settle(s);
    s.host.tap({225, 15});
    settle(s);
    s.host.tap({75, 15});
    settle(s);
    EXPECT_EQ(s.byId(40)->getValue(u"data"_s).toString(), u"留着"_s);
}
