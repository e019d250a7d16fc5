// The bottom navigation, tabs, carousel and slidable rows as a user meets them: shown in an application whose
// script functions record their calls, touched through the offscreen host.
#include "ComponentScriptStub.h"

#include "base/TextForm.h"

#include "component/widget/BottomNavigationT.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/HostWidgetT.h"
#include "kit/material/Tabs.h"
#include "kit/popup/ToastService.h"
#include "kit/slidable/Slidable.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "support/ShownTexts.h"
#include <QtCore/QDir>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

// Reduces the shown text records to plain strings in the order the support code lists them.
// Duplicates are kept, so a test can compare the result with an exact vector and notice a text
// that is shown twice.
std::vector<QString> textsShown(const kit::OffscreenHost& host) {
    std::vector<QString> out;
    for (const auto& t : testsupport::shownTexts(host))
        out.push_back(t.data);
    return out;
}

// Matches a whole text, not a part of one: a badge showing "99+" does not count as showing "99".
bool shows(const kit::OffscreenHost& host, const QString& text) {
    const auto all = textsShown(host);
    return std::find(all.begin(), all.end(), text) != all.end();
}

// The extra text is pasted in just before the closing brace, so it must be empty or begin with its
// own comma, as in ,"badgesData":{"1":5}. The alias nav is part of the script function name a test
// defines, __nav_onTap.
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

// The cast is unchecked, so this may be called only on a scene whose root was built from barDoc.
BottomNavigationT& barOf(AppScene& s) {
    return static_cast<BottomNavigationT&>(*s.root);
}

} // namespace

TEST(BottomNavigationView, TapStoresTheIndexBeforeTheHandlerRuns) {
    AppScene s(barDoc());
    // The handler is defined before the scene is shown and is found by name: two underscores, the
    // component's alias, an underscore and the event.
    auto* onTap = s.lib->define(u"__nav_onTap"_s);
    std::vector<std::int64_t> indexSeen;
    // The index is read inside the handler, not after the tap. Were it stored only once the
    // handler had returned, this would record the old 0, while a check after the tap would still
    // find 1. The fallback -1 cannot be mistaken for a position.
    onTap->onCall = [&](const auto&) { indexSeen.push_back(s.root->getValue(u"index"_s).toInt(-1)); };
    s.show();
    ASSERT_TRUE(shows(s.host, u"首页"_s) && shows(s.host, u"我的"_s)) << "the two default items";

    // Two items share the 400 wide window, so each takes 200 and x 300 is the middle of the
    // second.
    s.host.tap({300, 28});
    settle(s);
    ASSERT_EQ(onTap->calls.size(), 1u);
    EXPECT_EQ(base::textForm(onTap->calls[0].args.at(0)), u"1"_s);
    EXPECT_EQ(indexSeen, std::vector<std::int64_t>{1});

    // The selected item again: the same two steps.
    s.host.tap({300, 28});
    // Tapping the item already selected must still call the handler, so the count goes from one to
    // two even though the index stays at 1.
    s.host.pumpAndSettle();
    EXPECT_EQ(onTap->calls.size(), 2u);
}

// Each count is set for the second item and the texts left over beside the two titles are
// compared. This covers both sides of the two limits: 0 and 5 for whether a badge shows, 99 and
// 100 for where the number gives way to "99+".
TEST(BottomNavigationView, BadgesShowTheirCountsOnlyAboveZero) {
    struct Case {
        QString count;
        QString shown; // empty: no badge
    };
    const Case cases[] = {
        {u"5"_s, u"5"_s}, {u"0"_s, {}}, {u"-3"_s, {}}, {u"99"_s, u"99"_s}, {u"100"_s, u"99+"_s}, {u"null"_s, {}},
    };
    for (const auto& c : cases) {
        // The count is pasted in as raw JSON, so "null" arrives as a JSON null and "-3" as a
        // number, not as strings. The key "1" is the item's position.
        AppScene s(barDoc(uR"(,"badgesData":{"1":)"_s + c.count + u"}"_s));
        s.show();
        std::vector<QString> texts = textsShown(s.host);
        // With the default titles taken out, whatever remains must be the badge. A "0" or "-3"
        // drawn by mistake would therefore be left in the list and fail the comparison.
        std::erase_if(texts, [](const QString& t) { return t == u"首页"_s || t == u"我的"_s; });
        EXPECT_EQ(texts, c.shown.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.shown})
            << c.count.toStdString();
    }
}

TEST(BottomNavigationView, AnUnknownIconLeavesAnEmptyPlace) {
    AppScene s(barDoc(uR"(,"items":[{"title":"甲","icons":"no_such_icon"},{"title":"乙","icons":"home"}])"_s));
    s.show();
    const auto icons = s.host.findElementsOfType<kit::Icon>();
    // Counts the icons that have a glyph, not the icon elements, so the result is 1 whether the
    // unknown name yields an Icon with a null glyph or no Icon at all.
    EXPECT_EQ(std::count_if(icons.begin(), icons.end(),
                            [](kit::Element* e) { return static_cast<const kit::Icon&>(e->widget()).props.icon; }),
              1);
    EXPECT_TRUE(shows(s.host, u"甲"_s));
}

// Follows one bar through three stages: before it is shown, where badges can be changed but item
// views and tips are not taken; while it is shown; and after its view has gone. The stages build
// on each other, so their order matters.
TEST(BottomNavigationView, ItemReferencesAndMethodsBeforeAndAfterShowing) {
    AppScene s(barDoc());
    BottomNavigationT& bar = barOf(s);
    EXPECT_EQ(bar.itemNameGetIndex(u"我的"_s), 1);
    // -1 is the answer for a title that no item has. The calls below with the same title rely on
    // it being treated as no item, not as a position.
    EXPECT_EQ(bar.itemNameGetIndex(u"设置"_s), -1);

    // By title and by position alike; a title no item has changes nothing.
    bar.updateBadges(Value(u"我的"_s), Value(3));
    EXPECT_EQ(bar.badgeCount(1), 3);
    bar.updateBadges(Value(1), Value(4));
    EXPECT_EQ(bar.badgeCount(1), 4);
    // The whole badge map is compared as text, so an added key would show as well as a changed
    // count. The three calls that follow must each leave it alone: an unknown title, a position
    // past the two items, and 1.0, which is a double and not accepted as position 1.
    const QString before = base::jsonEncode(bar.badgesData);
    bar.updateBadges(Value(u"设置"_s), Value(9));
    bar.updateBadges(Value(7), Value(9));
    bar.updateBadges(Value(1.0), Value(9));
    EXPECT_EQ(base::jsonEncode(bar.badgesData), before);

    // Before the bar was ever shown an override is not taken.
    const auto marker = kit::uniqueKey();
    // Builds a new box at each call but with the same key, so the refused attempt here and the
    // accepted one after showing are looked up by one marker.
    const auto view = [&] { return kit::make<kit::SizedBox>({.key = marker, .width = 24.0, .height = 24.0}); };
    bar.setItemWidget(Value(0), view(), false);
    // The refusal is checked on the item itself, since nothing is on screen yet in which the
    // marker could be searched for.
    EXPECT_FALSE((*bar.items)[0]->iconsWidget);
    bar.showTips(Value(0), u"提示"_s);
    // A tip needs a shown item to point at. Before the first show there is none, so the call must
    // open no bubble.
    EXPECT_EQ(s.host.toasts().groupCount(u"ArrowBubble"_s), 0);

    s.show();
    bar.showTips(Value(u"我的"_s), u"提示"_s);
    settle(s);
    EXPECT_EQ(s.host.toasts().groupCount(u"ArrowBubble"_s), 1) << "a bubble at the shown item";
    // The count must stay at 1 after this call: a title without an item neither opens a second
    // bubble nor falls back to some other item.
    bar.showTips(Value(u"设置"_s), u"提示"_s);
    settle(s);
    EXPECT_EQ(s.host.toasts().groupCount(u"ArrowBubble"_s), 1);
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
    // The count is taken just before the call and compared with itself afterwards, so the check
    // does not depend on whether the earlier bubble is still open.
    const int open = s.host.toasts().groupCount(u"ArrowBubble"_s);
    bar.showTips(Value(0), u"提示"_s);
    settle(s);
    EXPECT_EQ(s.host.toasts().groupCount(u"ArrowBubble"_s), open);
    // The two records differ on purpose here: live is emptied when the view goes, while shown
    // still has position 0. An entry in shown therefore says nothing about whether the item can be
    // pointed at now.
    EXPECT_TRUE(bar.itemContexts->shown.contains(0));
}

// Sets a script view and a badge on the bar, clones it, and then changes the clone. Sharing either
// the item objects or the badge map would let a change in one bar appear in the other.
TEST(BottomNavigationView, AClonesItemsAndBadgesAreItsOwn) {
    AppScene s(barDoc(uR"(,"badgesData":{"0":2})"_s));
    s.show();
    BottomNavigationT& bar = barOf(s);
    bar.setItemWidget(Value(0), kit::make<kit::SizedBox>({}), false);
    CloneMap map;
    auto copy = std::static_pointer_cast<BottomNavigationT>(bar.clone(nullptr, {}, -1, map));
    ASSERT_TRUE(copy->items && copy->items->size() == 2);
    // A view set by a script stays with the bar it was set on; the clone's item starts without
    // one.
    EXPECT_FALSE((*copy->items)[0]->iconsWidget);
    // Compares the item pointers themselves. Equal pointers would mean that a later change to the
    // clone's item also changes the source's.
    EXPECT_NE((*copy->items)[0], (*bar.items)[0]);
    // The source must keep its 2 when the clone's badge becomes 8, which holds only if the badge
    // map was copied and not shared.
    copy->updateBadges(Value(0), Value(8));
    EXPECT_EQ(bar.badgeCount(0), 2);
    EXPECT_EQ(copy->badgeCount(0), 8);
}

namespace {

// The text goes into the JSON unescaped, so it must not contain quotes or backslashes.
QString textNode(int id, const QString& text) {
    return uR"({"componentType":"TextT","componentId":)"_s + QString::number(id) + uR"(,"data":")"_s + text +
           uR"("})"_s;
}

// Ids run on from 20 through the headers and then the bodies: three headers and one body give 20,
// 21, 22 and 23. The extra text comes last, so a key repeated there replaces the default, as a
// second "index" does in one of the tests.
QString tabsDoc(const QStringList& headers, const QStringList& bodies, const QString& extra = {}) {
    QStringList h, b;
    int id = 20;
    for (const auto& t : headers)
        h << textNode(id++, t);
    for (const auto& t : bodies)
        b << textNode(id++, t);
    // An empty list is written as null and not as [], so the case without headers and bodies tests
    // missing lists.
    const auto list = [](const QStringList& l) { return l.isEmpty() ? u"null"_s : u"["_s + l.join(u',') + u"]"_s; };
    return uR"({"componentType":"TabDivT","componentId":10,"componentAlias":"tabs","indicatorWeight":2.0,
        "isScrollable":false,"allowScrolling":true,"tabHeaderHeight":30.0,"index":0,"tabHeader":)"_s +
           list(h) + uR"(,"tabBody":)"_s + list(b) + extra + u"}"_s;
}

// The placeholder texts among the views of a tab bar's headers or of a tab view's pages, in order; "*" for a
// component's own view.
template <typename W, typename Of> std::vector<QString> placeholders(const kit::OffscreenHost& host, Of of) {
    std::vector<QString> out;
    // The caller's function picks the list to read, since a tab bar keeps its views in tabs and a
    // tab view in children.
    for (kit::Element* e : host.findElementsOfType<W>())
        for (const auto& view : of(static_cast<const W&>(e->widget()).props)) {
            const kit::Widget* shown = view.get();
            // Unwraps a single Center, because a placeholder may be a text centred in its place. A
            // text nested any deeper would be reported as "*".
            if (const auto* centred = dynamic_cast<const kit::Center*>(shown)) shown = centred->props.child.get();
            const auto* text = dynamic_cast<const kit::Text*>(shown);
            out.push_back(text ? text->props.data : u"*"_s);
        }
    return out;
}

} // namespace

// The shorter of the two lists is filled up to the length of the longer: three headers with one
// body get two filler pages, and one header with two bodies gets one filler header. With both
// missing, one tab and one page appear with texts of their own.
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

// Taps, script writes and swipes all have to end in the same two steps, the index stored and the
// handler run once. The list of indexes seen grows through the test, so a report too many at any
// stage shows up in the later comparisons.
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
    // A value that moves nothing is still stored: after 7 and then null, the stored index reads
    // null while the third tab remains on show.
    EXPECT_TRUE(s.root->getValue(u"index"_s).isNull());
    // Brings the stored index back in line with the tab on show. As that tab is already the third,
    // no report follows, and the next entry in seen comes from the drag.
    s.root->setValue(u"index"_s, Value(2));

    // A swipe of the body to the left settles on the previous tab.
    s.host.drag({150, 120}, {200, 0}, 10);
    settle(s);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 1}));
    // The index the user arrived at must also be what the component writes out, not just what a
    // script reads.
    EXPECT_EQ(s.root->toJson().get(u"index").toInt(), 1);
}

TEST(TabDivView, SwipingOffStillLetsHeadersChangeTheTab) {
    AppScene s(tabsDoc({u"甲"_s, u"乙"_s}, {u"一"_s, u"二"_s}, uR"(,"allowScrolling":false)"_s), {300, 200});
    auto* onChange = s.lib->define(u"__tabs_onIndexChange"_s);
    s.show();
    // The same distance, 200 of a 300 wide page, is enough to change the tab where swiping is
    // allowed. Here it must not even produce a report.
    s.host.drag({150, 120}, {-200, 0}, 10);
    settle(s);
    EXPECT_TRUE(onChange->calls.empty());
    // Two tabs are 150 wide each, so x 225 is the middle of the second.
    s.host.tap({225, 15});
    settle(s);
    EXPECT_EQ(onChange->calls.size(), 1u);
    EXPECT_EQ(s.root->getValue(u"index"_s).toInt(), 1);
}

// With three tabs, 5 is no valid position. The view falls back to the first tab, but the stored
// value is not corrected, so a script still reads the 5 that the document gave.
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
    // The text is set after showing and settled before the tab changes, so the field on the first
    // page has it when that page is left. The taps at x 225 and x 75 then go to the second tab and
    // back.
    s.byId(40)->setValue(u"data"_s, Value(u"留着"_s));
    settle(s);
    s.host.tap({225, 15});
    settle(s);
    s.host.tap({75, 15});
    settle(s);
    EXPECT_EQ(s.byId(40)->getValue(u"data"_s).toString(), u"留着"_s);
}

namespace {

// JSON has no hexadecimal numbers, so the colour is written in decimal: 0xFFF44336 becomes
// 4294198070. The unsigned type matters, as a signed 32-bit value would come out negative.
QString pageNode(int id, std::uint32_t colour) {
    return uR"({"componentType":"ContainerT","componentId":)"_s + QString::number(id) + uR"(,"color":)"_s +
           QString::number(colour) + u"}"_s;
}

// Pages get the ids 20, 21 and so on, and no pages at all are written as null. Tests replace parts
// of this text by exact match, including one that spans the line break after containerHeight, so a
// change to its spacing or order must be made there too. Keys repeated in the extra text replace
// the defaults.
QString swiperDoc(int pages, const QString& extra = {}) {
    QStringList children;
    const std::uint32_t colours[] = {0xFFF44336, 0xFF4CAF50, 0xFF2196F3, 0xFFFFEB3B};
    // Four colours are used in turn, so neighbouring pages differ and a pixel tells which page is
    // showing.
    for (int i = 0; i < pages; ++i)
        children << pageNode(20 + i, colours[i % 4]);
    return uR"({"componentType":"SwiperT","componentId":10,"componentAlias":"banner","containerHeight":150.0,
        "containerWidth":300.0,"layout":"DEFAULT","autoplay":false,"autoplayDelay":3000,
        "autoplayDisableOnInteraction":true,"duration":300,"loop":true,"scrollDirection":"horizontal",
        "viewportFraction":1.0,"outer":false,"scale":1.0,"showArrow":false,"children":)"_s +
           (children.isEmpty() ? u"null"_s : u"["_s + children.join(u',') + u"]"_s) + extra + u"}"_s;
}

// The dots of the carousel's pagination, as the colours they show.
std::vector<kit::Color> dots(const kit::OffscreenHost& host) {
    std::vector<kit::Color> out;
    for (kit::Element* e : host.findElementsOfType<kit::Container>()) {
        const auto& p = static_cast<const kit::Container&>(e->widget()).props;
        // A dot is recognised by its looks alone, a 10 by 10 container with a filled box. Test
        // pages must not contain such a container, or it would be counted as a dot.
        if (p.width == 10.0 && p.height == 10.0 && p.decoration)
            if (const auto* box = std::get_if<kit::BoxDecoration>(&*p.decoration); box && box->color)
                out.push_back(*box->color);
    }
    return out;
}

// Collects the first argument of each recorded call in order, which for the carousel's handlers is
// the position. A value that is no integer becomes -1, which matches no position.
std::vector<std::int64_t> intArgs(const component_test::RecordingFunction& fn) {
    std::vector<std::int64_t> out;
    for (const auto& call : fn.calls)
        out.push_back(call.args.at(0).toInt(-1));
    return out;
}

// The colour of each arrow: previous, then next.
std::vector<kit::Color> arrows(const kit::OffscreenHost& host) {
    std::vector<kit::Color> out;
    for (kit::Element* e : host.findElementsOfType<kit::Icon>()) {
        const auto& p = static_cast<const kit::Icon&>(e->widget()).props;
        // The order of the result is the order in which the icons are found; nothing is sorted
        // here. The colour is dereferenced unchecked, so both arrows must be given one explicitly.
        if (p.icon && (p.icon->codePoint == 0xE5E0 || p.icon->codePoint == 0xE5E1)) out.push_back(*p.color);
    }
    return out;
}

} // namespace

TEST(SwiperView, NoChildrenShowOneEmptyPageAndOneDot) {
    AppScene s(swiperDoc(0));
    s.show();
    EXPECT_EQ(dots(s.host).size(), 1u);
    // The size given in the document holds even though there is no page to fill it.
    EXPECT_EQ(s.host.sizeOf(kit::objectKey(s.root.get())), (kit::Size{300, 150}));
}

TEST(SwiperView, AutoplayPagesOnAndWaitsWhileHeld) {
    AppScene s(swiperDoc(3, uR"(,"autoplay":true)"_s));
    auto* changed = s.lib->define(u"__banner_onIndexChange"_s);
    s.show();
    const kit::Color primary = kit::ThemeData::light().primaryColor;
    // An assertion and not an expectation, because the next line reads the first dot and would run
    // past the end of an empty list.
    ASSERT_EQ(dots(s.host).size(), 3u);
    EXPECT_EQ(dots(s.host)[0], primary);

    for (int i = 0; i < 3; ++i) {
        // Advances by exactly the autoplay delay, which starts the slide; settling then lets it
        // finish. Three rounds over three pages give 1, 2 and then 0.
        s.host.pump(std::chrono::milliseconds(3000));
        settle(s);
    }
    EXPECT_EQ(intArgs(*changed), (std::vector<std::int64_t>{1, 2, 0})) << "the first page follows the last";
    EXPECT_EQ(dots(s.host)[0], primary);
    EXPECT_TRUE(s.root->getValue(u"index"_s).isNull()) << "paging leaves index alone";

    // Held: no paging however long; let go, and it goes on after the delay.
    s.host.pointerDown({150, 75});
    // 7000 ms is more than two delays of 3000, so a carousel that ignored the held pointer would
    // have paged at least once.
    s.host.pump(std::chrono::milliseconds(7000));
    settle(s);
    EXPECT_EQ(changed->calls.size(), 3u);
    s.host.pointerUp();
    s.host.pump(std::chrono::milliseconds(3000));
    settle(s);
    // The fourth report: the three rounds above ended on page 0, so the first step after the
    // release leads to 1.
    EXPECT_EQ(intArgs(*changed).back(), 1);
}

TEST(SwiperView, WithoutLoopTheArrowAtAnEndIsGreyed) {
    AppScene s(swiperDoc(2, uR"(,"loop":false,"showArrow":true)"_s));
    auto* changed = s.lib->define(u"__banner_onIndexChange"_s);
    s.show();
    const kit::ThemeData theme = kit::ThemeData::light();
    // On the first of two pages there is nothing before, so the previous arrow has the disabled
    // colour and the next one the primary. On the last page the two change places.
    EXPECT_EQ(arrows(s.host), (std::vector<kit::Color>{theme.disabledColor, theme.primaryColor}));
    // The previous arrow does nothing on the first page; the next one pages.
    s.host.tap({20, 75});
    settle(s);
    EXPECT_TRUE(changed->calls.empty());
    // The carousel is 300 wide, so x 20 and x 280 lie in the arrows at its two ends.
    s.host.tap({280, 75});
    settle(s);
    EXPECT_EQ(intArgs(*changed), std::vector<std::int64_t>{1});
    EXPECT_EQ(arrows(s.host), (std::vector<kit::Color>{theme.primaryColor, theme.disabledColor}));
}

TEST(SwiperView, TapsAndSwipesReportThePosition) {
    AppScene s(swiperDoc(3));
    auto* tapped = s.lib->define(u"__banner_onTap"_s);
    auto* changed = s.lib->define(u"__banner_onIndexChange"_s);
    s.show();
    // Moving the pointer 200 to the left brings in the next page, and the tap that follows must
    // report that page's position, 1, and not the first one's.
    s.host.drag({250, 75}, {-200, 0}, 10);
    settle(s);
    EXPECT_EQ(intArgs(*changed), std::vector<std::int64_t>{1});
    s.host.tap({150, 75});
    settle(s);
    EXPECT_EQ(intArgs(*tapped), std::vector<std::int64_t>{1});

    // A rebuild with the same index leaves the page where the user took it.
    s.root->update();
    settle(s);
    // Had the rebuild gone back to the page the document starts with, the first dot would have the
    // primary colour instead of the second.
    EXPECT_EQ(dots(s.host)[1], kit::ThemeData::light().primaryColor);
}

// The keyboard reaches a tappable carousel as one stop around it, whichever page shows, and the pages hold still
// while it has the focus: a stop per page rode a sliding page off the window.
TEST(SwiperView, TheKeyboardHasOneStillStopAndEnterTapsThePageShown) {
    AppScene s(swiperDoc(3, uR"(,"autoplay":true)"_s));
    auto* tapped = s.lib->define(u"__banner_onTap"_s);
    auto* changed = s.lib->define(u"__banner_onIndexChange"_s);
    s.show();
    kit::FocusManager& focus = s.host.services().focusManager();
    // Gives nothing when no node has the focus or the node cannot tell its place, so callers first
    // assert that there is a rectangle before comparing it.
    const auto focusedRect = [&]() -> std::optional<kit::Rect> {
        kit::FocusNode* node = focus.primaryFocus();
        return node && node->rectOf ? node->rectOf() : std::nullopt;
    };
    // The first pump uses up the autoplay delay and starts the slide, and the second covers half
    // of its 300 ms. The key is thus pressed while the pages are moving, when a page's own
    // rectangle would be off its resting place.
    s.host.pump(std::chrono::milliseconds(3000));
    s.host.pump(std::chrono::milliseconds(150)); // halfway through the slide to the second page
    ASSERT_TRUE(s.host.sendKey(Qt::Key_Tab));
    ASSERT_TRUE(focusedRect());
    EXPECT_EQ(focusedRect(), std::optional<kit::Rect>(s.rect(10)));
    settle(s);
    // Three full delays pass under the focus. The slide already under way may finish, which gives
    // the single report of 1, but no new one may start.
    s.host.pump(std::chrono::milliseconds(9000));
    settle(s);
    EXPECT_EQ(intArgs(*changed), std::vector<std::int64_t>{1}) << "paged on under the focus";
    EXPECT_EQ(focusedRect(), std::optional<kit::Rect>(s.rect(10)));
    ASSERT_TRUE(s.host.sendKey(Qt::Key_Return));
    EXPECT_EQ(intArgs(*tapped), std::vector<std::int64_t>{1});

    // The focus gone, it pages on.
    focus.setPrimaryFocus(nullptr);
    s.host.pump(std::chrono::milliseconds(3000));
    settle(s);
    EXPECT_EQ(intArgs(*changed), (std::vector<std::int64_t>{1, 2}));
}

// The container is made 400 wide so that the default card width can be told from it: the card
// layouts keep 300, while the others give the first page the full width.
TEST(SwiperView, CardLayoutsAreThreeHundredWideByDefault) {
    struct Case {
        QString layout;
        double width;
    };
    const Case cases[] = {{u"STACK"_s, 300}, {u"TINDER"_s, 300}, {u"DEFAULT"_s, 400}, {u"FANCY"_s, 400}};
    for (const auto& c : cases) {
        QString doc = swiperDoc(2, {});
        // Replacing a text that is not found changes nothing and reports nothing, so this has to
        // match the wording in swiperDoc exactly.
        doc.replace(uR"("layout":"DEFAULT")"_s, uR"("layout":")"_s + c.layout + u"\""_s);
        doc.replace(uR"("containerWidth":300.0)"_s, uR"("containerWidth":400.0)"_s);
        AppScene s(doc);
        s.show();
        EXPECT_EQ(s.rect(20).width(), c.width) << c.layout.toStdString();
    }
}

// With the dots below the pages, a container size gives the page area its height and the dots sit under it; without
// one the area takes what the dots leave. Either way the first page shows.
TEST(SwiperView, OuterDotsLieBelowPagesThatShowWithOrWithoutAContainerSize) {
    struct Case {
        const char* name;
        QString sizes;
        double width;
        // Without a container height the area takes the rest of the window: 300 less the 36 of the
        // dot row is 264.
        double areaHeight; // the page area's; the window is 400x300, the dot row 36 high
    };
    const Case cases[] = {
        {"height and width", uR"("containerHeight":150.0,"containerWidth":300.0)"_s, 300, 150},
        {"height", uR"("containerHeight":150.0,"containerWidth":null)"_s, 400, 150},
        {"width", uR"("containerHeight":null,"containerWidth":300.0)"_s, 300, 264},
        {"neither", uR"("containerHeight":null,"containerWidth":null)"_s, 400, 264},
    };
    // The same colour that swiperDoc gives its first page; the two must be changed together.
    const QColor firstPage = QColor::fromRgba(0xFFF44336);
    const QColor primary = kit::ThemeData::light().primaryColor.toQColor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString doc = swiperDoc(3, uR"(,"outer":true)"_s);
        doc.replace(uR"("containerHeight":150.0,
        "containerWidth":300.0)"_s,
                    c.sizes);
        // Makes sure that the replacement took place. If the two-line text above no longer
        // matched, the four cases would all run with the default sizes.
        ASSERT_TRUE(doc.contains(c.sizes));
        AppScene s(doc);
        s.show();
        s.host.image().save(QDir::temp().filePath(u"swiper_outer_%1.png"_s.arg(QString::fromUtf8(c.name))));
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(s.host.errors().empty()) << s.host.errors().front().toStdString();
        EXPECT_EQ(s.host.pixel(c.width / 2, c.areaHeight / 2), firstPage) << "the page shows";
        // The last row of pixels in the area. It would show something else if the page ended early
        // or the dots overlapped it.
        EXPECT_EQ(s.host.pixel(c.width / 2, c.areaHeight - 1), firstPage) << "down to the dots";
        // The current page's dot: the middle one of three 16 wide, in the row's middle 18 below the area.
        EXPECT_EQ(s.host.pixel(c.width / 2 - 16, c.areaHeight + 18), primary) << "the first dot under the pages";
        // The component's height is the area plus the dot row: 186 with a container height of 150,
        // and the full 300 of the window without one.
        EXPECT_EQ(s.rect(10).height(), c.areaHeight + 36);
    }
}

namespace {

// The icon, the caption and the closing on tap are the same for all these actions. The alias
// decides the name of the handler, and the extra text, starting with a comma, adds such things as
// a colour.
QString iconAction(int id, const QString& alias, const QString& extra) {
    return uR"({"componentType":"IconSlideActionT","componentId":)"_s + QString::number(id) +
           uR"(,"componentAlias":")"_s + alias +
           uR"(","icon":"delete","caption":"删除","closeOnTap":true,"visible":true)"_s + extra + u"}"_s;
}

// Both action lists are raw JSON, either an array in brackets or the word null. The row is 400
// wide and an action takes a quarter of that, so one action opens 100 wide, which is where the
// positions in these tests come from.
QString rowDoc(const QString& actions, const QString& secondary, const QString& extra = {}) {
    return uR"({"componentType":"SlidableT","componentId":10,"componentAlias":"row","showAllActionsThreshold":0.5,
        "actionExtentRatio":0.25,"movementDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":200,"microseconds":0},"direction":"horizontal",
        "closeOnScroll":true,"enabled":true,"child":{"componentType":"ContainerT","componentId":11,"width":400.0,
        "height":60.0,"color":4293980400},"actions":)"_s +
           actions + uR"(,"secondaryActions":)"_s + secondary + extra + u"}"_s;
}

// Returns 1 with the actions open, -1 with the secondary actions open and 0 when closed. 99 means
// that there was not exactly one row, or that its state gave no handle, so such a failure cannot
// pass for a real side.
int openSide(const kit::OffscreenHost& host) {
    const auto rows = host.findElementsOfType<kit::Slidable>();
    if (rows.size() != 1) return 99;
    const auto* handle = dynamic_cast<const kit::Slidable::Handle*>(rows[0]->stateBase());
    return handle ? handle->openSide() : 99;
}

// A slow drag: no fling, whatever the distance.
void slowDrag(kit::OffscreenHost& host, kit::Offset from, kit::Offset delta) {
    host.pointerDown(from);
    for (int i = 1; i <= 10; ++i) {
        host.pump(std::chrono::milliseconds(100));
        // Each position is worked out from the start and not added up, so the tenth step lands
        // exactly on the full distance. Moving 150 takes a second this way, far below the speed of
        // a fling.
        host.pointerMove(from + delta * (i / 10.0));
    }
    // One more pause at the final place before letting go, so the release comes from a pointer at
    // rest.
    host.pump(std::chrono::milliseconds(100));
    host.pointerUp();
}

} // namespace

TEST(SlidableView, TheSecondarySideOpensAQuarterWideAndColoursItsAction) {
    struct Case {
        QString colour; // of the action's background, as JSON
        kit::Color background;
        kit::Color foreground;
    };
    const Case cases[] = {
        {uR"(,"color":4278190080)"_s, kit::Color(0xFF000000), kit::Color(0xFFFFFFFF)},
        {{}, kit::Color(0xFFFFFFFF), kit::Color(0xFF000000)},
    };
    for (const auto& c : cases) {
        AppScene s(rowDoc(u"null"_s, u"["_s + iconAction(20, u"del"_s, c.colour) + u"]"_s));
        s.show();
        slowDrag(s.host, {300, 30}, {-150, 0});
        settle(s);
        EXPECT_EQ(openSide(s.host), -1);
        // The drag covers 150 but the pane is a quarter of 400, so the row comes to rest at -100
        // and the action fills the strip from 300 to 400.
        EXPECT_EQ(s.rect(20), (kit::Rect{300, 0, 400, 60}));
        EXPECT_EQ(s.rect(11).left, -100);
        // Taken near the top edge of the action, away from the icon and the caption, to read the
        // plain background.
        EXPECT_EQ(s.host.pixel(350, 5), c.background.toQColor());
        s.host.image().save(QDir::temp().filePath(u"slidable_open.png"_s));
        for (kit::Element* e : s.host.findElementsOfType<kit::Icon>())
            EXPECT_EQ(static_cast<const kit::Icon&>(e->widget()).props.color, c.foreground);
        for (kit::Element* e : s.host.findElementsOfType<kit::Text>())
            EXPECT_EQ(static_cast<const kit::Text&>(e->widget()).props.style->color, c.foreground);

        // Closed again, a slide towards the end has no actions to show.
        s.root->setValue(u"enabled"_s, Value(true));
        s.host.tap({350, 30});
        settle(s);
        EXPECT_EQ(openSide(s.host), 0) << "the tap closed the row";
        // This row has null for its first action list, so a drag to the right must leave it where
        // it is.
        slowDrag(s.host, {100, 30}, {150, 0});
        settle(s);
        EXPECT_EQ(s.rect(11).left, 0);
    }
}

TEST(SlidableView, ReleaseOpensPastTheThresholdOrOnAFastFling) {
    // Distances are the whole way the pointer moves (the drag slop included); the pane is 100 wide.
    struct Case {
        // Goes to the end of the row's document, so a threshold or flag repeated here replaces the
        // one rowDoc sets. The last case moves the opening point from 50 to 20, and a slow 45 is
        // then enough.
        QString extra;
        bool fast;
        double distance;
        int side;
    };
    const Case cases[] = {
        {{}, false, 80, -1},                            // past half of the pane
        {{}, false, 30, 0},                             // short of it, slowly
        {{}, true, 45, -1},                             // short of it, flung faster than 2500
        {uR"(,"fastThreshold":9000.0)"_s, true, 45, 0}, // not fast enough for this row
        {uR"(,"enabled":false)"_s, false, 150, 0},      // a disabled row does not slide
        {uR"(,"showAllActionsThreshold":0.2)"_s, false, 45, -1},
    };
    for (const auto& c : cases) {
        AppScene s(rowDoc(u"null"_s, u"["_s + iconAction(20, u"del"_s, {}) + u"]"_s, c.extra));
        s.show();
        if (c.fast)
            s.host.drag({300, 30}, {-c.distance, 0}, 1); // all in one frame
        else
            slowDrag(s.host, {300, 30}, {-c.distance, 0});
        settle(s);
        EXPECT_EQ(openSide(s.host), c.side) << c.extra.toStdString() << " " << c.distance << (c.fast ? " fast" : "");
    }
}

// The action must run in both cases; the flag decides just whether the row is closed afterwards.
// The row is opened by a drag to the right, since the action is in the first list.
TEST(SlidableView, TappingAnActionRunsItThenClosesUnlessTold) {
    for (const bool closeOnTap : {true, false}) {
        const QString flag = closeOnTap ? u"true"_s : u"false"_s;
        AppScene s(rowDoc(
            uR"([{"componentType":"SlideActionT","componentId":20,"componentAlias":"pin","color":4280391411,
            "closeOnTap":)"_s +
                flag + uR"(,"visible":true,"child":{"componentType":"TextT","componentId":21,"data":"置顶"}}])"_s,
            u"null"_s));
        auto* onTap = s.lib->define(u"__pin_onTap"_s);
        s.show();
        slowDrag(s.host, {100, 30}, {150, 0});
        settle(s);
        // Asserted so that the tap below is known to hit an opened action. Otherwise a row that
        // never opened would look like one that had closed.
        ASSERT_EQ(openSide(s.host), 1);
        s.host.tap(s.centre(20));
        settle(s);
        EXPECT_EQ(onTap->calls.size(), 1u);
        EXPECT_EQ(openSide(s.host), closeOnTap ? 0 : 1) << flag.toStdString();
    }
    // With no handler the tap still closes.
    AppScene s(rowDoc(u"["_s + iconAction(20, u"del"_s, {}) + u"]"_s, u"null"_s));
    s.show();
    slowDrag(s.host, {100, 30}, {150, 0});
    settle(s);
    s.host.tap(s.centre(20));
    settle(s);
    EXPECT_EQ(openSide(s.host), 0);
}

TEST(SlidableView, HiddenActionsLeaveWhenTheRowRebuilds) {
    const QString other = uR"({"componentType":"ContainerT","componentId":22,"width":30.0,"color":4294901760})"_s;
    AppScene s(
        rowDoc(u"["_s + iconAction(20, u"a"_s, {}) + u","_s + iconAction(21, u"b"_s, {}) + u","_s + other + u"]"_s,
               u"null"_s));
    s.show();
    // With three actions the pane is 300 wide and half of it is 150, so the drag of 350 is well
    // past the point of opening.
    slowDrag(s.host, {50, 30}, {350, 0});
    settle(s);
    EXPECT_EQ(s.rect(11).left, 300) << "three actions, each a quarter";
    EXPECT_EQ(s.rect(22).width(), 100) << "a component of another kind shows too";

    // The action rebuilds itself, but the row decides which actions get a place. The hidden one
    // therefore keeps its 100 until the row is rebuilt by the update below.
    s.byId(21)->setValue(u"visible"_s, Value(false));
    settle(s);
    EXPECT_EQ(s.rect(21).width(), 100) << "only the action itself rebuilt";
    s.root->update();
    settle(s);
    EXPECT_EQ(s.rect(21).width(), 0);
    // The remaining action stays at 100: its width is a share of the row, not of the space that
    // the visible actions divide between them.
    EXPECT_EQ(s.rect(22).width(), 100);
}

TEST(SlidableView, WithoutADurationTheRowJumpsAndVerticalRowsSlideDown) {
    AppScene s(rowDoc(u"["_s + iconAction(20, u"a"_s, {}) + u"]"_s, u"null"_s, uR"(,"movementDuration":null)"_s));
    s.show();
    slowDrag(s.host, {100, 30}, {150, 0});
    // Pumps a single frame and does not settle, since settling would also let an animation run to
    // its end and hide that the row did not jump.
    s.host.pump();
    EXPECT_EQ(openSide(s.host), 1) << "open in the frame of the release";

    AppScene v(rowDoc(u"["_s + iconAction(20, u"a"_s, {}) + u"]"_s, u"null"_s, uR"(,"direction":"vertical")"_s));
    v.show();
    slowDrag(v.host, {200, 5}, {0, 50});
    settle(v);
    EXPECT_EQ(openSide(v.host), 1);
    // The ratio applies along the direction of sliding, so here it is taken from the height of 60:
    // a quarter is 15.
    EXPECT_EQ(v.rect(20).height(), 15) << "a quarter of the row's height";
}

// Eight rows of 60 make 480 in a box 200 high, so the list has room to scroll. Opening is read
// from the left edge of the first row's child, which scrolling alone does not change.
TEST(SlidableView, AnOpenRowClosesWhenItsListScrolls) {
    QString rows;
    for (int i = 0; i < 8; ++i) {
        QString row = rowDoc(u"["_s + iconAction(100 + i, u"a"_s + QString::number(i), {}) + u"]"_s, u"null"_s);
        // All rows come from the same text, so the ids and aliases are replaced to keep them
        // distinct: rows take 30 to 37, their children 50 to 57 and their actions 100 to 107.
        row.replace(uR"("componentId":10,"componentAlias":"row")"_s, uR"("componentId":)"_s + QString::number(30 + i) +
                                                                         uR"(,"componentAlias":"row)"_s +
                                                                         QString::number(i) + u"\""_s);
        row.replace(uR"("componentId":11,)"_s, uR"("componentId":)"_s + QString::number(50 + i) + u","_s);
        rows += (i ? u","_s : QString()) + row;
    }
    AppScene s(uR"({"componentType":"SizedBoxT","componentId":9,"height":200.0,"width":400.0,"child":
        {"componentType":"ListViewT","componentId":8,"children":[)"_s +
               rows + u"]}}"_s);
    s.show();
    slowDrag(s.host, {100, 30}, {150, 0});
    settle(s);
    ASSERT_EQ(s.rect(50).left, 100);
    s.host.scroll({200, 100}, {0, 40});
    settle(s);
    EXPECT_EQ(s.rect(50).left, 0);
}

TEST(NavigationView, InTheDesignAppEmptySlotsShowTheirNames) {
    // The components below are created directly from the type table by name, so their families are
    // registered first.
    registerComponentFamilies();
    struct Case {
        QString type;
        QString shown;
    };
    const Case cases[] = {
        {u"TabDivT"_s, u"选项卡"_s},
        {u"SwiperT"_s, u"轮播器"_s},
        {u"SlidableT"_s, u"滑动菜单容器"_s},
        {u"SlideActionT"_s, u"滑动菜单项(基础)"_s},
        {u"IconSlideActionT"_s, u"滑动菜单项(图标)"_s},
    };
    for (const auto& c : cases) {
        ComponentRef component = ComponentTypeTable::create(c.type);
        // Being placed under the design application is what makes an empty slot show its name. The
        // parent is a weak reference, so it does not keep the application alive.
        component->parent = app_edit()->weak_from_this();
        kit::OffscreenHost host({300, 200});
        // The component is shown in a bare host without a scene around it, so the theme and a
        // fixed size are supplied by hand.
        host.setRoot(kit::make<kit::Theme>(
            {.data = kit::ThemeData::light(),
             .child = kit::make<kit::SizedBox>({.width = 300.0, .height = 200.0, .child = component->builder()})}));
        host.pumpAndSettle();
        EXPECT_TRUE(shows(host, c.shown)) << c.type.toStdString();
    }
}

TEST(SwiperView, CardsAreThrownOffByASwipeOrAnArrow) {
    for (const QString& layout : {u"STACK"_s, u"TINDER"_s}) {
        // Looping is off so that the last card has no successor, and the arrows are on so that
        // both ways of throwing a card can be tried.
        QString doc = swiperDoc(3, uR"(,"showArrow":true,"loop":false,"itemHeight":100.0)"_s);
        doc.replace(uR"("layout":"DEFAULT")"_s, uR"("layout":")"_s + layout + u"\""_s);
        doc.replace(uR"("containerWidth":300.0)"_s, uR"("containerWidth":400.0)"_s);
        AppScene s(doc);
        auto* changed = s.lib->define(u"__banner_onIndexChange"_s);
        s.show();
        if (layout == u"STACK"_s) s.host.image().save(QDir::temp().filePath(u"swiper_stack.png"_s));
        // A short drag falls back; a long one throws the top card and brings up the next.
        slowDrag(s.host, {200, 75}, {-60, 0});
        settle(s);
        EXPECT_TRUE(changed->calls.empty()) << layout.toStdString();
        // A card is 300 wide in a container of 400, so one at rest has its left edge at (400 -
        // 300) / 2 = 50.
        EXPECT_EQ(s.rect(20).left, 50) << "the card is back in the middle";
        slowDrag(s.host, {200, 75}, {-160, 0});
        settle(s);
        EXPECT_EQ(intArgs(*changed), std::vector<std::int64_t>{1}) << layout.toStdString();
        // x 385 lies in the next arrow at the right end of the 400 wide container, beyond the
        // card's edge at 350.
        s.host.tap({385, 75});
        settle(s);
        EXPECT_EQ(intArgs(*changed), (std::vector<std::int64_t>{1, 2}));
        // Without a loop the last card stays.
        s.host.tap({385, 75});
        // Both the arrow and a long swipe are tried on the last card. Neither may add a report,
        // and the card with id 22 must be back in the middle.
        slowDrag(s.host, {200, 75}, {-160, 0});
        settle(s);
        EXPECT_EQ(changed->calls.size(), 2u);
        EXPECT_EQ(s.rect(22).left, 50);
    }
}

// Zero and a missing weight are drawn alike as 2, while 3.5 is passed on unchanged, so the
// replacement applies to those two and not to fractions or larger values.
TEST(TabDivView, AZeroOrMissingIndicatorWeightDrawsTwo) {
    struct Case {
        QString weight;
        double drawn;
    };
    const Case cases[] = {{u"0.0"_s, 2}, {u"null"_s, 2}, {u"3.5"_s, 3.5}};
    for (const auto& c : cases) {
        QString doc = tabsDoc({u"甲"_s}, {u"一"_s});
        doc.replace(uR"("indicatorWeight":2.0)"_s, uR"("indicatorWeight":)"_s + c.weight);
        AppScene s(doc);
        s.show();
        const auto bars = s.host.findElementsOfType<kit::TabBar>();
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_EQ(static_cast<const kit::TabBar&>(bars[0]->widget()).props.indicatorWeight, c.drawn)
            << c.weight.toStdString();
    }
}

// A script's view for an item may be a component, but not the bar itself or what holds it: the bar would show itself
// without end. Refused with a type error, the item keeps its glyph and the bar goes on showing.
TEST(BottomNavigationView, AnItemViewCannotBeTheBarOrWhatHoldsIt) {
    AppScene s(barDoc());
    s.show();
    BottomNavigationT& bar = barOf(s);
    // The method is fetched from the list offered to scripts and not called in C++, so the refusal
    // is tested where a script would meet it.
    const auto setItemWidget = bar.getExtendedMethodList().value(u"setItemWidget"_s).fun;
    ASSERT_TRUE(setItemWidget);
    // The bar itself and the page that holds it. Showing either inside an item would bring the bar
    // back into its own view.
    for (Component* refused : {static_cast<Component*>(&bar), static_cast<Component*>(s.app->pages().at(0))}) {
        const Value args[] = {Value(0), Value::weak(*refused), Value(false)};
        EXPECT_THROW(setItemWidget->call(args), ComponentTypeError) << refused->componentType.toStdString();
        // Settling after the refusal lets any rebuild run, so the check that follows sees the item
        // as it would go on being shown.
        settle(s);
        EXPECT_FALSE((*bar.items)[0]->iconsWidget);
    }
    EXPECT_TRUE(shows(s.host, u"首页"_s));
}
