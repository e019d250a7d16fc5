// The wrapper, capture and transform components on screen: what they show, where input lands, what a capture reads.
#include "LayoutScene.h"

#include "component/middleWidget/ScrollBarNormM.h"
#include "component/middleWidget/WGridView.h"
#include "component/widget/RepaintBoundaryT.h"
#include "component/widget/ScrollBarNormT.h"
#include "engine/ComponentTypeTable.h"
#include "kit/rendering/RenderObject.h"
#include "kit/scroll/ScrollController.h"
#include "kit/widgets/Text.h"
#include "norm/ScrollbarNorm.h"

#include <QtGui/QImage>

namespace {

// The number is 0xFFFF0000, alpha in the top byte, so the box paints as Qt::red in the pixel
// checks. Tests find it by its alias "red", and its 40 by 40 size is why most of them probe (20,
// 20), its centre.
const QString kRedBox =
    uR"({"componentType":"ContainerT","componentAlias":"red","width":40,"height":40,"color":4294901760})"_s;

// Builds a row with the visibility component first and the box "after" second, so the position of
// "after" shows how much room the child keeps. The flags are pasted in as raw JSON members and a
// comma follows them, so they must hold at least one member and must not end in a comma.
QString visibility(const QString& flags) {
    return uR"({"componentType":"RowT","crossAxisAlignment":"start","children":[{"componentType":"VisibilityT",)"_s +
           flags + uR"(,"child":)"_s + kRedBox +
           uR"(},{"componentType":"SizedBoxT","componentAlias":"after","width":10,"height":10}]})"_s;
}

TEST(WrapperViews, VisibilityHidesByItsThreeBranches) {
    struct Case {
        QString flags;
        double afterLeft; // where the next box in the row starts: the room the hidden child keeps
        bool childBuilt;
    };
    // Keeping the size leaves 40 of room and a built child; keeping the state alone builds the
    // child but leaves no room; with neither flag the child is not built at all.
    const std::vector<Case> cases = {
        {uR"("visible":true)"_s, 40, true},
        {uR"("visible":false,"maintainSize":true)"_s, 40, true},
        {uR"("visible":false,"maintainState":true)"_s, 0, true},
        {uR"("visible":false)"_s, 0, false},
    };
    for (const auto& c : cases) {
        LayoutScene s(visibility(c.flags));
        // The row starts at 0, so the left edge of "after" equals the width left of it: 40 when
        // the red box keeps its room, 0 when it does not.
        EXPECT_EQ(s.rect(u"after"_s).left, c.afterLeft) << c.flags.toStdString();
        // The lookup goes by the component's own key, so it tells whether an element exists for
        // the child even when nothing of it is painted.
        EXPECT_EQ(s.host.findElement(kit::objectKey(s.byAlias.at(u"red"_s))) != nullptr, c.childBuilt)
            << c.flags.toStdString();
        const bool painted = c.flags == uR"("visible":true)"_s;
        // When the room collapses, "after" moves to 0 but is 10 wide and has no colour, so it
        // cannot make (20, 20) red by accident.
        EXPECT_EQ(s.host.pixel(20, 20) == QColor(Qt::red), painted) << c.flags.toStdString();
    }

    // The replacement shows only in the third branch.
    LayoutScene r(
        uR"({"componentType":"VisibilityT","visible":false,"child":)"_s + kRedBox +
        uR"(,"replacement":{"componentType":"SizedBoxT","componentAlias":"instead","width":25,"height":15}})"_s);
    EXPECT_EQ(r.rect(u"instead"_s), kit::Rect::fromLTWH(0, 0, 25, 15));
}

// maintainSize is set in both runs, so the box keeps its place and (20, 20) lies over it both
// times. The difference in the hit result can then come from maintainInteractivity alone.
TEST(WrapperViews, HiddenChildThatKeepsItsSizeIsHitOnlyWithInteractivity) {
    for (const bool interactive : {true, false}) {
        LayoutScene s(visibility(uR"("visible":false,"maintainSize":true,"maintainInteractivity":)"_s +
                                 (interactive ? u"true"_s : u"false"_s)));
        kit::RenderBox* box = s.host.findRenderBox(kit::objectKey(s.byAlias.at(u"red"_s)));
        // The render box must exist in both runs; otherwise the check for a missing hit would pass
        // for a child that was never built.
        ASSERT_TRUE(box);
        EXPECT_EQ(s.host.binding().hitTest({20, 20}).contains(box), interactive);
    }
}

TEST(WrapperViews, ColourFilterBlendsEveryPixelWithItsColour) {
    struct Case {
        QString settings;
        QColor expected;
    };
    // "color" keeps the pixel's luminosity (0.3 of pure red) and takes the grey's lack of hue.
    const std::vector<Case> cases = {
        {QString(), QColor(77, 77, 77)},
        {uR"("blendMode":"dst",)"_s, QColor(Qt::red)},
        {uR"("blendMode":"src","bkColor":4278190335,)"_s, QColor(Qt::blue)},
    };
    for (const auto& c : cases) {
        LayoutScene s(uR"({"componentType":"ColorFilteredT",)"_s + c.settings + uR"("child":)"_s + kRedBox + u"}"_s);
        const QColor px = s.host.pixel(20, 20);
        // The channels are compared with a tolerance of 2, because blending rounds: the exact grey
        // of 76.5 has no 8-bit value.
        EXPECT_NEAR(px.red(), c.expected.red(), 2) << c.settings.toStdString();
        EXPECT_NEAR(px.green(), c.expected.green(), 2) << c.settings.toStdString();
        EXPECT_NEAR(px.blue(), c.expected.blue(), 2) << c.settings.toStdString();
    }
}

// The same point is tried with the flag on and off. The child stays in the tree both times, so
// what changes is whether the hit reaches it.
TEST(WrapperViews, ForbiddenFilterAbsorbsInputOverItsArea) {
    for (const bool forbidden : {true, false}) {
        LayoutScene s(uR"({"componentType":"ColorFilteredT","forbidden":)"_s + (forbidden ? u"true"_s : u"false"_s) +
                      uR"(,"child":)"_s + kRedBox + u"}"_s);
        kit::RenderBox* box = s.host.findRenderBox(kit::objectKey(s.byAlias.at(u"red"_s)));
        ASSERT_TRUE(box);
        const kit::HitTestResult hit = s.host.binding().hitTest({20, 20});
        EXPECT_EQ(hit.contains(box), !forbidden);
    }
}

TEST(WrapperViews, TransformsMapHitsThroughTheInverse) {
    struct Case {
        QString doc;
        kit::Offset inside;
        kit::Offset outside;
    };
    // A hit point goes back through the transform before it is compared with the 40 by 40 box.
    // Shifted by 100, (120, 20) becomes (20, 20), inside, and (20, 20) becomes (-80, 20), outside.
    // Doubled, (70, 70) becomes (35, 35), inside, and (90, 20) becomes (45, 10), outside.
    const std::vector<Case> cases = {
        // Shifted right by 100: hits land where it is painted, not where it is laid out.
        {uR"({"componentType":"TransformTranslateT","offset":{"x":100,"y":0},"child":)"_s + kRedBox + u"}"_s,
         {120, 20},
         {20, 20}},
        // Doubled about the top-left corner: the painted box reaches 80.
        {uR"({"componentType":"TransformScaleT","scale":2.0,"alignment":"topLeft","child":)"_s + kRedBox + u"}"_s,
         {70, 70},
         {90, 20}},
        // Not transformed for hits: the laid-out place answers.
        {uR"({"componentType":"TransformTranslateT","offset":{"x":100,"y":0},"transformHitTests":false,"child":)"_s +
             kRedBox + u"}"_s,
         {20, 20},
         {120, 20}},
    };
    for (const auto& c : cases) {
        LayoutScene s(c.doc);
        kit::RenderBox* box = s.host.findRenderBox(kit::objectKey(s.byAlias.at(u"red"_s)));
        ASSERT_TRUE(box);
        // Both points are needed: the inside one shows that hits follow the transform, the outside
        // one that the box does not answer at a place it has left or never reached.
        EXPECT_TRUE(s.host.binding().hitTest(c.inside).contains(box)) << c.doc.toStdString();
        EXPECT_FALSE(s.host.binding().hitTest(c.outside).contains(box)) << c.doc.toStdString();
    }
}

// A red and a blue square of one pixel, magnified eight times: painted directly or through an unsmoothed image the
// edge between them stays sharp; a smoothing quality blends the pixels beside it.
TEST(WrapperViews, FilterQualityResamplesTheTransformedChild) {
    // The row takes its minimum size, so the child that gets transformed is just two pixels wide,
    // red in column 0 and blue in column 1.
    const QString pair = uR"({"componentType":"RowT","mainAxisSize":"min","crossAxisAlignment":"start","children":[
        {"componentType":"ContainerT","width":1,"height":1,"color":4294901760},
        {"componentType":"ContainerT","width":1,"height":1,"color":4278190335}]})"_s;
    struct Case {
        QString transform;
        int edgeX; // the last red column before the edge
        bool blended;
    };
    // Scaled by 8, red fills columns 0 to 7 and blue starts at 8, so the edge column is 7. The
    // turn by 0 leaves red in column 0, and the shift by 20 puts it in column 20. These last two
    // land on whole pixels, so even a smoothing quality has nothing to blend.
    const std::vector<Case> cases = {
        {uR"("componentType":"TransformScaleT","scale":8.0,"alignment":"topLeft")"_s, 7, false},
        {uR"("componentType":"TransformScaleT","scale":8.0,"alignment":"topLeft","filterQuality":"none")"_s, 7, false},
        {uR"("componentType":"TransformScaleT","scale":8.0,"alignment":"topLeft","filterQuality":"low")"_s, 7, true},
        {uR"("componentType":"TransformScaleT","scale":8.0,"alignment":"topLeft","filterQuality":"high")"_s, 7, true},
        {uR"("componentType":"TransformRotateT","angle":0.0,"alignment":"topLeft","filterQuality":"medium")"_s, 0,
         false},
        {uR"("componentType":"TransformTranslateT","offset":{"x":20,"y":0},"filterQuality":"high")"_s, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transform.toStdString());
        LayoutScene s(u"{"_s + c.transform + uR"(,"child":)"_s + pair + u"}"_s);
        const QColor red(Qt::red), blue(Qt::blue);
        const QColor edge = s.host.pixel(c.edgeX, 0), after = s.host.pixel(c.edgeX + 1, 0);
        // A blended edge is checked by its direction and not by exact colours: the last red column
        // has taken some blue but is still nearer red, and the first blue column is no longer
        // pure.
        if (c.blended) {
            EXPECT_NE(edge, red);
            EXPECT_GT(edge.red(), edge.blue()) << "still mostly red";
            EXPECT_NE(after, blue);
        } else {
            EXPECT_EQ(edge, red);
            EXPECT_EQ(after, blue);
        }
    }
}

TEST(WrapperViews, RotatingTurnsClockwiseInDegreesAboutTheCentre) {
    // A 40 by 20 bar turned a quarter turn stands 20 wide and 40 high about the same centre (20, 10).
    LayoutScene s(uR"({"componentType":"RotatingT","angle":90,"child":{"componentType":"ContainerT",
        "componentAlias":"bar","width":40,"height":20,"color":4294901760}})"_s);
    // After the turn the bar covers x from 10 to 30 and y from -10 to 30. (20, 25) lies below the
    // unturned bar, which ends at 20, so red there proves the turn; (35, 5) lies in the unturned
    // bar but right of the turned one.
    EXPECT_EQ(s.host.pixel(20, 25), QColor(Qt::red));
    EXPECT_NE(s.host.pixel(35, 5), QColor(Qt::red));
}

// The child has a size but no content, since the capture test reads nothing but the picture's
// dimensions.
QString boundary(int width, int height) {
    return uR"({"componentType":"RepaintBoundaryT","child":{"componentType":"SizedBoxT","width":)"_s +
           QString::number(width) + uR"(,"height":)"_s + QString::number(height) + u"}}"_s;
}

// Bytes that do not decode as PNG give a null image of size 0 by 0, so a broken capture fails the
// size comparison.
QSize pngSize(const QByteArray& png) {
    return QImage::fromData(png, "PNG").size();
}

TEST(WrapperViews, CaptureReadsTheBoundaryPlacedLastAtThePixelRatio) {
    // Held by pointer so that the test can end this scene while it goes on, after the second one
    // has come and gone.
    auto first = std::make_unique<LayoutScene>(boundary(200, 100));
    EXPECT_EQ(pngSize(RepaintBoundaryT::capturePng()), QSize(200, 100));
    {
        LayoutScene second(boundary(101, 33));
        // The ratio of 1.5 is set after the scene was built, so a pump must follow before the
        // capture. 101 by 33 then gives 151.5 by 49.5, which rounds up to 152 by 50.
        second.host.setSize({400, 300}, 1.5);
        second.host.pump();
        EXPECT_EQ(pngSize(RepaintBoundaryT::capturePng()), QSize(152, 50)) << "the one placed last, rounded up";
        EXPECT_THROW(RepaintBoundaryT::saveImage(), std::runtime_error) << "no WeChat share on the desktop";
    }
    // The first scene is still alive here, yet capturing does not fall back to it: when the last
    // placed boundary leaves, the holder is empty.
    EXPECT_THROW(RepaintBoundaryT::capturePng(), std::runtime_error)
        << "the holder left: no boundary until one is newly placed";
    first.reset();
    EXPECT_THROW(RepaintBoundaryT::capturePng(), std::runtime_error);
}

} // namespace

namespace {

// Makes a JSON array whose tiles carry the aliases t0 to t(n-1), so "t1" is the second tile. Their
// own size of 10 does not show in a grid, which imposes its tile size on them.
QString tiles(int n, int width = 10) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << uR"({"componentType":"SizedBoxT","componentAlias":"t%1","width":%2,"height":10})"_s.arg(i).arg(width);
    return u"["_s + out.join(u',') + u"]"_s;
}

TEST(GridTiles, CountAndExtentByTheirFormulas) {
    struct Case {
        double crossExtent, maxExtent, spacing;
        int count;
        double tile;
    };
    // The extent grid: the least n not below W / (max + spacing), tiles sharing what the spacings leave.
    const std::vector<Case> cases = {
        {200, 64, 8, 3, 184.0 / 3}, {216, 64, 8, 3, 200.0 / 3}, // exactly 3 strides: no fourth tile
        {217, 64, 8, 4, 193.0 / 4}, {50, 64, 0, 1, 50},
        {100, 0, 0, 1, 100}, // no usable extent: one tile across
    };
    for (const auto& c : cases) {
        const int n = grid_tiles::extentCount(c.crossExtent, c.maxExtent, c.spacing);
        EXPECT_EQ(n, c.count) << c.crossExtent << " / " << c.maxExtent;
        EXPECT_DOUBLE_EQ(grid_tiles::tileCrossExtent(c.crossExtent, n, c.spacing), c.tile);
    }
    // Three gaps of 10 take 30 of the 20 there are; the result is held at 0, not -10.
    EXPECT_DOUBLE_EQ(grid_tiles::tileCrossExtent(20, 4, 10), 0) << "spacings wider than the line leave no tile";
    // A count that is present but unusable becomes 1, whereas an absent one takes the fallback. A
    // negative spacing becomes 0, and an aspect of 0 becomes 1, because the tile's height is its
    // width divided by the aspect.
    EXPECT_EQ(grid_tiles::safeCount(0, 4), 1);
    EXPECT_EQ(grid_tiles::safeCount(std::nullopt, 4), 4);
    EXPECT_EQ(grid_tiles::safeSpacing(-3), 0);
    EXPECT_EQ(grid_tiles::safeAspect(0), 1);
}

TEST(GridViews, TilesStandWhereTheGridPutsThem) {
    struct Case {
        QString doc;
        kit::Rect second; // the second tile
        kit::Rect fourth;
    };
    // In the count grid a tile is (200 - 24) / 4 = 44 wide, so the fourth starts at 3 * 52 = 156.
    // With 3 across, the fourth tile opens the second row. With the gap raised to 1, two tiles get
    // (200 - 1) / 2 = 99.5 each and the next starts at 100.5.
    const std::vector<Case> cases = {
        // 4 across 200 with 8 apart: 44 wide, and 22 high at aspect 2.
        {uR"({"componentType":"WGridViewCountT","crossAxisCount":4,"scrollDirection":"vertical","physics":"禁止滚动",
            "shrinkWrap":true,"mainAxisSpacing":5.0,"crossAxisSpacing":8.0,"childAspectRatio":2.0,"children":)"_s +
             tiles(6) + u"}"_s,
         kit::Rect::fromLTWH(52, 0, 44, 22), kit::Rect::fromLTWH(156, 0, 44, 22)},
        // At most 64 wide across 200 with 8 apart: 3 across, 184 / 3 each.
        {uR"({"componentType":"WGridViewExtentT","scrollDirection":"vertical","maxCrossAxisExtent":64.0,
            "physics":"禁止滚动","shrinkWrap":true,"mainAxisSpacing":0.0,"crossAxisSpacing":8.0,"childAspectRatio":1.0,
            "children":)"_s +
             tiles(6) + u"}"_s,
         kit::Rect::fromLTWH(184.0 / 3 + 8, 0, 184.0 / 3, 184.0 / 3),
         kit::Rect::fromLTWH(0, 184.0 / 3, 184.0 / 3, 184.0 / 3)},
        // The administration grid keeps tiles a pixel apart when its spacings are not above 0.
        {uR"({"componentType":"AdminGridViewCountT","crossAxisSpacing":0.0,"mainAxisSpacing":-3.0,"crossAxisCount":2,
            "childAspectRatio":1.0,"children":)"_s +
             tiles(4) + u"}"_s,
         kit::Rect::fromLTWH(100.5, 0, 99.5, 99.5), kit::Rect::fromLTWH(100.5, 100.5, 99.5, 99.5)},
    };
    for (const auto& c : cases) {
        // The fixed width of 200 is what the expected tile sizes are computed from.
        LayoutScene s(uR"({"componentType":"SizedBoxT","width":200,"height":400,"child":)"_s + c.doc + u"}"_s);
        EXPECT_EQ(s.rect(u"t1"_s), c.second) << c.doc.toStdString();
        EXPECT_EQ(s.rect(u"t3"_s), c.fourth) << c.doc.toStdString();
        EXPECT_TRUE(s.host.errors().empty());
    }
}

TEST(GridViews, AdministrationGridWithoutChildrenSaysSo) {
    LayoutScene s(
        uR"({"componentType":"SizedBoxT","width":200,"height":400,"child":{"componentType":"AdminGridViewCountT"}})"_s);
    std::vector<kit::Element*> texts = s.host.findElementsOfType<kit::Text>();
    // Exactly one text may stand in the tree, so the notice replaces the tiles and is not added to
    // something else.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(static_cast<const kit::Text&>(texts.front()->widget()).props.data, u"无有效组件"_s);
    EXPECT_TRUE(s.host.errors().empty()) << "a document without settings still lays out";
}

} // namespace

namespace {

TEST(AdminScrollViews, BottomStaysAtTheFootUnderTheScrollingColumn) {
    LayoutScene s(uR"({"componentType":"SizedBoxT","width":200,"height":300,"child":{"componentType":"AdminScrollViewT",
        "padding":{"top":16,"bottom":16},"crossAxisAlignment":"start",
        "children":[{"componentType":"SizedBoxT","componentAlias":"first","width":50,"height":20}],
        "bottomButton":{"componentType":"SizedBoxT","componentAlias":"foot","width":200,"height":40}}})"_s);
    // The two parts stand centred: the scrolling area is as wide as its column.
    EXPECT_EQ(s.rect(u"first"_s), kit::Rect::fromLTWH(75, 16, 50, 20));
    EXPECT_EQ(s.rect(u"foot"_s), kit::Rect::fromLTWH(0, 260, 200, 40));
}

TEST(AdminScrollViews, WithoutChildrenItSaysSoAtRunTime) {
    LayoutScene s(uR"({"componentType":"AdminScrollViewT"})"_s);
    std::vector<kit::Element*> texts = s.host.findElementsOfType<kit::Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(static_cast<const kit::Text&>(texts.front()->widget()).props.data, u"无可用组件显示"_s);
    EXPECT_TRUE(s.host.errors().empty()) << "a document without an alignment still lays out";
}

} // namespace

namespace {

TEST(ScrollBarViews, ShowNothingWithoutALiveListToFollow) {
    // No list under the id: an empty box.
    LayoutScene s(uR"({"componentType":"ScrollBarNormT","componentAlias":"bar","scrollComponent":99})"_s);
    EXPECT_TRUE(s.rect(u"bar"_s).isEmpty());
    EXPECT_TRUE(s.host.errors().empty());

    // A bar whose list has gone holds no controller any more, and its view shows nothing.
    auto bar = std::static_pointer_cast<ScrollBarNormT>(ComponentTypeTable::create(u"ScrollBarNormT"_s));
    auto controller = std::make_shared<kit::ScrollController>();
    // The bar does not keep the controller alive: once the local pointer below is reset, the
    // controller is gone and the bar has nothing to follow.
    bar->controller = controller;
    controller.reset();
    kit::OffscreenHost host({200, 200});
    host.setRoot(kit::make<kit::Align>(
        {.alignment = kit::Alignment::topLeft(), .child = kit::make<ScrollBarNormM>({.bar = bar, .thickness = 6.0})}));
    host.pump();
    EXPECT_TRUE(host.findElementsOfType<ScrollbarNorm>().empty());
    EXPECT_TRUE(host.errors().empty());

    // This pointer stays in scope until the test ends, so the controller outlives the pump. The
    // bar is the same object as before; setting the root again builds its view anew from the new
    // controller.
    auto live = std::make_shared<kit::ScrollController>();
    bar->controller = live;
    host.setRoot(kit::make<kit::Align>(
        {.alignment = kit::Alignment::topLeft(), .child = kit::make<ScrollBarNormM>({.bar = bar, .thickness = 6.0})}));
    host.pump();
    EXPECT_EQ(host.findElementsOfType<ScrollbarNorm>().size(), 1u) << "a live controller is followed";
}

} // namespace

namespace {

TEST(WrapperViews, DocumentsWithoutSettingsOrChildrenShowWithoutError) {
    // At run time an empty slot gives no view, and a document without a key leaves it unset: every type still lays
    // out and paints.
    for (const QString& type :
         {u"SafeAreaT"_s, u"VisibilityT"_s, u"ColorFilteredT"_s, u"ListViewT"_s, u"SingleChildScrollViewT"_s,
          u"ScrollBarNormT"_s, u"AdminScrollViewT"_s, u"WGridViewCountT"_s, u"WGridViewExtentT"_s,
          u"AdminGridViewCountT"_s, u"RepaintBoundaryT"_s, u"TransformScaleT"_s, u"TransformRotateT"_s,
          u"TransformTranslateT"_s, u"RotatingT"_s, u"AnimationT"_s}) {
        // The box gives the component a bounded area of 200 by 200, and the component's type is
        // its single key, so each setting and slot is absent.
        LayoutScene s(uR"({"componentType":"SizedBoxT","width":200,"height":200,"child":{"componentType":")"_s + type +
                      u"\"}}"_s);
        // Settling lets frames that follow the first one run too, so an error raised later than
        // the first layout is also caught.
        s.host.pumpAndSettle();
        EXPECT_TRUE(s.host.errors().empty()) << type.toStdString();
    }
}

} // namespace
