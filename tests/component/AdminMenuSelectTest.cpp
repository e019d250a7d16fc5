// The category selection page: its working lists (search, category pick, picks and "全部选择") as a table of
// cases, and the page as a user meets it.
#include "ComponentScriptStub.h"

#include <QtCore/QDir>

#include "base/Json.h"
#include "component/middleWidget/AdminMenuSelectItemM.h"
#include "component/middleWidget/AdminMenuSelectModel.h"
#include "component/staticConst/Icons.h"
#include "engine/VarnToast.h"
#include "kit/app/AppFrame.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/EditableText.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Text.h"
#include "support/RunTask.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using component_test::AppScene;

namespace {

// The first item's category reference has an id of its own: categories match by name.
const QString menuItems = uR"([{"id":1,"goods_name":"可乐","cate":{"id":99,"cate_name":"饮品"}},)"
                          uR"({"id":2,"goods_name":"雪碧","cate":{"cate_name":"饮品"}},)"
                          uR"({"id":3,"goods_name":"可乐鸡翅","cate":{"cate_name":"小吃"}},)"
                          uR"({"id":4,"goods_name":"薯条Fries","cate":{"cate_name":"小吃"}}])"_s;
// No item carries the category name 全部类目, so a case picking id 7 can show items only if that name
// is treated as "everything"; plain matching by name would give an empty list.
const QString menuCategories =
    uR"([{"id":5,"cate_name":"饮品"},{"id":6,"cate_name":"小吃"},{"id":7,"cate_name":"全部类目"}])"_s;

// The lists arrive as JSON text and are decoded anew on each call, so every model owns its item
// maps and marks or picks made in one model cannot show up in another. The default text "null"
// decodes to a null value, which stands for no preset picks.
AdminMenuSelectModel menuModel(const QString& categories = menuCategories, const QString& ids = u"null"_s,
                               const QString& maps = u"null"_s) {
    return AdminMenuSelectModel(base::jsonDecode(menuItems), u"goods"_s, base::jsonDecode(categories), u"cate"_s,
                                base::jsonDecode(ids), base::jsonDecode(maps));
}

// Joins the ids of the items whose `show` mark is true, in list order. An empty string therefore
// means that nothing is shown, which the table uses for its cases without a match.
QString shownIds(const AdminMenuSelectModel& m) {
    QStringList ids;
    for (const Value& item : *m.items().asList())
        if (item.get(u"show").toBool(false)) ids << QString::number(item.get(u"id").toInt());
    return ids.join(u',');
}

// Encoding the ids as JSON lets one string comparison check both which items are picked and the
// order in which they were picked: "[3,1]" and "[1,3]" are different results.
QString pickedIds(const AdminMenuSelectModel& m) {
    return base::jsonEncode(m.pickedIds());
}

} // namespace

// Runs every case along both routes to the same filter: picking a category with the text passed
// along, and searching the text with the category already picked. Both routes must mark the same
// items.
TEST(AdminMenuSelectModel, SearchAndCategoryPickMarkTheShownItems) {
    struct Case {
        // 0 is the id of the page's own leading entry for all categories; the other ids come from
        // `menuCategories`.
        std::int64_t category;
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {0, u""_s, u"1,2,3,4"_s},
        {0, u"可乐"_s, u"1,3"_s},
        {5, u"可乐"_s, u"1"_s},
        {6, u""_s, u"3,4"_s},
        // A category of the data named like the page's own first entry takes every item.
        {7, u"可乐"_s, u"1,3"_s},
        {5, u"薯"_s, u""_s},
        // Exact comparison: no case folding.
        {0, u"fries"_s, u""_s},
        {0, u"Fries"_s, u"4"_s},
    };
    for (const Case& c : cases) {
        // Each route gets a model of its own, since marks left by the first would hide a mistake
        // in the second.
        AdminMenuSelectModel byCategory = menuModel();
        byCategory.pickCategory(c.category, c.text);
        EXPECT_EQ(shownIds(byCategory), c.shown) << c.category << " " << c.text.toStdString();
        AdminMenuSelectModel bySearch = menuModel();
        // No goods name contains this text, so after the pick every item is hidden. The search
        // must work out all marks again from its own text and the current category instead of
        // narrowing what was shown before.
        bySearch.pickCategory(c.category, u"unsubmitted"_s);
        // The search returns whether anything matched. For category 5 with 薯 the only item of that
        // name belongs to 小吃, so nothing is shown and the result is false.
        EXPECT_EQ(bySearch.search(c.text), !c.shown.isEmpty());
        EXPECT_EQ(shownIds(bySearch), c.shown) << c.category << " " << c.text.toStdString();
    }
}

// A null list and an empty one must behave alike: no menu, and null categories rather than a list
// holding just the entry for all. The items still name their own `cate`, yet only the text filters
// them, so 可乐 leaves 1 and 3.
TEST(AdminMenuSelectModel, WithoutCategoriesEveryItemPassesTheCategory) {
    for (const QString& categories : {u"null"_s, u"[]"_s}) {
        AdminMenuSelectModel m = menuModel(categories);
        EXPECT_FALSE(m.isMenu());
        EXPECT_TRUE(m.categories().isNull());
        EXPECT_TRUE(m.search(u"可乐"_s));
        EXPECT_EQ(shownIds(m), u"1,3"_s);
    }
}

// The model puts its own entry with id 0 in front, so three given categories become four. That
// insertion must go into a copy, because the given list belongs to the document and would
// otherwise gain an entry with each page opened.
TEST(AdminMenuSelectModel, TheCategoriesAreACopyHeadedByAllCategories) {
    const Value given = base::jsonDecode(menuCategories);
    const AdminMenuSelectModel m(base::jsonDecode(menuItems), u"goods"_s, given, u"cate"_s, {}, {});
    EXPECT_EQ(base::jsonEncode(m.categories().asList()->operator[](0)), uR"({"cate_name":"全部类目","id":0})"_s);
    EXPECT_EQ(m.categories().asList()->size(), 4);
    EXPECT_EQ(given.asList()->size(), 3) << "the document's list is left alone";
    EXPECT_EQ(m.currentCategory(), 0);
    EXPECT_EQ(shownIds(m), u"1,2,3,4"_s) << "every item starts shown";
}

// Each case starts from preset picks given as JSON text, lets `act` work on the model and compares
// the ids left in pick order.
TEST(AdminMenuSelectModel, PicksFollowTapsAndSelectAll) {
    struct Case {
        QString name;
        QString presetIds;
        QString presetMaps;
        std::function<void(AdminMenuSelectModel&)> act;
        QString ids;
    };
    // Takes an index into the list, not an id: index 0 is the item with id 1, and index 2 the one
    // with id 3.
    const auto item = [](AdminMenuSelectModel& m, int i) { return m.items().asList()->operator[](i); };
    const Case cases[] = {
        {u"taps pick and unpick"_s, u"null"_s, u"null"_s,
         [&](AdminMenuSelectModel& m) {
             // Traced by id, the four taps give [1], [1,3], [3] and [3,1]. An item picked again
             // goes to the end and does not get its old place back.
             m.toggle(item(m, 0));
             m.toggle(item(m, 2));
             m.toggle(item(m, 0));
             m.toggle(item(m, 0));
         },
         u"[3,1]"_s},
        {u"select all adds in list order, skipping picks"_s, u"[3]"_s, u"null"_s,
         [](AdminMenuSelectModel& m) { m.selectAll(true, QString()); }, u"[3,1,2,4]"_s},
        {u"select all takes the text as typed"_s, u"null"_s, u"null"_s,
         [](AdminMenuSelectModel& m) { m.selectAll(true, u"可乐"_s); }, u"[1,3]"_s},
        {u"select all within the current category"_s, u"null"_s, u"null"_s,
         [](AdminMenuSelectModel& m) {
             // Category 6 is 小吃, which holds items 3 and 4. The empty text passed to `selectAll`
             // excludes nothing, so the category alone sets the result.
             m.pickCategory(6, QString());
             m.selectAll(true, QString());
         },
         u"[3,4]"_s},
        {u"clearing all unpicks only the affected"_s, u"[2,1,3]"_s, u"null"_s,
         [](AdminMenuSelectModel& m) { m.selectAll(false, u"可乐"_s); }, u"[2]"_s},
        {u"select all ignores the shown marks"_s, u"null"_s, u"null"_s,
         [](AdminMenuSelectModel& m) {
             // The search leaves only item 2 marked as shown. All four are still picked, because
             // `selectAll` goes by the text it is handed and the current category, not by the
             // marks.
             m.search(u"雪碧"_s);
             m.selectAll(true, QString());
         },
         u"[1,2,3,4]"_s},
    };
    for (const Case& c : cases) {
        AdminMenuSelectModel m = menuModel(menuCategories, c.presetIds, c.presetMaps);
        c.act(m);
        EXPECT_EQ(pickedIds(m), c.ids) << c.name.toStdString();
        // The picked items are the item maps themselves, in the order of the ids.
        const base::List& maps = *m.pickedItems().asList();
        // Cases with preset ids pass no maps for them, so their ids and picked items need not pair
        // up. The one-to-one check is kept to cases that start with no picks.
        if (c.presetIds == u"null"_s) {
            ASSERT_EQ(maps.size(), m.pickedIds().asList()->size()) << c.name.toStdString();
            for (std::int64_t i = 0; i < maps.size(); ++i) {
                EXPECT_EQ(maps[i].get(u"id"), m.pickedIds().asList()->operator[](i));
                EXPECT_TRUE(std::find(m.items().asList()->begin(), m.items().asList()->end(), maps[i]) !=
                            m.items().asList()->end())
                    << "the same map, not a copy";
            }
        }
    }
}

// The preset maps lack the `cate` of the listed items, so an unpick cannot find them by looking
// for the item map itself. Tapping index 1 removes id 2 from the ids and its map from the picked
// items; both lists have to shrink together or they would report different picks.
TEST(AdminMenuSelectModel, UnpickingAPresetPickRemovesItsCopiedItemToo) {
    // Preset picks read from a document are equal copies of the items, never the items themselves.
    AdminMenuSelectModel m =
        menuModel(menuCategories, u"[2,1]"_s, uR"([{"id":2,"goods_name":"雪碧"},{"id":1,"goods_name":"可乐"}])"_s);
    EXPECT_TRUE(m.isPicked(m.items().asList()->operator[](1)));
    m.toggle(m.items().asList()->operator[](1));
    EXPECT_EQ(pickedIds(m), u"[1]"_s);
    EXPECT_EQ(base::jsonEncode(m.pickedItems()), uR"([{"id":1,"goods_name":"可乐"}])"_s);
    // Clearing with an empty text affects every item, so the remaining copy of item 1 has to go as
    // well, leaving an empty list and not null.
    m.selectAll(false, QString());
    EXPECT_EQ(base::jsonEncode(m.pickedItems()), u"[]"_s);
}

namespace {

// `extra` is pasted in behind the category list, so it must bring its own leading comma. Component
// id 3 and alias "pick" are what the tests look up with `byId(3)` and `__pick_onSelected`. The
// text "isGoBack":false is replaced literally by a later test, so its spelling here matters.
QString pageDoc(const QString& categories, const QString& extra = QString()) {
    return uR"({"componentType":"AdminMenuSelectItemT","componentId":3,"componentAlias":"pick","title":"选择商品",)"
           uR"("searchHintText":"请输入名称","mainKey":"goods","menuKey":"cate","isSelectAll":true,"isGoBack":false,)"
           uR"("listData":)"_s +
           menuItems + uR"(,"menuList":)"_s + categories + extra + u"}"_s;
}

// The page inside an application frame, whose navigator the drop-down's list opens on.
void showPageInFrame(AppScene& scene) {
    // The route's builder is kept by the frame and runs after this function has returned, so it
    // captures its own reference to the component instead of the `scene` parameter.
    ComponentRef root = scene.root;
    scene.host.setRoot(
        kit::make<kit::AppFrame>({.routes = {{u"/"_s, [root](kit::BuildContext&) { return root->builder(); }}}}));
    scene.host.pumpAndSettle();
}

// Row keys count the rows on display, not the places in the full list: with items 1 and 3 left
// after a search, the keys are 0 and 1 and the result is 2. Counting stops at the first missing
// key.
int pageRows(AppScene& scene) {
    int n = 0;
    while (scene.host.findElement(AdminMenuSelectItemM::rowKey(n)))
        ++n;
    return n;
}

// The check icons' colours in row order: 'b' blue for picked, '-' grey.
QString pageChecks(AppScene& scene) {
    QString out;
    // The icon is looked up by name through the function the component code offers for it, so the
    // comparison below does not depend on a code point written out here.
    const std::optional<kit::IconData> check = iconDataFromJson(Value(u"check_circle"_s));
    for (kit::Element* e : scene.host.findElementsOfType<kit::Icon>()) {
        const auto& icon = static_cast<const kit::Icon&>(e->widget());
        // The page may draw other icons too; comparing code points keeps them out, so the result
        // has one character per row and its length can be read as a row count.
        if (icon.props.icon && check && icon.props.icon->codePoint == check->codePoint)
            out += icon.props.color == kit::Color(0xFF2196F3) ? u'b' : u'-';
    }
    return out;
}

// Draws one frame for the tap and then runs until no more frames are wanted, so callers read the
// finished page and not the middle of an animation.
void pageTap(AppScene& scene, const kit::KeyRef& key) {
    scene.host.tapKey(key);
    scene.host.pump();
    scene.host.pumpAndSettle();
}

// The tap gives the search field the focus; without it the keys would reach nothing. Text is added
// to what the field already holds, and each QChar is sent as a key of its own, so the text must
// not contain surrogate pairs.
void pageType(AppScene& scene, const QString& text, bool submit) {
    scene.host.tapKey(AdminMenuSelectItemM::searchKey());
    scene.host.pump();
    for (const QChar ch : text)
        scene.host.sendKey(0, QString(ch));
    if (submit) scene.host.sendKey(Qt::Key_Return);
    scene.host.pump();
    scene.host.pumpAndSettle();
}

// Compares the whole text, so 可乐 does not also count 可乐鸡翅.
int textsOf(AppScene& scene, const QString& data) {
    int n = 0;
    for (kit::Element* e : scene.host.findElementsOfType<kit::Text>())
        if (static_cast<const kit::Text&>(e->widget()).props.data == data) ++n;
    return n;
}

} // namespace

// Follows the picks from the preset through two taps to the component's values, its saved document
// and the script event, and then does a second round on the same page.
TEST(AdminMenuSelectView, DoneStoresThePicksAndFiresEveryTime) {
    AppScene scene(pageDoc(menuCategories, uR"(,"selectedIdList":[2])"_s), {400, 640});
    // The function name is made of the component's alias and the event: "pick" and onSelected.
    component_test::RecordingFunction* onSelected = scene.lib->define(u"__pick_onSelected"_s);
    scene.show();
    ASSERT_EQ(pageRows(scene), 4);
    EXPECT_EQ(pageChecks(scene), u"-b--"_s) << "a preset id shows picked from the start";
    EXPECT_EQ(textsOf(scene, u"全部选择"_s), 1);
    EXPECT_EQ(textsOf(scene, u"全部类目"_s), 1) << "the drop-down starts on all categories";
    EXPECT_EQ(textsOf(scene, u"饮品"_s), 2) << "each row names its category";
    // Rows count from 0, so this picks id 4, and the next tap unpicks the preset id 2. The picks
    // go from [2] to [2,4] to [4].
    pageTap(scene, AdminMenuSelectItemM::rowKey(3));
    pageTap(scene, AdminMenuSelectItemM::rowKey(1));
    EXPECT_EQ(pageChecks(scene), u"---b"_s);
    scene.host.image().save(QDir::temp().filePath(u"admin_menu_select.png"_s));
    pageTap(scene, AdminMenuSelectItemM::doneKey());
    ASSERT_EQ(onSelected->calls.size(), 1u);
    Component* page = scene.byId(3);
    EXPECT_EQ(base::jsonEncode(page->getValue(u"selectedIdList"_s)), u"[4]"_s);
    EXPECT_EQ(page->getValue(u"selectedMapList"_s).asList()->operator[](0).get(u"goods_name"), Value(u"薯条Fries"_s));
    const Value saved = page->toJson().get(u"listData");
    for (const Value& item : *saved.asList())
        EXPECT_EQ(item.get(u"show"), Value(true)) << "the marks reach the document";
    // The page stays; a further pick and "完成" fire again.
    pageTap(scene, AdminMenuSelectItemM::rowKey(0));
    pageTap(scene, AdminMenuSelectItemM::doneKey());
    EXPECT_EQ(onSelected->calls.size(), 2u);
    // The first round's pick is kept and the new one is added behind it, so the second report
    // holds the whole selection and not just the change.
    EXPECT_EQ(base::jsonEncode(page->getValue(u"selectedIdList"_s)), u"[4,1]"_s);
    EXPECT_TRUE(scene.host.errors().empty());
}

// The text in the field has two effects at different times: 全部选择 uses it as typed, while the list
// takes it only on Enter. The steps keep one page open and edit the same text throughout.
TEST(AdminMenuSelectView, OnlyASubmittedSearchNarrowsTheList) {
    AppScene scene(pageDoc(menuCategories), {400, 640});
    scene.show();
    pageType(scene, u"可乐"_s, false);
    EXPECT_EQ(pageRows(scene), 4) << "typing alone filters nothing";
    pageTap(scene, AdminMenuSelectItemM::selectAllKey());
    EXPECT_EQ(pageChecks(scene), u"b-b-"_s) << "but it narrows what 全部选择 picks";
    // No tap on the field comes before this key, so it also shows that tapping 全部选择 did not take
    // the focus away from the search.
    scene.host.sendKey(Qt::Key_Return);
    scene.host.pump();
    scene.host.pumpAndSettle();
    EXPECT_EQ(pageRows(scene), 2);
    EXPECT_EQ(VarnToast::textToastCount(), 0);
    // The field now holds 可乐x, which matches no item; only such a submitted search brings the
    // toast, and the rows go down to 0.
    scene.host.sendKey(0, u"x"_s);
    scene.host.sendKey(Qt::Key_Return);
    scene.host.pump();
    EXPECT_EQ(VarnToast::textToastCount(), 1) << "未找到相关信息";
    scene.host.pumpAndSettle();
    EXPECT_EQ(pageRows(scene), 0);
    // Three characters are in the field, 可, 乐 and x, so three backspaces empty it exactly.
    for (int i = 0; i < 3; ++i)
        scene.host.sendKey(Qt::Key_Backspace);
    scene.host.sendKey(Qt::Key_Return);
    scene.host.pump();
    scene.host.pumpAndSettle();
    EXPECT_EQ(pageRows(scene), 4) << "the empty search shows every item again";
}

// The items still name 饮品 as their category, yet it appears nowhere: the second line of a row
// depends on the page having a category list, not on the item's own data.
TEST(AdminMenuSelectView, WithoutCategoriesThereIsNoDropDownAndNoSecondLine) {
    AppScene scene(pageDoc(u"[]"_s), {400, 640});
    scene.show();
    EXPECT_EQ(pageRows(scene), 4);
    EXPECT_FALSE(scene.host.findElement(AdminMenuSelectItemM::categoriesKey()));
    EXPECT_EQ(textsOf(scene, u"饮品"_s), 0);
    EXPECT_EQ(textsOf(scene, u"可乐鸡翅"_s), 1);
}

TEST(AdminMenuSelectView, PickingACategoryNarrowsTheList) {
    AppScene scene(pageDoc(menuCategories), {400, 640});
    showPageInFrame(scene);
    pageTap(scene, AdminMenuSelectItemM::categoriesKey());
    // The drop-down's entry is the one text "小吃" that is not a row's second line.
    kit::Element* entry = nullptr;
    // The loop does not stop at a match, so the last text found wins. The drop-down's list is
    // opened on top of the page, and its entry comes after the two rows naming the same category.
    for (kit::Element* e : scene.host.findElementsOfType<kit::Text>())
        if (static_cast<const kit::Text&>(e->widget()).props.data == u"小吃"_s) entry = e;
    // Two rows and the open list's entry make three. The check also guards the use of `entry`
    // below, which would be null if no such text were found.
    ASSERT_EQ(textsOf(scene, u"小吃"_s), 3);
    auto* box = dynamic_cast<kit::RenderBox*>(entry->findRenderObject());
    ASSERT_TRUE(box);
    // The text's own rectangle starts at its origin, so it has to be carried over to screen
    // coordinates before its centre can be tapped.
    scene.host.tap(box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size())).center());
    scene.host.pump();
    scene.host.pumpAndSettle();
    EXPECT_EQ(pageRows(scene), 2);
    EXPECT_EQ(textsOf(scene, u"可乐鸡翅"_s), 1);
    EXPECT_EQ(VarnToast::textToastCount(), 0);
}

// The page is pushed as a route, so its closing and the value it returns can be watched. Done may
// close it with true; the arrow closes it even when the flag is false, but with no value and
// without firing the event.
TEST(AdminMenuSelectView, DoneClosesThePageWithTrueAndTheArrowWithNothing) {
    struct Case {
        QString goBack;
        bool viaDone;
        bool closed;
        bool withTrue;
    };
    const Case cases[] = {{u"true"_s, true, true, true},
                          // A document without the flag closes it, as the palette's page does.
                          {u"null"_s, true, true, true},
                          {u"false"_s, true, false, false},
                          {u"false"_s, false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goBack.toStdString() + (c.viaDone ? " done" : " back"));
        // Swaps the literal flag from `pageDoc`. Should that text change there, nothing would be
        // replaced and every case would quietly run with false.
        AppScene scene(pageDoc(menuCategories).replace(uR"("isGoBack":false)"_s, uR"("isGoBack":)"_s + c.goBack),
                       {400, 640});
        component_test::RecordingFunction* onSelected = scene.lib->define(u"__pick_onSelected"_s);
        // The empty first route gives the navigator something to return to when the pushed page
        // closes.
        scene.host.setRoot(kit::make<kit::AppFrame>(
            {.routes = {{u"/"_s, [](kit::BuildContext&) { return kit::SizedBox::shrink(); }}}}));
        scene.host.pumpAndSettle();
        const auto navigators = scene.host.findElementsOfType<kit::Navigator>();
        ASSERT_FALSE(navigators.empty());
        auto* navigator = dynamic_cast<kit::NavigatorState*>(navigators.back()->stateBase());
        ASSERT_TRUE(navigator);
        ComponentRef root = scene.root;
        const base::Completer<kit::RouteResult> result =
            navigator->push(kit::makePageRoute({.builder = [root](kit::BuildContext&) { return root->builder(); }}));
        scene.host.pumpAndSettle();
        pageTap(scene, AdminMenuSelectItemM::rowKey(0));
        pageTap(scene, c.viaDone ? AdminMenuSelectItemM::doneKey() : AdminMenuSelectItemM::backKey());
        EXPECT_EQ(onSelected->calls.size(), c.viaDone ? 1u : 0u);
        EXPECT_EQ(result.isCompleted(), c.closed);
        if (result.isCompleted()) {
            const kit::RouteResult popped = testing_support::runTask(result.task());
            // The pointer form of any_cast gives null when the result holds no Value, so closing
            // with nothing counts as "not true" instead of throwing.
            const Value* value = std::any_cast<Value>(&popped);
            EXPECT_EQ(value && *value == Value(true), c.withTrue);
        }
    }
}

// Changes the document under an open page. The picks, the submitted search, the title and the rows
// all come from what the page took when it was made; rereading the new empty list would leave no
// rows.
TEST(AdminMenuSelectView, ARebuildKeepsThePageAsItWasMade) {
    AppScene scene(pageDoc(menuCategories), {400, 640});
    scene.show();
    pageTap(scene, AdminMenuSelectItemM::rowKey(2));
    pageType(scene, u"可乐"_s, true);
    ASSERT_EQ(pageRows(scene), 2);
    Component* page = scene.byId(3);
    page->setValue(u"title"_s, Value(u"新标题"_s));
    page->setValue(u"listData"_s, base::jsonDecode(u"[]"_s));
    scene.host.pump();
    scene.host.pumpAndSettle();
    EXPECT_EQ(pageRows(scene), 2);
    EXPECT_EQ(textsOf(scene, u"选择商品"_s), 1);
    // Row 2 was item 3 in the full list. After the search for 可乐 items 1 and 3 remain, so the
    // picked one is now the second check.
    EXPECT_EQ(pageChecks(scene), u"-b"_s);
}
