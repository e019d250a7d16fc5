/*
 * Checks the component model: properties read and written by key, JSON in and out, cloning, status
 * messages and the lifetime of components that scripts take out. Reading a document clears
 * properties whose keys are absent, and a value of the wrong type throws ComponentTypeError.
 * Rebuild messages are delivered later, so tests that count them install a ManualClock and call
 * runPending before looking. A copy stays linked to its first source through targetCpe, and the
 * CloneMap filled along the way leads from the source's names to the copies.
 */
#include "EngineTestSupport.h"

#include "base/Clock.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;
using engine_test::json;
using engine_test::parseApp;

namespace {

// A chain of page home (2), box (3) and label (4), one inside the other. Several tests depend on
// these aliases, and the clone test on the ids 3 and 4 too.
std::shared_ptr<AppT> appWithPage() {
    return parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[
        {"componentType":"PageT","componentId":2,"componentAlias":"home","routerPath":"/","child":
          {"componentType":"ContainerT","componentId":3,"componentAlias":"box","width":10,"child":
            {"componentType":"TextT","componentId":4,"componentAlias":"label","data":"hi"}}}]})"));
}

} // namespace

TEST(ComponentModel, FromJsonOverwritesEveryPropertyAndAbsentKeysGiveNull) {
    // Without the clone flag fromJson returns the receiver itself as a shared pointer, so the page
    // is created as one.
    auto page = std::make_shared<PageT>();
    // The starting value matters: when allowBack is empty afterwards, fromJson must have cleared
    // it, as the document lacks the key.
    ASSERT_EQ(page->allowBack, true);
    EXPECT_EQ(page->fromJson(json(R"({"componentType":"PageT","componentId":7,"componentAlias":"p"})")), page);
    EXPECT_EQ(page->componentId, 7);
    EXPECT_EQ(page->componentAlias, u"p"_s);
    EXPECT_FALSE(page->allowBack.has_value());
    EXPECT_FALSE(page->waitPageInitialize.has_value());
}

TEST(ComponentModel, FromJsonWithCloneLeavesReceiverAndHasNoId) {
    PageT page;
    page.componentAlias = u"mine"_s;
    // With true as second argument the data goes into a new object and the receiver keeps its
    // alias "mine".
    auto copy = page.fromJson(json(R"({"componentId":9,"componentAlias":"other","allowBack":false,
                                       "routerPath":"/a/","sourceCode":"x"})"),
                              true);
    ASSERT_NE(copy.get(), &page);
    EXPECT_EQ(page.componentAlias, u"mine"_s);
    auto* p = dynamic_cast<PageT*>(copy.get());
    ASSERT_TRUE(p);
    // The 9 in the data is not taken over, although the alias beside it is.
    EXPECT_FALSE(p->componentId.has_value());
    EXPECT_EQ(p->componentAlias, u"other"_s);
    EXPECT_EQ(p->allowBack, false);
    EXPECT_EQ(p->routerPath, u"/a/"_s);
    EXPECT_FALSE(p->sourceCode.has_value()) << "a copy does not take the page's script";
}

TEST(ComponentModel, FromJsonTypeErrorsOnIdentity) {
    // One fault each: an id as text, an id as the double 3.0 even though it is whole, a number as
    // alias, and text for a bool.
    const char* bad[] = {R"({"componentId":"3"})", R"({"componentId":3.0})", R"({"componentAlias":5})",
                         R"({"allowBack":"yes"})"};
    for (const char* text : bad) {
        PageT page;
        EXPECT_THROW(page.fromJson(json(text)), ComponentTypeError) << text;
    }
}

TEST(ComponentModel, ShowName) {
    PageT page;
    page.componentId = 7;
    // An empty alias counts as no alias, so the name falls back to "cpe" followed by the id, here
    // cpe7.
    page.componentAlias = u""_s;
    EXPECT_EQ(componentGetShowName(&page), u"cpe7"_s);
    page.componentAlias = std::nullopt;
    EXPECT_EQ(componentGetShowName(&page), u"cpe7"_s);
    page.componentAlias = u"total"_s;
    EXPECT_EQ(componentGetShowName(&page), u"total"_s);
}

TEST(ComponentModel, UnknownKeysAndTypeNames) {
    AppT app;
    EXPECT_TRUE(app.getValue(u"nothing"_s).isNull());
    EXPECT_EQ(app.getValueType(u"nothing"_s), QString());
    // The type name given here may differ from the key table: i18n is Map here but dynamic in the
    // table checked by KeyTablesInFamilyOrder.
    EXPECT_EQ(app.getValueType(u"i18n"_s), u"Map"_s);
    EXPECT_EQ(app.getValueType(u"dataSourceList"_s), u"List<Component>"_s);
    // An empty type name does not prove that a property is missing: sourceCode and, on a page,
    // routerPath exist but have none.
    EXPECT_EQ(app.getValueType(u"sourceCode"_s), QString());
    PageT page;
    EXPECT_EQ(page.getValueType(u"routerPath"_s), QString());
    EXPECT_EQ(page.getValueType(u"pageParams"_s), u"dynamic"_s);
    EXPECT_EQ(page.getValueType(u"onPageGoto"_s), u"function"_s);
}

TEST(ComponentModel, KeyTablesInFamilyOrder) {
    AppT app;
    PageT page;
    // Joins the entries as key:type in table order, so a moved entry fails the comparison just
    // like a missing one.
    auto keys = [](const KeyValueTypes& kv) {
        QStringList out;
        for (const auto& [k, t] : kv)
            out << k + u":"_s + t;
        return out.join(u","_s);
    };
    // The application's full table leaves out dataSourceList, though getValueType knows it; code
    // that walks components by these keys must visit the data sources separately.
    EXPECT_EQ(keys(app.getKeyValueType(ComponentKeyType::all)),
              u"pageList:List<Component>,appId:String,appName:String,onAppLoad:function,onAppDestroy:function,"
              u"onSizeChanged:function,onTqHttpRequestStatusCodeProcess:function,initialRoute:String,"
              u"initialParams:dynamic,i18n:dynamic"_s);
    EXPECT_EQ(keys(app.getKeyValueType(ComponentKeyType::widget)), u"pageList:List<Component>"_s);
    EXPECT_EQ(keys(page.getKeyValueType(ComponentKeyType::all)),
              u"child:Component,onPageGoto:function,onPageDestroy:function,onPageReturn:function,allowBack:bool,"
              u"waitPageInitialize:bool,pageParams:dynamic"_s);
    EXPECT_EQ(keys(page.getKeyValueType(ComponentKeyType::function)),
              u"onPageGoto:function,onPageDestroy:function,onPageReturn:function"_s);
}

TEST(ComponentModel, SetValueStoresChecksTypesAndAlwaysRebuilds) {
    base::ManualClock clock;
    base::ClockOverride useClock(clock);
    auto page = std::make_shared<PageT>();
    int builds = 0;
    // The listener is attached only as long as sub lives, so it is kept in a variable.
    auto sub = page->statusController.listen([&](ComponentStatus) { ++builds; });

    page->setValue(u"nothing"_s, 1);
    clock.runPending();
    EXPECT_EQ(builds, 1) << "an unknown key still rebuilds";

    // Written directly as a field. The setValue call after it accepts the key without an error but
    // leaves pageParams as it was.
    page->pageParams = Value(u"kept"_s);
    page->setValue(u"pageParams"_s, u"new"_s);
    EXPECT_EQ(page->pageParams.toString(), u"kept"_s);

    page->setValue(u"allowBack"_s, false);
    EXPECT_EQ(page->allowBack, false);
    // The type check applies to known keys; an unknown key, as above, is ignored and still causes
    // a rebuild.
    EXPECT_THROW(page->setValue(u"allowBack"_s, u"no"_s), ComponentTypeError);

    AppT app;
    EXPECT_THROW(app.setValue(u"pageList"_s, 3), ComponentTypeError);
    EXPECT_THROW(app.setValue(u"appName"_s, 3), ComponentTypeError);
    app.setValue(u"appName"_s, u"n"_s);
    EXPECT_EQ(app.appName, u"n"_s);
}

TEST(ComponentModel, NumbersReadFromTheirTextForm) {
    struct Case {
        Value in;
        std::optional<std::int64_t> asInt;
        std::optional<double> asDouble;
    };
    // The text "12" reads as 12 and as 12.0, but the double 12.0 gives no integer although it is
    // whole. Ordinary words, null and true give neither number, and they do so with an empty
    // result instead of an exception.
    const Case cases[] = {
        {12, 12, 12.0},
        {u"12"_s, 12, 12.0},
        {12.0, std::nullopt, 12.0},
        {u"word"_s, std::nullopt, std::nullopt},
        {Value(), std::nullopt, std::nullopt},
        {u"-3"_s, -3, -3.0},
        {true, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyCodec<std::optional<std::int64_t>>::read(c.in), c.asInt) << base::textForm(c.in).toStdString();
        EXPECT_EQ(KeyCodec<std::optional<double>>::read(c.in), c.asDouble) << base::textForm(c.in).toStdString();
    }
}

TEST(ComponentModel, StatusStreamCoalescesUpdatesOfOneTurn) {
    base::ManualClock clock;
    base::ClockOverride useClock(clock);
    PageT page;
    int builds = 0;
    {
        auto sub = page.statusController.listen([&](ComponentStatus s) {
            EXPECT_EQ(s, ComponentStatus::build);
            ++builds;
        });
        // Two updates and one setValue fall into the same turn. Nothing arrives until runPending,
        // and then the listener is called once; the update after that belongs to a new turn and
        // brings the count to 2.
        page.update();
        page.update();
        page.setValue(u"allowBack"_s, true);
        EXPECT_EQ(builds, 0) << "delivery is asynchronous";
        clock.runPending();
        EXPECT_EQ(builds, 1);
        page.update();
        clock.runPending();
        EXPECT_EQ(builds, 2);
    }
    // The subscription ended with the inner scope, so this update must not reach the lambda.
    page.update();
    clock.runPending();
    EXPECT_EQ(builds, 2) << "no listener, nothing delivered";
}

TEST(ComponentModel, CloneMapsOfACopiedSubtree) {
    auto app = appWithPage();
    ASSERT_TRUE(app);
    auto* box = app->componentByAlias(u"box"_s);
    ASSERT_TRUE(box);

    CloneMap first;
    auto copy = box->clone(nullptr, {}, -1, first);
    QStringList keys;
    for (const auto& [k, c] : first.entries())
        keys << k;
    // Children are recorded before their parent, and for each component the id comes before the
    // alias. Thus label (4) stands ahead of box (3), and the copied root comes last.
    EXPECT_EQ(keys, (QStringList{u"cpe4"_s, u"label"_s, u"cpe3"_s, u"box"_s}));
    EXPECT_EQ(first.get(u"box"_s), copy);
    // The copy refers to its source weakly; lock gives a pointer only while the source lives.
    EXPECT_EQ(copy->targetCpe.lock().get(), box);
    EXPECT_EQ(componentGetApp(copy.get()), app.get()) << "a copy finds the application of its source";
    auto label = first.get(u"label"_s);
    EXPECT_EQ(label->parent.lock(), copy);
    EXPECT_TRUE(label->componentId.has_value()) << "children of the copy are registered";

    CloneMap second;
    // Copying a copy does not lengthen the chain: the entries use cpe3 and box again, and
    // targetCpe points at the original box rather than at the copy in between.
    auto copyOfCopy = copy->clone(nullptr, {}, -1, second);
    EXPECT_EQ(second.get(u"cpe3"_s), copyOfCopy) << "recorded under the first source's id";
    EXPECT_EQ(second.get(u"box"_s), copyOfCopy);
    EXPECT_EQ(copyOfCopy->targetCpe.lock().get(), box);
}

TEST(ComponentModel, ClonedPageHasNoScriptAndClonedAppNoDataSources) {
    auto app = parseApp(json(R"({"componentType":"AppT","componentId":1,"appId":"x","sourceCode":"main",
        "pageList":[{"componentType":"PageT","componentId":2,"routerPath":"/","sourceCode":"s","allowBack":false}],
        "dataSourceList":[{"componentType":"DataSourceT","componentId":3}]})"));
    ASSERT_TRUE(app);
    CloneMap map;
    auto copy = std::dynamic_pointer_cast<AppT>(app->clone(nullptr, {}, -1, map));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->appId, u"x"_s);
    // The application's own script is carried over, unlike the page's, which is dropped below.
    EXPECT_EQ(copy->sourceCode, u"main"_s);
    // The list is absent in the copy, not merely empty.
    EXPECT_FALSE(copy->dataSourceList.has_value());
    ASSERT_TRUE(copy->pageList && copy->pageList->size() == 1);
    auto* page = dynamic_cast<PageT*>(copy->pageList->front().get());
    EXPECT_FALSE(page->sourceCode.has_value());
    // Ordinary page properties survive the clone; false differs from the default true, so it must
    // have come from the source.
    EXPECT_EQ(page->allowBack, false);
}

TEST(ComponentModel, AppToJsonWritesNullForEmptyListsAndFreshAppHasHomeRoute) {
    AppT fresh;
    EXPECT_EQ(fresh.initialRoute, u"/"_s);
    // Fixes the key order too, and shows that unset properties are written as null instead of
    // being left out.
    EXPECT_EQ(base::jsonEncode(fresh.toJson()),
              uR"({"componentType":"AppT","componentId":null,"pageList":null,"dataSourceList":null,"appId":null,)"
              uR"("appName":null,"initialRoute":"/","initialParams":null,"sourceCode":null,"i18n":null})"_s);
    auto read = parseApp(json(R"({"componentType":"AppT","componentId":1})"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->initialRoute.has_value()) << "a document without initialRoute has none";
    // An empty route read into a clone turns into "/", whereas the plain read above, without the
    // key, leaves the route unset.
    auto clone = read->fromJson(json(R"({"initialRoute":""})"), true);
    EXPECT_EQ(static_cast<AppT*>(clone.get())->initialRoute, u"/"_s);
}

TEST(ComponentModel, BaseExtendedMethods) {
    base::ManualClock clock;
    base::ClockOverride useClock(clock);
    auto app = appWithPage();
    auto* box = app->componentByAlias(u"box"_s);
    auto methods = box->getExtendedMethodList();
    // Both names must exist before fun is called through them below.
    ASSERT_TRUE(methods.contains(u"update"_s) && methods.contains(u"getApp"_s));
    EXPECT_EQ(methods[u"getApp"_s].fun->call({}, nullptr).asWeak<AppT>(), app.get());
    int builds = 0;
    auto sub = box->statusController.listen([&](ComponentStatus) { ++builds; });
    // Called through the method list, update reaches the same statusController as a direct call,
    // so the listener hears one build.
    methods[u"update"_s].fun->call({}, nullptr);
    clock.runPending();
    EXPECT_EQ(builds, 1);
}

TEST(ComponentModel, ComponentValuesReadAsNullOnceDeleted) {
    auto app = appWithPage();
    // The value refers to the box without owning it, which is why it can turn null later.
    Value handle = app->componentByAlias(u"home"_s)->getValue(u"child"_s);
    EXPECT_EQ(handle.asWeak<Component>(), app->componentByAlias(u"box"_s));
    auto* page = app->componentByAlias(u"home"_s);
    // Taken out by a script it is still registered, so it stays with its application to be put back.
    page->setValue(u"child"_s, Value());
    ASSERT_EQ(handle.asWeak<Component>(), app->componentByAlias(u"box"_s));
    // Deleting differs from emptying the slot: it removes the component from the application, so
    // the handle reads as null and the alias no longer finds anything.
    delComponent(app.get(), handle.asWeak<Component>());
    EXPECT_TRUE(handle.isNull());
    EXPECT_EQ(app->componentByAlias(u"box"_s), nullptr);
}

// What a script takes out of a slot is held by the application, not leaked: put back, the slot holds it again;
// left out, it goes with its application.
TEST(ComponentModel, AComponentTakenOutOfItsSlotLivesWithItsApplication) {
    auto app = appWithPage();
    auto* page = app->componentByAlias(u"home"_s);
    // Weak, so that the test itself does not keep the box alive and hide a lost owner.
    const std::weak_ptr<Component> box = app->componentByAlias(u"box"_s)->weak_from_this();
    page->setValue(u"child"_s, Value());
    ASSERT_FALSE(box.expired());
    page->setValue(u"child"_s, Value::weak(*box.lock()));
    EXPECT_EQ(page->slotChild(u"child"_s), box.lock());
    // Once the box is back in its slot the application must let go of it; otherwise it would stay
    // held in two places.
    EXPECT_TRUE(app->takenOut.isEmpty());
    page->setValue(u"child"_s, Value());
    EXPECT_EQ(app->takenOut.size(), 1);
    // The box was in takenOut and in no slot, so it ends with the application. The raw pointer
    // page must not be used from here on.
    app.reset();
    EXPECT_TRUE(box.expired());
}

TEST(ComponentModel, EditTipsOutsideDesignModeIsNull) {
    // A page that belongs to no application is not in design mode, so there is no tip widget and
    // the list form is empty.
    PageT page;
    EXPECT_EQ(editTipsWidget(&page), nullptr);
    EXPECT_TRUE(editTipsWidgetList(&page).empty());
}
