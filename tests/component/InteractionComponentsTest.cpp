// The ink, pointer, refresh, back, icon, floating, icon-text, popup-menu and dialog documents: the conformance
// rows of every type and the reading rules where they differ.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Gives one row for each component type. The palette text carries the defaults a type starts with,
// and the absent text is what remains when a document names none of the fields. Plain fields are
// then null, but structured ones stay whole: borderRadius, padding and offset become zeros, and
// onItemTap is the empty string. IconButtonT, for example, has iconSize 24.0 and padding 8.0 in
// the palette, against null and 0.0 when absent.
std::vector<ConformanceRow> interactionRows() {
    // Number spelling matters in these texts. For InkWellT the wrong value of radius is the
    // integer 12 and the right one is the double 12.0, and its palette writes the corner radii as
    // 0 where the absent form writes 0.0. BackButtonT has an empty wrongKey because its documents
    // hold nothing besides type, id and alias, so there is no field to give a wrong kind. Its
    // right value is a null for its event.
    return {
        {.type = u"InkWellT"_s,
         .palette =
             uR"({"componentType":"InkWellT","componentId":null,"componentAlias":null,"child":null,"mouseCursor":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"radius":null,"borderRadius":{"topLeft":0,"topRight":0,"bottomLeft":0,"bottomRight":0},"enableFeedback":true,"excludeFromSemantics":false,"canRequestFocus":true,"autofocus":false})"_s,
         .absent =
             uR"({"componentType":"InkWellT","componentId":null,"componentAlias":null,"child":null,"mouseCursor":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"radius":null,"borderRadius":{"topLeft":0.0,"topRight":0.0,"bottomLeft":0.0,"bottomRight":0.0},"enableFeedback":null,"excludeFromSemantics":null,"canRequestFocus":null,"autofocus":null})"_s,
         .wrongKey = u"radius"_s,
         .wrongValue = uR"(12)"_s,
         .rightKey = u"radius"_s,
         .rightValue = uR"(12.0)"_s,
         .full =
             uR"({"componentType":"InkWellT","componentId":1,"componentAlias":"well","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"inner","width":100.0,"height":40.0,"child":null},"mouseCursor":"uncontrolled","focusColor":4278190335,"hoverColor":4294901760,"highlightColor":null,"splashColor":4278255360,"radius":24.0,"borderRadius":{"topLeft":8.0,"topRight":8.0,"bottomLeft":0.0,"bottomRight":0.0},"enableFeedback":false,"excludeFromSemantics":true,"canRequestFocus":false,"autofocus":true})"_s},
        {.type = u"ListenerT"_s,
         .palette =
             uR"({"componentType":"ListenerT","componentId":null,"componentAlias":null,"behavior":"deferToChild","child":null})"_s,
         .absent =
             uR"({"componentType":"ListenerT","componentId":null,"componentAlias":null,"behavior":null,"child":null})"_s,
         .wrongKey = u"behavior"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"behavior"_s,
         .rightValue = uR"("opaque")"_s,
         .full =
             uR"({"componentType":"ListenerT","componentId":1,"componentAlias":"raw","behavior":"translucent","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":10.0,"height":null,"child":null}})"_s},
        {.type = u"RefreshIndicatorT"_s,
         .palette =
             uR"({"componentType":"RefreshIndicatorT","componentId":null,"componentAlias":null,"child":null,"displacement":40.0,"color":null,"backgroundColor":null,"semanticsLabel":null,"semanticsValue":null,"strokeWidth":2.0})"_s,
         .absent =
             uR"({"componentType":"RefreshIndicatorT","componentId":null,"componentAlias":null,"child":null,"displacement":null,"color":null,"backgroundColor":null,"semanticsLabel":null,"semanticsValue":null,"strokeWidth":null})"_s,
         .wrongKey = u"strokeWidth"_s,
         .wrongValue = uR"(3)"_s,
         .rightKey = u"displacement"_s,
         .rightValue = uR"(60.0)"_s,
         .full =
             uR"({"componentType":"RefreshIndicatorT","componentId":1,"componentAlias":"pull","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"list","width":null,"height":300.0,"child":null},"displacement":60.0,"color":4280391411,"backgroundColor":4294967295,"semanticsLabel":"刷新","semanticsValue":"50%","strokeWidth":3.0})"_s},
        {.type = u"BackButtonT"_s,
         .palette = uR"({"componentType":"BackButtonT","componentId":null,"componentAlias":null})"_s,
         .absent = uR"({"componentType":"BackButtonT","componentId":null,"componentAlias":null})"_s,
         .wrongKey = {},
         .wrongValue = {},
         .rightKey = u"onPressed"_s,
         .rightValue = uR"(null)"_s,
         .full = uR"({"componentType":"BackButtonT","componentId":1,"componentAlias":"back"})"_s},
        {.type = u"IconButtonT"_s,
         .palette =
             uR"({"componentType":"IconButtonT","componentId":null,"componentAlias":null,"iconSize":24.0,"padding":{"top":8.0,"right":8.0,"bottom":8.0,"left":8.0},"alignment":"center","splashRadius":null,"color":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"disabledColor":null,"mouseCursor":null,"autofocus":false,"tooltip":null,"enableFeedback":true,"icon":null})"_s,
         .absent =
             uR"({"componentType":"IconButtonT","componentId":null,"componentAlias":null,"iconSize":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"alignment":null,"splashRadius":null,"color":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"disabledColor":null,"mouseCursor":null,"autofocus":null,"tooltip":null,"enableFeedback":null,"icon":null})"_s,
         .wrongKey = u"tooltip"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"iconSize"_s,
         .rightValue = uR"(32.0)"_s,
         .full =
             uR"({"componentType":"IconButtonT","componentId":1,"componentAlias":"scan","iconSize":32.0,"padding":{"top":4.0,"right":4.0,"bottom":4.0,"left":4.0},"alignment":"topLeft","splashRadius":20.0,"color":4280391411,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"disabledColor":4288585374,"mouseCursor":"defer","autofocus":false,"tooltip":"扫码","enableFeedback":false,"icon":{"componentType":"IconT","componentId":2,"icon":"search","size":null,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":"glyph"}})"_s},
        {.type = u"FloatingActionButtonT"_s,
         .palette =
             uR"({"componentType":"FloatingActionButtonT","componentId":null,"componentAlias":null,"child":null,"tooltip":null,"foregroundColor":null,"backgroundColor":null,"focusColor":null,"hoverColor":null,"splashColor":null,"elevation":null,"focusElevation":null,"hoverElevation":null,"highlightElevation":null,"disabledElevation":null,"mouseCursor":null,"mini":false,"autofocus":false,"isExtended":false})"_s,
         .absent =
             uR"({"componentType":"FloatingActionButtonT","componentId":null,"componentAlias":null,"child":null,"tooltip":null,"foregroundColor":null,"backgroundColor":null,"focusColor":null,"hoverColor":null,"splashColor":null,"elevation":null,"focusElevation":null,"hoverElevation":null,"highlightElevation":null,"disabledElevation":null,"mouseCursor":null,"mini":null,"autofocus":null,"isExtended":null})"_s,
         .wrongKey = u"mini"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"mini"_s,
         .rightValue = uR"(true)"_s,
         .full =
             uR"({"componentType":"FloatingActionButtonT","componentId":1,"componentAlias":"add","child":{"componentType":"IconT","componentId":2,"icon":"add","size":null,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":"plus"},"tooltip":"新增","foregroundColor":4294967295,"backgroundColor":4280391411,"focusColor":null,"hoverColor":null,"splashColor":null,"elevation":6.0,"focusElevation":null,"hoverElevation":8.0,"highlightElevation":12.0,"disabledElevation":0.0,"mouseCursor":null,"mini":true,"autofocus":false,"isExtended":false})"_s},
        {.type = u"WIconTextButtonT"_s,
         .palette =
             uR"({"componentType":"WIconTextButtonT","componentId":null,"componentAlias":null,"iconData":"help","iconSize":28.0,"iconColor":null,"text":null,"textSize":null,"textColor":null,"badge":null,"padding":{"top":8.0,"right":8.0,"bottom":8.0,"left":8.0},"separatorHeight":4.0,"alignment":null,"inkWell":false})"_s,
         .absent =
             uR"({"componentType":"WIconTextButtonT","componentId":null,"componentAlias":null,"iconData":null,"iconSize":null,"iconColor":null,"text":null,"textSize":null,"textColor":null,"badge":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"separatorHeight":null,"alignment":null,"inkWell":null})"_s,
         .wrongKey = u"badge"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"text"_s,
         .rightValue = uR"("扫码")"_s,
         .full =
             uR"({"componentType":"WIconTextButtonT","componentId":1,"componentAlias":"orders","iconData":"shopping_cart","iconSize":32.0,"iconColor":4280391411,"text":"订单","textSize":12.0,"textColor":4278190080,"badge":"3","padding":{"top":4.0,"right":4.0,"bottom":4.0,"left":4.0},"separatorHeight":2.0,"alignment":"centerRight","inkWell":true})"_s},
        {.type = u"PopupMenuButtonT"_s,
         .palette =
             uR"({"componentType":"PopupMenuButtonT","componentId":null,"componentAlias":null,"tooltip":null,"elevation":5.0,"padding":{"top":2.0,"right":2.0,"bottom":2.0,"left":2.0},"child":null,"icon":null,"enabled":true,"color":null,"captureInheritedThemes":true,"menuData":null,"item":null,"onItemTap":"","offset":{"x":0.0,"y":0.0}})"_s,
         .absent =
             uR"({"componentType":"PopupMenuButtonT","componentId":null,"componentAlias":null,"tooltip":null,"elevation":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"child":null,"icon":null,"enabled":null,"color":null,"captureInheritedThemes":null,"menuData":null,"item":null,"onItemTap":"","offset":{"x":0.0,"y":0.0}})"_s,
         .wrongKey = u"enabled"_s,
         .wrongValue = uR"("no")"_s,
         .rightKey = u"menuData"_s,
         .rightValue = uR"(["编辑","删除"])"_s,
         .full =
             uR"({"componentType":"PopupMenuButtonT","componentId":1,"componentAlias":"more","tooltip":"更多","elevation":8.0,"padding":{"top":4.0,"right":4.0,"bottom":4.0,"left":4.0},"child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"face","width":40.0,"height":40.0,"child":null},"icon":{"componentType":"IconT","componentId":3,"icon":"more_vert","size":null,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":null},"enabled":true,"color":4294967295,"captureInheritedThemes":false,"menuData":[{"icon":"edit","text":"编辑"},"删除"],"item":"删除","onItemTap":"","offset":{"x":0.0,"y":30.0}})"_s},
        {.type = u"BaseDialogT"_s,
         .palette =
             uR"({"componentType":"BaseDialogT","componentId":null,"componentAlias":null,"title":"","hiddenTitle":false,"child":null})"_s,
         .absent =
             uR"({"componentType":"BaseDialogT","componentId":null,"componentAlias":null,"title":null,"hiddenTitle":null,"child":null})"_s,
         .wrongKey = u"hiddenTitle"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"title"_s,
         .rightValue = uR"("提示")"_s,
         .full =
             uR"({"componentType":"BaseDialogT","componentId":1,"componentAlias":"ask","title":"删除订单","hiddenTitle":false,"child":{"componentType":"TextT","componentId":2,"componentAlias":"message","data":"确定删除吗？","height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textAlign":null,"textDirection":null,"softWrap":null,"overflow":null,"textScaleFactor":null,"maxLines":null,"semanticsLabel":null,"textColor":null,"textSize":null,"maxTextSize":null,"minTextSize":null,"stepGranularity":null,"fontWeight":null,"textDecoration":null,"isLink":null,"linkData":null}})"_s},
    };
}

} // namespace

// ValuesIn copies the rows out of the temporary vector, so the parameters outlive this call. The
// rows are built while GoogleTest registers its tests, before any test body has run, so
// interactionRows() must stay plain data and may not count on registerComponentFamilies().
// GoogleTest needs the names made by conformanceName to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Interaction, ComponentConformance, ::testing::ValuesIn(interactionRows()), conformanceName);

namespace {

// Turns a JSON text into a component tree the way a nested document is read: decode first, then
// let the componentType field choose the class. The result may be empty, so callers assert it
// before use.
ComponentRef readInteractionNode(const QString& doc) {
    // Registration comes first because parseJson finds the class by its type name. It is repeated
    // at each call so that a test can run alone or in any order, and it must therefore stay
    // harmless when called again.
    registerComponentFamilies();
    return Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
}

// Drops the value types and keeps the keys in table order. The order is the point: QStringList
// compares element by element, so a key that moves makes the comparison fail just as a lost key
// does.
QStringList keysOf(const KeyValueTypes& types) {
    QStringList out;
    for (const auto& [key, type] : types)
        out << key;
    return out;
}

} // namespace

// Covers three outcomes for a questionable value: it is converted, it reads as null, or it ends
// the reading with an exception. Text that should be a number or a name belongs to the first two;
// a value of the wrong JSON kind belongs to the third.
TEST(InteractionDocuments, KeysReadFromTheirJsonForms) {
    // One document, the key asked of it, and the printed form of the answer. Comparing printed
    // forms lets one table hold numbers, names and nulls, and it also tells a double from an
    // integer, since 12.0 prints with its decimal.
    struct Case {
        QString node;
        QString key;
        QString readsAs;
    };
    // Text is parsed for number fields, so radius "12" becomes 12.0 while "abc" becomes null.
    // Names must match exactly: "Opaque" gives null although "opaque" is the accepted spelling in
    // the ListenerT row. A key that the type does not have, such as title on BackButtonT, also
    // answers null and does not throw.
    const Case cases[] = {
        {uR"({"componentType":"InkWellT","radius":"12"})"_s, u"radius"_s, u"12.0"_s},
        {uR"({"componentType":"InkWellT","radius":"abc"})"_s, u"radius"_s, u"null"_s},
        {uR"({"componentType":"InkWellT","mouseCursor":"pointer"})"_s, u"mouseCursor"_s, u"null"_s},
        {uR"({"componentType":"ListenerT","behavior":"Opaque"})"_s, u"behavior"_s, u"null"_s},
        {uR"({"componentType":"RefreshIndicatorT","displacement":"60"})"_s, u"displacement"_s, u"60.0"_s},
        {uR"({"componentType":"RefreshIndicatorT","strokeWidth":"thin"})"_s, u"strokeWidth"_s, u"null"_s},
        {uR"({"componentType":"IconButtonT","iconSize":"32"})"_s, u"iconSize"_s, u"32.0"_s},
        {uR"({"componentType":"IconButtonT","alignment":"middle"})"_s, u"alignment"_s, u"null"_s},
        {uR"({"componentType":"WIconTextButtonT","iconSize":"32"})"_s, u"iconSize"_s, u"32.0"_s},
        {uR"({"componentType":"WIconTextButtonT","iconSize":"big"})"_s, u"iconSize"_s, u"null"_s},
        {uR"({"componentType":"WIconTextButtonT","iconData":"no_such_icon"})"_s, u"iconData"_s, u"null"_s},
        {uR"({"componentType":"PopupMenuButtonT","elevation":"8"})"_s, u"elevation"_s, u"8.0"_s},
        {uR"({"componentType":"PopupMenuButtonT","onItemTap":"pick"})"_s, u"onItemTap"_s, u"null"_s},
        {uR"({"componentType":"BackButtonT","title":"ignored"})"_s, u"title"_s, u"null"_s},
    };
    for (const auto& c : cases) {
        const ComponentRef node = readInteractionNode(c.node);
        // An empty reference would crash on the next line. ASSERT leaves the whole test, so the
        // cases after a failed one are not run; the streamed document tells which one stopped it.
        ASSERT_TRUE(node) << c.node.toStdString();
        EXPECT_EQ(base::textForm(node->getValue(c.key)), c.readsAs) << c.node.toStdString();
    }
    // Values of the wrong JSON kind end the reading.
    for (const QString& bad :
         {uR"({"componentType":"InkWellT","focusColor":"red"})"_s,
          uR"({"componentType":"InkWellT","borderRadius":5})"_s, uR"({"componentType":"ListenerT","behavior":1})"_s,
          uR"({"componentType":"RefreshIndicatorT","semanticsLabel":3})"_s,
          uR"({"componentType":"FloatingActionButtonT","mini":"true"})"_s,
          uR"({"componentType":"IconButtonT","padding":"8"})"_s}) {
        // The value is kept in a variable because it is used twice below: once to look up the type
        // name and once as the document to read.
        const Value json = base::jsonDecode(bad);
        // The component is made from its type name and read through fromJson directly, so the
        // exception is seen as it leaves the type's own reading. create() needs the families to be
        // registered, which readInteractionNode has done in the loop above; a version of this
        // block moved to a test of its own needs that call too.
        EXPECT_THROW(ComponentTypeTable::create(json.get(u"componentType").toString())->fromJson(json),
                     ComponentTypeError)
            << bad.toStdString();
    }
    // The older event convention writes its key as "" whatever the document held.
    const Value menu = readInteractionNode(uR"({"componentType":"PopupMenuButtonT","onItemTap":"pick"})"_s)->toJson();
    // Encoding the field separates an empty string, which gives two quote marks, from a null. The
    // same document answers null for onItemTap in the table above, so the read value and the
    // written value differ on purpose, and the text "pick" survives in neither.
    EXPECT_EQ(base::jsonEncode(menu.get(u"onItemTap")), uR"("")"_s);
}

// Compares each key table in exact order, because the order differs from type to type. InkWellT
// starts with child, ListenerT puts behavior before it and BaseDialogT has it last; InkWellT also
// places onFocusChange among the settings, between canRequestFocus and autofocus, and not with the
// other events.
TEST(InteractionDocuments, KeyTablesKeepTheirOddPlaces) {
    registerComponentFamilies();
    // A type name, the filter given to getKeyValueType, and the keys expected in order. An empty
    // list is a real expectation: ListenerT answers the function filter with nothing, and
    // BackButtonT has no widget keys.
    struct Case {
        QString type;
        ComponentKeyType which;
        QStringList keys;
    };
    // The function and widget filters pick entries out of the full table without reordering them.
    // For InkWellT the full table has 20 keys: the 12 fields its documents write and 8 events. The
    // function filter returns those 8 in the same relative order, so onFocusChange comes last
    // there.
    const Case cases[] = {
        {u"InkWellT"_s,
         ComponentKeyType::all,
         {u"child"_s,
          u"onTap"_s,
          u"onDoubleTap"_s,
          u"onLongPress"_s,
          u"onTapDown"_s,
          u"onTapCancel"_s,
          u"onHighlightChanged"_s,
          u"onHover"_s,
          u"mouseCursor"_s,
          u"focusColor"_s,
          u"hoverColor"_s,
          u"highlightColor"_s,
          u"splashColor"_s,
          u"radius"_s,
          u"borderRadius"_s,
          u"enableFeedback"_s,
          u"excludeFromSemantics"_s,
          u"canRequestFocus"_s,
          u"onFocusChange"_s,
          u"autofocus"_s}},
        {u"InkWellT"_s,
         ComponentKeyType::function,
         {u"onTap"_s, u"onDoubleTap"_s, u"onLongPress"_s, u"onTapDown"_s, u"onTapCancel"_s, u"onHighlightChanged"_s,
          u"onHover"_s, u"onFocusChange"_s}},
        {u"ListenerT"_s, ComponentKeyType::all, {u"behavior"_s, u"child"_s}},
        {u"ListenerT"_s, ComponentKeyType::function, {}},
        {u"RefreshIndicatorT"_s,
         ComponentKeyType::all,
         {u"child"_s, u"displacement"_s, u"onRefresh"_s, u"color"_s, u"backgroundColor"_s, u"semanticsLabel"_s,
          u"semanticsValue"_s, u"strokeWidth"_s}},
        {u"BackButtonT"_s, ComponentKeyType::all, {u"onPressed"_s}},
        {u"BackButtonT"_s, ComponentKeyType::widget, {}},
        {u"BackButtonT"_s, ComponentKeyType::function, {u"onPressed"_s}},
        {u"IconButtonT"_s, ComponentKeyType::widget, {u"icon"_s}},
        {u"FloatingActionButtonT"_s, ComponentKeyType::function, {u"onPressed"_s}},
        {u"WIconTextButtonT"_s, ComponentKeyType::widget, {}},
        {u"PopupMenuButtonT"_s, ComponentKeyType::widget, {u"child"_s, u"icon"_s}},
        {u"PopupMenuButtonT"_s, ComponentKeyType::function, {u"onItemTap"_s}},
        {u"BaseDialogT"_s,
         ComponentKeyType::all,
         {u"title"_s, u"hiddenTitle"_s, u"onCancel"_s, u"onConfirm"_s, u"child"_s}},
    };
    // The filter is streamed as a number next to the type name, since several cases share a type
    // and the name alone would not identify the failing one.
    for (const auto& c : cases)
        EXPECT_EQ(keysOf(ComponentTypeTable::create(c.type)->getKeyValueType(c.which)), c.keys)
            << c.type.toStdString() << " " << int(c.which);
    // This type is checked by its last key and its size rather than by a full list.
    const ComponentRef icons = ComponentTypeTable::create(u"WIconTextButtonT"_s);
    EXPECT_EQ(keysOf(icons->getKeyValueType(ComponentKeyType::all)).last(), u"onTap"_s);
    // The documents of this type write eleven fields besides type, id and alias, from iconData to
    // inkWell. The event onTap is not written but stands in the table, which makes 12.
    EXPECT_EQ(icons->getKeyValueType(ComponentKeyType::all).size(), 12u);
    // Two names are in use for the type of an event. onItemTap is found by the function filter
    // above and still calls its type FunType, whereas onPressed of the icon button says function.
    // Code that compares the type name with just one of them misses the other kind.
    EXPECT_EQ(ComponentTypeTable::create(u"PopupMenuButtonT"_s)->getValueType(u"onItemTap"_s), u"FunType"_s);
    EXPECT_EQ(ComponentTypeTable::create(u"IconButtonT"_s)->getValueType(u"onPressed"_s), u"function"_s);
}

// A refused assignment shows itself in two ways, and the test tells them apart. Some values are
// dropped in silence and leave the key null; others throw ComponentTypeError. Null is accepted
// where it is tried here and clears the key.
TEST(InteractionDocuments, ScriptsCannotSetWhatOnlyAPickOrABindingGives) {
    registerComponentFamilies();
    // Made from the type table and not from a document, so item and the event keys start out
    // empty. That is why a null afterwards proves that the assignment had no effect.
    const ComponentRef menu = ComponentTypeTable::create(u"PopupMenuButtonT"_s);
    // Dropped without an exception, so a script gets no sign that it had no effect. A document may
    // still carry an item, as the full PopupMenuButtonT row does; the limit is on setValue.
    menu->setValue(u"item"_s, Value(u"forged"_s));
    EXPECT_TRUE(menu->getValue(u"item"_s).isNull()) << "only a pick sets the item";
    // A number is of the wrong kind for an event, and here that is an error and not a silent drop.
    // The null on the next line is allowed.
    EXPECT_THROW(menu->setValue(u"onItemTap"_s, Value(5)), ComponentTypeError);
    menu->setValue(u"onItemTap"_s, Value());
    EXPECT_TRUE(menu->getValue(u"onItemTap"_s).isNull());

    const ComponentRef ink = ComponentTypeTable::create(u"InkWellT"_s);
    // The text has the look of a function name, yet assigning it binds nothing and does not throw.
    // Functions are found by a name built from the component's alias and the event, not by a value
    // stored in the component.
    ink->setValue(u"onTap"_s, Value(u"__x"_s));
    EXPECT_TRUE(ink->getValue(u"onTap"_s).isNull()) << "an event binds by name only";
    // A corner radius is a structure of four values, so a single number is refused even though it
    // is a double. It is not spread over the four corners.
    EXPECT_THROW(ink->setValue(u"borderRadius"_s, Value(4.0)), ComponentTypeError);

    const ComponentRef dialog = ComponentTypeTable::create(u"BaseDialogT"_s);
    // hiddenTitle starts as false in the palette form. Setting null replaces that default and
    // stays null when read back, so code that uses the flag has to cope with three states: true,
    // false and null.
    dialog->setValue(u"hiddenTitle"_s, Value());
    EXPECT_TRUE(dialog->getValue(u"hiddenTitle"_s).isNull());
}
