/*
 * Checks how an application's component tree stays consistent while it is loaded and edited: where
 * a child lands in a slot, how clashing ids, aliases and router paths are settled, what a move or
 * deletion takes along, and what the finders return. A typical case parses a small JSON document,
 * changes the tree through addComponent, delComponent or addPage, and then compares the slots with
 * the application's lookups by id and alias. Slots and lookups must agree after a change, which is
 * why many cases check both. The ids written into the documents matter, because generated ids,
 * alias suffixes and router paths are derived from them.
 */
#include "EngineTestSupport.h"

#include "base/TextForm.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentTypeTable.h"
#include "engine/ForLaYouT.h"

#include <functional>
#include <set>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using engine_test::json;
using engine_test::parseApp;
using engine_test::ToastRecorder;

namespace {

// An application whose page holds a column with three aliased children.
std::shared_ptr<AppT> columnApp() {
    // Ids 1 to 7 are all taken here, so the next generated id is 8. Later cases rely on that
    // number in the alias "a_8" and the path "/cpe8/"; adding a component to this document changes
    // both.
    return parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[
        {"componentType":"PageT","componentId":2,"routerPath":"/","child":
          {"componentType":"ColumnT","componentId":3,"componentAlias":"col","children":[
            {"componentType":"TextT","componentId":4,"componentAlias":"a"},
            {"componentType":"TextT","componentId":5,"componentAlias":"b"},
            {"componentType":"ContainerT","componentId":6,"componentAlias":"c","child":
              {"componentType":"TextT","componentId":7,"componentAlias":"inner"}}]}}]})"));
}

// The key must name a list slot, since the result of slotList is dereferenced without a check. A
// child without an alias shows up as "?", so it still counts in the comparison.
QStringList aliases(Component* parent, const QString& key) {
    QStringList out;
    for (const auto& c : *parent->slotList(key))
        out << c->componentAlias.value_or(u"?"_s);
    return out;
}

} // namespace

// The index counts positions in the list before the insertion. With a, b, c in place, -1 and 3
// (the length) both append and 1 puts the new child between a and b. An index beyond the length
// does not append: 4 puts it at the front, just as 0 does.
TEST(ComponentTree, InsertionIndexInAListSlot) {
    struct Case {
        int index;
        QStringList expected;
    };
    const Case cases[] = {
        {-1, {u"a"_s, u"b"_s, u"c"_s, u"new"_s}}, {0, {u"new"_s, u"a"_s, u"b"_s, u"c"_s}},
        {3, {u"a"_s, u"b"_s, u"c"_s, u"new"_s}},  {4, {u"new"_s, u"a"_s, u"b"_s, u"c"_s}},
        {1, {u"a"_s, u"new"_s, u"b"_s, u"c"_s}},
    };
    for (const auto& c : cases) {
        // Each case needs its own application, because the insertion changes the list that the
        // next index would be measured against.
        auto app = columnApp();
        auto* col = app->componentByAlias(u"col"_s);
        auto added = ComponentTypeTable::create(u"TextT"_s);
        added->componentAlias = u"new"_s;
        addComponent(app.get(), col, u"children"_s, added, c.index);
        EXPECT_EQ(aliases(col, u"children"_s), c.expected) << c.index;
        // Being in the list is only half of the link: the child must also point back to its parent
        // and know the slot key, which getChildIndex and the detaching code depend on.
        EXPECT_EQ(added->parent.lock().get(), col);
        EXPECT_EQ(added->parentKey, u"children"_s);
    }
}

// An alias held by another component gets "_" and the newcomer's own id appended. The new text
// asks for "a", receives id 8 and so becomes "a_8", and the lookup has to know it under the final
// name.
TEST(ComponentTree, AliasClashGetsIdSuffixAndReAddIsLeftAlone) {
    auto app = columnApp();
    auto* col = app->componentByAlias(u"col"_s);
    auto second = ComponentTypeTable::create(u"TextT"_s);
    second->componentAlias = u"a"_s;
    addComponent(app.get(), col, u"children"_s, second, -1);
    EXPECT_EQ(second->componentAlias, u"a_8"_s);
    EXPECT_EQ(app->componentByAlias(u"a_8"_s), second.get());

    auto* a = app->componentByAlias(u"a"_s);
    // Adding a component that is already in the tree is a move. The list a, b, c, a_8 loses its
    // first entry and gains it at the end, and "a" keeps its alias because it may not clash with
    // itself.
    addComponent(app.get(), col, u"children"_s, a->shared_from_this(), -1);
    EXPECT_EQ(a->componentAlias, u"a"_s);
    EXPECT_EQ(aliases(col, u"children"_s), (QStringList{u"b"_s, u"c"_s, u"a_8"_s, u"a"_s}));
}

TEST(ComponentTree, EmptyAliasIsAnAliasLikeAnyOther) {
    auto app = parseApp(json(R"({"componentType":"AppT","pageList":[{"componentType":"PageT","child":
        {"componentType":"ColumnT","children":[{"componentType":"TextT","componentAlias":""},
                                               {"componentType":"TextT","componentAlias":""}]}}]})"));
    auto* col = app->pageList->front()->slotChild(u"child"_s).get();
    const auto& list = *col->slotList(u"children"_s);
    EXPECT_EQ(list[0]->componentAlias, u""_s);
    // The second empty alias is treated as a clash, so it gets the usual suffix: nothing, then
    // "_", then the id. The id is read back rather than written out because this document gives
    // none.
    EXPECT_EQ(list[1]->componentAlias, u"_"_s + QString::number(*list[1]->componentId));
}

// The page comes first and keeps id 3; the column under it repeats 3 and has to take a generated
// one. The counter tries 1, which the application holds, and settles on 2.
TEST(ComponentTree, DuplicateDocumentIdsGetTheNextFreeCounterValue) {
    auto app = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[
        {"componentType":"PageT","componentId":3,"routerPath":"/","child":
          {"componentType":"ColumnT","componentId":3,"children":[{"componentType":"TextT"}]}}]})"));
    auto* page = app->pageList->front().get();
    auto col = page->slotChild(u"child"_s);
    EXPECT_EQ(page->componentId, 3);
    EXPECT_EQ(col->componentId, 2) << "1 is held by the application: the counter moves on";
    EXPECT_NE(col->componentId, page->componentId);
    std::set<std::int64_t> ids;
    // The text has no id in the document, yet it must have one after parsing: value() throws on an
    // empty optional, and the set reaches four entries only if the application, page, column and
    // text all differ.
    for (auto id : treeListComponent(app.get()))
        ids.insert(id.value());
    EXPECT_EQ(ids.size(), 4u);
}

// Siblings and nested children that clash with each other and with their parents by id and by alias: each ends
// under an id and an alias of its own, and the application finds it by both.
TEST(ComponentTree, ClashingChildrenOfOneParentAreEachRegisteredUnderTheirOwnIdAndAlias) {
    auto app = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[
        {"componentType":"PageT","componentId":2,"routerPath":"/","child":
          {"componentType":"ColumnT","componentId":3,"componentAlias":"col","children":[
            {"componentType":"TextT","componentId":4,"componentAlias":"x"},
            {"componentType":"TextT","componentId":4,"componentAlias":"x"},
            {"componentType":"TextT","componentId":3,"componentAlias":"col"},
            {"componentType":"ContainerT","componentId":5,"componentAlias":"box","child":
              {"componentType":"ContainerT","componentId":5,"componentAlias":"box","child":
                {"componentType":"TextT","componentId":4,"componentAlias":"x"}}},
            {"componentType":"TextT"}]}}]})"));
    std::vector<Component*> all;
    // Collects the components from the slots alone, without the registries, so that the lookups
    // below are checked against an independent list. Each widget key is tried both as a single
    // child and as a list, so the walk need not know which kind of slot it names.
    std::function<void(Component*)> walk = [&](Component* c) {
        all.push_back(c);
        for (const auto& [key, type] : c->getKeyValueType(ComponentKeyType::widget)) {
            if (auto child = c->slotChild(key)) walk(child.get());
            if (auto* list = c->slotList(key))
                for (const auto& item : *list)
                    walk(item.get());
        }
    };
    walk(app.get());
    // Ten is the application, the page, the column, its five direct children and the two
    // components nested in the box. A wrong count ends the test here, since the checks below would
    // then cover the wrong set.
    ASSERT_EQ(all.size(), 10u);
    std::set<std::int64_t> ids;
    std::set<QString> aliasSet;
    for (Component* c : all) {
        ASSERT_TRUE(c->componentId) << c->componentType.toStdString();
        ids.insert(*c->componentId);
        // Comparing pointers, not just testing for a result, catches the case where two components
        // share an id and the registry knows only one of them.
        EXPECT_EQ(app->componentById(*c->componentId), c) << *c->componentId;
        if (c->componentAlias) {
            aliasSet.insert(*c->componentAlias);
            EXPECT_EQ(app->componentByAlias(*c->componentAlias), c) << c->componentAlias->toStdString();
        }
    }
    EXPECT_EQ(ids.size(), all.size());
    // Seven components are written with an alias: col twice, x three times and box twice. All
    // seven must survive as different names, while the application, the page and the last text
    // have none.
    EXPECT_EQ(aliasSet.size(), 7u);
    // The first holder in document order keeps both its id and its alias; the later ones are the
    // ones renamed.
    EXPECT_EQ(app->componentByAlias(u"x"_s)->componentId, 4);
}

TEST(ComponentTree, RouterPathsAreMadeUnique) {
    auto app = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[
        {"componentType":"PageT","componentId":2},
        {"componentType":"PageT","componentId":3},
        {"componentType":"PageT","componentId":4,"routerPath":"/home/"},
        {"componentType":"PageT","componentId":5,"routerPath":"/home/"}]})"));
    QStringList paths;
    for (auto* p : app->pages())
        paths << p->routerPath.value_or(u"(none)"_s);
    // A page without a path asks for "/". Page 2 gets it; page 3 finds it taken and gets "cpe"
    // with its id appended, "/cpe3/". The same rule extends a written path, so the second "/home/"
    // becomes "/home/cpe5/".
    EXPECT_EQ(paths, (QStringList{u"/"_s, u"/cpe3/"_s, u"/home/"_s, u"/home/cpe5/"_s}));
    EXPECT_TRUE(hasPageRouterPath(app.get(), nullptr, std::nullopt)) << "a null path counts as /";
}

// Route paths are looked up in an index that follows the page list through additions, deletions and renames.
TEST(ComponentTree, RouterPathsStayUniqueThroughDeletesAndRenames) {
    auto app = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[
        {"componentType":"PageT","componentId":2},
        {"componentType":"PageT","componentId":3,"routerPath":"/a/"},
        {"componentType":"PageT","componentId":4,"routerPath":"/b/"}]})"));
    // The cast is unchecked and relies on id 3 being a page in the document above. The pointer
    // owns nothing, so it is not used again once the page is deleted.
    auto* a = static_cast<PageT*>(app->componentById(3));
    EXPECT_TRUE(hasPageRouterPath(app.get(), nullptr, u"/a/"_s));
    EXPECT_FALSE(hasPageRouterPath(app.get(), a, u"/a/"_s)) << "a page does not clash with itself";
    EXPECT_TRUE(delComponent(app.get(), a));
    EXPECT_FALSE(hasPageRouterPath(app.get(), nullptr, u"/a/"_s)) << "a deleted page frees its path";
    auto* b = static_cast<PageT*>(app->componentById(4));
    // The path is assigned directly, with no call that announces the rename, so the next lookup
    // has to notice the change by itself.
    b->routerPath = u"/c/"_s;
    EXPECT_FALSE(hasPageRouterPath(app.get(), nullptr, u"/b/"_s)) << "a renamed page frees its old path";
    EXPECT_TRUE(hasPageRouterPath(app.get(), nullptr, u"/c/"_s));
    auto* added = app->addPage();
    EXPECT_TRUE(hasPageRouterPath(app.get(), nullptr, *added->routerPath));
    std::set<QString> paths;
    for (auto* p : app->pages())
        EXPECT_TRUE(paths.insert(*p->routerPath).second) << p->routerPath->toStdString();
}

TEST(ComponentTree, MovingAComponentRemovesItFromItsOldSlot) {
    auto app = columnApp();
    auto* col = app->componentByAlias(u"col"_s);
    auto* c = app->componentByAlias(u"c"_s);
    // Takes a shared reference before the move, so the component stays alive while it leaves one
    // slot and enters the other.
    auto a = app->componentByAlias(u"a"_s)->shared_from_this();
    // The target is a single slot that already holds "inner" (id 7). The newcomer takes its place,
    // and the old child must vanish from both registries as well as from the slot.
    addComponent(app.get(), c, u"child"_s, a, 0);
    EXPECT_EQ(aliases(col, u"children"_s), (QStringList{u"b"_s, u"c"_s}));
    EXPECT_EQ(c->slotChild(u"child"_s), a);
    EXPECT_EQ(app->componentByAlias(u"inner"_s), nullptr) << "the replaced subtree is deleted";
    EXPECT_EQ(app->componentById(7), nullptr);
}

TEST(ComponentTree, DeletingRemovesTheSubtreeFromTheRegistries) {
    auto app = columnApp();
    auto* col = app->componentByAlias(u"col"_s);
    // Only the column is named, but everything below it must go too: ids 4 to 7 and their aliases,
    // including "inner", which sits two levels down.
    EXPECT_TRUE(delComponent(app.get(), col));
    for (std::int64_t id : {3, 4, 5, 6, 7})
        EXPECT_EQ(app->componentById(id), nullptr) << id;
    for (const char16_t* alias : {u"col", u"a", u"b", u"c", u"inner"})
        EXPECT_EQ(app->componentByAlias(QString::fromUtf16(alias)), nullptr);
    EXPECT_EQ(app->pageList->front()->slotChild(u"child"_s), nullptr);
}

TEST(ComponentTree, TheLastPageCannotBeDeleted) {
    // The recorder has to exist before the refused deletion, or the toast would not be caught.
    ToastRecorder toasts;
    auto app = columnApp();
    auto* page = app->pages().front();
    EXPECT_FALSE(delComponent(app.get(), page));
    ASSERT_EQ(toasts.texts(), QStringList{u"至少要有1个页面"_s});
    EXPECT_EQ(toasts.toasts[0].backgroundColor, VarnToast::kDefault);
    EXPECT_EQ(app->componentById(2), page);

    auto* second = app->addPage();
    // The remaining page already holds "/", so the new one, with id 8, gets a path made from its
    // id. Once it exists, the deletion refused above succeeds.
    EXPECT_EQ(second->routerPath, u"/cpe8/"_s);
    EXPECT_TRUE(delComponent(app.get(), page));
    EXPECT_EQ(app->pages(), std::vector<PageT*>{second});
}

TEST(ComponentTree, DetachTakesTheVeryComponentEvenWhenIdsAreNull) {
    auto col = ComponentTypeTable::create(u"ColumnT"_s);
    auto first = ComponentTypeTable::create(u"TextT"_s);
    auto second = ComponentTypeTable::create(u"TextT"_s);
    // Two empty optionals compare equal, so a search by id would stop at the first text when asked
    // to remove the second. Detaching must therefore go by the object itself.
    first->componentId = second->componentId = std::nullopt;
    addComponent(nullptr, col.get(), u"children"_s, first, -1);
    addComponent(nullptr, col.get(), u"children"_s, second, -1);
    clearTheSonInformationSavedInTheFather(second.get());
    ASSERT_EQ(col->slotList(u"children"_s)->size(), 1u);
    EXPECT_EQ(col->slotList(u"children"_s)->front(), first);
}

TEST(ComponentTree, ChildIndex) {
    auto app = columnApp();
    auto* col = app->componentByAlias(u"col"_s);
    EXPECT_EQ(getChildIndex(app->componentByAlias(u"b"_s)), 1);
    EXPECT_EQ(getChildIndex(app->componentByAlias(u"inner"_s)), 0) << "a single slot";
    EXPECT_EQ(getChildIndex(app.get()), 0) << "no parent";
    auto stray = ComponentTypeTable::create(u"TextT"_s);
    // Sets the back link by hand without putting the text into the list, a state addComponent does
    // not leave behind. With three children in the list, the answer is 3 - 1 = 2.
    stray->parent = col->weak_from_this();
    stray->parentKey = u"children"_s;
    EXPECT_EQ(getChildIndex(stray.get()), 2) << "missing from the list: its last position";
}

// Null entries go at every depth, from maps and lists alike, but a container emptied that way
// stays: {"c":null} becomes {} and keeps its place in "b".
TEST(ComponentTree, AppTrimDropsNullEntries) {
    const Value trimmed = appTrim(json(R"({"a":null,"b":[null,{"c":null}],"d":{"e":1,"f":null}})"));
    EXPECT_EQ(base::jsonEncode(trimmed), uR"({"b":[null,{}],"d":{"e":1}})"_s);
}

TEST(ComponentTree, Finders) {
    auto app = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[
        {"componentType":"PageT","componentId":2,"child":{"componentType":"ContainerT","componentId":3}}],
        "dataSourceList":[{"componentType":"DataSourceT","componentId":4}]})"));
    auto* box = app->componentById(3);
    auto* ds = app->componentById(4);
    EXPECT_EQ(componentGetAppOrPage(box), app.get());
    // With true the search stops at the nearest page instead of the application. The data source
    // hangs directly under the application, so the same question about it gives null.
    EXPECT_EQ(componentGetAppOrPage(box, true), app->componentById(2));
    EXPECT_EQ(componentGetAppOrPage(ds, true), nullptr);
    EXPECT_EQ(componentGetAppOrPage(ds), app.get());
    EXPECT_EQ(componentGetUpperWhere(box, [](Component* c) { return c->componentType == u"PageT"_s; }),
              app->componentById(2));
    // The search covers the whole application and not just what lies below the starting component:
    // the container finds a data source outside its own branch.
    EXPECT_EQ(componentGetComponent(box, 4), ds);
    EXPECT_EQ(componentGetComponent(box, 99), nullptr);
    EXPECT_EQ(componentGetComponentAs<PageT>(box, 2), app->componentById(2));
    // An id that is found but has another type throws, unlike an unknown id in the plain finder,
    // which gives null.
    EXPECT_THROW(componentGetComponentAs<PageT>(box, 3), ComponentTypeError);
    const auto ids = treeListComponent(app.get());
    EXPECT_EQ(ids, (std::vector<std::optional<std::int64_t>>{1, 4, 2, 3})) << "data sources come first";
}

TEST(ComponentTree, TreeListTakesInTheRowsOfRepeatingLists) {
    auto app = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[
        {"componentType":"PageT","componentId":2,"routerPath":"/","child":
          {"componentType":"ForLaYouT","componentId":3,"componentAlias":"outer","data":[{"k":1},{"k":2}],"child":
            {"componentType":"ColumnT","componentId":4,"children":[
              {"componentType":"ForLaYouT","componentId":5,"componentAlias":"inner","data":["x","y"],"child":
                {"componentType":"RaisedButtonT","componentId":6,"componentAlias":"pick","child":
                  {"componentType":"TextT","componentId":7}}}]}}}]})"));
    auto* outer = dynamic_cast<ForLaYouT*>(app->componentById(3));
    ASSERT_TRUE(outer);
    // The rows as the views make them: the outer list's, then those of the inner list copied into outer row 1.
    auto buildRows = [](ForLaYouT& list) {
        // buildItemComponent makes a row's copy from its record and keepRow stores it under the
        // index; rowAt and the tree listing depend on the stored rows.
        for (std::int64_t i = 0; i < list.recordCount(); ++i)
            list.keepRow(i, list.buildItemComponent((*list.data.asList())[i], i));
    };
    buildRows(*outer);
    // nexus finds a row's copy by the alias written in the document. The outer rows must exist
    // first, because this inner list is the copy in outer row 1, not component 5 itself.
    auto* innerCopy = dynamic_cast<ForLaYouT*>(outer->rowAt(1)->nexus.get(u"inner").asWeak<Component>());
    ASSERT_TRUE(innerCopy);
    buildRows(*innerCopy);
    Component* pick = innerCopy->rowAt(1)->nexus.get(u"pick").asWeak<Component>();
    ASSERT_TRUE(pick && pick->componentId);

    // The listing starts with the list itself and has to descend through stored rows into the rows
    // of the copied inner list.
    const auto ids = treeListComponent(outer);
    EXPECT_EQ(ids.front(), 3);
    EXPECT_NE(std::find(ids.begin(), ids.end(), pick->componentId), ids.end()) << "a row of a row";
    EXPECT_NE(std::find(ids.begin(), ids.end(), innerCopy->componentId), ids.end());
    // A button in an inner row reads the keys of both lists' rows.
    EXPECT_EQ(outer->getValue(u"index"_s, pick), Value(std::int64_t(1)));
    EXPECT_EQ(base::textForm(outer->getValue(u"item"_s, pick)), u"{k: 2}"_s);
    // This is component 5 from the document, for which no rows were built here. The answer must
    // come from the row that encloses pick: index 1 of the inner data, "y".
    Component* inner = app->componentById(5);
    EXPECT_EQ(inner->getValue(u"index"_s, pick), Value(std::int64_t(1)));
    EXPECT_EQ(inner->getValue(u"item"_s, pick), Value(u"y"_s));
}
