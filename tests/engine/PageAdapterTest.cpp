// The page adapter's narrow and wide layouts and its flip event; the host view's slot.
#include "EngineTestSupport.h"
#include "engine/AppRun.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/HostWidgetT.h"
#include "engine/PageAdapterT.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/ErrorWidget.h"
#include "kit/widgets/Text.h"
#include "support/RunTask.h"

using namespace Qt::Literals::StringLiterals;
using namespace engine_test;
using base::Value;

namespace {

// The adapter sits on page 2 and refers to pages 10 and 20 by id. Each of those holds one text, 11
// and 21, whose context tells whether its page is on screen.
const char* const kAdapterDoc = R"({"componentType":"AppT","componentId":1,"pageList":[
  {"componentType":"PageT","componentId":2,"routerPath":"/","child":
    {"componentType":"PageAdapterT","componentId":3,"componentAlias":"adapter","mainPage":10,"detailPage":20}},
  {"componentType":"PageT","componentId":10,"routerPath":"/main/","child":{"componentType":"TextT","componentId":11}},
  {"componentType":"PageT","componentId":20,"routerPath":"/detail/","child":{"componentType":"TextT","componentId":21}}]})";

// The component's rectangle in root coordinates, so that two pages can be compared edge by edge. A
// component that is null, not built or has no box gives an empty rectangle, which fails the width
// checks and does not crash.
kit::Rect rectOf(const Component* c) {
    auto* box = c && c->context ? dynamic_cast<kit::RenderBox*>(c->context->findRenderObject()) : nullptr;
    if (!box) return {};
    return box->getTransformTo(nullptr).transformRect(kit::Rect::fromOffsetSize({}, box->size()));
}

class PageAdapter : public ::testing::Test {
protected:
    void SetUp() override {
        lib = std::make_shared<StubRunTimeLib>();
        app = parseApp(json(kAdapterDoc));
        app->runTimeLib = lib;
        // The function's name joins the adapter's alias and the event's key. The document names no
        // handler, so this definition alone receives the event.
        changed = lib->define(u"__adapter_onChanged"_s);
        adapter = app->componentByAlias(u"adapter"_s);
    }
    // Unmounts the adapter's widgets while the application that owns the component still exists.
    void TearDown() override { host.setRoot(kit::make<kit::SizedBox>()); }
    // The size is set before the root, so the first build already sees the wanted layout. The
    // second frame takes in whatever the first one scheduled.
    void layOut(kit::Size size) {
        host.setSize(size);
        host.setRoot(adapter->builder());
        host.pump();
        host.pump();
    }
    // The first argument of each call in calling order, as text: "true" for a flip to wide,
    // "false" for narrow.
    QStringList changes() const {
        QStringList out;
        for (const auto& c : changed->calls)
            out << base::textForm(c.args[0]);
        return out;
    }

    std::shared_ptr<StubRunTimeLib> lib;
    std::shared_ptr<AppT> app;
    // Both raw pointers are borrowed: the component belongs to `app` and the function to `lib`,
    // which the fixture holds for the whole test.
    Component* adapter = nullptr;
    StubFunction* changed = nullptr;
    kit::OffscreenHost host{{1000, 800}};
};

TEST_F(PageAdapter, WideShowsMainAndDetailNarrowTheMainAlone) {
    struct Case {
        kit::Size size;
        bool wide;
    };
    // Width and ratio both count. 480x400 is narrow despite a ratio of 1.2, and 600x900 is narrow
    // despite its width, its ratio being about 0.67. 481x600 is wide: one unit more than 480, at a
    // ratio of about 0.8.
    const Case cases[] = {{{1000, 800}, true}, {{480, 400}, false}, {{600, 900}, false}, {{481, 600}, true}};
    Component* mainText = app->componentById(11);
    Component* detailText = app->componentById(21);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
        // Drops the previous layout, so each case is built from nothing and no context is left
        // over from a wide case.
        host.setRoot(kit::make<kit::SizedBox>());
        layOut(c.size);
        // Ties the static decision to the layout really built, which the checks below measure.
        EXPECT_EQ(PageAdapterT::isWide(c.size.width, c.size.height), c.wide);
        const kit::Rect main = rectOf(app->componentById(10));
        if (c.wide) {
            EXPECT_GE(main.width(), 320);
            EXPECT_LE(main.width(), 480);
            // The two pages have to meet without a gap or an overlap, and the detail has to take
            // all the remaining width.
            EXPECT_EQ(rectOf(app->componentById(20)).left, main.right);
            EXPECT_EQ(rectOf(app->componentById(20)).right, c.size.width);
            EXPECT_NE(detailText->context, nullptr);
        } else {
            // In the narrow layout the detail page is not built at all, rather than built and
            // hidden.
            EXPECT_EQ(detailText->context, nullptr);
            EXPECT_NE(mainText->context, nullptr);
        }
    }
    // 0/0 is NaN for floating-point numbers, and a comparison such as greater-than with NaN is
    // false, so the answer falls to narrow.
    EXPECT_FALSE(PageAdapterT::isWide(0, 0)) << "a ratio that is no number is narrow";
}

TEST_F(PageAdapter, OnChangedFiresOncePerFlip) {
    layOut({1000, 800});
    // The first layout already reports its state; later events are counted on top of this one.
    EXPECT_EQ(changes(), QStringList{u"true"_s});
    // Only the host's size changes and the root stays, so the adapter keeps its memory of the last
    // state. 900 stays wide and 420 stays narrow, both silent; 400 and the return to 1000 are the
    // two flips.
    for (const kit::Size s : {kit::Size{900, 800}, kit::Size{400, 800}, kit::Size{420, 800}, kit::Size{1000, 800}}) {
        host.setSize(s);
        host.pump();
        host.pump();
    }
    EXPECT_EQ(changes(), (QStringList{u"true"_s, u"false"_s, u"true"_s}));
}

TEST_F(PageAdapter, MissingPagesAndJson) {
    adapter->setValue(u"detailPage"_s, Value());
    // No component has the id 99, and the detail is null. Both layouts must then show the tip
    // exactly once, so the wide one doesn't repeat it for each side.
    adapter->setValue(u"mainPage"_s, Value(std::int64_t(99)));
    for (const kit::Size s : {kit::Size{1000, 800}, kit::Size{400, 800}}) {
        layOut(s);
        QStringList texts;
        for (auto* e : host.findElementsOfType<kit::Text>())
            texts << static_cast<const kit::Text&>(e->widget()).props.data;
        EXPECT_EQ(texts, QStringList{u"页面未正确配置"_s});
    }
    // A page id that names another kind of component shows the same text.
    adapter->setValue(u"mainPage"_s, Value(std::int64_t(11)));
    layOut({400, 800});
    EXPECT_EQ(host.findElementsOfType<kit::Text>().size(), 1u);
    // Unset values are still written: the detail as null and the handler as an empty string,
    // although reading a handler that was never set gives null.
    EXPECT_EQ(base::jsonEncode(adapter->toJson()),
              uR"({"componentType":"PageAdapterT","componentId":3,"componentAlias":"adapter","mainPage":11,)"
              uR"("detailPage":null,"onChanged":""})"_s);
    EXPECT_EQ(adapter->getValueType(u"onChanged"_s), u"FunType"_s);
}

// Adapters that would show a page they stand inside: the page itself, or pages that show each other. Each ends in
// the red tip of a bad document instead of building the page inside itself until the stack is gone.
TEST(PageAdapterCycles, APageShownInsideItselfGetsTheRedTip) {
    // `pages` is the inside of a page list without its brackets, so a case can bring one page or
    // several.
    struct Case {
        const char* name;
        const char* pages;
        kit::Size size;
    };
    // The size picks the side under test: narrow follows mainPage alone, while 1000x800 also
    // builds the detail, which is where the second case closes its circle. In the third, adapter 3
    // shows page 10, its adapter shows page 20, and the adapter there would show page 10 again, so
    // the check has to look at all the pages above and not just the nearest.
    const Case cases[] = {
        {"its own page, narrow",
         R"({"componentType":"PageT","componentId":2,"routerPath":"/","child":
              {"componentType":"PageAdapterT","componentId":3,"componentAlias":"adapter","mainPage":2}})",
         {400, 800}},
        {"its own page, wide",
         R"({"componentType":"PageT","componentId":2,"routerPath":"/","child":
              {"componentType":"PageAdapterT","componentId":3,"componentAlias":"adapter","mainPage":10,"detailPage":2}},
            {"componentType":"PageT","componentId":10,"routerPath":"/m/","child":{"componentType":"TextT","componentId":11}})",
         {1000, 800}},
        {"two pages that show each other",
         R"({"componentType":"PageT","componentId":2,"routerPath":"/","child":
              {"componentType":"PageAdapterT","componentId":3,"componentAlias":"adapter","mainPage":10}},
            {"componentType":"PageT","componentId":10,"routerPath":"/a/","child":
              {"componentType":"PageAdapterT","componentId":12,"mainPage":20}},
            {"componentType":"PageT","componentId":20,"routerPath":"/b/","child":
              {"componentType":"PageAdapterT","componentId":22,"mainPage":10}})",
         {400, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = parseApp(
            json((std::string(R"({"componentType":"AppT","componentId":1,"pageList":[)") + c.pages + "]}").c_str()));
        app->runTimeLib = std::make_shared<StubRunTimeLib>();
        kit::OffscreenHost host(c.size);
        host.setRoot(app->componentByAlias(u"adapter"_s)->builder());
        host.pump();
        host.pump();
        const auto tips = host.findElementsOfType<kit::ErrorWidget>();
        // One tip means the chain is cut at a single point. It is fatal because `front` on an
        // empty list is undefined.
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_TRUE(static_cast<const kit::ErrorWidget&>(tips.front()->widget())
                        .props.message.startsWith(u"页面适配器不能显示它所在的页面"_s));
        host.setRoot(kit::make<kit::SizedBox>());
        host.pump();
    }
}

TEST(HostWidget, TheSuppliedViewShowsInOnePlaceAndNeverEntersTheJson) {

    auto app = parseApp(json(R"({"componentType":"AppT","componentId":1,"pageList":[{"componentType":"PageT",
      "componentId":2,"routerPath":"/","child":{"componentType":"HostWidgetT","componentId":3,"componentAlias":"slot"}}]})"));
    Component* slot = app->componentByAlias(u"slot"_s);
    kit::OffscreenHost host({400, 300});
    const auto place = kit::valueKey(u"place"_s);
    // The column lets its children choose their own height and width, so the box around the slot
    // takes the size of the supplied view; as the root it would be stretched to the host.
    host.setRoot(
        kit::make<kit::Column>({.children = {kit::make<kit::SizedBox>({.key = place, .child = slot->builder()})}}));
    EXPECT_EQ(host.sizeOf(place), kit::Size(0, 0));

    // Only a wrapped widget is accepted for this key; a plain value throws.
    EXPECT_THROW(slot->setValue(u"child"_s, Value(u"text"_s)), ComponentTypeError);
    // The root isn't set again before the next frame, so setting the value must itself cause the
    // mounted slot to rebuild.
    slot->setValue(u"child"_s, WidgetHandle::wrap(kit::make<kit::SizedBox>({.width = 40, .height = 20})));
    host.pump();
    EXPECT_EQ(host.sizeOf(place), kit::Size(40, 20));
    // The view is present at this moment and still left out: a live widget has no JSON form, so
    // the key is omitted altogether.
    EXPECT_EQ(base::jsonEncode(slot->toJson()),
              uR"({"componentType":"HostWidgetT","componentId":3,"componentAlias":"slot"})"_s);

    CloneMap map;
    // Cloning gives back the same component and notes nothing in the map, so a cloned tree shares
    // this slot with its source.
    EXPECT_EQ(slot->clone(nullptr, u"child"_s, -1, map).get(), slot);
    EXPECT_TRUE(map.entries().empty());

    // Shown twice, the view stands in the first place only; it moves when that place goes.
    const auto second = kit::valueKey(u"second"_s);
    // Two builders of one slot ask for the same view. The first place keeps it at 40x20 and the
    // second collapses to nothing.
    host.setRoot(
        kit::make<kit::Column>({.children = {kit::make<kit::SizedBox>({.key = place, .child = slot->builder()}),
                                             kit::make<kit::SizedBox>({.key = second, .child = slot->builder()})}}));
    host.pump();
    EXPECT_EQ(host.sizeOf(place), kit::Size(40, 20));
    EXPECT_EQ(host.sizeOf(second), kit::Size(0, 0));
    host.setRoot(
        kit::make<kit::Column>({.children = {kit::make<kit::SizedBox>({.key = second, .child = slot->builder()})}}));
    // The view is checked only after two frames: the first removes the old place, and the second
    // leaves room for the remaining one to take the view over.
    host.pump();
    host.pump();
    EXPECT_EQ(host.sizeOf(second), kit::Size(40, 20));
    EXPECT_TRUE(host.errors().empty());
}

} // namespace

namespace {

// Writes each entry as "key:type" in the order the component lists them, so the comparisons below
// also pin that order.
QStringList keysOf(const KeyValueTypes& types) {
    QStringList out;
    for (const auto& [key, type] : types)
        out << key + u':' + type;
    return out;
}

TEST(ComponentKeys, EmbeddedApplicationPageAdapterAndHostView) {
    auto embedded = ComponentTypeTable::create(u"VarnAppT"_s);
    EXPECT_EQ(keysOf(embedded->getKeyValueType(ComponentKeyType::all)),
              (QStringList{u"appLink:String"_s, u"initialRoute:String"_s, u"arguments:dynamic"_s, u"reLoad:bool"_s,
                           u"loadFailAllowBack:bool"_s, u"onLoadFinish:function"_s}));
    // None of its keys holds a widget, so a walk over child widgets finds nothing to enter here.
    EXPECT_TRUE(embedded->getKeyValueType(ComponentKeyType::widget).empty());
    EXPECT_EQ(keysOf(embedded->getKeyValueType(ComponentKeyType::function)), QStringList{u"onLoadFinish:function"_s});
    EXPECT_EQ(embedded->getValue(u"loadFailAllowBack"_s), Value(false));
    // The declared types are enforced when a value is set: text for a bool and a number for a
    // String both throw.
    EXPECT_THROW(embedded->setValue(u"reLoad"_s, Value(u"yes"_s)), ComponentTypeError);
    EXPECT_THROW(embedded->setValue(u"appLink"_s, Value(std::int64_t(3))), ComponentTypeError);
    // A dynamic key takes a whole map, and reading it back gives the nested list unchanged.
    embedded->setValue(u"arguments"_s, json(R"({"a":[1,2]})"));
    EXPECT_EQ(base::textForm(embedded->getValue(u"arguments"_s)), u"{a: [1, 2]}"_s);

    auto adapter = ComponentTypeTable::create(u"PageAdapterT"_s);
    EXPECT_EQ(keysOf(adapter->getKeyValueType(ComponentKeyType::all)),
              (QStringList{u"mainPage:int"_s, u"detailPage:int"_s, u"onChanged:FunType"_s}));
    EXPECT_EQ(keysOf(adapter->getKeyValueType(ComponentKeyType::function)), QStringList{u"onChanged:FunType"_s});
    // Null is the value of a handler nobody has set, so callers can't count on getting text here.
    EXPECT_EQ(adapter->getValue(u"onChanged"_s), Value());

    auto hostView = ComponentTypeTable::create(u"HostWidgetT"_s);
    EXPECT_EQ(keysOf(hostView->getKeyValueType(ComponentKeyType::all)), QStringList{u"child:Widget"_s});
    EXPECT_EQ(keysOf(hostView->getKeyValueType(ComponentKeyType::widget)), QStringList{u"child:Widget"_s});
    EXPECT_TRUE(hostView->getKeyValueType(ComponentKeyType::function).empty());
    // The same key the widget filter returns, so a child given without a key lands in the slot for
    // the view.
    EXPECT_EQ(hostView->defaultChildKey(), u"child"_s);
    // The type name is read back from each created component, which also checks that it carries a
    // name the table knows.
    for (const auto& c : {embedded, adapter, hostView})
        EXPECT_TRUE(ComponentTypeTable::isBuilt(c->componentType));
}

} // namespace
