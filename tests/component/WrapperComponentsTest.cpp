// The wrapper, scrolling, capture and transform components' documents: their conformance rows and the reading
// rules where they differ.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

std::vector<ConformanceRow> wrapperRows() {
    // The wrong and right pairs mark how strictly types are read. A whole number is wrong for a
    // decimal key: itemExtent has 40 as its wrong value and 40.0 as its right one. Likewise 1 or 0
    // is wrong for a bool, and "3" in quotes for the integer crossAxisCount. ListViewT alone sets
    // aliasAt: counting its keys from zero, componentType is 0, componentId is 1 and
    // componentAlias comes at 15, just before physics, whereas most types have the alias at 2.
    // Moving a key in that row means counting again.
    return {
        {.type = u"SafeAreaT"_s,
         .palette =
             uR"({"componentType":"SafeAreaT","componentId":null,"componentAlias":null,"left":true,"top":true,"right":true,"bottom":true,"minimum":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"maintainBottomViewPadding":false,"child":null})"_s,
         .absent =
             uR"({"componentType":"SafeAreaT","componentId":null,"componentAlias":null,"left":null,"top":null,"right":null,"bottom":null,"minimum":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"maintainBottomViewPadding":null,"child":null})"_s,
         .wrongKey = u"left"_s,
         .wrongValue = u"1"_s,
         .rightKey = u"left"_s,
         .rightValue = u"false"_s,
         .full =
             uR"({"componentType":"SafeAreaT","componentId":1,"componentAlias":"safe","left":false,"top":true,"right":true,"bottom":false,"minimum":{"top":0.0,"right":0.0,"bottom":0.0,"left":16.0},"maintainBottomViewPadding":true,"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"in","width":10.0,"height":10.0,"child":null}})"_s},
        {.type = u"VisibilityT"_s,
         .palette =
             uR"({"componentType":"VisibilityT","componentId":null,"componentAlias":null,"child":null,"replacement":null,"visible":true,"maintainState":false,"maintainAnimation":false,"maintainSize":false,"maintainSemantics":false,"maintainInteractivity":false})"_s,
         .absent =
             uR"({"componentType":"VisibilityT","componentId":null,"componentAlias":null,"child":null,"replacement":null,"visible":null,"maintainState":null,"maintainAnimation":null,"maintainSize":null,"maintainSemantics":null,"maintainInteractivity":null})"_s,
         .wrongKey = u"visible"_s,
         .wrongValue = u"\"no\""_s,
         .rightKey = u"visible"_s,
         .rightValue = u"false"_s,
         .full =
             uR"({"componentType":"VisibilityT","componentId":1,"componentAlias":"vis","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"shown","width":10.0,"height":10.0,"child":null},"replacement":{"componentType":"SizedBoxT","componentId":3,"componentAlias":"instead","width":10.0,"height":10.0,"child":null},"visible":false,"maintainState":true,"maintainAnimation":false,"maintainSize":false,"maintainSemantics":false,"maintainInteractivity":true})"_s},
        {.type = u"ColorFilteredT"_s,
         .palette =
             uR"({"componentType":"ColorFilteredT","componentId":null,"componentAlias":null,"forbidden":false,"blendMode":"color","bkColor":4288585374,"child":null})"_s,
         .absent =
             uR"({"componentType":"ColorFilteredT","componentId":null,"componentAlias":null,"forbidden":null,"blendMode":null,"bkColor":null,"child":null})"_s,
         .wrongKey = u"bkColor"_s,
         .wrongValue = u"\"red\""_s,
         .rightKey = u"bkColor"_s,
         .rightValue = u"4278190080"_s,
         .full =
             uR"({"componentType":"ColorFilteredT","componentId":1,"componentAlias":"grey","forbidden":true,"blendMode":"dst","bkColor":4294901760,"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":10.0,"height":10.0,"child":null}})"_s},
        {.type = u"ListViewT"_s,
         .palette =
             uR"({"componentType":"ListViewT","componentId":null,"scrollDirection":"vertical","reverse":false,"primary":null,"shrinkWrap":false,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"itemExtent":null,"addAutomaticKeepAlives":true,"addRepaintBoundaries":true,"addSemanticIndexes":true,"cacheExtent":null,"children":null,"semanticChildCount":null,"restorationId":null,"componentAlias":null,"physics":null})"_s,
         .absent =
             uR"({"componentType":"ListViewT","componentId":null,"scrollDirection":null,"reverse":null,"primary":null,"shrinkWrap":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"itemExtent":null,"addAutomaticKeepAlives":null,"addRepaintBoundaries":null,"addSemanticIndexes":null,"cacheExtent":null,"children":null,"semanticChildCount":null,"restorationId":null,"componentAlias":null,"physics":null})"_s,
         .wrongKey = u"itemExtent"_s,
         .wrongValue = u"40"_s,
         .rightKey = u"itemExtent"_s,
         .rightValue = u"40.0"_s,
         .full =
             uR"({"componentType":"ListViewT","componentId":1,"scrollDirection":"horizontal","reverse":true,"primary":false,"shrinkWrap":true,"padding":{"top":1.0,"right":2.0,"bottom":3.0,"left":4.0},"itemExtent":40.0,"addAutomaticKeepAlives":false,"addRepaintBoundaries":false,"addSemanticIndexes":false,"cacheExtent":250.0,"children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":"a","width":10.0,"height":10.0,"child":null},{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":10.0,"height":10.0,"child":null}],"semanticChildCount":2,"restorationId":"list","componentAlias":"lv","physics":"弹性特性"})"_s,
         .aliasAt = 15},
        {.type = u"SingleChildScrollViewT"_s,
         .palette =
             uR"({"componentType":"SingleChildScrollViewT","componentId":null,"scrollDirection":"vertical","reverse":false,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"primary":null,"child":null,"restorationId":null,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"SingleChildScrollViewT","componentId":null,"scrollDirection":null,"reverse":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"primary":null,"child":null,"restorationId":null,"componentAlias":null})"_s,
         .wrongKey = u"reverse"_s,
         .wrongValue = u"0"_s,
         .rightKey = u"restorationId"_s,
         .rightValue = u"\"r\""_s,
         .full =
             uR"({"componentType":"SingleChildScrollViewT","componentId":1,"scrollDirection":"horizontal","reverse":true,"padding":{"top":0.0,"right":0.0,"bottom":8.0,"left":0.0},"primary":true,"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"content","width":10.0,"height":10.0,"child":null},"restorationId":"page","componentAlias":"scroll"})"_s},
        {.type = u"ScrollBarNormT"_s,
         .palette =
             uR"({"componentType":"ScrollBarNormT","componentId":null,"componentAlias":null,"thickness":10.0,"scrollComponent":null})"_s,
         .absent =
             uR"({"componentType":"ScrollBarNormT","componentId":null,"componentAlias":null,"thickness":null,"scrollComponent":null})"_s,
         .wrongKey = u"thickness"_s,
         .wrongValue = u"4"_s,
         .rightKey = u"scrollComponent"_s,
         .rightValue = u"7"_s,
         .full =
             uR"({"componentType":"ScrollBarNormT","componentId":1,"componentAlias":"bar","thickness":6.0,"scrollComponent":9})"_s},
        {.type = u"RepaintBoundaryT"_s,
         .palette = uR"({"componentType":"RepaintBoundaryT","componentId":null,"componentAlias":null,"child":null})"_s,
         .absent = uR"({"componentType":"RepaintBoundaryT","componentId":null,"componentAlias":null,"child":null})"_s,
         .wrongKey = u"child"_s,
         .wrongValue = u"5"_s,
         .rightKey = u"child"_s,
         .rightValue = u"null"_s,
         .full =
             uR"({"componentType":"RepaintBoundaryT","componentId":1,"componentAlias":"shot","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"pic","width":10.0,"height":10.0,"child":null}})"_s},
        {.type = u"TransformScaleT"_s, .palette = uR"({"componentType":"TransformScaleT","componentId":null,"componentAlias":null,"scale":1.0,"scaleX":null,"scaleY":null,"origin":{"x":0.0,"y":0.0},"alignment":"center","transformHitTests":true,"filterQuality":null,"child":null})"_s, .absent = uR"({"componentType":"TransformScaleT","componentId":null,"componentAlias":null,"scale":null,"scaleX":null,"scaleY":null,"origin":{"x":0.0,"y":0.0},"alignment":null,"transformHitTests":null,"filterQuality":null,"child":null})"_s, .wrongKey = u"scale"_s, .wrongValue = u"2"_s, .rightKey = u"scale"_s, .rightValue = u"2.0"_s, .full = uR"({"componentType":"TransformScaleT","componentId":1,"componentAlias":"zoom","scale":null,"scaleX":2.0,"scaleY":0.5,"origin":{"x":3.0,"y":4.0},"alignment":"topLeft","transformHitTests":false,"filterQuality":"high","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":10.0,"height":10.0,"child":null}})"_s},
        {.type = u"TransformRotateT"_s,
         .palette =
             uR"({"componentType":"TransformRotateT","componentId":null,"componentAlias":null,"angle":0.0,"origin":{"x":0.0,"y":0.0},"alignment":"center","transformHitTests":true,"filterQuality":null,"child":null})"_s,
         .absent =
             uR"({"componentType":"TransformRotateT","componentId":null,"componentAlias":null,"angle":null,"origin":{"x":0.0,"y":0.0},"alignment":null,"transformHitTests":null,"filterQuality":null,"child":null})"_s,
         .wrongKey = u"angle"_s,
         .wrongValue = u"1"_s,
         .rightKey = u"angle"_s,
         .rightValue = u"1.5"_s,
         .full =
             uR"({"componentType":"TransformRotateT","componentId":1,"componentAlias":"turn","angle":0.5,"origin":{"x":0.0,"y":0.0},"alignment":"bottomRight","transformHitTests":true,"filterQuality":"low","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"t","width":10.0,"height":10.0,"child":null}})"_s},
        {.type = u"TransformTranslateT"_s,
         .palette =
             uR"({"componentType":"TransformTranslateT","componentId":null,"componentAlias":null,"offset":{"x":0.0,"y":0.0},"transformHitTests":true,"filterQuality":null,"child":null})"_s,
         .absent =
             uR"({"componentType":"TransformTranslateT","componentId":null,"componentAlias":null,"offset":{"x":0.0,"y":0.0},"transformHitTests":null,"filterQuality":null,"child":null})"_s,
         .wrongKey = u"transformHitTests"_s,
         .wrongValue = u"1"_s,
         .rightKey = u"offset"_s,
         .rightValue = uR"({"x":3.0,"y":4.0})"_s,
         .full =
             uR"({"componentType":"TransformTranslateT","componentId":1,"componentAlias":"move","offset":{"x":5.0,"y":-5.0},"transformHitTests":false,"filterQuality":"none","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":10.0,"height":10.0,"child":null}})"_s},
        {.type = u"RotatingT"_s,
         .palette =
             uR"({"componentType":"RotatingT","componentId":null,"componentAlias":null,"angle":null,"scale":null,"child":null})"_s,
         .absent =
             uR"({"componentType":"RotatingT","componentId":null,"componentAlias":null,"angle":null,"scale":null,"child":null})"_s,
         .wrongKey = u"angle"_s,
         .wrongValue = u"90"_s,
         .rightKey = u"angle"_s,
         .rightValue = u"90.0"_s,
         .full =
             uR"({"componentType":"RotatingT","componentId":1,"componentAlias":"spin","angle":90.0,"scale":0.5,"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"r","width":10.0,"height":10.0,"child":null}})"_s},
        {.type = u"WGridViewCountT"_s,
         .palette =
             uR"({"componentType":"WGridViewCountT","componentId":null,"componentAlias":null,"crossAxisCount":4,"scrollDirection":"vertical","physics":"禁止滚动","shrinkWrap":true,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"mainAxisSpacing":0.0,"crossAxisSpacing":0.0,"childAspectRatio":1.0,"children":null})"_s,
         .absent =
             uR"({"componentType":"WGridViewCountT","componentId":null,"componentAlias":null,"crossAxisCount":null,"scrollDirection":null,"physics":null,"shrinkWrap":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"mainAxisSpacing":null,"crossAxisSpacing":null,"childAspectRatio":null,"children":null})"_s,
         .wrongKey = u"mainAxisSpacing"_s,
         .wrongValue = u"4"_s,
         .rightKey = u"mainAxisSpacing"_s,
         .rightValue = u"4.0"_s,
         .full =
             uR"({"componentType":"WGridViewCountT","componentId":1,"componentAlias":"grid","crossAxisCount":3,"scrollDirection":"horizontal","physics":"弹性特性","shrinkWrap":false,"padding":{"top":2.0,"right":2.0,"bottom":2.0,"left":2.0},"mainAxisSpacing":4.0,"crossAxisSpacing":6.0,"childAspectRatio":1.5,"children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":"a","width":10.0,"height":10.0,"child":null},{"componentType":"SizedBoxT","componentId":3,"componentAlias":"b","width":10.0,"height":10.0,"child":null}]})"_s},
        {.type = u"WGridViewExtentT"_s,
         .palette =
             uR"({"componentType":"WGridViewExtentT","componentId":null,"componentAlias":null,"scrollDirection":"vertical","maxCrossAxisExtent":64.0,"physics":"禁止滚动","shrinkWrap":true,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"mainAxisSpacing":0.0,"crossAxisSpacing":0.0,"childAspectRatio":1.0,"children":null})"_s,
         .absent =
             uR"({"componentType":"WGridViewExtentT","componentId":null,"componentAlias":null,"scrollDirection":null,"maxCrossAxisExtent":null,"physics":null,"shrinkWrap":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"mainAxisSpacing":null,"crossAxisSpacing":null,"childAspectRatio":null,"children":null})"_s,
         .wrongKey = u"maxCrossAxisExtent"_s,
         .wrongValue = u"80"_s,
         .rightKey = u"maxCrossAxisExtent"_s,
         .rightValue = u"80.0"_s,
         .full =
             uR"({"componentType":"WGridViewExtentT","componentId":1,"componentAlias":"ext","scrollDirection":"vertical","maxCrossAxisExtent":100.0,"physics":"始终响应","shrinkWrap":true,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"mainAxisSpacing":0.0,"crossAxisSpacing":8.0,"childAspectRatio":2.0,"children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":"tile","width":10.0,"height":10.0,"child":null}]})"_s},
        {.type = u"AdminGridViewCountT"_s,
         .palette =
             uR"({"componentType":"AdminGridViewCountT","componentId":null,"componentAlias":null,"children":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"physics":"禁止滚动","crossAxisSpacing":0.0,"mainAxisSpacing":0.0,"crossAxisCount":2,"childAspectRatio":1.0})"_s,
         .absent =
             uR"({"componentType":"AdminGridViewCountT","componentId":null,"componentAlias":null,"children":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"physics":null,"crossAxisSpacing":null,"mainAxisSpacing":null,"crossAxisCount":null,"childAspectRatio":null})"_s,
         .wrongKey = u"crossAxisCount"_s,
         .wrongValue = u"\"3\""_s,
         .rightKey = u"crossAxisCount"_s,
         .rightValue = u"3"_s,
         .full =
             uR"({"componentType":"AdminGridViewCountT","componentId":1,"componentAlias":"admin","children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":10.0,"height":10.0,"child":null},{"componentType":"SizedBoxT","componentId":3,"componentAlias":"second","width":10.0,"height":10.0,"child":null}],"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":8.0},"physics":"波纹特效","crossAxisSpacing":-3.0,"mainAxisSpacing":0.5,"crossAxisCount":3,"childAspectRatio":0.75})"_s},
        {.type = u"AdminScrollViewT"_s, .palette = uR"({"componentType":"AdminScrollViewT","componentId":null,"componentAlias":null,"children":null,"padding":{"top":16.0,"right":0.0,"bottom":16.0,"left":0.0},"crossAxisAlignment":"start","bottomButton":null})"_s, .absent = uR"({"componentType":"AdminScrollViewT","componentId":null,"componentAlias":null,"children":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"crossAxisAlignment":null,"bottomButton":null})"_s, .wrongKey = u"crossAxisAlignment"_s, .wrongValue = u"3"_s, .rightKey = u"crossAxisAlignment"_s, .rightValue = u"\"stretch\""_s, .full = uR"({"componentType":"AdminScrollViewT","componentId":1,"componentAlias":"body","children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":"first","width":10.0,"height":10.0,"child":null},{"componentType":"SizedBoxT","componentId":3,"componentAlias":"second","width":10.0,"height":10.0,"child":null}],"padding":{"top":8.0,"right":8.0,"bottom":8.0,"left":8.0},"crossAxisAlignment":"stretch","bottomButton":{"componentType":"SizedBoxT","componentId":4,"componentAlias":"foot","width":10.0,"height":10.0,"child":null}})"_s},
        {.type = u"AnimationT"_s,
         .palette =
             uR"({"componentType":"AnimationT","componentId":null,"componentAlias":null,"child":null,"duration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":800,"microseconds":0},"delay":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"manualTrigger":false,"animate":true,"type":"FadeInDown"})"_s,
         .absent =
             uR"({"componentType":"AnimationT","componentId":null,"componentAlias":null,"child":null,"duration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"delay":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"manualTrigger":null,"animate":null,"type":null})"_s,
         .wrongKey = u"animate"_s,
         .wrongValue = u"1"_s,
         .rightKey = u"type"_s,
         .rightValue = u"\"ZoomIn\""_s,
         .full =
             uR"({"componentType":"AnimationT","componentId":1,"componentAlias":"anim","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"moving","width":10.0,"height":10.0,"child":null},"duration":{"hours":0,"minutes":0,"seconds":1,"milliseconds":500,"microseconds":0},"delay":{"hours":0,"minutes":0,"seconds":0,"milliseconds":250,"microseconds":0},"manualTrigger":true,"animate":false,"type":"JelloIn"})"_s},
    };
}

} // namespace

// Runs every parameterised test of ComponentConformance once for each row, so a new component type
// needs only a new row above. ValuesIn copies the rows, which is why a temporary vector will do.
// conformanceName supplies the last part of each test's name, and GoogleTest requires those names
// to be unique and made of letters, digits and underscores, so two rows must not lead to the same
// one.
INSTANTIATE_TEST_SUITE_P(Wrapper, ComponentConformance, ::testing::ValuesIn(wrapperRows()), conformanceName);
