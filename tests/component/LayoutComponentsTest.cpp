// The layout components' documents: the conformance rows of every type and the reading rules where they differ.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "component/widget/AlignT.h"
#include "component/widget/CardT.h"
#include "component/widget/ExpandedT.h"
#include "component/widget/MaterialT.h"
#include "component/widget/RowT.h"
#include "component/widget/ScaffoldT.h"
#include "component/widget/StackT.h"
#include "engine/ComponentTypeTable.h"
#include "engine/VarnToast.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

std::vector<ConformanceRow> layoutRows() {
    // Whole and fractional numbers are distinct throughout: 1 is the wrong value for AlignT's
    // widthFactor and 1.0 the right one, while ExpandedT's flex has it the other way round, with
    // 2.0 wrong and 3 right. A wrong value here does not mean that a document holding it is
    // rejected, since PositionedT lists left 10 as wrong and the reading test further down turns
    // the same 10 into 10.0. Only ContainerT sets rightReadsAs, because its text "120" comes back
    // as 120.0; the other right values are already in their written form.
    return {
        {.type = u"ContainerT"_s,
         .palette =
             uR"({"componentType":"ContainerT","componentId":null,"height":null,"width":null,"alignment":null,"child":null,"color":null,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"border":{"top":null,"right":null,"bottom":null,"left":null,"topColor":null,"rightColor":null,"bottomColor":null,"leftColor":null},"borderRadius":{"topLeft":0,"topRight":0,"bottomLeft":0,"bottomRight":0},"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"ContainerT","componentId":null,"height":null,"width":null,"alignment":null,"child":null,"color":null,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"border":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0},"borderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"componentAlias":null})"_s,
         .wrongKey = u"margin"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"height"_s,
         .rightValue = uR"("120")"_s,
         .rightReadsAs = u"120.0"_s,
         .full =
             uR"({"componentType":"ContainerT","componentId":1,"height":120.0,"width":80.0,"alignment":"center","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"inner","width":10.0,"height":null,"child":null},"color":4294901760,"margin":{"top":1.0,"right":2.0,"bottom":3.0,"left":4.0},"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":8.0},"border":{"top":1.0,"right":1.0,"bottom":1.0,"left":1.0,"topColor":4278190080,"rightColor":4278190080,"bottomColor":4278190080,"leftColor":4278190080},"borderRadius":{"topLeft":4.0,"topRight":4.0,"bottomLeft":4.0,"bottomRight":4.0},"componentAlias":"box"})"_s},
        {.type = u"AlignT"_s,
         .palette =
             uR"({"componentType":"AlignT","componentId":null,"componentAlias":null,"alignment":"center","widthFactor":null,"heightFactor":null,"child":null})"_s,
         .absent =
             uR"({"componentType":"AlignT","componentId":null,"componentAlias":null,"alignment":null,"widthFactor":null,"heightFactor":null,"child":null})"_s,
         .wrongKey = u"widthFactor"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"widthFactor"_s,
         .rightValue = uR"(1.0)"_s,
         .full =
             uR"({"componentType":"AlignT","componentId":1,"componentAlias":"al","alignment":"bottomRight","widthFactor":0.5,"heightFactor":2.0,"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":10.0,"height":10.0,"child":null}})"_s},
        {.type = u"SizedBoxT"_s,
         .palette =
             uR"({"componentType":"SizedBoxT","componentId":null,"componentAlias":null,"width":null,"height":null,"child":null})"_s,
         .absent =
             uR"({"componentType":"SizedBoxT","componentId":null,"componentAlias":null,"width":null,"height":null,"child":null})"_s,
         .wrongKey = u"width"_s,
         .wrongValue = uR"("10")"_s,
         .rightKey = u"height"_s,
         .rightValue = uR"(2.5)"_s,
         .full =
             uR"({"componentType":"SizedBoxT","componentId":1,"componentAlias":"sb","width":100.0,"height":50.5,"child":{"componentType":"ContainerT","componentId":2,"height":null,"width":null,"alignment":null,"child":null,"color":4278190335,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"border":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0},"borderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"componentAlias":"c"}})"_s},
        {.type = u"IntrinsicHeightT"_s,
         .palette = uR"({"componentType":"IntrinsicHeightT","componentId":null,"componentAlias":null,"child":null})"_s,
         .absent = uR"({"componentType":"IntrinsicHeightT","componentId":null,"componentAlias":null,"child":null})"_s,
         .wrongKey = u"child"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"child"_s,
         .rightValue = uR"(null)"_s,
         .full =
             uR"({"componentType":"IntrinsicHeightT","componentId":1,"componentAlias":"ih","child":{"componentType":"RowT","componentId":2,"mainAxisAlignment":"start","mainAxisSize":null,"crossAxisAlignment":null,"textDirection":null,"verticalDirection":null,"textBaseline":null,"children":[{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":10.0,"height":30.0,"child":null}],"componentAlias":null}})"_s},
        {.type = u"IntrinsicWidthT"_s,
         .palette =
             uR"({"componentType":"IntrinsicWidthT","componentId":null,"componentAlias":null,"stepWidth":null,"stepHeight":null,"child":null})"_s,
         .absent =
             uR"({"componentType":"IntrinsicWidthT","componentId":null,"componentAlias":null,"stepWidth":null,"stepHeight":null,"child":null})"_s,
         .wrongKey = u"stepWidth"_s,
         .wrongValue = uR"(8)"_s,
         .rightKey = u"stepWidth"_s,
         .rightValue = uR"(8.0)"_s,
         .full =
             uR"({"componentType":"IntrinsicWidthT","componentId":1,"componentAlias":"iw","stepWidth":8.0,"stepHeight":4.5,"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":50.0,"height":10.0,"child":null}})"_s},
        {.type = u"WColoredBoxT"_s,
         .palette =
             uR"({"componentType":"WColoredBoxT","componentId":null,"componentAlias":null,"child":null,"colorType":"primaryColor","customColor":null})"_s,
         .absent =
             uR"({"componentType":"WColoredBoxT","componentId":null,"componentAlias":null,"child":null,"colorType":null,"customColor":null})"_s,
         .wrongKey = u"customColor"_s,
         .wrongValue = uR"("red")"_s,
         .rightKey = u"colorType"_s,
         .rightValue = uR"("cardColor")"_s,
         .full =
             uR"({"componentType":"WColoredBoxT","componentId":1,"componentAlias":"cb","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":20.0,"height":20.0,"child":null},"colorType":"customColor","customColor":4294901760})"_s},
        {.type = u"RowT"_s,
         .palette =
             uR"({"componentType":"RowT","componentId":null,"mainAxisAlignment":"start","mainAxisSize":"max","crossAxisAlignment":"center","textDirection":null,"verticalDirection":"down","textBaseline":"alphabetic","children":null,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"RowT","componentId":null,"mainAxisAlignment":null,"mainAxisSize":null,"crossAxisAlignment":null,"textDirection":null,"verticalDirection":null,"textBaseline":null,"children":null,"componentAlias":null})"_s,
         .wrongKey = u"mainAxisAlignment"_s,
         .wrongValue = uR"(3)"_s,
         .rightKey = u"mainAxisSize"_s,
         .rightValue = uR"("min")"_s,
         .full =
             uR"({"componentType":"RowT","componentId":1,"mainAxisAlignment":"spaceBetween","mainAxisSize":"min","crossAxisAlignment":"stretch","textDirection":"rtl","verticalDirection":"up","textBaseline":"ideographic","children":[{"componentType":"ExpandedT","componentId":2,"flex":1,"child":{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":null,"height":10.0,"child":null},"componentAlias":"e1"},{"componentType":"ExpandedT","componentId":4,"flex":2,"child":null,"componentAlias":null}],"componentAlias":"row"})"_s},
        {.type = u"ColumnT"_s,
         .palette =
             uR"({"componentType":"ColumnT","componentId":null,"componentAlias":null,"mainAxisAlignment":"start","mainAxisSize":"max","crossAxisAlignment":"center","textDirection":null,"verticalDirection":"down","textBaseline":null,"children":null})"_s,
         .absent =
             uR"({"componentType":"ColumnT","componentId":null,"componentAlias":null,"mainAxisAlignment":null,"mainAxisSize":null,"crossAxisAlignment":null,"textDirection":null,"verticalDirection":null,"textBaseline":null,"children":null})"_s,
         .wrongKey = u"children"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"textBaseline"_s,
         .rightValue = uR"("ideographic")"_s,
         .full =
             uR"({"componentType":"ColumnT","componentId":1,"componentAlias":"col","mainAxisAlignment":"center","mainAxisSize":"max","crossAxisAlignment":"start","textDirection":"ltr","verticalDirection":"down","textBaseline":"alphabetic","children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":"a","width":null,"height":10.0,"child":null},{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":null,"height":20.0,"child":null}]})"_s},
        {.type = u"ExpandedT"_s,
         .palette =
             uR"({"componentType":"ExpandedT","componentId":null,"flex":1,"child":null,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"ExpandedT","componentId":null,"flex":null,"child":null,"componentAlias":null})"_s,
         .wrongKey = u"flex"_s,
         .wrongValue = uR"(2.0)"_s,
         .rightKey = u"flex"_s,
         .rightValue = uR"(3)"_s,
         .full =
             uR"({"componentType":"ExpandedT","componentId":1,"flex":3,"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"s","width":null,"height":null,"child":null},"componentAlias":"ex"})"_s},
        {.type = u"WrapT"_s,
         .palette =
             uR"({"componentType":"WrapT","componentId":null,"direction":"horizontal","alignment":"start","spacing":0.0,"runAlignment":"start","runSpacing":0.0,"crossAxisAlignment":"start","textDirection":null,"verticalDirection":"down","children":null,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"WrapT","componentId":null,"direction":null,"alignment":null,"spacing":null,"runAlignment":null,"runSpacing":null,"crossAxisAlignment":null,"textDirection":null,"verticalDirection":null,"children":null,"componentAlias":null})"_s,
         .wrongKey = u"spacing"_s,
         .wrongValue = uR"(8)"_s,
         .rightKey = u"spacing"_s,
         .rightValue = uR"(8.0)"_s,
         .full =
             uR"({"componentType":"WrapT","componentId":1,"direction":"vertical","alignment":"spaceAround","spacing":8.0,"runAlignment":"end","runSpacing":4.0,"crossAxisAlignment":"center","textDirection":"rtl","verticalDirection":"up","children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":"w1","width":30.0,"height":30.0,"child":null},{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":30.0,"height":30.0,"child":null}],"componentAlias":"wrap"})"_s},
        {.type = u"StackT"_s,
         .palette =
             uR"({"componentType":"StackT","componentId":null,"alignment":"topLeft","textDirection":null,"children":null,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"StackT","componentId":null,"alignment":null,"textDirection":null,"children":null,"componentAlias":null})"_s,
         .wrongKey = u"alignment"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"alignment"_s,
         .rightValue = uR"("center")"_s,
         .full =
             uR"({"componentType":"StackT","componentId":1,"alignment":"bottomCenter","textDirection":"ltr","children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":100.0,"height":100.0,"child":null},{"componentType":"PositionedT","componentId":3,"left":10.0,"top":20.0,"right":null,"bottom":null,"width":null,"height":null,"child":{"componentType":"SizedBoxT","componentId":4,"componentAlias":null,"width":5.0,"height":5.0,"child":null},"componentAlias":"p"}],"componentAlias":"st"})"_s},
        {.type = u"PositionedT"_s,
         .palette =
             uR"({"componentType":"PositionedT","componentId":null,"left":null,"top":null,"right":null,"bottom":null,"width":null,"height":null,"child":null,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"PositionedT","componentId":null,"left":null,"top":null,"right":null,"bottom":null,"width":null,"height":null,"child":null,"componentAlias":null})"_s,
         .wrongKey = u"left"_s,
         .wrongValue = uR"(10)"_s,
         .rightKey = u"left"_s,
         .rightValue = uR"(10.0)"_s,
         .full =
             uR"({"componentType":"PositionedT","componentId":1,"left":10.0,"top":20.0,"right":30.0,"bottom":40.0,"width":50.0,"height":60.0,"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"in","width":1.0,"height":null,"child":null},"componentAlias":"pos"})"_s},
        {.type = u"ScaffoldT"_s,
         .palette =
             uR"({"componentType":"ScaffoldT","componentId":null,"appBar":null,"body":null,"floatingActionButton":null,"persistentFooterButtons":null,"drawer":null,"endDrawer":null,"bottomNavigationBar":null,"bottomSheet":null,"backgroundColor":null,"resizeToAvoidBottomInset":false,"primary":true,"extendBody":false,"extendBodyBehindAppBar":false,"drawerScrimColor":null,"drawerEdgeDragWidth":null,"drawerEnableOpenDragGesture":true,"endDrawerEnableOpenDragGesture":true,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"ScaffoldT","componentId":null,"appBar":null,"body":null,"floatingActionButton":null,"persistentFooterButtons":null,"drawer":null,"endDrawer":null,"bottomNavigationBar":null,"bottomSheet":null,"backgroundColor":null,"resizeToAvoidBottomInset":null,"primary":null,"extendBody":null,"extendBodyBehindAppBar":null,"drawerScrimColor":null,"drawerEdgeDragWidth":null,"drawerEnableOpenDragGesture":null,"endDrawerEnableOpenDragGesture":null,"componentAlias":null})"_s,
         .wrongKey = u"drawerEdgeDragWidth"_s,
         .wrongValue = uR"(20)"_s,
         .rightKey = u"primary"_s,
         .rightValue = uR"(false)"_s,
         .full =
             uR"({"componentType":"ScaffoldT","componentId":1,"appBar":{"componentType":"AppBarT","componentId":2,"componentAlias":"bar","leading":null,"automaticallyImplyLeading":null,"title":{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":null,"height":null,"child":null},"actions":null,"flexibleSpace":null,"bottom":null,"elevation":null,"shadowColor":null,"backgroundColor":null,"foregroundColor":null,"primary":null,"centerTitle":null,"excludeHeaderSemantics":null,"titleSpacing":null,"toolbarOpacity":null,"bottomOpacity":null,"toolbarHeight":null,"leadingWidth":null,"systemOverlayStyle":null},"body":{"componentType":"ContainerT","componentId":4,"height":null,"width":null,"alignment":null,"child":null,"color":null,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"border":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0},"borderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"componentAlias":null},"floatingActionButton":{"componentType":"SizedBoxT","componentId":5,"componentAlias":null,"width":56.0,"height":56.0,"child":null},"persistentFooterButtons":[{"componentType":"SizedBoxT","componentId":6,"componentAlias":null,"width":40.0,"height":20.0,"child":null}],"drawer":{"componentType":"SizedBoxT","componentId":7,"componentAlias":null,"width":null,"height":null,"child":null},"endDrawer":{"componentType":"SizedBoxT","componentId":8,"componentAlias":null,"width":null,"height":null,"child":null},"bottomNavigationBar":{"componentType":"SizedBoxT","componentId":9,"componentAlias":null,"width":null,"height":48.0,"child":null},"bottomSheet":{"componentType":"SizedBoxT","componentId":10,"componentAlias":null,"width":null,"height":30.0,"child":null},"backgroundColor":4293980400,"resizeToAvoidBottomInset":true,"primary":false,"extendBody":true,"extendBodyBehindAppBar":true,"drawerScrimColor":2147483648,"drawerEdgeDragWidth":20.0,"drawerEnableOpenDragGesture":false,"endDrawerEnableOpenDragGesture":false,"componentAlias":"sc"})"_s},
        {.type = u"AppBarT"_s,
         .palette =
             uR"({"componentType":"AppBarT","componentId":null,"componentAlias":null,"leading":null,"automaticallyImplyLeading":true,"title":null,"actions":null,"flexibleSpace":null,"bottom":null,"elevation":null,"shadowColor":null,"backgroundColor":null,"foregroundColor":null,"primary":true,"centerTitle":null,"excludeHeaderSemantics":false,"titleSpacing":null,"toolbarOpacity":1.0,"bottomOpacity":1.0,"toolbarHeight":null,"leadingWidth":null,"systemOverlayStyle":null})"_s,
         .absent =
             uR"({"componentType":"AppBarT","componentId":null,"componentAlias":null,"leading":null,"automaticallyImplyLeading":null,"title":null,"actions":null,"flexibleSpace":null,"bottom":null,"elevation":null,"shadowColor":null,"backgroundColor":null,"foregroundColor":null,"primary":null,"centerTitle":null,"excludeHeaderSemantics":null,"titleSpacing":null,"toolbarOpacity":null,"bottomOpacity":null,"toolbarHeight":null,"leadingWidth":null,"systemOverlayStyle":null})"_s,
         .wrongKey = u"elevation"_s,
         .wrongValue = uR"(4)"_s,
         .rightKey = u"backgroundColor"_s,
         .rightValue = uR"(4278190080)"_s,
         .full =
             uR"({"componentType":"AppBarT","componentId":1,"componentAlias":"bar","leading":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":24.0,"height":null,"child":null},"automaticallyImplyLeading":false,"title":{"componentType":"SizedBoxT","componentId":3,"componentAlias":"t","width":null,"height":null,"child":null},"actions":[{"componentType":"SizedBoxT","componentId":4,"componentAlias":null,"width":24.0,"height":null,"child":null}],"flexibleSpace":{"componentType":"ContainerT","componentId":5,"height":null,"width":null,"alignment":null,"child":null,"color":null,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"border":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0,"topColor":0,"rightColor":0,"bottomColor":0,"leftColor":0},"borderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"componentAlias":null},"bottom":{"componentType":"SizedBoxT","componentId":6,"componentAlias":null,"width":null,"height":10.0,"child":null},"elevation":4.0,"shadowColor":4278190080,"backgroundColor":4280391411,"foregroundColor":4294967295,"primary":false,"centerTitle":true,"excludeHeaderSemantics":true,"titleSpacing":12.0,"toolbarOpacity":0.5,"bottomOpacity":0.25,"toolbarHeight":64.0,"leadingWidth":72.0,"systemOverlayStyle":{"systemNavigationBarColor":4278190080,"systemNavigationBarDividerColor":null,"systemNavigationBarContrastEnforced":true,"statusBarColor":null,"statusBarBrightness":"light","statusBarIconBrightness":"dark","systemStatusBarContrastEnforced":"default","systemNavigationBarIconBrightness":"default"}})"_s},
        {.type = u"MaterialT"_s,
         .palette =
             uR"({"componentType":"MaterialT","componentId":null,"componentAlias":null,"type":"canvas","elevation":0.0,"color":null,"shadowColor":null,"borderRadius":{"topLeft":0,"topRight":0,"bottomLeft":0,"bottomRight":0},"borderOnForeground":true,"clipBehavior":"none","animationDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":200,"microseconds":0},"child":null})"_s,
         .absent =
             uR"({"componentType":"MaterialT","componentId":null,"componentAlias":null,"type":null,"elevation":null,"color":null,"shadowColor":null,"borderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"borderOnForeground":null,"clipBehavior":null,"animationDuration":{"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0},"child":null})"_s,
         .wrongKey = u"elevation"_s,
         .wrongValue = uR"(4)"_s,
         .rightKey = u"elevation"_s,
         .rightValue = uR"(4.0)"_s,
         .full =
             uR"({"componentType":"MaterialT","componentId":1,"componentAlias":"mat","type":"circle","elevation":6.0,"color":4294967295,"shadowColor":4278190080,"borderRadius":{"topLeft":8.0,"topRight":8.0,"bottomLeft":0.0,"bottomRight":0.0},"borderOnForeground":false,"clipBehavior":"antiAlias","animationDuration":{"hours":0,"minutes":0,"seconds":1,"milliseconds":500,"microseconds":0},"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"c","width":10.0,"height":null,"child":null}})"_s},
        {.type = u"CardT"_s, .palette = uR"({"componentType":"CardT","componentId":null,"componentAlias":null,"color":null,"shadowColor":null,"elevation":8.0,"borderOnForeground":true,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"borderRadius":{"topLeft":20.0,"topRight":20.0,"bottomLeft":20.0,"bottomRight":20.0},"child":null,"semanticContainer":true,"clipBehavior":"antiAlias"})"_s, .absent = uR"({"componentType":"CardT","componentId":null,"componentAlias":null,"color":null,"shadowColor":null,"elevation":null,"borderOnForeground":null,"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"borderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"child":null,"semanticContainer":null,"clipBehavior":null})"_s, .wrongKey = u"margin"_s, .wrongValue = uR"("4")"_s, .rightKey = u"margin"_s, .rightValue = uR"({"top":0.0,"right":0.0,"bottom":0.0,"left":1.0})"_s, .full = uR"({"componentType":"CardT","componentId":1,"componentAlias":"card","color":4294967295,"shadowColor":4278190080,"elevation":2.0,"borderOnForeground":false,"margin":{"top":4.0,"right":4.0,"bottom":4.0,"left":4.0},"borderRadius":{"topLeft":12.0,"topRight":12.0,"bottomLeft":12.0,"bottomRight":12.0},"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"in","width":null,"height":30.0,"child":null},"semanticContainer":false,"clipBehavior":"hardEdge"})"_s},
    };
}

// ValuesIn copies the rows, so the temporary vector may go away afterwards. GoogleTest needs the
// names that conformanceName returns to be unique within this suite and made of letters, digits
// and underscores, which matters when a row is added.
INSTANTIATE_TEST_SUITE_P(Layout, ComponentConformance, ::testing::ValuesIn(layoutRows()), conformanceName);

// Tests compare encoded text rather than values so that the number form counts as well: 120 and
// 120.0 differ as text, and an unset value shows up plainly as null.
QString enc(const Value& v) {
    return base::jsonEncode(v);
}

// Reads one component from a small document by wrapping the given members in braces behind the
// componentType key. The members are raw JSON text without outer braces, so ExpandedT with
// "flex":3 becomes {"componentType":"ExpandedT","flex":3}. Nothing is escaped, so callers must
// pass valid JSON. Errors thrown by the read pass through to the caller, which the wrong-type test
// depends on. The clone flag selects the copying rules, which are more lenient for some keys than
// those of a plain read.
ComponentRef readNode(const QString& type, const QString& members, bool clone = false) {
    // The type table has to be filled before anything is created from it. GoogleTest can run a
    // single test on its own, so no test may count on an earlier one having registered the
    // families. This also means registration happens many times in one process and has to tolerate
    // that.
    registerComponentFamilies();
    // This component serves only as the entry point for fromJson; what the caller receives is the
    // result of that call. It is dereferenced without a check, so the type must be a registered
    // one.
    const ComponentRef c = ComponentTypeTable::create(type);
    // The comma is added only when there are members. With an empty string the document holds just
    // the componentType key, which is how a test asks what absent keys read as.
    return c->fromJson(base::jsonDecode(u"{\"componentType\":\""_s + type + u"\""_s +
                                        (members.isEmpty() ? QString() : u","_s + members) + u"}"_s),
                       clone);
}

} // namespace

// One key read from a document: what it writes back as.
struct ReadCase {
    // Name used both to create the component and as the componentType in the document, so the two
    // cannot disagree.
    QString type;
    // Raw JSON members without the surrounding braces; an empty string leaves every key but
    // componentType out.
    QString members;
    // Top-level key looked up in the written document, which need not appear in the members: the
    // cases for absent keys name one that was never given.
    QString key;
    // Expected JSON text rather than a plain string, so null here is the JSON literal and an
    // expected string value would need its own quotes.
    QString written;
};

// Pins down the lenient half of reading. A fractional field accepts a number or text that spells
// one, and falls back to null for text or a boolean that does not, without failing the read.
// Enumerated names must match exactly, and an unknown name also becomes null. The next test covers
// the values that do fail.
TEST(LayoutDocuments, NumbersReadFromTheirTextFormAndNamesExactly) {
    // The edge cases come in pairs. Blanks around a number are ignored, so " 12.5 " gives 12.5,
    // but trailing letters are not cut off, so "8px" gives null rather than 8.0. "Start" fails on
    // its capital letter, and "stretch" is null for mainAxisAlignment although RowT takes it for
    // crossAxisAlignment. The cases with empty members show that an absent key does not bring back
    // the palette default: flex is null instead of 1, and the duration is all zeros instead of 200
    // milliseconds.
    const std::vector<ReadCase> cases = {
        {u"ContainerT"_s, uR"("height":"120")"_s, u"height"_s, u"120.0"_s},
        {u"ContainerT"_s, uR"("height":120)"_s, u"height"_s, u"120.0"_s},
        {u"ContainerT"_s, uR"("height":"auto")"_s, u"height"_s, u"null"_s},
        {u"ContainerT"_s, uR"("width":" 12.5 ")"_s, u"width"_s, u"12.5"_s},
        {u"ContainerT"_s, uR"("width":true)"_s, u"width"_s, u"null"_s},
        {u"AlignT"_s, uR"("widthFactor":"0.5")"_s, u"widthFactor"_s, u"0.5"_s},
        {u"AlignT"_s, uR"("alignment":"middle")"_s, u"alignment"_s, u"null"_s},
        {u"WrapT"_s, uR"("spacing":"8")"_s, u"spacing"_s, u"8.0"_s},
        {u"WrapT"_s, uR"("spacing":"8px")"_s, u"spacing"_s, u"null"_s},
        {u"ScaffoldT"_s, uR"("drawerEdgeDragWidth":"20")"_s, u"drawerEdgeDragWidth"_s, u"20.0"_s},
        {u"RowT"_s, uR"("mainAxisAlignment":"Start")"_s, u"mainAxisAlignment"_s, u"null"_s},
        {u"RowT"_s, uR"("mainAxisAlignment":"stretch")"_s, u"mainAxisAlignment"_s, u"null"_s},
        {u"WColoredBoxT"_s, uR"("colorType":"pink")"_s, u"colorType"_s, u"null"_s},
        {u"ExpandedT"_s, uR"("flex":3)"_s, u"flex"_s, u"3"_s},
        {u"ExpandedT"_s, QString(), u"flex"_s, u"null"_s},
        {u"PositionedT"_s, uR"("left":10)"_s, u"left"_s, u"10.0"_s},
        {u"MaterialT"_s, QString(), u"animationDuration"_s,
         uR"({"hours":0,"minutes":0,"seconds":0,"milliseconds":0,"microseconds":0})"_s},
    };
    // The check inside is an EXPECT, so one failing case does not hide the ones after it.
    for (const auto& c : cases) {
        // A plain read, with clone left false; an exception here would end the whole test, so each
        // case must be one that reads without error.
        const ComponentRef node = readNode(c.type, c.members);
        // The value goes through the component and out again before it is compared, so this covers
        // both the reading and the writing of the key. The type and members are printed because
        // the loop gives no other hint of which case failed.
        EXPECT_EQ(enc(node->toJson().get(c.key)), c.written) << c.type.toStdString() << " " << c.members.toStdString();
    }
}

// The strict half of reading: a value of the wrong JSON type stops the read instead of turning
// into null. For AlignT's alignment the line runs between "middle", a string with an unknown name
// that reads as null, and 5, which is not a string and throws.
TEST(LayoutDocuments, WrongJsonTypesFailTheRead) {
    // Flex is stricter than the fractional sizes. Neither the text "3" nor 2.0 is accepted, even
    // though 2.0 is a whole number, while ContainerT's height takes "120" without complaint.
    // Structured values such as margin reject both a bare number and a list, and a flag such as
    // primary rejects text.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"AlignT"_s, uR"("alignment":5)"_s},
        {u"ExpandedT"_s, uR"("flex":"3")"_s},
        {u"ExpandedT"_s, uR"("flex":2.0)"_s},
        {u"WColoredBoxT"_s, uR"("colorType":5)"_s},
        {u"WColoredBoxT"_s, uR"("customColor":"red")"_s},
        {u"ContainerT"_s, uR"("margin":5)"_s},
        {u"ContainerT"_s, uR"("componentAlias":3)"_s},
        {u"ScaffoldT"_s, uR"("primary":"yes")"_s},
        {u"AppBarT"_s, uR"("systemOverlayStyle":5)"_s},
        {u"MaterialT"_s, uR"("type":3)"_s},
        {u"CardT"_s, uR"("margin":[4])"_s},
    };
    // Only a ComponentTypeError satisfies this check. A failure of another kind, such as one from
    // decoding malformed members, would be reported as a wrong exception, so the case cannot pass
    // by accident.
    for (const auto& [type, members] : cases)
        EXPECT_THROW(readNode(type, members), ComponentTypeError) << type.toStdString() << " " << members.toStdString();
}

// A child list given as one node is a type error, named by the node and the slot.
TEST(LayoutDocuments, AChildListGivenAsOneNodeIsATypeError) {
    // Both ColumnT and the nested TextT have to be known, because the error must come from the
    // shape of the list and not from an unknown type.
    registerComponentFamilies();
    // A try block is used in place of EXPECT_THROW because the message has to be inspected as well
    // as the type. An exception of any other type is not caught here and fails the test.
    try {
        (void)Component::parseJson(nullptr, base::jsonDecode(uR"({"componentType":"ColumnT","componentId":3,
            "children":{"componentType":"TextT","componentId":4,"data":"x"}})"_s),
                                   nullptr, {});
        // Without this line the test would pass silently if the document were accepted, as the
        // checks in the handler would simply never run.
        ADD_FAILURE() << "built";
    } catch (const ComponentTypeError& e) {
        // The message names the misplaced child, TextT with id 4, and not the column with id 3,
        // and then gives the slot as ColumnT.children. Only the beginning is compared, so the rest
        // of the message may change freely.
        EXPECT_TRUE(e.message().startsWith(u"组件数据有误->TextT(componentId:4)：ColumnT.children"_s))
            << e.message().toStdString();
    }
}

// Passing clone as true changes how flex is read. The text "3" and the number 2.0, both of which
// throw in a plain read, are handled here without an error, so the two sets of expectations must
// be kept apart.
TEST(LayoutDocuments, ExpandedCopyReadsTheShareFromItsTextForm) {
    // Looks at the field itself instead of the written JSON, so an unset share is seen as nullopt.
    // The cast is unchecked and holds only because each call below reads an ExpandedT. The lambda
    // returns a copy, which stays valid after the temporary component is gone.
    auto flexOf = [](const ComponentRef& c) { return static_cast<ExpandedT&>(*c).flex; };
    // Text that spells a whole number is converted, so the share arrives as the integer 3.
    EXPECT_EQ(flexOf(readNode(u"ExpandedT"_s, uR"("flex":"3")"_s, true)), 3);
    // 2.0 is neither rounded to 2 nor rejected: the copy simply ends up with no share.
    EXPECT_EQ(flexOf(readNode(u"ExpandedT"_s, uR"("flex":2.0)"_s, true)), std::nullopt);
    // An absent key stays unset in a copy too, and does not pick up the palette's flex of 1.
    EXPECT_EQ(flexOf(readNode(u"ExpandedT"_s, QString(), true)), std::nullopt);
}

// Shows that copying a component passes its values through their JSON form, so a field that was
// unset in the source can be set in the copy. Comparing source and copy field by field would
// therefore be the wrong test.
TEST(LayoutDocuments, MaterialCopyTakesValuesAsItsJsonGivesThem) {
    registerComponentFamilies();
    // The source is used just as the table creates it, with its palette defaults and no id; both
    // facts matter to the checks that follow. The cast is unchecked and relies on the table giving
    // a MaterialT for this name.
    auto source = std::static_pointer_cast<MaterialT>(ComponentTypeTable::create(u"MaterialT"_s));
    // This has to be an ASSERT: if the source already had an outline, the zero radii found in the
    // copy would prove nothing about how an unset one is carried over.
    ASSERT_FALSE(source->borderRadius);
    // Filled by the clone call and read afterwards, so it must outlive that call.
    CloneMap map;
    // Copies from the live component rather than from a document text, so the JSON that is read
    // here is whatever the source writes for itself.
    auto copy = std::static_pointer_cast<MaterialT>(source->clone(nullptr, {}, -1, map));
    // The palette document writes an unset outline as four radii of 0 instead of null. Reading
    // that back gives an outline that is present with zero radii, which is not the same state as
    // the source's empty one.
    EXPECT_EQ(copy->borderRadius, kit::BorderRadius::zero()) << "an unset outline arrives as four zero radii";
    // The 200 milliseconds are the source's own default and survive because they are written out.
    // Had the key been left out, the reading rules would have given a duration of zero.
    EXPECT_EQ(copy->animationDuration, std::chrono::milliseconds(200));
    // The map must hand back the very object that clone returned, as these are shared pointers and
    // equality compares the address, not the contents.
    EXPECT_EQ(map.get(u"cpenull"_s), copy) << "a source without id is recorded under \"cpenull\"";
}

// An empty list and no list at all look the same in a written document, although a live component
// tells them apart. A component that is saved and read again can therefore come back with null
// where it held an empty list.
TEST(LayoutDocuments, EmptyChildListsAreWrittenAsNull) {
    registerComponentFamilies();
    // The rule goes beyond the types that have rows above: scrolling lists and grids follow it as
    // well. A new type with a children list can be added here by name.
    for (const QString& type : {u"RowT"_s, u"ColumnT"_s, u"WrapT"_s, u"StackT"_s, u"ListViewT"_s, u"AdminScrollViewT"_s,
                                u"WGridViewCountT"_s, u"WGridViewExtentT"_s, u"AdminGridViewCountT"_s}) {
        // A new component is made for each type, so nothing set on one can affect the next.
        const ComponentRef c = ComponentTypeTable::create(type);
        // The list has to be set explicitly, since the palette documents above write null for
        // children and a new component would not exercise the empty case.
        c->setValue(u"children"_s, Value::list());
        // Confirms that the component really holds a list before it is written. Otherwise a setter
        // that turned the empty list into null would make the next check pass for the wrong
        // reason. Being an ASSERT, a failure here also skips the remaining types and the scaffold
        // check.
        ASSERT_TRUE(c->getValue(u"children"_s).isList()) << type.toStdString();
        // The conversion from empty list to null happens while writing, as the line before has
        // just seen the list in place.
        EXPECT_TRUE(c->toJson().get(u"children").isNull()) << type.toStdString();
    }
    // ScaffoldT has no children key, so its footer buttons are checked separately: the rule
    // belongs to component lists in general and not to one key name.
    const ComponentRef scaffold = ComponentTypeTable::create(u"ScaffoldT"_s);
    scaffold->setValue(u"persistentFooterButtons"_s, Value::list());
    EXPECT_TRUE(scaffold->toJson().get(u"persistentFooterButtons").isNull());
}

// The drawer methods are listed for a scaffold even when it is not displayed, so finding a method
// in the list does not mean it can be called yet. The frame is needed only at the time of the
// call.
TEST(LayoutDocuments, ScaffoldOffersDrawerMethodsThatNeedItsFrameOnScreen) {
    registerComponentFamilies();
    // Created from the table and never placed in a running page, which is the state that the
    // failing calls below depend on.
    const ComponentRef scaffold = ComponentTypeTable::create(u"ScaffoldT"_s);
    // The list is taken once and used both for the name checks and for the calls, so it is the
    // listed entries themselves that get called.
    const ExtendedMethodList methods = scaffold->getExtendedMethodList();
    // Only presence is checked, so further methods may be added without touching this test. The
    // generic names update and getApp are included to show that the drawer methods are added to
    // them and do not replace them.
    for (const QString& name : {u"update"_s, u"getApp"_s, u"openDrawer"_s, u"closeDrawer"_s})
        EXPECT_TRUE(methods.contains(name)) << name.toStdString();
    // openDrawer is given one boolean, whereas closeDrawer is called with no arguments.
    const Value args[] = {Value(true)};
    // The call must report the absent frame by throwing, not by quietly doing nothing. The kind of
    // exception is left open, so callers should not read a particular type into this test.
    EXPECT_ANY_THROW(methods.value(u"openDrawer"_s).fun->call(args)) << "no frame on screen";
    // Closing fails in the same way as opening: with no frame on screen it is an error, even
    // though there is no open drawer to close.
    EXPECT_ANY_THROW(methods.value(u"closeDrawer"_s).fun->call({}));
}
