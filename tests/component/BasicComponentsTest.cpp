// The gesture detector, button, text, icon and text-field documents: the conformance rows of every type and the
// reading rules where they differ.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// One row for each component type, holding its documents as raw JSON text. The palette text shows
// the type's starting values and the absent text shows what its keys read as when a document
// leaves them out. These differ often: autofocus is false in the first and null in the second, and
// an IconT goes from "insert_emoticon" to null. A key added to a type has to be added to each of
// its texts here, and also to the texts of rows that nest that type as a child.
std::vector<ConformanceRow> basicRows() {
    // Null is not the outcome for every missing key. Paddings become four zeros, the raised
    // button's two events become "", and a text field's data becomes "" although its palette value
    // is null. Its scrollPadding likewise drops from 20 on each side to 0. Number forms matter
    // too: sizes are written as doubles, such as 10.0, while ids and maxLines are integers.
    // Colours are integers above 2147483647, too large for a signed 32-bit int.
    return {
        {.type = u"GestureDetectorT"_s,
         .palette =
             uR"({"componentType":"GestureDetectorT","componentId":null,"componentAlias":null,"child":null,"behavior":null,"excludeFromSemantics":false,"dragStartBehavior":"start"})"_s,
         .absent =
             uR"({"componentType":"GestureDetectorT","componentId":null,"componentAlias":null,"child":null,"behavior":null,"excludeFromSemantics":null,"dragStartBehavior":null})"_s,
         .wrongKey = u"excludeFromSemantics"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"excludeFromSemantics"_s,
         .rightValue = uR"(true)"_s,
         .full =
             uR"({"componentType":"GestureDetectorT","componentId":1,"componentAlias":"tapper","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"inner","width":10.0,"height":null,"child":null},"behavior":"opaque","excludeFromSemantics":true,"dragStartBehavior":"down"})"_s},
        {.type = u"RaisedButtonT"_s,
         .palette =
             uR"({"componentType":"RaisedButtonT","componentId":null,"onPressed":"","onLongPress":"","mouseCursor":null,"textColor":null,"disabledTextColor":null,"color":null,"disabledColor":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"elevation":null,"focusElevation":null,"hoverElevation":null,"highlightElevation":null,"disabledElevation":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"autofocus":false,"child":null,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"RaisedButtonT","componentId":null,"onPressed":"","onLongPress":"","mouseCursor":null,"textColor":null,"disabledTextColor":null,"color":null,"disabledColor":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"elevation":null,"focusElevation":null,"hoverElevation":null,"highlightElevation":null,"disabledElevation":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"autofocus":null,"child":null,"componentAlias":null})"_s,
         .wrongKey = u"color"_s,
         .wrongValue = uR"("red")"_s,
         .rightKey = u"autofocus"_s,
         .rightValue = uR"(true)"_s,
         .full =
             uR"({"componentType":"RaisedButtonT","componentId":1,"onPressed":"","onLongPress":"","mouseCursor":"defer","textColor":4294967295,"disabledTextColor":null,"color":4280391411,"disabledColor":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"elevation":4.0,"focusElevation":null,"hoverElevation":null,"highlightElevation":8.0,"disabledElevation":0.0,"padding":{"top":8.0,"right":16.0,"bottom":8.0,"left":16.0},"autofocus":false,"child":{"componentType":"TextT","componentId":2,"componentAlias":"label","data":"登录","height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textAlign":null,"textDirection":null,"softWrap":null,"overflow":null,"textScaleFactor":null,"maxLines":null,"semanticsLabel":null,"textColor":null,"textSize":16.0,"maxTextSize":null,"minTextSize":12.0,"stepGranularity":1.0,"fontWeight":"w700","textDecoration":null,"isLink":false,"linkData":null},"componentAlias":"login"})"_s},
        {.type = u"FlatButtonT"_s,
         .palette =
             uR"({"componentType":"FlatButtonT","componentId":null,"componentAlias":null,"mouseCursor":null,"textColor":null,"disabledTextColor":null,"color":null,"disabledColor":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"autofocus":false,"child":null,"height":null,"minWidth":null})"_s,
         .absent =
             uR"({"componentType":"FlatButtonT","componentId":null,"componentAlias":null,"mouseCursor":null,"textColor":null,"disabledTextColor":null,"color":null,"disabledColor":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"autofocus":null,"child":null,"height":null,"minWidth":null})"_s,
         .wrongKey = u"padding"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"minWidth"_s,
         .rightValue = uR"(88.0)"_s,
         .full =
             uR"({"componentType":"FlatButtonT","componentId":1,"componentAlias":"more","mouseCursor":"uncontrolled","textColor":4280391411,"disabledTextColor":null,"color":null,"disabledColor":null,"focusColor":null,"hoverColor":null,"highlightColor":null,"splashColor":4278190335,"padding":{"top":0.0,"right":4.0,"bottom":0.0,"left":4.0},"autofocus":true,"child":{"componentType":"IconT","componentId":2,"icon":"more_horiz","size":20.0,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":"dots"},"height":36.0,"minWidth":64.0})"_s},
        {.type = u"TextT"_s, .palette = uR"({"componentType":"TextT","componentId":null,"componentAlias":null,"data":"文本","height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textAlign":null,"textDirection":null,"softWrap":null,"overflow":null,"textScaleFactor":null,"maxLines":null,"semanticsLabel":null,"textColor":null,"textSize":null,"maxTextSize":null,"minTextSize":12.0,"stepGranularity":1.0,"fontWeight":null,"textDecoration":null,"isLink":false,"linkData":null})"_s, .absent = uR"({"componentType":"TextT","componentId":null,"componentAlias":null,"data":null,"height":null,"letterSpacing":null,"wordSpacing":null,"fontFamily":null,"textAlign":null,"textDirection":null,"softWrap":null,"overflow":null,"textScaleFactor":null,"maxLines":null,"semanticsLabel":null,"textColor":null,"textSize":null,"maxTextSize":null,"minTextSize":null,"stepGranularity":null,"fontWeight":null,"textDecoration":null,"isLink":null,"linkData":null})"_s, .wrongKey = u"isLink"_s, .wrongValue = uR"("yes")"_s, .rightKey = u"data"_s, .rightValue = uR"("你好")"_s, .full = uR"({"componentType":"TextT","componentId":1,"componentAlias":"link","data":"隐私政策","height":1.5,"letterSpacing":0.5,"wordSpacing":2.0,"fontFamily":"Noto Sans CJK SC","textAlign":"center","textDirection":"ltr","softWrap":true,"overflow":"ellipsis","textScaleFactor":1.0,"maxLines":2,"semanticsLabel":"隐私","textColor":4280391411,"textSize":14.0,"maxTextSize":20.0,"minTextSize":10.0,"stepGranularity":0.5,"fontWeight":"w500","textDecoration":"underline","isLink":true,"linkData":"https://example.com/privacy"})"_s},
        {.type = u"AutoSizeTextGroupT"_s,
         .palette =
             uR"({"componentType":"AutoSizeTextGroupT","componentId":null,"componentAlias":null,"child":null})"_s,
         .absent = uR"({"componentType":"AutoSizeTextGroupT","componentId":null,"componentAlias":null,"child":null})"_s,
         .wrongKey = u"child"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"child"_s,
         .rightValue = uR"(null)"_s,
         .full =
             uR"({"componentType":"AutoSizeTextGroupT","componentId":1,"componentAlias":"sizes","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":100.0,"height":null,"child":null}})"_s},
        {.type = u"FromTitleT"_s,
         .palette = uR"({"componentType":"FromTitleT","componentId":null,"componentAlias":null,"title":""})"_s,
         .absent = uR"({"componentType":"FromTitleT","componentId":null,"componentAlias":null,"title":null})"_s,
         .wrongKey = u"title"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"title"_s,
         .rightValue = uR"("基本信息")"_s,
         .full = uR"({"componentType":"FromTitleT","componentId":1,"componentAlias":"section","title":"基本信息"})"_s},
        {.type = u"IconT"_s,
         .palette =
             uR"({"componentType":"IconT","componentId":null,"icon":"insert_emoticon","size":null,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"IconT","componentId":null,"icon":null,"size":null,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":null})"_s,
         .wrongKey = u"semanticLabel"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"size"_s,
         .rightValue = uR"(32.0)"_s,
         .full =
             uR"({"componentType":"IconT","componentId":1,"icon":"search","size":24.0,"color":4294901760,"semanticLabel":"搜索","textDirection":"rtl","componentAlias":"find"})"_s},
        {.type = u"TextFieldT"_s,
         .palette =
             uR"({"componentType":"TextFieldT","componentId":null,"textAlign":null,"textDirection":null,"readOnly":false,"showCursor":null,"autofocus":false,"obscuringCharacter":"•","obscureText":false,"autocorrect":true,"enableSuggestions":true,"maxLines":1,"minLines":null,"expands":false,"maxLength":null,"maxLengthEnforcement":null,"enabled":null,"autoSelectAll":false,"cursorWidth":2.0,"cursorHeight":null,"cursorColor":null,"scrollPadding":{"top":20.0,"right":20.0,"bottom":20.0,"left":20.0},"enableInteractiveSelection":true,"mouseCursor":null,"letterSpacing":null,"fontColor":null,"fontSize":null,"fontWeight":null,"inputBorder":false,"icon":null,"labelText":null,"helperText":null,"hintText":null,"errorText":null,"contentPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"prefixIcon":null,"prefixText":null,"suffixIcon":null,"suffixText":null,"textInputType":null,"data":null,"textAlignVertical":null,"componentAlias":null})"_s,
         .absent =
             uR"({"componentType":"TextFieldT","componentId":null,"textAlign":null,"textDirection":null,"readOnly":null,"showCursor":null,"autofocus":null,"obscuringCharacter":null,"obscureText":null,"autocorrect":null,"enableSuggestions":null,"maxLines":null,"minLines":null,"expands":null,"maxLength":null,"maxLengthEnforcement":null,"enabled":null,"autoSelectAll":null,"cursorWidth":null,"cursorHeight":null,"cursorColor":null,"scrollPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"enableInteractiveSelection":null,"mouseCursor":null,"letterSpacing":null,"fontColor":null,"fontSize":null,"fontWeight":null,"inputBorder":null,"icon":null,"labelText":null,"helperText":null,"hintText":null,"errorText":null,"contentPadding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"prefixIcon":null,"prefixText":null,"suffixIcon":null,"suffixText":null,"textInputType":null,"data":"","textAlignVertical":null,"componentAlias":null})"_s,
         .wrongKey = u"obscureText"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"hintText"_s,
         .rightValue = uR"("请输入")"_s,
         .full =
             uR"({"componentType":"TextFieldT","componentId":1,"textAlign":"end","textDirection":"ltr","readOnly":false,"showCursor":true,"autofocus":false,"obscuringCharacter":"*","obscureText":true,"autocorrect":false,"enableSuggestions":false,"maxLines":1,"minLines":1,"expands":false,"maxLength":20,"maxLengthEnforcement":"enforced","enabled":true,"autoSelectAll":true,"cursorWidth":1.5,"cursorHeight":18.0,"cursorColor":4280391411,"scrollPadding":{"top":20.0,"right":20.0,"bottom":20.0,"left":20.0},"enableInteractiveSelection":true,"mouseCursor":"defer","letterSpacing":1.0,"fontColor":4278190080,"fontSize":15.0,"fontWeight":"w400","inputBorder":true,"icon":{"componentType":"IconT","componentId":2,"icon":"lock","size":null,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":"lockIcon"},"labelText":"密码","helperText":"至少 6 位","hintText":"请输入密码","errorText":null,"contentPadding":{"top":8.0,"right":8.0,"bottom":8.0,"left":8.0},"prefixIcon":null,"prefixText":null,"suffixIcon":{"componentType":"IconT","componentId":3,"icon":"visibility","size":null,"color":null,"semanticLabel":null,"textDirection":null,"componentAlias":null},"suffixText":null,"textInputType":"visiblePassword","data":"","textAlignVertical":"center","componentAlias":"pwd"})"_s},
    };
}

} // namespace

// Runs each parameterised test of the ComponentConformance fixture once for every row, with
// conformanceName supplying the suffix of the test's name. GoogleTest needs those suffixes to be
// unique within the suite, so two rows must not yield the same one. The rows are built while tests
// are being registered, before any test body has run, which is why they hold plain strings and do
// not touch the component type table.
INSTANTIATE_TEST_SUITE_P(Basic, ComponentConformance, ::testing::ValuesIn(basicRows()), conformanceName);

namespace {

// Reads one component from JSON text the way a document would. The text is decoded first, so the
// reader sees the JSON type that was written: 2 arrives as a number and "2" as a string, a
// difference the cases below depend on.
ComponentRef readNode(const QString& doc) {
    // Repeated for every node read, so that each test also works when run alone or in another
    // order. Registration therefore has to tolerate being called many times in one process.
    registerComponentFamilies();
    return Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
}

} // namespace

// Covers the lenient side of the components: a value in an unexpected form is converted where it
// can be and otherwise reads as null, and the node itself is still built. Setting values from
// scripts, tested further down, is strict instead.
TEST(BasicDocuments, KeysReadFromTheirJsonForms) {
    struct Case {
        QString node;
        QString key;
        // The expected value in text form, which lets one table cover integers, doubles, enums,
        // strings and null. "null" stands for a null value, while an empty text stands for an
        // empty string.
        QString readsAs;
    };
    // Integers accept a string of digits but are never rounded or cut: "2" gives 2, while 2.5 and
    // even "3.0" give null. Doubles are wider: "18" gives 18.0 and "Infinity" is a valid size, but
    // "high" gives null. Enum names are case-sensitive, so "Opaque" is refused although "opaque"
    // is the name used in the gesture detector's full document. "bold" is accepted as another name
    // for w700. The last two rows show that missing keys do not take palette values: maxLines is
    // null, not 1.
    const Case cases[] = {
        {uR"({"componentType":"TextT","maxLines":"2"})"_s, u"maxLines"_s, u"2"_s},
        {uR"({"componentType":"TextT","maxLines":2.5})"_s, u"maxLines"_s, u"null"_s},
        {uR"({"componentType":"TextT","maxLines":"3.0"})"_s, u"maxLines"_s, u"null"_s},
        {uR"({"componentType":"TextT","textSize":"18"})"_s, u"textSize"_s, u"18.0"_s},
        {uR"({"componentType":"TextT","maxTextSize":"Infinity"})"_s, u"maxTextSize"_s, u"Infinity"_s},
        {uR"({"componentType":"TextT","fontWeight":"bold"})"_s, u"fontWeight"_s, u"FontWeight.w700"_s},
        {uR"({"componentType":"TextT","fontWeight":"heavy"})"_s, u"fontWeight"_s, u"null"_s},
        {uR"({"componentType":"RaisedButtonT","elevation":"4"})"_s, u"elevation"_s, u"4.0"_s},
        {uR"({"componentType":"RaisedButtonT","elevation":"high"})"_s, u"elevation"_s, u"null"_s},
        {uR"({"componentType":"GestureDetectorT","behavior":"Opaque"})"_s, u"behavior"_s, u"null"_s},
        {uR"({"componentType":"IconT","icon":"no_such_icon"})"_s, u"icon"_s, u"null"_s},
        {uR"({"componentType":"IconT","size":"x"})"_s, u"size"_s, u"null"_s},
        {uR"({"componentType":"TextFieldT"})"_s, u"maxLines"_s, u"null"_s},
        {uR"({"componentType":"TextFieldT"})"_s, u"data"_s, u""_s},
    };
    for (const auto& c : cases) {
        const ComponentRef node = readNode(c.node);
        // An assertion, not an expectation, because the next line dereferences the node. A failed
        // parse ends the test here and prints the document that caused it.
        ASSERT_TRUE(node) << c.node.toStdString();
        // The text form also reveals the stored type: a double prints as "18.0" and an integer as
        // "2", so a size kept as an integer would fail even with the right amount.
        EXPECT_EQ(base::textForm(node->getValue(c.key)), c.readsAs) << c.node.toStdString();
    }
    // Written back: the bold weight by its number, an unbounded size as null, the raised button's events as "".
    const Value text = readNode(uR"({"componentType":"TextT","fontWeight":"bold"})"_s)->toJson();
    // The spelling is not preserved by a round trip: "bold" goes in and "w700" comes out. Code
    // that compares a saved document with its source must expect this.
    EXPECT_EQ(text.get(u"fontWeight").toString(), u"w700"_s);
    // Uses a newly created component rather than a parsed one, so the size comes from the type's
    // own default. JSON has no literal for infinity, which leaves null as the written form.
    EXPECT_TRUE(ComponentTypeTable::create(u"TextT"_s)->toJson().get(u"maxTextSize").isNull());
    const Value raised = readNode(uR"({"componentType":"RaisedButtonT","onPressed":"doIt"})"_s)->toJson();
    // The name "doIt" from the document is dropped on writing. Qt treats a null QString and an
    // empty one as equal, so comparing with QString() matches the written "".
    EXPECT_EQ(raised.get(u"onPressed").toString(), QString());
}

// Setting a key from a script takes a value of exactly the declared type and throws otherwise,
// with none of the conversions a document gets. The events accept null but no number.
TEST(BasicDocuments, ScriptsSetNumbersByCastAndEventsBindNothing) {
    registerComponentFamilies();
    const ComponentRef field = ComponentTypeTable::create(u"TextFieldT"_s);
    // A document may give an integer as a string, as maxLines "2" does above. The same form is an
    // error here.
    EXPECT_THROW(field->setValue(u"maxLength"_s, Value(u"3"_s)), ComponentTypeError);
    EXPECT_THROW(field->setValue(u"cursorWidth"_s, Value(2)), ComponentTypeError) << "an int is no double";
    // The earlier refusal leaves the component usable: the same key now takes a real integer and
    // returns it.
    field->setValue(u"maxLength"_s, Value(3));
    EXPECT_EQ(field->getValue(u"maxLength"_s).toInt(), 3);
    // The type name describes the key, not its current value, so it is available even though this
    // enum is null in a new text field.
    EXPECT_EQ(field->getValueType(u"maxLengthEnforcement"_s), u"MaxLengthEnforcement"_s);

    const ComponentRef raised = ComponentTypeTable::create(u"RaisedButtonT"_s);
    EXPECT_THROW(raised->setValue(u"onPressed"_s, Value(5)), ComponentTypeError);
    // Null is how an event is cleared, and it reads back as null. In the written document the same
    // key appears as "", as the raised button's rows show.
    raised->setValue(u"onPressed"_s, Value());
    EXPECT_TRUE(raised->getValue(u"onPressed"_s).isNull());
    // The raised button reports its events as "FunType", whereas the flat button below reports
    // "function". Callers that compare these names have to handle both.
    EXPECT_EQ(raised->getValueType(u"onLongPress"_s), u"FunType"_s);

    const ComponentRef flat = ComponentTypeTable::create(u"FlatButtonT"_s);
    // The flat button's documents list no event keys at all, yet the component still offers three
    // through this query. Its events therefore have to be looked up by key type and cannot be
    // found from its JSON.
    EXPECT_EQ(flat->getKeyValueType(ComponentKeyType::function).size(), 3u);
    EXPECT_EQ(flat->getValueType(u"onHighlightChanged"_s), u"function"_s);
}
