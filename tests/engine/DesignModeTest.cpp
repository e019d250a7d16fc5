// Design mode as a designer meets it: the placement rules and their texts, the palette, the direction handles,
// and moves, palette drags, drops, refusals and selection driven by real pointer events over the design surface.
#include "EngineTestSupport.h"

#include "component/ComponentFamilies.h"
#include "engine/ComponentTree.h"
#include "engine/ComponentTypeTable.h"
#include "engine/DesignMode.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/LayoutRules.h"
#include "kit/host/OffscreenHost.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"
#include "norm/DragWidget.h"
#include "norm/LineFrame.h"

#include <QtCore/QDir>

#include <set>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using base::Value;

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class DesignModeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerComponentFamilies(); }
    void SetUp() override { clearDesignApp(); }
    void TearDown() override { clearDesignApp(); }

    static void clearDesignApp() {
        AppT& app = *app_edit();
        app.pageList.reset();
        app.componentMap.clear();
        app.aliasMap.clear();
        app.selectComponent.clear();
        app.hoverList.clear();
        app.hoverComponent.reset();
        app.dropTarget.reset();
        app.dragWork.reset();
        app.editPage.reset();
        app.pageRouteIndex = {};
        app.componentIdAuto.counter = 0;
    }
};

// ---- rules, tips, palette ----

TEST_F(DesignModeTest, PlacementRulesAnswerWithTheTextOfTheSideThatRefuses) {
    const QString generic = u"拖动我到你想要放置的位置进行布局"_s;
    const QString slideTips = u"组件只能放置在【滑动菜单容器】下"_s;
    const QString slotTips = u"本属性只能放置【滑动菜单项(基础)】和【滑动菜单项(图标)】"_s;
    struct Case {
        const char16_t *me, *you, *key;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        {u"ExpandedT", u"RowT", u"children", std::nullopt},
        {u"ExpandedT", u"ColumnT", u"children", std::nullopt},
        {u"ExpandedT", u"StackT", u"children", u"组件只能放置在行或列下"_s},
        {u"PositionedT", u"StackT", u"children", std::nullopt},
        {u"PositionedT", u"RowT", u"children", u"组件只能放置在层叠布局下"_s},
        {u"AppBarT", u"ScaffoldT", u"appBar", std::nullopt},
        {u"AppBarT", u"ColumnT", u"children", u"本组件只能放入到脚手架的appBar内"_s},
        {u"TextT", u"ScaffoldT", u"appBar", u"本属性只能放入AppBar组件"_s},
        {u"TextT", u"ScaffoldT", u"body", std::nullopt},
        {u"PageT", u"AppT", u"pageList", std::nullopt},
        {u"PageT", u"ContainerT", u"child", generic},
        {u"ContainerT", u"AppT", u"pageList", u"App不允许拖拽布局"_s},
        {u"SlideActionT", u"SlidableT", u"actions", std::nullopt},
        {u"SlideActionT", u"SlidableT", u"secondaryActions", std::nullopt},
        {u"IconSlideActionT", u"SlidableT", u"actions", std::nullopt},
        {u"IconSlideActionT", u"SlidableT", u"secondaryActions", std::nullopt},
        {u"SlideActionT", u"SlidableT", u"child", slideTips},
        {u"IconSlideActionT", u"SlidableT", u"child", slideTips},
        {u"SlideActionT", u"ColumnT", u"children", slideTips},
        {u"IconSlideActionT", u"ContainerT", u"child", slideTips},
        {u"IconSlideActionT", u"SlideActionT", u"child", slideTips},
        {u"TextT", u"SlidableT", u"actions", slotTips},
        {u"IconT", u"SlidableT", u"secondaryActions", slotTips},
        {u"SlidableT", u"SlidableT", u"actions", slotTips},
        {u"TextT", u"SlidableT", u"child", std::nullopt},
        {u"TextT", u"SlideActionT", u"child", std::nullopt},
        {u"IconT", u"IconSlideActionT", u"iconWidget", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.me).toStdString() + " -> " + QString::fromUtf16(c.you).toStdString() + "." +
                     QString::fromUtf16(c.key).toStdString());
        EXPECT_EQ(lr().rules(QString::fromUtf16(c.me), QString::fromUtf16(c.you), QString::fromUtf16(c.key)),
                  c.refusal);
    }
    EXPECT_EQ(lr().tips(u"ScaffoldT"_s), u"脚手架一般作为页面下的第一级存在"_s);
    EXPECT_EQ(lr().tips(u"SlidableT"_s), generic);
    EXPECT_EQ(lr().tips(u"TextT"_s), generic);
    EXPECT_EQ(lr().tips(u"ScaffoldT"_s, u"body"_s), u"脚手架一般作为页面下的第一级存在"_s);
}

TEST_F(DesignModeTest, ThePaletteHoldsEveryTypeButTheNoteBlocksAsUnattachedPrototypes) {
    const auto& classes = lr().componentClassList;
    std::vector<std::pair<QString, std::size_t>> shape;
    std::size_t total = 0;
    std::set<QString> types;
    for (const PaletteClass& c : classes) {
        shape.emplace_back(c.componentClass, c.componentList.size());
        total += c.componentList.size();
        for (const PaletteEntry& e : c.componentList) {
            ASSERT_TRUE(e.create);
            const QString& type = e.create->componentType;
            SCOPED_TRACE(type.toStdString());
            types.insert(type);
            EXPECT_EQ(e.create->componentId, 0);
            EXPECT_FALSE(e.create->parent.lock());
            if (type != u"AppT"_s) {
                EXPECT_FALSE(componentGetAppOrPage(e.create.get()));
            }
            const bool structural = type == u"AppT"_s || type == u"PageT"_s || type == u"DataSourceT"_s;
            EXPECT_EQ(e.allowLayout, !structural);
            if (structural) {
                EXPECT_FALSE(e.icon);
            }
            EXPECT_EQ(e.noPack.has_value(), type == u"ExpandedT"_s || type == u"PositionedT"_s);
        }
    }
    EXPECT_EQ(shape, (std::vector<std::pair<QString, std::size_t>>{{u"基础"_s, 48},
                                                                   {u"布局"_s, 18},
                                                                   {u"按钮"_s, 14},
                                                                   {u"表单"_s, 10},
                                                                   {u"图表"_s, 7},
                                                                   {u"临时区"_s, 19},
                                                                   {u"塔默业务组件"_s, 4}}));
    EXPECT_EQ(total, 120u);
    const std::set<QString> left{u"ListenerT"_s,     u"NoteT"_s,  u"RichFieldT"_s, u"ListT"_s,
                                 u"NoteCheckBoxT"_s, u"QuoteT"_s, u"NoteImageT"_s, u"NoteLineT"_s};
    for (const ComponentTypeRow& row : ComponentTypeTable::rows()) {
        const QString type = QString::fromUtf16(row.componentType);
        EXPECT_EQ(types.contains(type), !left.contains(type)) << type.toStdString();
    }
    // The prototypes take the arguments the palette gives them.
    const auto& basics = classes[0].componentList;
    EXPECT_EQ(base::textForm(basics[3].create->getValue(u"data"_s)), u"文本"_s);
    EXPECT_EQ(basics[3].icon->codePoint, 0xE262u);
}

TEST_F(DesignModeTest, NoPackMarksOnlyTheFlexAndStackChildrenAndThePageIsPortrait) {
    for (const auto& [type, unwrapped] : std::vector<std::pair<QString, bool>>{{u"ExpandedT"_s, true},
                                                                               {u"PositionedT"_s, true},
                                                                               {u"RowT"_s, false},
                                                                               {u"AdminScrollViewT"_s, false},
                                                                               {u"NoSuchT"_s, false}})
        EXPECT_EQ(lr().componentTypeGetNoPack(type), unwrapped) << type.toStdString();
    EXPECT_EQ(DesignStatics::pageWidth(), 414.0);
    EXPECT_EQ(DesignStatics::pageHeight(), 736.0);
    EXPECT_LT(DesignStatics::pageWidth() / DesignStatics::pageHeight(), 0.7);
    EXPECT_EQ(base::jsonEncode(DesignStatics::layoutSize()),
              uR"({"mobile":{"width":414,"height":736},"pc":{"width":1024,"height":768}})"_s);
}

// ---- the design document ----

// A page of the design application: a column holding a text, an empty box, a row of two texts, a stack and a
// horizontal list.
class DesignSurfaceTest : public DesignModeTest {
protected:
    void SetUp() override {
        DesignModeTest::SetUp();
        auto page = Component::parseJson(app_edit(), engine_test::json(R"({"componentType":"PageT","componentId":1,
          "child":{"componentType":"ColumnT","componentId":10,"crossAxisAlignment":"start","children":[
            {"componentType":"TextT","componentId":11,"data":"甲甲甲"},
            {"componentType":"ContainerT","componentId":12,"width":200.0,"height":60.0,"color":4292927712},
            {"componentType":"RowT","componentId":13,"children":[
              {"componentType":"TextT","componentId":14,"data":"乙乙乙"},
              {"componentType":"TextT","componentId":15,"data":"丙丙丙"}]},
            {"componentType":"StackT","componentId":16,"children":[
              {"componentType":"TextT","componentId":17,"data":"丁丁丁"}]},
            {"componentType":"WrapT","componentId":18,"direction":"horizontal",
              "children":[{"componentType":"TextT","componentId":19,"data":"戊"}]}]}})"),
                                         app_edit(), u"pageList"_s);
        ASSERT_TRUE(page);
        app_edit()->switchPage(static_cast<PageT*>(page.get()), u"child"_s);
    }

    Component* c(std::int64_t id) { return app_edit()->componentById(id); }

    // The design surface beside a palette of the prototypes of `palette`, with room on the right outside both.
    void show(std::vector<QString> palette = {}) {
        kit::WidgetList entries;
        for (const QString& type : palette)
            for (const PaletteClass& cls : lr().componentClassList)
                for (const PaletteEntry& e : cls.componentList)
                    if (e.create->componentType == type && entries.size() < palette.size()) {
                        entries.push_back(kit::make<kit::SizedBox>(
                            {.width = 80,
                             .height = 30,
                             .child = e.create->dragPack(kit::make<kit::Text>({.data = e.create->componentName}))}));
                        break;
                    }
        host.setRoot(kit::make<kit::Row>(
            {.crossAxisAlignment = kit::CrossAxisAlignment::start,
             .children = {
                 kit::make<kit::SizedBox>({.width = 80, .child = kit::make<kit::Column>({.children = entries})}),
                 kit::make<kit::SizedBox>({.width = 400, .height = 400, .child = designSurface()})}}));
        host.pumpAndSettle();
    }

    kit::Rect rectOf(Component* component) {
        auto* box = component && component->context
                        ? dynamic_cast<kit::RenderBox*>(component->context->findRenderObject())
                        : nullptr;
        if (!box) return {};
        const kit::Offset at = box->localToGlobal({});
        return kit::Rect::fromLTWH(at.dx, at.dy, box->size().width, box->size().height);
    }

    // Presses at `from` and moves a little, as a mouse does, past the pan slop so that the drag starts (and a moved
    // component leaves its place: what lay after it moves up).
    void startDrag(kit::Offset from) {
        host.pointerDown(from, 1, kit::PointerDeviceKind::mouse);
        at_ = from;
        moveTo(from + kit::Offset{40, 0});
        // The rebuild that takes a moved component out is laid out in the next frame.
        host.pump(16ms);
        host.pump(16ms);
    }
    void moveTo(kit::Offset to) {
        const kit::Offset from = at_;
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            host.pointerMove(from + (to - from) * (double(i) / steps));
            host.pump(16ms);
        }
        at_ = to;
    }
    void release() {
        host.pointerUp();
        host.pumpAndSettle();
    }

    QString tips() {
        const auto* w = dragModel().widget.get();
        return w ? w->tipsNotifier->value() : QString();
    }
    kit::Color tipsColor() {
        const auto* w = dragModel().widget.get();
        return w ? w->colorNotifier->value() : kit::Colors::transparent;
    }

    std::vector<std::int64_t> childIds(Component* parent, const QString& key = u"children"_s) {
        std::vector<std::int64_t> out;
        if (auto* list = parent->slotList(key))
            for (const auto& child : *list)
                out.push_back(child->componentId.value_or(-1));
        return out;
    }

    // The innermost frame over the component's box (a box that fills its parent shares the parent's rectangle).
    const LineFrame* frameOf(Component* component) {
        const LineFrame* found = nullptr;
        const kit::Rect r = rectOf(component);
        for (kit::Element* e : host.findElementsOfType<LineFrame>()) {
            auto* box = dynamic_cast<kit::RenderBox*>(e->findRenderObject());
            if (box && box->localToGlobal({}) == r.topLeft() && box->size() == r.size())
                found = &static_cast<const LineFrame&>(e->widget());
        }
        return found;
    }

    kit::OffscreenHost host{{560, 420}};
    kit::Offset at_{};
    engine_test::ToastRecorder toasts;
};

TEST_F(DesignSurfaceTest, MovingIntoAnEmptySlotFillsItAndSelectsTheMovedComponent) {
    show();
    const kit::Rect text = rectOf(c(11));
    ASSERT_FALSE(text.isEmpty());
    startDrag(text.center());
    moveTo(rectOf(c(12)).center());
    host.image().save(QDir::temp().filePath(u"design_drag.png"_s));
    // While out of its place the text is no child of the column.
    EXPECT_EQ(childIds(c(10)), (std::vector<std::int64_t>{12, 13, 16, 18}));
    EXPECT_EQ(tips(), u"放置在[容器]内"_s);
    EXPECT_EQ(tipsColor(), kit::Colors::blue);
    EXPECT_EQ(app_edit()->dropTarget.lock().get(), c(12));
    release();
    EXPECT_EQ(c(12)->slotChild(u"child"_s).get(), c(11));
    EXPECT_EQ(c(11)->parent.lock().get(), c(12));
    ASSERT_EQ(app_edit()->selectComponent.size(), 1u);
    EXPECT_EQ(app_edit()->selectComponent[0].lock().get(), c(11));
    EXPECT_FALSE(app_edit()->dropTarget.lock());
    // The selection is outlined in red.
    const LineFrame* frame = frameOf(c(11));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->props.color, kit::Colors::red);
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(DesignSurfaceTest, DropsIntoSlotsSayBeforehandWhatTheyWillDo) {
    show();
    // Into a list slot: appended as the last child.
    startDrag(rectOf(c(11)).center());
    moveTo(rectOf(c(13)).topLeft() + kit::Offset{300, 5});
    EXPECT_EQ(tips(), u"放置在[行布局]内,为其最后一个子组件"_s);
    release();
    EXPECT_EQ(childIds(c(13)), (std::vector<std::int64_t>{14, 15, 11}));
    // Into a filled single slot: the previous child is deleted and replaced.
    startDrag(rectOf(c(14)).center());
    moveTo(rectOf(c(12)).center());
    release();
    ASSERT_EQ(c(12)->slotChild(u"child"_s).get(), c(14));
    startDrag(rectOf(c(15)).center());
    moveTo(rectOf(c(12)).center() + kit::Offset{60, 0});
    EXPECT_EQ(tips(), u"放置在[容器]内,原子组件[文本]将被替换"_s);
    release();
    EXPECT_EQ(c(12)->slotChild(u"child"_s).get(), c(15));
    EXPECT_FALSE(c(14));
    EXPECT_EQ(childIds(c(13)), (std::vector<std::int64_t>{11}));
}

TEST_F(DesignSurfaceTest, DirectionHandlesPlaceTheComponentBeforeOrAfterTheTarget) {
    struct Case {
        std::int64_t dragged, target, parent;
        DirectionType handle;
        QString text;
        std::vector<std::int64_t> children;
    };
    const Case cases[] = {
        // Into the row, beside its second text (the first is moved out of the column).
        {11, 15, 13, DirectionType::left, u"放置在[文本]前一个，和它同级"_s, {14, 11, 15}},
        {11, 15, 13, DirectionType::right, u"放置在[文本]后一个，和它同级"_s, {14, 15, 11}},
        // Into the column, above and below its first text.
        {15, 11, 10, DirectionType::up, u"放置在[文本]上一个，和它同级"_s, {15, 11, 12, 13, 16, 18}},
        {15, 11, 10, DirectionType::down, u"放置在[文本]下一个，和它同级"_s, {11, 15, 12, 13, 16, 18}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(toString(k.handle).toStdString());
        clearDesignApp();
        SetUp();
        show();
        startDrag(rectOf(c(k.dragged)).center());
        const kit::Rect target = rectOf(c(k.target));
        moveTo(target.center());
        EXPECT_EQ(tips(), u"[文本]本身不能放入子组件，但你可移动到该组件的方向键进行操作"_s);
        host.pump(16ms);
        // The handles sit at the middle of the sides, 10 across.
        const kit::Offset c0 = target.center();
        const kit::Offset handle = k.handle == DirectionType::left    ? kit::Offset{target.left + 4, c0.dy}
                                   : k.handle == DirectionType::right ? kit::Offset{target.right - 4, c0.dy}
                                   : k.handle == DirectionType::up    ? kit::Offset{c0.dx, target.top + 4}
                                                                      : kit::Offset{c0.dx, target.bottom - 4};
        moveTo(handle);
        EXPECT_EQ(c(k.target)->directionType, k.handle);
        EXPECT_EQ(tips(), k.text);
        release();
        EXPECT_EQ(childIds(c(k.parent)), k.children);
        EXPECT_FALSE(c(k.target)->directionType);
        EXPECT_EQ(app_edit()->selectComponent.at(0).lock().get(), c(k.dragged));
    }
}

// A text offers handles but holds nothing: released over its middle, the moved component goes back to where it
// was rather than out of the tree.
TEST_F(DesignSurfaceTest, ADropIntoAComponentWithoutSlotsGoesBack) {
    show();
    startDrag(rectOf(c(11)).center());
    moveTo(rectOf(c(15)).center());
    EXPECT_EQ(tips(), u"[文本]本身不能放入子组件，但你可移动到该组件的方向键进行操作"_s);
    EXPECT_EQ(tipsColor(), kit::Colors::blue);
    release();
    EXPECT_EQ(childIds(c(10)), (std::vector<std::int64_t>{11, 12, 13, 16, 18}));
    EXPECT_EQ(childIds(c(13)), (std::vector<std::int64_t>{14, 15}));
    EXPECT_EQ(c(11)->parent.lock().get(), c(10));
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(DesignSurfaceTest, AMoveReleasedOutsideGoesBackToItsFormerPlace) {
    show();
    const kit::Rect row = rectOf(c(14));
    startDrag(row.center());
    moveTo({530, 300});
    EXPECT_EQ(childIds(c(13)), (std::vector<std::int64_t>{15}));
    release();
    EXPECT_EQ(childIds(c(13)), (std::vector<std::int64_t>{14, 15}));
    EXPECT_EQ(c(14)->parent.lock().get(), c(13));
    EXPECT_EQ(app_edit()->dragWork->componentId, 14);
    EXPECT_EQ(app_edit()->dragWork->index, 0);
}

TEST_F(DesignSurfaceTest, PaletteDragsCopyThePrototypeAndRefusalsLeaveEverythingAsItWas) {
    show({u"PositionedT"_s, u"TextT"_s});
    const auto before = base::jsonEncode(c(1)->toJson());
    // A positioned box may go only into stacks: the box, the column, the page and the application around it all
    // refuse it.
    startDrag({40, 15});
    moveTo(rectOf(c(12)).center());
    EXPECT_EQ(tips(), u"组件只能放置在层叠布局下"_s);
    EXPECT_EQ(tipsColor(), kit::Colors::red);
    release();
    EXPECT_EQ(base::jsonEncode(c(1)->toJson()), before);
    // A text from the palette, over the stacked text (which holds no children and offers no handles), is offered to
    // the stack around it and lands there as its last child, a new component with its own id.
    startDrag({40, 45});
    moveTo(rectOf(c(17)).center());
    EXPECT_EQ(tips(), u"放置在[层叠布局]内,为其最后一个子组件"_s);
    release();
    const auto ids = childIds(c(16));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 17);
    const std::set<std::int64_t> taken{1, 2, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    EXPECT_FALSE(taken.contains(ids[1])) << ids[1];
    EXPECT_EQ(base::textForm(c(ids[1])->getValue(u"data"_s)), u"文本"_s);
    EXPECT_FALSE(app_edit()->dragWork);
    // The prototype itself stays out of every application.
    for (const PaletteEntry& e : lr().componentClassList[0].componentList)
        if (e.create->componentType == u"TextT"_s) {
            EXPECT_EQ(e.create->componentId, 0);
            EXPECT_FALSE(e.create->parent.lock());
        }
    // Released over nothing, a palette drag changes nothing.
    const auto now = base::jsonEncode(c(1)->toJson());
    startDrag({40, 45});
    moveTo({530, 300});
    release();
    EXPECT_EQ(base::jsonEncode(c(1)->toJson()), now);
}

// The rule check that runs for the dragged view, fed with targets that a pointer cannot reach while the dragged
// component is out of the tree: itself and its own descendants.
TEST_F(DesignSurfaceTest, TheDraggedComponentAndItsDescendantsAreNoTargets) {
    show();
    const auto dragWidgetOf = [&](Component* component) -> std::shared_ptr<const DragWidget> {
        for (kit::Element* e : host.findElementsOfType<DragWidget>())
            if (auto* box = dynamic_cast<kit::RenderBox*>(e->findRenderObject());
                box && box->localToGlobal({}) == rectOf(component).topLeft() && box->size() == rectOf(component).size())
                return std::static_pointer_cast<const DragWidget>(e->widgetRef());
        return nullptr;
    };
    const auto row = dragWidgetOf(c(13));
    ASSERT_TRUE(row);
    struct Case {
        std::int64_t target;
        QString tips;
        bool allowed;
    };
    const Case cases[] = {
        {13, u"请移动置有效位置[目标组件和当前组件是同一个]"_s, false},
        {14, u"请移动置有效位置[目标组件是当前组件的子级]"_s, false},
        {10, u"放置在[列布局]内,为其最后一个子组件"_s, true},
        {11, u"[文本]本身不能放入子组件，但你可移动到该组件的方向键进行操作"_s, true},
        {12, u"放置在[容器]内"_s, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.target);
        DragData model;
        model.dragged = DragTypeComponent{c(13)->shared_from_this()};
        model.target = DragTypeComponent{c(k.target)->shared_from_this(), c(k.target)->defaultChildKey()};
        model.widget = row;
        TipsNotifier tips(u""_s);
        EXPECT_EQ(row->props.onDragGoTarget(model, tips), k.allowed);
        EXPECT_EQ(tips.value(), k.tips);
    }
    // A stacked text offers no handles: nothing to drop it beside.
    DragData model;
    model.dragged = DragTypeComponent{c(11)->shared_from_this()};
    model.target = DragTypeComponent{c(17)->shared_from_this(), c(17)->defaultChildKey()};
    TipsNotifier tips(u""_s);
    EXPECT_FALSE(row->props.onDragGoTarget(model, tips));
    EXPECT_EQ(tips.value(), u"[文本]不允许放入子组件,请继续移动"_s);
}

TEST_F(DesignSurfaceTest, DirectionHandlesFollowTheParentsAxis) {
    using D = std::vector<DirectionType>;
    const std::vector<std::pair<std::int64_t, std::optional<D>>> cases{
        {14, D{DirectionType::left, DirectionType::right}}, // in a row
        {11, D{DirectionType::up, DirectionType::down}},    // in a column
        {19, D{DirectionType::left, DirectionType::right}}, // in a horizontal wrap
        {17, std::nullopt},                                 // in a stack
        {1, std::nullopt},                                  // a page of the application
    };
    for (const auto& [id, handles] : cases)
        EXPECT_EQ(c(id)->getDirectionType(), handles) << id;
    auto loose = ComponentTypeTable::create(u"TextT"_s);
    EXPECT_EQ(loose->getDirectionType(), std::nullopt);
}

TEST_F(DesignSurfaceTest, ClicksSelectAndTheMouseOutlinesWhatItIsOver) {
    show();
    host.tap(rectOf(c(14)).center());
    host.pumpAndSettle();
    ASSERT_EQ(app_edit()->selectComponent.size(), 1u);
    EXPECT_EQ(app_edit()->selectComponent[0].lock().get(), c(14));
    // The edit zone gives the keyboard focus up to the design module's hook.
    EXPECT_TRUE(DesignStatics::hookKey().hasPrimaryFocus());
    host.hover(rectOf(c(12)).center());
    host.pump(16ms);
    host.pumpAndSettle();
    EXPECT_EQ(app_edit()->hoverComponent.lock().get(), c(12));
    // Innermost first: the box, then the column and the page around it.
    ASSERT_GE(app_edit()->hoverList.size(), 2u);
    EXPECT_EQ(app_edit()->hoverList[0].lock().get(), c(12));
    EXPECT_EQ(app_edit()->hoverList[1].lock().get(), c(10));
    ASSERT_TRUE(frameOf(c(14)) && frameOf(c(12)) && frameOf(c(11)));
    EXPECT_EQ(frameOf(c(14))->props.color, kit::Colors::red);
    EXPECT_EQ(frameOf(c(12))->props.color, kit::Colors::black);
    EXPECT_EQ(frameOf(c(11))->props.color, kit::Colors::transparent);
    const kit::Rect selected = rectOf(c(14));
    const QColor line = host.pixel(selected.left + selected.width() / 2, selected.top + 0.5);
    EXPECT_GT(line.red(), 200);
    EXPECT_LT(line.green(), 140);
    // A tap elsewhere moves the selection.
    host.tap(rectOf(c(15)).center());
    host.pumpAndSettle();
    EXPECT_EQ(app_edit()->selectComponent[0].lock().get(), c(15));
    host.hover(rectOf(c(12)).center());
    host.pump(16ms);
    host.pumpAndSettle();
    host.image().save(QDir::temp().filePath(u"design_selection.png"_s));
}

TEST_F(DesignSurfaceTest, UnwrappedTypesAndOtherApplicationsAreBuiltPlain) {
    // An expanded box in a design row has no frame and takes no click.
    auto expanded = ComponentTypeTable::create(u"ExpandedT"_s);
    addComponent(app_edit(), c(13), u"children"_s, expanded, -1);
    show();
    EXPECT_FALSE(frameOf(expanded.get()));
    // A click on it selects the row it fills.
    host.tap(rectOf(expanded.get()).center());
    host.pumpAndSettle();
    ASSERT_EQ(app_edit()->selectComponent.size(), 1u);
    EXPECT_EQ(app_edit()->selectComponent[0].lock().get(), c(13));
    // A component of another application: its view comes back unchanged and without decoration.
    auto other = engine_test::parseApp(engine_test::json(R"({"componentType":"AppT","componentId":1,"pageList":[
      {"componentType":"PageT","componentId":2,"child":{"componentType":"TextT","componentId":3,"data":"x"}}]})"));
    Component* text = other->componentById(3);
    const kit::WidgetRef view = kit::make<kit::SizedBox>();
    EXPECT_EQ(text->dragPack(view), view);
    EXPECT_EQ(designDecoration(*text, view), view);
    EXPECT_FALSE(componentInDesignMode(text));
    // An unattached prototype is wrapped, so that the palette can be dragged from.
    auto loose = ComponentTypeTable::create(u"TextT"_s);
    EXPECT_NE(loose->dragPack(view), view);
    // Selecting a component without an application does nothing.
    componentSelect(loose.get());
    ASSERT_EQ(app_edit()->selectComponent.size(), 1u);
    EXPECT_EQ(app_edit()->selectComponent[0].lock().get(), c(13));
}

} // namespace
