#include "EngineTestSupport.h"

#include "engine/ComponentTree.h"
#include "engine/ComponentTypeTable.h"

#include <set>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using engine_test::json;
using engine_test::parseApp;
using engine_test::ToastRecorder;

namespace {
// Expected toast texts, compared whole in NestingRefusals. This one is a prefix: the refused type
// name follows it, or "null" when the node has no componentType.
const QString kUnsupported = u"遇到未受支持的type->"_s;
const QString kPageOutside = u"页面只能放置在应用下！加载被终止！"_s;
const QString kOnlyPages = u"应用下方只能放置页面！加载被终止！"_s;
const QString kAppInComponent = u"AppT不允许嵌套在Component下！加载被终止！"_s;

// Walks the tree depth first, each component before its children.
void collect(Component* c, std::vector<Component*>& out) {
    out.push_back(c);
    // Data sources need a step of their own, because the application's widget keys list pageList
    // but not dataSourceList.
    if (auto* app = dynamic_cast<AppT*>(c); app && app->dataSourceList)
        for (const auto& ds : *app->dataSourceList)
            collect(ds.get(), out);
    for (const auto& [key, type] : c->getKeyValueType(ComponentKeyType::widget)) {
        // Each key is asked for a single child and for a list, so the walk does not have to
        // interpret the type text.
        if (auto child = c->slotChild(key)) collect(child.get(), out);
        if (auto* list = c->slotList(key))
            for (const auto& item : *list)
                collect(item.get(), out);
    }
}
} // namespace

TEST(ComponentFactory, TypeTableHasEveryTypeOnce) {
    const auto rows = ComponentTypeTable::rows();
    ASSERT_EQ(rows.size(), 127u);
    std::set<QString> names;
    for (const auto& r : rows)
        names.insert(QString::fromUtf16(r.componentType));
    // A repeated name would leave the set smaller than the 127 rows.
    EXPECT_EQ(names.size(), 127u);
    EXPECT_TRUE(ComponentTypeTable::isBuilt(u"AppT"_s));
    EXPECT_TRUE(ComponentTypeTable::isBuilt(u"PageT"_s));
    EXPECT_FALSE(ComponentTypeTable::isBuilt(u"ContainerT"_s));
    // For a type in the table, create returns a component that already has its display name and
    // default child key; for an unknown name such as FooT it returns nullptr.
    auto standIn = ComponentTypeTable::create(u"IconButtonT"_s);
    ASSERT_TRUE(standIn);
    EXPECT_EQ(standIn->componentName, u"图标按钮"_s);
    EXPECT_EQ(standIn->defaultChildKey(), u"icon"_s);
    EXPECT_EQ(ComponentTypeTable::create(u"FooT"_s), nullptr);
}

TEST(ComponentFactory, DocumentWithEveryTypeLoadsAndRoundTrips) {
    ToastRecorder toasts;
    const QByteArray text = engine_test::fixture("all-types.json");
    const Value doc = base::jsonDecode(QByteArrayView(text));
    auto app = parseApp(doc);
    ASSERT_TRUE(app);
    EXPECT_TRUE(toasts.toasts.empty()) << toasts.texts().join(u"\n"_s).toStdString();

    std::vector<Component*> all;
    collect(app.get(), all);
    std::set<QString> types;
    for (auto* c : all) {
        types.insert(c->componentType);
        ASSERT_TRUE(c->componentId.has_value()) << c->componentType.toStdString();
        // The id must lead back to this very object, which would fail if two nodes shared an id or
        // a node were registered wrongly.
        EXPECT_EQ(app->componentById(*c->componentId), c) << c->componentType.toStdString();
        if (c->componentAlias) {
            EXPECT_EQ(app->componentByAlias(*c->componentAlias), c);
        }
    }
    // As many as the rows of the type table, so no type may be lost on the way from document to
    // tree.
    EXPECT_EQ(types.size(), 127u);
    EXPECT_EQ(app->componentByAlias(u"nested_text"_s)->parent.lock()->componentType, u"RowT"_s);

    // Compares encoded text, so the order of the keys has to survive as well as their values.
    EXPECT_EQ(base::jsonEncode(app->toJson()), base::jsonEncode(doc));
}

TEST(ComponentFactory, NestingRefusals) {
    struct Case {
        const char* doc;
        QString toast;
        // False where the root itself is refused and parseJson returns null; true where only a
        // node further down is dropped.
        bool rootBuilt;
    };
    // Each document holds exactly one refused node. A PageT is refused as root and inside a
    // ContainerT; the child {"width":3} has no type and is reported as "null"; a TextT among the
    // data sources gets the same text as a ContainerT among the pages.
    const Case cases[] = {
        {R"({"componentType":"PageT","componentId":1})", kPageOutside, false},
        {R"({"componentType":"AppT","pageList":[{"componentType":"ContainerT"},{"componentType":"PageT"}]})",
         kOnlyPages, true},
        {R"({"componentType":"AppT","pageList":[{"componentType":"PageT","child":{"componentType":"FooT"}}]})",
         kUnsupported + u"FooT"_s, true},
        {R"({"componentType":"AppT","pageList":[{"componentType":"PageT","child":{"width":3}}]})",
         kUnsupported + u"null"_s, true},
        {R"({"componentType":"AppT","pageList":[{"componentType":"PageT","child":{"componentType":"AppT"}}]})",
         kAppInComponent, true},
        {R"({"componentType":"AppT","pageList":[{"componentType":"PageT","child":
            {"componentType":"ContainerT","child":{"componentType":"PageT"}}}]})",
         kPageOutside, true},
        {R"({"componentType":"AppT","dataSourceList":[{"componentType":"TextT"}]})", kOnlyPages, true},
        {R"({"componentType":"Bar"})", kUnsupported + u"Bar"_s, false},
    };
    for (const auto& c : cases) {
        // A new recorder for each row, so the count of one toast starts from zero.
        ToastRecorder toasts;
        auto root = Component::parseJson(nullptr, json(c.doc), nullptr, {});
        EXPECT_EQ(root != nullptr, c.rootBuilt) << c.doc;
        ASSERT_EQ(toasts.toasts.size(), 1u) << c.doc;
        EXPECT_EQ(toasts.toasts[0].text, c.toast) << c.doc;
        EXPECT_EQ(toasts.toasts[0].backgroundColor, VarnToast::kRed);
        EXPECT_EQ(toasts.toasts[0].duration, std::chrono::milliseconds(2000));
    }
}

TEST(ComponentFactory, RefusedNodeLeavesSiblingsBuilt) {
    ToastRecorder toasts;
    // The ContainerT stands between pages a and b, so its refusal must neither stop the pages
    // after it nor affect the data sources.
    auto app = parseApp(json(R"({"componentType":"AppT","pageList":[
        {"componentType":"PageT","componentAlias":"a"},{"componentType":"ContainerT"},
        {"componentType":"PageT","componentAlias":"b"},{"componentType":"PageT","componentAlias":"c"}],
        "dataSourceList":[{"componentType":"DataSourceT","componentAlias":"d1"},
                          {"componentType":"DataSourceT","componentAlias":"d2"}]})"));
    ASSERT_TRUE(app);
    QStringList order;
    // Dereferences every entry, so a refused node must leave no null behind in the list.
    for (const auto& p : *app->pageList)
        order << *p->componentAlias;
    for (const auto& d : *app->dataSourceList)
        order << *d->componentAlias;
    EXPECT_EQ(order, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d1"_s, u"d2"_s}));
}

// A value of the wrong JSON type ends the whole build: the document's author learns of the mistake from the failed
// load, whose reason names the node and the key, instead of meeting an application with a part missing.
TEST(ComponentFactory, AValueOfTheWrongTypeEndsTheWholeBuild) {
    // Each page has one fault: text for the bool allowBack, text for a componentId, and a list
    // where a single node belongs. The id "4" is itself the fault in the second row, yet the
    // reason still shows it as 4 to point at the node.
    const struct {
        const char* page;
        const char* reason;
    } cases[] = {
        {R"({"componentType":"PageT","componentId":2,"routerPath":"/","allowBack":"yes"})",
         "组件数据有误->PageT(componentId:2)："},
        {R"({"componentType":"PageT","componentId":3,"child":{"componentType":"ContainerT","componentId":"4"}})",
         "组件数据有误->ContainerT(componentId:4)："},
        {R"({"componentType":"PageT","componentId":5,"child":[1]})", "组件数据有误->PageT.child：不是组件节点"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ToastRecorder toasts;
        // A valid page comes first, which shows that siblings already read do not save the build.
        const std::string text = std::string(R"({"componentType":"AppT","componentId":1,"pageList":[
            {"componentType":"PageT","componentId":9,"routerPath":"/ok/"},)") +
                                 c.page + "]}";
        const Value doc = json(text.c_str());
        try {
            (void)Component::parseJson(nullptr, doc, nullptr, {});
            ADD_FAILURE() << "built";
        } catch (const ComponentTypeError& e) {
            // Only the beginning is compared; the details after it are left open.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.reason))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(u"已跳过"_s)) << "nothing is skipped";
        }
        // The exception alone carries the reason.
        EXPECT_TRUE(toasts.toasts.empty()) << toasts.texts().join(u'\n').toStdString();
    }
}

// A node given where a list of nodes belongs ends the build too, in the application's pages and data sources alike.
TEST(ComponentFactory, ANodeWhereAListBelongsEndsTheBuild) {
    // The first document has the fault in pageList; the second has a valid pageList, so only its
    // dataSourceList can end the build.
    for (const char* doc : {R"({"componentType":"AppT","componentId":1,
             "pageList":{"componentType":"PageT","componentId":2,"routerPath":"/"}})",
                            R"({"componentType":"AppT","componentId":1,
             "pageList":[{"componentType":"PageT","componentId":2,"routerPath":"/"}],
             "dataSourceList":{"componentType":"DataSourceT","componentId":5}})"}) {
        SCOPED_TRACE(doc);
        try {
            (void)Component::parseJson(nullptr, json(doc), nullptr, {});
            ADD_FAILURE() << "built";
        } catch (const ComponentTypeError& e) {
            EXPECT_TRUE(e.message().startsWith(u"组件数据有误->"_s)) << e.message().toStdString();
            // The reason names the owning type before the key.
            EXPECT_TRUE(e.message().contains(u"AppT."_s)) << e.message().toStdString();
        }
    }
}

TEST(ComponentFactory, ATreeBuiltInCodeDeeperThanTheReaderAllowsStopsWithOneToast) {
    ToastRecorder toasts;
    Value node = Value::map({{u"componentType"_s, u"ContainerT"_s}});
    // Wraps the node from the inside out, giving 22001 levels. A Value made in code never passes
    // the JSON reader and its depth check, so parseJson has to stop by itself.
    for (int i = 0; i < 22000; ++i)
        node = Value::map({{u"componentType"_s, u"ContainerT"_s}, {u"child"_s, node}});
    auto root = Component::parseJson(nullptr, node, nullptr, {});
    ASSERT_TRUE(root);
    ASSERT_EQ(toasts.toasts.size(), 1u) << toasts.texts().join(u"\n"_s).toStdString();
    EXPECT_TRUE(toasts.toasts.front().text.contains(u"512"_s));
    int depth = 0;
    // Counts the root as 1. The tree is cut at the reader's own limit, and the levels above the
    // cut stay usable.
    for (auto c = root; c; c = c->slotChild(u"child"_s))
        ++depth;
    EXPECT_EQ(depth, base::kJsonMaxDepth);
}

TEST(ComponentFactory, BadRootEndsTheBuild) {
    ToastRecorder toasts;
    // The wrong type sits on the root here, and the outcome is the same as for a nested node: an
    // exception and no toast.
    EXPECT_THROW(parseApp(json(R"({"componentType":"AppT","componentId":"x"})")), ComponentTypeError);
    EXPECT_TRUE(toasts.toasts.empty());
}

TEST(ComponentFactory, NullChildLeavesSlotEmptyWithoutMessage) {
    ToastRecorder toasts;
    // An explicit null is an empty slot, not a node without a type, so it must not raise the
    // "null" toast of NestingRefusals.
    auto app = parseApp(json(R"({"componentType":"AppT","pageList":[{"componentType":"PageT","child":null}]})"));
    ASSERT_TRUE(app);
    EXPECT_TRUE(toasts.toasts.empty());
    EXPECT_EQ(app->pageList->front()->slotChild(u"child"_s), nullptr);
    EXPECT_TRUE(app->componentId.has_value()) << "the application is registered with its first page";
}

TEST(ComponentFactory, StandInKeepsUnknownDataAndServesScripts) {
    auto app = parseApp(json(R"({"componentType":"AppT","pageList":[{"componentType":"PageT","child":
        {"componentType":"ScaffoldT","componentAlias":"s","title":"t",
         "appBar":{"componentType":"AppBarT","componentAlias":"bar"},"body":null}}]})"));
    ASSERT_TRUE(app);
    auto* scaffold = app->componentByAlias(u"s"_s);
    ASSERT_TRUE(scaffold);
    EXPECT_TRUE(app->componentByAlias(u"bar"_s)) << "a key that holds a node is a slot";
    EXPECT_EQ(scaffold->getValue(u"title"_s).toString(), u"t"_s);
    // The document holds null under body, so this type name comes from the component type and not
    // from the data.
    EXPECT_EQ(scaffold->getValueType(u"body"_s), u"Component"_s);
    scaffold->setValue(u"title"_s, u"u"_s);
    EXPECT_EQ(scaffold->toJson().get(u"title").toString(), u"u"_s);

    auto body = ComponentTypeTable::create(u"TextT"_s);
    // Fills the slot that was null in the document; toJson must then write the new child in its
    // place.
    addComponent(app.get(), scaffold, u"body"_s, body, 0);
    EXPECT_EQ(scaffold->toJson().get(u"body").get(u"componentType").toString(), u"TextT"_s);
}
