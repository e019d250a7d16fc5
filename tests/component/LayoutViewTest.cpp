// The layout components as a user meets them: documents built into views, laid out offscreen, their rectangles
// and pixels read.
#include "LayoutScene.h"

#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "component/widget/AppBarT.h"
#include "component/widget/ScaffoldT.h"
#include "engine/AppT.h"
#include "engine/ComponentTypeTable.h"
#include "engine/EditingEnvironmentType.h"
#include "engine/PageT.h"
#include "kit/host/OffscreenHost.h"
#include "kit/material/Scaffold.h"
#include "kit/material/Theme.h"
#include "kit/navigation/Navigator.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

using kit::Rect;

// Shows small component documents offscreen and checks where their views land and what colour they
// paint. Most tests build a `LayoutScene`, which registers the component types, parses the JSON
// and pumps the host, then read rectangles by alias and pixels by position. The drawer tests use
// `DrawerScene`, where a scaffold stands in a navigator and script methods change both its frame
// and the route stack. The last test parses components itself, once under the edited application
// and once without one, and compares the texts shown. Expected values follow from the numbers in
// each document, so a changed document needs its rectangles worked out again.
void expectRect(const Rect& actual, const Rect& expected, const QString& what) {
    EXPECT_EQ(actual, expected) << what.toStdString() << ": " << actual.left << "," << actual.top << " "
                                << actual.width() << "x" << actual.height();
}

// The width of 200 and height of 100 cover border and padding but not the margin, so with 10 on
// each side the outer rectangle is 220 by 120.
TEST(LayoutViews, ContainerSizesItsChildInsideMarginBorderAndPadding) {
    LayoutScene s(uR"({"componentType":"ContainerT","componentAlias":"box","width":200,"height":100,
        "margin":{"top":10,"right":10,"bottom":10,"left":10},"padding":{"top":4,"left":8},
        "border":{"top":2,"right":2,"bottom":2,"left":2,"topColor":4278190080,"rightColor":4278190080,
                  "bottomColor":4278190080,"leftColor":4278190080},
        "child":{"componentType":"SizedBoxT","componentAlias":"inner"}})"_s);
    expectRect(s.rect(u"box"_s), Rect::fromLTWH(0, 0, 220, 120), u"box with its margin"_s);
    // Left is margin 10 + border 2 + padding 8 = 20, and top is 10 + 2 + 4 = 16. The padding names
    // no right or bottom, which count as 0, so the child gets 200 - 2 - 2 - 8 = 188 by 100 - 2 - 2
    // - 4 = 92.
    expectRect(s.rect(u"inner"_s), Rect::fromLTWH(20, 16, 188, 92), u"child inside border and padding"_s);
    // The left border lies right after the margin of 10 and is 2 wide, so it covers columns 10 and
    // 11.
    EXPECT_EQ(s.host.pixel(11, 50), QColor(Qt::black)) << "the border";
}

// The radius is used when the four sides of the border match, with or without colours given. A
// border with a top side alone is not uniform, and the box then keeps square corners.
TEST(LayoutViews, ContainerRoundsOnlyOverAUniformBorder) {
    struct Case {
        QString border;
        bool rounded;
    };
    const QString side = uR"("top":1,"right":1,"bottom":1,"left":1)"_s;
    const QString colours = uR"("topColor":4278190335,"rightColor":4278190335,"bottomColor":4278190335,
        "leftColor":4278190335)"_s;
    const std::vector<Case> cases = {
        {u"{"_s + side + u","_s + colours + u"}"_s, true},
        {uR"({"top":2,"topColor":4278190335})"_s, false},
        {u"{"_s + side + u"}"_s, true},
    };
    for (const auto& c : cases) {
        LayoutScene s(uR"({"componentType":"ContainerT","width":100,"height":100,"color":4294901760,
            "borderRadius":{"topLeft":30,"topRight":30,"bottomLeft":30,"bottomRight":30},"border":)"_s +
                      c.border + u"}"_s);
        // With a radius of 30 the corner's curve is centred on (30, 30). Pixel (2, 2) is about 39
        // away from that centre, so a rounded box leaves it unpainted. It also lies inside the
        // widest border used here, 2, so a square box shows its own red there.
        const bool cornerFilled = s.host.pixel(2, 2) == QColor(0xFF, 0, 0);
        EXPECT_EQ(cornerFilled, !c.rounded) << c.border.toStdString();
        // The middle must be red in every case; otherwise a box that was not painted at all would
        // pass as a rounded one.
        EXPECT_EQ(s.host.pixel(50, 50), QColor(0xFF, 0, 0));
    }
    LayoutScene palette(uR"({"componentType":"ContainerT"})"_s);
    // Made straight from the type table, not read from a document, as a component starts out
    // before anything is set on it. The type is already registered by the scenes above.
    const ComponentRef box = ComponentTypeTable::create(u"ContainerT"_s);
    EXPECT_TRUE(box->toJson().get(u"border").get(u"top").isNull()) << "a palette box has no border, so no radius";
}

// The fixed child is taken off first: 360 - 60 = 300 is free. Flex 1 and 2 split that into thirds,
// giving widths of 100 and 200, so the second expanded child starts at 60 + 100 = 160.
TEST(LayoutViews, ExpandedChildrenShareTheFreeWidthByFlex) {
    LayoutScene s(uR"({"componentType":"RowT","mainAxisAlignment":"start","mainAxisSize":"max",
        "crossAxisAlignment":"start","verticalDirection":"down","children":[
        {"componentType":"SizedBoxT","componentAlias":"fixed","width":60,"height":20},
        {"componentType":"ExpandedT","componentAlias":"one","flex":1,
         "child":{"componentType":"SizedBoxT","height":20}},
        {"componentType":"ExpandedT","componentAlias":"two","flex":2,
         "child":{"componentType":"SizedBoxT","height":20}}]})"_s,
                  {360, 100});
    expectRect(s.rect(u"fixed"_s), Rect::fromLTWH(0, 0, 60, 20), u"fixed child"_s);
    expectRect(s.rect(u"one"_s), Rect::fromLTWH(60, 0, 100, 20), u"flex 1"_s);
    expectRect(s.rect(u"two"_s), Rect::fromLTWH(160, 0, 200, 20), u"flex 2"_s);
}

// The document leaves out every alignment key, so the row falls back to its defaults. The taller
// child makes the row 40 high, and the 10 high child is centred at (40 - 10) / 2 = 15.
TEST(LayoutViews, RowReadWithoutSettingsLaysOutAsANewRow) {
    LayoutScene s(uR"({"componentType":"RowT","children":[
        {"componentType":"SizedBoxT","componentAlias":"a","width":30,"height":10},
        {"componentType":"SizedBoxT","componentAlias":"b","width":30,"height":40}]})"_s);
    expectRect(s.rect(u"a"_s), Rect::fromLTWH(0, 15, 30, 10), u"centred across"_s);
    expectRect(s.rect(u"b"_s), Rect::fromLTWH(30, 0, 30, 40), u"b"_s);
    EXPECT_TRUE(s.host.errors().empty());
}

TEST(LayoutViews, PositionedChildrenTakeTheirEdgesInTheStack) {
    // Sized from outside: a child without edges counts as not positioned, and would size the stack itself.
    LayoutScene s(uR"({"componentType":"SizedBoxT","width":300,"height":200,"child":
        {"componentType":"StackT","alignment":"bottomRight","children":[
        {"componentType":"PositionedT","componentAlias":"span","left":0,"right":0,"width":50,"top":0,"height":10},
        {"componentType":"PositionedT","componentAlias":"left","left":20,"width":50,"top":30,"height":10},
        {"componentType":"PositionedT","componentAlias":"corner","right":10,"bottom":10,"width":40,"height":40},
        {"componentType":"PositionedT","componentAlias":"free","child":
          {"componentType":"SizedBoxT","width":10,"height":10}}]}})"_s);
    // Both edges are 0, so the child spans the stack's full 300 and its own width of 50 is
    // ignored.
    expectRect(s.rect(u"span"_s), Rect::fromLTWH(0, 0, 300, 10), u"left and right win over width"_s);
    expectRect(s.rect(u"left"_s), Rect::fromLTWH(20, 30, 50, 10), u"left and width"_s);
    // Measured back from the far edges: 300 - 10 - 40 = 250 and 200 - 10 - 40 = 150.
    expectRect(s.rect(u"corner"_s), Rect::fromLTWH(250, 150, 40, 40), u"right and bottom"_s);
    // Without any edge the stack's bottomRight alignment decides, which puts a 10 by 10 child at
    // 300 - 10 and 200 - 10.
    expectRect(s.rect(u"free"_s), Rect::fromLTWH(290, 190, 10, 10), u"no edges: placed by the alignment"_s);
}

// Two children and one gap take 40 + 10 + 40 = 90 of the 100 available, and a third would need
// 140, so each run holds two. The second run starts at 20 + 5 = 25. The run spacing is given as
// the string "5" and must still be read as a number.
TEST(LayoutViews, WrapStartsRunsWithSpacingAndRunSpacing) {
    QString children;
    // Gives the children the aliases c0 to c3, by which the loop below finds their rectangles. The
    // comma goes before each child but the first, so the list stays valid JSON.
    for (int i = 0; i < 4; ++i)
        children += (i ? u","_s : QString()) + uR"({"componentType":"SizedBoxT","componentAlias":"c)"_s +
                    QString::number(i) + uR"(","width":40,"height":20})"_s;
    LayoutScene s(uR"({"componentType":"WrapT","spacing":10,"runSpacing":"5","children":[)"_s + children + u"]}"_s,
                  {100, 200});
    const Rect expected[] = {Rect::fromLTWH(0, 0, 40, 20), Rect::fromLTWH(50, 0, 40, 20), Rect::fromLTWH(0, 25, 40, 20),
                             Rect::fromLTWH(50, 25, 40, 20)};
    for (int i = 0; i < 4; ++i)
        expectRect(s.rect(u"c"_s + QString::number(i)), expected[i], u"child "_s + QString::number(i));
}

// The column aligns its children to the start, so each one keeps the width it chooses instead of
// being centred or stretched.
TEST(LayoutViews, SingleChildBoxesSizeTheirChild) {
    LayoutScene s(uR"({"componentType":"ColumnT","crossAxisAlignment":"start","children":[
        {"componentType":"IntrinsicWidthT","componentAlias":"stepped","stepWidth":8,
         "child":{"componentType":"ContainerT","width":50,"height":10}},
        {"componentType":"IntrinsicWidthT","componentAlias":"zeroStep","stepWidth":0,
         "child":{"componentType":"ContainerT","width":50,"height":10}},
        {"componentType":"SizedBoxT","componentAlias":"empty","width":30,"height":12},
        {"componentType":"AlignT","componentAlias":"half","alignment":"center","widthFactor":2,"heightFactor":"2",
         "child":{"componentType":"SizedBoxT","componentAlias":"dot","width":10,"height":10}}]})"_s);
    // The next multiple of 8 at or above 50 is 7 * 8 = 56.
    EXPECT_EQ(s.rect(u"stepped"_s).width(), 56) << "50 rounded up to a multiple of 8";
    EXPECT_EQ(s.rect(u"zeroStep"_s).width(), 50) << "a step of 0 counts as none";
    EXPECT_EQ(s.rect(u"empty"_s).size(), (kit::Size{30, 12})) << "an empty sized box keeps its size";
    // Read from the scene instead of written out, so the check of the dot does not depend on the
    // heights of the boxes above. Each factor of 2 doubles the 10 wide and 10 high child to 20,
    // one factor given as a number and one as a string, and centring leaves (20 - 10) / 2 = 5 on
    // each side.
    const Rect half = s.rect(u"half"_s);
    EXPECT_EQ(half.size(), (kit::Size{20, 20}));
    expectRect(s.rect(u"dot"_s), Rect::fromLTWH(half.left + 5, half.top + 5, 10, 10), u"centred"_s);
    EXPECT_TRUE(s.host.errors().empty());
}

// `layoutTheme` sets the secondary colour to pure green and the card colour to pure blue, so the
// pixel tells which role was used. A custom colour counts only when the type asks for it and a
// value is present. A missing value, `primaryColor` and an unknown type such as `pink` all end at
// the green.
TEST(LayoutViews, ColouredBoxTakesItsColourFromTheThemeByRole) {
    struct Case {
        QString members;
        QColor shown;
    };
    const std::vector<Case> cases = {
        {uR"("colorType":"customColor","customColor":4294901760)"_s, QColor(0xFF, 0, 0)},
        {uR"("colorType":"customColor")"_s, QColor(0, 0xFF, 0)},
        {uR"("colorType":"primaryColor","customColor":4294901760)"_s, QColor(0, 0xFF, 0)},
        {uR"("colorType":"cardColor")"_s, QColor(0, 0, 0xFF)},
        {uR"("colorType":"pink")"_s, QColor(0, 0xFF, 0)},
    };
    for (const auto& c : cases) {
        LayoutScene s(uR"({"componentType":"WColoredBoxT",)"_s + c.members +
                      uR"(,"child":{"componentType":"SizedBoxT","width":40,"height":40}})"_s);
        EXPECT_EQ(s.host.pixel(20, 20), c.shown) << c.members.toStdString();
        // Column 60 is just right of the 40 wide child and must match a point far out on the
        // background.
        EXPECT_EQ(s.host.pixel(60, 20), s.host.pixel(300, 200)) << "only the child's area is filled";
    }
}

TEST(LayoutViews, MaterialAndCardSurfaces) {
    LayoutScene s(uR"({"componentType":"ColumnT","crossAxisAlignment":"start","children":[
        {"componentType":"MaterialT","componentAlias":"circle","type":"circle","color":4294901760,
         "child":{"componentType":"SizedBoxT","width":40,"height":40}},
        {"componentType":"CardT","componentAlias":"card","margin":{"top":5,"left":5,"right":5,"bottom":5},
         "borderOnForeground":true,"semanticContainer":true,
         "child":{"componentType":"SizedBoxT","componentAlias":"inCard","width":40,"height":40}}]})"_s);
    // In a real circle 40 across, pixel (1, 1) would fall outside the shape and stay unpainted, so
    // red there shows that the rectangle is used.
    EXPECT_EQ(s.host.pixel(1, 1), QColor(0xFF, 0, 0)) << "a read circle has four zero radii: a plain rectangle";
    // The first child takes 40 rows, and the card's margin adds 5, so the content starts at 45.
    expectRect(s.rect(u"inCard"_s), Rect::fromLTWH(5, 45, 40, 40), u"card content inside its margin"_s);
    EXPECT_EQ(s.host.pixel(6, 46), QColor(0, 0, 0xFF)) << "card colour from the theme, square corners";
}

// A scaffold frame shown as the top page of a navigator: the drawers' scripts act on it.
struct DrawerScene {
    // With `secondPage` the navigator starts at "/page", which puts a "/" route beneath it, so
    // there is a page to go back to. Without it the scaffold is the only route. Construction ends
    // with the host settled, so tests can use the frame at once.
    explicit DrawerScene(bool secondPage) {
        registerComponentFamilies();
        // The static cast holds because the document's own type is `ScaffoldT`. The drawers are
        // red and blue over a white body, and each is 200 wide, so in the 400 wide host they cover
        // the left and the right half and a single pixel tells which is open.
        scaffold = std::static_pointer_cast<ScaffoldT>(Component::parseJson(
            nullptr, base::jsonDecode(uR"({"componentType":"ScaffoldT","primary":true,"extendBody":false,
                "extendBodyBehindAppBar":false,"drawerEnableOpenDragGesture":true,
                "endDrawerEnableOpenDragGesture":true,
                "drawer":{"componentType":"ContainerT","width":200,"color":4294901760},
                "endDrawer":{"componentType":"ContainerT","width":200,"color":4278190335},
                "body":{"componentType":"ContainerT","color":4294967295}})"_s),
            nullptr, {}));
        const QString top = secondPage ? u"/page"_s : u"/"_s;
        host.setRoot(kit::make<kit::Navigator>(
            {.key = navKey,
             .initialRoute = top,
             .onGenerateRoute = [s = scaffold, top](const kit::RouteSettings& settings) -> kit::RouteRef {
                 // Only the route named `top` builds the scaffold. The route beneath it gets an
                 // empty box, so the component is not shown on two pages at once.
                 return kit::makePageRoute({.settings = settings, .builder = [s, top, settings](kit::BuildContext&) {
                                                return settings.name == top ? s->builder()
                                                                            : kit::make<kit::SizedBox>({});
                                            }});
             }}));
        host.pumpAndSettle();
        methods = scaffold->getExtendedMethodList();
    }
    // Runs a scaffold method as a script would, then settles the host, so drawer and page
    // animations are over when the caller reads state or pixels. `name` must be in the method
    // list, because its function is used without a check.
    void call(const QString& name, std::vector<Value> args = {}) {
        methods.value(name).fun->call(args);
        host.pumpAndSettle();
    }
    std::size_t routes() { return navKey->currentState()->routes().size(); }

    kit::OffscreenHost host{{400, 300}};
    // Given to the navigator as its key, which lets `routes` reach the navigator's state from
    // outside the tree.
    std::shared_ptr<const kit::GlobalKey<kit::NavigatorState>> navKey = kit::GlobalKey<kit::NavigatorState>::create();
    std::shared_ptr<ScaffoldT> scaffold;
    ExtendedMethodList methods;
};

TEST(LayoutViews, ScaffoldDrawersOpenAndCloseByScript) {
    DrawerScene s(false);
    // A plain pointer into the shown tree, good only while the page stays up; the test relies on
    // the frame surviving every call below.
    kit::ScaffoldState* frame = s.scaffold->frame();
    ASSERT_TRUE(frame);

    s.call(u"openDrawer"_s);
    EXPECT_TRUE(frame->isDrawerOpen());
    EXPECT_EQ(s.host.pixel(100, 150), QColor(0xFF, 0, 0));
    // The argument `true` picks the end drawer; without an argument the start drawer is meant.
    s.call(u"openDrawer"_s, {Value(true)});
    EXPECT_FALSE(frame->isDrawerOpen()) << "opening the end drawer closes the start drawer";
    EXPECT_TRUE(frame->isEndDrawerOpen());
    EXPECT_EQ(s.host.pixel(300, 150), QColor(0, 0, 0xFF));
    s.call(u"openDrawer"_s);
    EXPECT_FALSE(frame->isEndDrawerOpen()) << "and the other way round";
    EXPECT_TRUE(frame->isDrawerOpen());
    s.call(u"closeDrawer"_s);
    EXPECT_FALSE(frame->isDrawerOpen());
    EXPECT_EQ(s.host.pixel(100, 150), QColor(Qt::white));

    s.call(u"closeDrawer"_s);
    // Comparing the pointer shows that the same frame is still there, not a new one built in its
    // place.
    EXPECT_EQ(s.scaffold->frame(), frame) << "no drawer open on the only route: the page stays";
    EXPECT_EQ(s.routes(), 1u);
    EXPECT_TRUE(s.host.errors().empty());
}

// `closeDrawer` acts as a back step: an open drawer uses it up, and with none open the page itself
// is popped. That makes the number of calls matter, as a second one here leaves the page.
TEST(LayoutViews, ScaffoldCloseDrawerWithoutOpenDrawerGoesBack) {
    DrawerScene s(true);
    ASSERT_EQ(s.routes(), 2u);
    s.call(u"openDrawer"_s, {Value(true)});
    s.call(u"closeDrawer"_s);
    EXPECT_EQ(s.routes(), 2u) << "the open drawer takes the back step";
    s.call(u"closeDrawer"_s);
    EXPECT_EQ(s.routes(), 1u) << "then the page goes back";
    EXPECT_FALSE(s.scaffold->frame());
    // The method list outlives the page, so a script can still call it once the frame is gone.
    // Such a call must throw and not pass silently.
    EXPECT_ANY_THROW(s.methods.value(u"openDrawer"_s).fun->call({})) << "a frame no longer on screen";
}

// In the designer an empty slot shows the component's name; at run time it shows nothing.
TEST(LayoutViews, EmptySlotsShowTheDisplayNameOnlyInTheDesigner) {
    // No `LayoutScene` is used here, so the types must be registered before the first document is
    // parsed.
    registerComponentFamilies();
    struct Case {
        QString type;
        QString shown;
    };
    // An empty name, as for `SizedBoxT`, means that nothing is shown in the designer either.
    const std::vector<Case> cases = {
        {u"ContainerT"_s, u"容器"_s},
        {u"AlignT"_s, u"对齐"_s},
        {u"SizedBoxT"_s, QString()},
        {u"IntrinsicHeightT"_s, u"尽可能高"_s},
        {u"IntrinsicWidthT"_s, u"尽可能宽"_s},
        {u"WColoredBoxT"_s, u"背景颜色框"_s},
        {u"RowT"_s, u"行布局"_s},
        {u"ColumnT"_s, u"列布局"_s},
        {u"WrapT"_s, u"弹性布局"_s},
        {u"StackT"_s, u"层叠布局"_s},
        {u"ScaffoldT"_s, u"脚手架"_s},
        {u"MaterialT"_s, u"Material材质"_s},
        {u"CardT"_s, u"卡片"_s},
        {u"AppBarT"_s, u"AppBar"_s},
        {u"SafeAreaT"_s, u"安全视图"_s},
        {u"VisibilityT"_s, u"显示隐藏"_s},
        {u"ColorFilteredT"_s, u"灰度视图"_s},
        {u"ListViewT"_s, u"滚动容器[多子]"_s},
        {u"SingleChildScrollViewT"_s, u"滚动容器[单子]"_s},
        {u"WGridViewCountT"_s, u"数量网格布局"_s},
        {u"WGridViewExtentT"_s, u"范围网格布局"_s},
        {u"RepaintBoundaryT"_s, u"渲染边界"_s},
        {u"TransformScaleT"_s, u"高级缩放"_s},
        {u"TransformRotateT"_s, u"高级旋转"_s},
        {u"TransformTranslateT"_s, u"高级变换"_s},
        {u"RotatingT"_s, u"旋转缩放"_s},
        {u"AnimationT"_s, u"动画"_s},
    };
    // Collects the strings of all `Text` widgets in the tree, so the comparison also fails on an
    // extra text. The cast holds because the search returns only elements of that widget type.
    auto texts = [](kit::OffscreenHost& host) {
        QStringList out;
        for (kit::Element* e : host.findElementsOfType<kit::Text>())
            out << static_cast<const kit::Text&>(e->widget()).props.data;
        return out;
    };
    for (const auto& c : cases) {
        AppT* design = app_edit();
        const QString doc = u"{\"componentType\":\""_s + c.type + u"\"}"_s;
        // Being in the designer comes from the arguments: the edited application, its component as
        // parent and the slot name. The run-time copy below parses the same document with none of
        // these.
        const ComponentRef designed =
            Component::parseJson(design, base::jsonDecode(doc), design->editCpe(), u"child"_s);
        ASSERT_TRUE(designed) << c.type.toStdString();
        kit::OffscreenHost host({360, 640});
        host.setRoot(kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = designed->builder()}));
        host.pump();
        EXPECT_EQ(texts(host), c.shown.isEmpty() ? QStringList() : QStringList{c.shown}) << c.type.toStdString();

        const ComponentRef running = Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
        // Replaces the designer's view in the same host, so the texts read next belong to the
        // running component alone, while the error check at the end covers both.
        host.setRoot(kit::make<kit::Align>({.alignment = kit::Alignment::topLeft(), .child = running->builder()}));
        host.pump();
        EXPECT_TRUE(texts(host).isEmpty()) << c.type.toStdString();
        EXPECT_TRUE(host.errors().empty()) << c.type.toStdString();
    }
}

} // namespace
