/*
 * Mounts component views in an offscreen host and checks what they show, how they nest and when
 * they rebuild. A component's builder() gives the view, which listens to the component while
 * mounted and fills its context. update() asks for a rebuild, and host.pump() carries it out, so
 * requests made between two pumps merge into one. Real components serve for the placeholder checks
 * and a build-counting one for the timing checks.
 */
#include "engine/ComponentView.h"
#include "EngineTestSupport.h"
#include "kit/host/OffscreenHost.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using namespace engine_test;

namespace {

// A descriptor that only counts its builds.
class CountingT final : public Component {
public:
    CountingT()
        : Component(u"计数"_s, u"CountingT"_s, {}) {}
    // Mounting accounts for the first build, so the tests compare against 1 plus the rebuilds they
    // expect.
    int builds = 0;
    // shared_from_this needs an owning shared_ptr, so instances have to be made with
    // std::make_shared, as the tests below do.
    ComponentRef fromJson(const base::Value&, bool) override { return shared_from_this(); }
    kit::WidgetRef build() override {
        ++builds;
        return kit::make<kit::SizedBox>({.width = 10, .height = 10});
    }
    QString getValueType(const QString&) const override { return {}; }
    ComponentRef clone(Component*, const QString&, int, CloneMap&) override { return nullptr; }
    base::Value getValue(const QString&, Component*) override { return {}; }
    void setValue(const QString&, const base::Value&, Component*) override { update(); }
    base::Value toJson() const override { return {}; }
    KeyValueTypes getKeyValueType(ComponentKeyType) const override { return {}; }
};

QStringList shownTexts(const kit::OffscreenHost& host) {
    QStringList out;
    // Texts come in the order the host finds their elements, which the nesting test expects to be
    // parent before child and siblings in list order.
    for (auto* e : host.findElementsOfType<kit::Text>())
        out << static_cast<const kit::Text&>(e->widget()).props.data;
    return out;
}

// The components whose live views enclose `e`, innermost first.
std::vector<Component*> enclosingComponents(kit::Element* e) {
    std::vector<Component*> out;
    // Starts at the element itself and climbs to the root, skipping ordinary widgets. The view
    // holds its component weakly, so a component that is gone would appear as a null pointer;
    // callers keep theirs alive while comparing.
    for (; e; e = e->parentElement())
        if (auto* view = dynamic_cast<const ComponentView*>(&e->widget()))
            out.push_back(view->props.component.lock().get());
    return out;
}

} // namespace

TEST(ComponentView, StandInShowsItsDisplayNameAndType) {
    auto app = parseApp(json(R"({"componentType":"AppT","pageList":[{"componentType":"PageT","child":
        {"componentType":"ContainerT","componentId":3}}]})"));
    auto container = app->pageList->front()->slotChild(u"child"_s);
    kit::OffscreenHost host({400, 300});
    host.setRoot(container->builder());
    EXPECT_EQ(shownTexts(host), QStringList{u"容器 (ContainerT)"_s});
    // The context is set only while a view is mounted, so a value here shows that the view has
    // attached itself to the component.
    EXPECT_NE(container->context, nullptr);
    EXPECT_EQ(host.pixel(0.5, 0.5), QColor(0x9E, 0x9E, 0x9E)) << "the placeholder's frame is drawn";
    EXPECT_TRUE(host.errors().empty());
}

TEST(ComponentView, ChildPlaceholdersSitInsideTheirParents) {
    auto app = parseApp(json(R"({"componentType":"AppT","pageList":[{"componentType":"PageT","child":
        {"componentType":"ColumnT","componentId":3,"children":[
          {"componentType":"ContainerT","componentId":4,"child":{"componentType":"TextT","componentId":5}},
          {"componentType":"TextT","componentId":6}]}}]})"));
    auto column = app->pageList->front()->slotChild(u"child"_s);
    auto container = column->slotList(u"children"_s)->at(0);
    auto innerText = container->slotChild(u"child"_s);
    auto sideText = column->slotList(u"children"_s)->at(1);
    kit::OffscreenHost host({400, 300});
    host.setRoot(column->builder());

    const QStringList expected{u"列布局 (ColumnT)"_s, u"容器 (ContainerT)"_s, u"文本 (TextT)"_s, u"文本 (TextT)"_s};
    EXPECT_EQ(shownTexts(host), expected);
    std::vector<std::vector<Component*>> chains;
    for (auto* e : host.findElementsOfType<kit::Text>())
        chains.push_back(enclosingComponents(e));
    // Two of the labels are identical, so the texts alone cannot tell the nested one from its
    // neighbour. The chains can: text 5 lies in the container and the column, text 6 in the column
    // only.
    const std::vector<std::vector<Component*>> nesting{{column.get()},
                                                       {container.get(), column.get()},
                                                       {innerText.get(), container.get(), column.get()},
                                                       {sideText.get(), column.get()}};
    EXPECT_EQ(chains, nesting);
    EXPECT_TRUE(host.errors().empty());
}

// Any number of updates before a pump costs one rebuild: five updates bring the count from 1 to 2,
// and none leaves it at 1.
TEST(ComponentView, UpdatesInOneTurnRebuildOnce) {
    struct Case {
        int updates;
        int rebuilds;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{5, 1}}) {
        SCOPED_TRACE(c.updates);
        auto component = std::make_shared<CountingT>();
        kit::OffscreenHost host({100, 100});
        host.setRoot(component->builder());
        ASSERT_EQ(component->builds, 1);
        for (int i = 0; i < c.updates; ++i)
            component->update();
        host.pump();
        // The second pump would expose a rebuild left over from the merged requests.
        host.pump();
        EXPECT_EQ(component->builds, 1 + c.rebuilds);
    }
}

TEST(ComponentView, UpdatesInLaterTurnsRebuildEachTime) {
    auto component = std::make_shared<CountingT>();
    kit::OffscreenHost host({100, 100});
    host.setRoot(component->builder());
    for (int turn = 1; turn <= 3; ++turn) {
        component->update();
        component->update();
        // Each pump ends a turn, so merging must not carry over: two updates in each of three
        // turns give builds of 2, 3 and 4.
        host.pump();
        EXPECT_EQ(component->builds, 1 + turn);
    }
}

TEST(ComponentView, RemovedViewStopsListening) {
    auto component = std::make_shared<CountingT>();
    kit::OffscreenHost host({100, 100});
    host.setRoot(component->builder());
    EXPECT_TRUE(component->statusController.hasListener());
    EXPECT_NE(component->context, nullptr);
    // Replacing the root unmounts the view while the test still owns the component. The listener
    // and the context must both be released, so the later update reaches no view and the count
    // stays at 1.
    host.setRoot(kit::make<kit::SizedBox>());
    EXPECT_FALSE(component->statusController.hasListener());
    EXPECT_EQ(component->context, nullptr);
    component->update();
    host.pump();
    EXPECT_EQ(component->builds, 1);
}

TEST(ComponentView, DeletedComponentLeavesAnEmptyView) {
    auto component = std::make_shared<CountingT>();
    kit::OffscreenHost host({100, 100});
    auto view = component->builder();
    host.setRoot(view);
    // Drops the test's own reference. The view's weak one does not keep the component alive.
    component.reset();
    // Places the same view under a new parent, so it has to be built with a component it can no
    // longer reach, and that must not raise an error.
    host.setRoot(kit::make<kit::Center>({.child = view}));
    EXPECT_TRUE(host.errors().empty());
}
