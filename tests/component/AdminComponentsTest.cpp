// The administration family's documents: the conformance rows of every type and the reading rules where they
// differ.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Holds one row for each of the eight types, in the order of the key tables below. palette and
// absent differ where a default exists: AdminLoginTextFieldT has a maxLength of 16 in its palette
// document and null in its absent one. A default seen in the palette therefore must not be
// expected for a key that a document leaves out. The data of that type is an exception, being an
// empty text in both.
std::vector<ConformanceRow> adminRows() {
    // The documents are raw literals, so their quotes need no escaping, but a closing bracket
    // followed by a quote inside the JSON would end the literal early. In the
    // AdminExpansionPanelSelectT rows mainKey and menuKey are stems: with "area" and "table" the
    // sample group carries area_name, and the entries in its table list carry table_name. The full
    // AdminDialogTextFieldT document nests an IconT as its suffix, so that row also depends on a
    // component that is not among these eight types.
    return {
        {.type = u"AdminButtonT"_s,
         .palette = uR"({"componentType":"AdminButtonT","componentId":null,"componentAlias":null,"text":""})"_s,
         .absent = uR"({"componentType":"AdminButtonT","componentId":null,"componentAlias":null,"text":null})"_s,
         .wrongKey = u"text"_s,
         .wrongValue = uR"(5)"_s,
         .rightKey = u"text"_s,
         .rightValue = uR"("提交")"_s,
         .full = uR"({"componentType":"AdminButtonT","componentId":1,"componentAlias":"save","text":"保存"})"_s},
        {.type = u"AdminLoginTextFieldT"_s,
         .palette =
             uR"({"componentType":"AdminLoginTextFieldT","componentId":null,"componentAlias":null,"data":"","maxLength":16,"autoFocus":false,"keyboardType":"text","hintText":"","isInputPwd":false})"_s,
         .absent =
             uR"({"componentType":"AdminLoginTextFieldT","componentId":null,"componentAlias":null,"data":"","maxLength":null,"autoFocus":null,"keyboardType":null,"hintText":null,"isInputPwd":null})"_s,
         .wrongKey = u"data"_s,
         .wrongValue = uR"(null)"_s,
         .rightKey = u"keyboardType"_s,
         .rightValue = uR"("phone")"_s,
         .full =
             uR"({"componentType":"AdminLoginTextFieldT","componentId":1,"componentAlias":"phone","data":"13800000000","maxLength":11,"autoFocus":true,"keyboardType":"phone","hintText":"手机号","isInputPwd":false})"_s},
        {.type = u"AdminDialogTextFieldT"_s,
         .palette =
             uR"({"componentType":"AdminDialogTextFieldT","componentId":null,"componentAlias":null,"data":"","hintText":"输入…","maxLines":1,"height":34.0,"keyboardType":"text","textAlign":"start","readOnly":false,"autofocus":true,"isDense":true,"suffixText":null,"suffix":null,"prefixText":null,"prefix":null,"isDialog":true,"isClear":true,"isMinin":false,"isBorder":false,"autoSelectAll":false})"_s,
         .absent =
             uR"({"componentType":"AdminDialogTextFieldT","componentId":null,"componentAlias":null,"data":null,"hintText":null,"maxLines":null,"height":null,"keyboardType":null,"textAlign":null,"readOnly":null,"autofocus":null,"isDense":null,"suffixText":null,"suffix":null,"prefixText":null,"prefix":null,"isDialog":null,"isClear":null,"isMinin":null,"isBorder":null,"autoSelectAll":null})"_s,
         .wrongKey = u"data"_s,
         .wrongValue = uR"(3)"_s,
         .rightKey = u"textAlign"_s,
         .rightValue = uR"("center")"_s,
         .full =
             uR"({"componentType":"AdminDialogTextFieldT","componentId":1,"componentAlias":"qty","data":"2","hintText":"数量","maxLines":1,"height":40.0,"keyboardType":"decimalNumber","textAlign":"end","readOnly":false,"autofocus":true,"isDense":true,"suffixText":"件","suffix":{"componentType":"IconT","componentId":2,"icon":"star","size":12.0,"color":4294901760,"semanticLabel":null,"textDirection":null,"componentAlias":null},"prefixText":"¥","prefix":null,"isDialog":true,"isClear":true,"isMinin":true,"isBorder":true,"autoSelectAll":true})"_s},
        {.type = u"AdminBottomSelectT"_s,
         .palette =
             uR"({"componentType":"AdminBottomSelectT","componentId":null,"componentAlias":null,"listData":null,"title":"","showKey":"","idKey":"id","selectedId":null,"selectedMap":null,"isMulti":false})"_s,
         .absent =
             uR"({"componentType":"AdminBottomSelectT","componentId":null,"componentAlias":null,"listData":null,"title":null,"showKey":null,"idKey":null,"selectedId":null,"selectedMap":null,"isMulti":null})"_s,
         .wrongKey = u"isMulti"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"selectedId"_s,
         .rightValue = uR"([1,2])"_s,
         .full =
             uR"({"componentType":"AdminBottomSelectT","componentId":1,"componentAlias":"pick","listData":[{"id":1,"name":"A"},{"id":2,"name":"B"}],"title":"门店","showKey":"name","idKey":"id","selectedId":2,"selectedMap":{"id":2,"name":"B"},"isMulti":false})"_s},
        {.type = u"AdminMultiItemT"_s, .palette = uR"({"componentType":"AdminMultiItemT","componentId":null,"componentAlias":null,"listData":null,"nameKey":"","valueKey":"","value":null,"showValue":"","showValueJoin":",","remarkKey":"","multipleSelected":false,"isForm":false,"isLeft":false})"_s, .absent = uR"({"componentType":"AdminMultiItemT","componentId":null,"componentAlias":null,"listData":null,"nameKey":null,"valueKey":null,"value":null,"showValue":null,"showValueJoin":null,"remarkKey":null,"multipleSelected":null,"isForm":null,"isLeft":null})"_s, .wrongKey = u"isForm"_s, .wrongValue = uR"(1)"_s, .rightKey = u"value"_s, .rightValue = uR"([1,"a"])"_s, .full = uR"({"componentType":"AdminMultiItemT","componentId":1,"componentAlias":"opts","listData":[{"id":1,"name":"现金","memo":"找零"},{"id":2,"name":"扫码","memo":""}],"nameKey":"name","valueKey":"id","value":[2],"showValue":"扫码","showValueJoin":"、","remarkKey":"memo","multipleSelected":true,"isForm":true,"isLeft":true})"_s},
        {.type = u"AdminExpansionPanelSelectT"_s,
         .palette =
             uR"({"componentType":"AdminExpansionPanelSelectT","componentId":null,"componentAlias":null,"listData":[{"menu_name":"一区","desk":[{"id":31,"desk_name":"第一个"},{"id":32,"desk_name":"第二个"}]},{"menu_name":"二区","desk":[{"id":34,"desk_name":"第三个"},{"id":36,"desk_name":"第四个"}]},{"menu_name":"三区","desk":[{"id":38,"desk_name":"第五个"},{"id":40,"desk_name":"第六个"}]}],"mainKey":"desk","menuKey":"menu","selectedIdList":null})"_s,
         .absent =
             uR"({"componentType":"AdminExpansionPanelSelectT","componentId":null,"componentAlias":null,"listData":null,"mainKey":null,"menuKey":null,"selectedIdList":null})"_s,
         .wrongKey = u"mainKey"_s,
         .wrongValue = uR"(3)"_s,
         .rightKey = u"selectedIdList"_s,
         .rightValue = uR"([31])"_s,
         .full =
             uR"({"componentType":"AdminExpansionPanelSelectT","componentId":1,"componentAlias":"desks","listData":[{"area_name":"大厅","table":[{"id":1,"table_name":"A1"}]}],"mainKey":"table","menuKey":"area","selectedIdList":[1]})"_s},
        {.type = u"AdminMultiTabsSelectT"_s,
         .palette =
             uR"({"componentType":"AdminMultiTabsSelectT","componentId":null,"componentAlias":null,"listData":null,"title":"","showKey":"name","selectedId":null,"selectedName":null,"extraData":null})"_s,
         .absent =
             uR"({"componentType":"AdminMultiTabsSelectT","componentId":null,"componentAlias":null,"listData":null,"title":null,"showKey":null,"selectedId":null,"selectedName":null,"extraData":null})"_s,
         .wrongKey = u"selectedId"_s,
         .wrongValue = uR"("3")"_s,
         .rightKey = u"selectedName"_s,
         .rightValue = uR"("杭州")"_s,
         .full =
             uR"({"componentType":"AdminMultiTabsSelectT","componentId":1,"componentAlias":"area","listData":[{"id":1,"parent_id":0,"name":"浙江"}],"title":"地区","showKey":"name","selectedId":1,"selectedName":"浙江","extraData":{"id":-1,"name":"全部","child":[]}})"_s},
        {.type = u"AnalysisItemT"_s,
         .palette =
             uR"({"componentType":"AnalysisItemT","componentId":null,"componentAlias":null,"listData":{"name":"昨日营业额","remark":"昨日营业额","image":{"title":"营业金额","value":"30328.46","kpi":[{"title":"日环比","value":"-20.17%"}]}},"isMinWidth":false,"valueAtTop":false,"forcedHideTips":false,"singleDirectionAlign":"start","titleFontSize":null,"titleColor":4278190080,"dataColor":4278190080,"keyColor":4288585374,"backgroundColor":4294440951,"borderLineColor":4293454056})"_s,
         .absent =
             uR"({"componentType":"AnalysisItemT","componentId":null,"componentAlias":null,"listData":null,"isMinWidth":null,"valueAtTop":null,"forcedHideTips":null,"singleDirectionAlign":null,"titleFontSize":null,"titleColor":null,"dataColor":null,"keyColor":null,"backgroundColor":null,"borderLineColor":null})"_s,
         .wrongKey = u"isMinWidth"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"singleDirectionAlign"_s,
         .rightValue = uR"("center")"_s,
         .full =
             uR"({"componentType":"AnalysisItemT","componentId":1,"componentAlias":"sales","listData":{"name":"客单价","image":{"value":"58.2","color":"0xFFFF0000"}},"isMinWidth":true,"valueAtTop":true,"forcedHideTips":true,"singleDirectionAlign":"end","titleFontSize":16.0,"titleColor":4278190335,"dataColor":4278255360,"keyColor":4288585374,"backgroundColor":4294967295,"borderLineColor":4293454056})"_s},
    };
}

} // namespace

// Runs each parameterized test of the suite once for every row. GoogleTest calls adminRows() while
// it registers tests, before a test body has run, so the rows must stay plain data and cannot rely
// on registerComponentFamilies() having been called by a test. The names that conformanceName
// returns must be unique within this instantiation and use only characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Admin, ComponentConformance, ::testing::ValuesIn(adminRows()), conformanceName);

// Creates a bare node of each type and compares three views of its keys: all of them, the child
// slots and the events. In these tables the slots are exactly the entries typed Component and the
// events exactly those typed function, so a new key of either kind has to be entered twice, once
// under all and once in its own view.
TEST(AdminDocuments, KeyTablesOfEachType) {
    // Both tests in this part register for themselves, because GoogleTest can run either alone
    // through a filter. When both run in one process the call is made twice, so it has to bear
    // repetition.
    registerComponentFamilies();
    struct Case {
        QString type;
        // Leaves out componentType, componentId and componentAlias, which each document above
        // carries but which no type lists among its own keys.
        KeyValueTypes all;
        KeyValueTypes slots;
        // Event keys appear here but not in the JSON rows above: AdminButtonT lists onPressed, yet
        // none of its documents has that key.
        KeyValueTypes events;
    };
    // Spelling counts: the login field has autoFocus while the dialog field has autofocus, and the
    // documents above follow the same split. Keys typed dynamic take values of more than one
    // shape; selectedId of AdminBottomSelectT is 2 in one document and [1,2] as another value. In
    // AdminMultiTabsSelectT the key of the same name is typed int, and its row gives the text "3"
    // as the wrong value.
    const Case cases[] = {
        {u"AdminButtonT"_s,
         {{u"text"_s, u"String"_s}, {u"onPressed"_s, u"function"_s}},
         {},
         {{u"onPressed"_s, u"function"_s}}},
        {u"AdminLoginTextFieldT"_s,
         {{u"data"_s, u"String"_s},
          {u"maxLength"_s, u"int"_s},
          {u"autoFocus"_s, u"bool"_s},
          {u"keyboardType"_s, u"TextInputType"_s},
          {u"hintText"_s, u"String"_s},
          {u"isInputPwd"_s, u"bool"_s},
          {u"getVCode"_s, u"function"_s},
          {u"onChanged"_s, u"function"_s}},
         {},
         {{u"getVCode"_s, u"function"_s}, {u"onChanged"_s, u"function"_s}}},
        {u"AdminDialogTextFieldT"_s,
         {{u"data"_s, u"String"_s},
          {u"hintText"_s, u"String"_s},
          {u"maxLines"_s, u"int"_s},
          {u"height"_s, u"double"_s},
          {u"keyboardType"_s, u"TextInputType"_s},
          {u"textAlign"_s, u"TextAlign"_s},
          {u"readOnly"_s, u"bool"_s},
          {u"autofocus"_s, u"bool"_s},
          {u"isDense"_s, u"bool"_s},
          {u"suffixText"_s, u"String"_s},
          {u"suffix"_s, u"Component"_s},
          {u"prefixText"_s, u"String"_s},
          {u"prefix"_s, u"Component"_s},
          {u"isDialog"_s, u"bool"_s},
          {u"isClear"_s, u"bool"_s},
          {u"isMinin"_s, u"bool"_s},
          {u"isBorder"_s, u"bool"_s},
          {u"autoSelectAll"_s, u"bool"_s},
          {u"onChanged"_s, u"function"_s}},
         {{u"suffix"_s, u"Component"_s}, {u"prefix"_s, u"Component"_s}},
         {{u"onChanged"_s, u"function"_s}}},
        {u"AdminBottomSelectT"_s,
         {{u"listData"_s, u"dynamic"_s},
          {u"title"_s, u"String"_s},
          {u"showKey"_s, u"String"_s},
          {u"idKey"_s, u"String"_s},
          {u"selectedId"_s, u"dynamic"_s},
          {u"selectedMap"_s, u"dynamic"_s},
          {u"isMulti"_s, u"bool"_s},
          {u"onSelected"_s, u"function"_s}},
         {},
         {{u"onSelected"_s, u"function"_s}}},
        {u"AdminMultiItemT"_s,
         {{u"listData"_s, u"dynamic"_s},
          {u"nameKey"_s, u"String"_s},
          {u"valueKey"_s, u"String"_s},
          {u"value"_s, u"dynamic"_s},
          {u"showValue"_s, u"String"_s},
          {u"showValueJoin"_s, u"String"_s},
          {u"remarkKey"_s, u"String"_s},
          {u"multipleSelected"_s, u"bool"_s},
          {u"isForm"_s, u"bool"_s},
          {u"isLeft"_s, u"bool"_s},
          {u"onTap"_s, u"function"_s}},
         {},
         {{u"onTap"_s, u"function"_s}}},
        {u"AdminExpansionPanelSelectT"_s,
         {{u"listData"_s, u"dynamic"_s},
          {u"mainKey"_s, u"String"_s},
          {u"menuKey"_s, u"String"_s},
          {u"selectedIdList"_s, u"dynamic"_s},
          {u"onSelected"_s, u"function"_s}},
         {},
         {{u"onSelected"_s, u"function"_s}}},
        {u"AdminMultiTabsSelectT"_s,
         {{u"listData"_s, u"dynamic"_s},
          {u"title"_s, u"String"_s},
          {u"showKey"_s, u"String"_s},
          {u"selectedId"_s, u"int"_s},
          {u"selectedName"_s, u"String"_s},
          {u"extraData"_s, u"dynamic"_s},
          {u"onSelected"_s, u"function"_s}},
         {},
         {{u"onSelected"_s, u"function"_s}}},
        {u"AnalysisItemT"_s,
         {{u"listData"_s, u"dynamic"_s},
          {u"isMinWidth"_s, u"bool"_s},
          {u"valueAtTop"_s, u"bool"_s},
          {u"forcedHideTips"_s, u"bool"_s},
          {u"singleDirectionAlign"_s, u"SingleDirectionAlign"_s},
          {u"titleFontSize"_s, u"double"_s},
          {u"titleColor"_s, u"Color"_s},
          {u"dataColor"_s, u"Color"_s},
          {u"keyColor"_s, u"Color"_s},
          {u"backgroundColor"_s, u"Color"_s},
          {u"borderLineColor"_s, u"Color"_s}},
         {},
         {}},
    };
    for (const auto& c : cases) {
        // The node is used without a null check, so the type has to be registered by now.
        const ComponentRef node = ComponentTypeTable::create(c.type);
        EXPECT_EQ(node->getKeyValueType(ComponentKeyType::all), c.all) << c.type.toStdString();
        // The enumerator says widget, but the entries it selects are typed Component.
        EXPECT_EQ(node->getKeyValueType(ComponentKeyType::widget), c.slots) << c.type.toStdString();
        EXPECT_EQ(node->getKeyValueType(ComponentKeyType::function), c.events) << c.type.toStdString();
        // A key the type does not know gives an empty type name and no failure. QString compares
        // null and empty as equal, so this does not tell the two apart.
        EXPECT_EQ(node->getValueType(u"nonsense"_s), QString()) << c.type.toStdString();
    }
}

// The table parses small documents and checks what a single key reads as, mostly for values of the
// wrong kind. The part after it follows one password through setting, reading, encoding and
// cloning.
TEST(AdminDocuments, InputsReadTheirNumbersFromTextAndKeepPasswordsOutOfDocuments) {
    registerComponentFamilies();
    struct Case {
        QString node;
        QString key;
        // The value in text form, which lets one table hold ints, doubles, texts and nulls. A null
        // shows as null and an empty text as nothing, so the two stay distinct.
        QString readsAs;
    };
    // Numbers may come as text: "11" and 11 both read as 11, and "34" for a double key reads as
    // 34.0. Text that is no number gives null and not the palette default, so "long" does not
    // become 16. The enum key behaves alike: "middle" is no known alignment and reads as null. A
    // null data in the login field becomes an empty text, while the dialog field without data
    // reads null. onFocusChanged is in no key table and reads as null too.
    const Case cases[] = {
        {uR"({"componentType":"AdminLoginTextFieldT","maxLength":"11"})"_s, u"maxLength"_s, u"11"_s},
        {uR"({"componentType":"AdminLoginTextFieldT","maxLength":11})"_s, u"maxLength"_s, u"11"_s},
        {uR"({"componentType":"AdminLoginTextFieldT","maxLength":"long"})"_s, u"maxLength"_s, u"null"_s},
        {uR"({"componentType":"AdminLoginTextFieldT","data":null})"_s, u"data"_s, u""_s},
        {uR"({"componentType":"AdminDialogTextFieldT","maxLines":"3","height":"34"})"_s, u"maxLines"_s, u"3"_s},
        {uR"({"componentType":"AdminDialogTextFieldT","maxLines":"3","height":"34"})"_s, u"height"_s, u"34.0"_s},
        {uR"({"componentType":"AdminDialogTextFieldT","height":"high"})"_s, u"height"_s, u"null"_s},
        {uR"({"componentType":"AdminDialogTextFieldT"})"_s, u"data"_s, u"null"_s},
        {uR"({"componentType":"AdminDialogTextFieldT"})"_s, u"onFocusChanged"_s, u"null"_s},
        {uR"({"componentType":"AnalysisItemT","titleFontSize":"18"})"_s, u"titleFontSize"_s, u"18.0"_s},
        {uR"({"componentType":"AnalysisItemT","titleFontSize":"big"})"_s, u"titleFontSize"_s, u"null"_s},
        {uR"({"componentType":"AnalysisItemT","singleDirectionAlign":"middle"})"_s, u"singleDirectionAlign"_s,
         u"null"_s},
    };
    for (const auto& c : cases) {
        const ComponentRef node = Component::parseJson(nullptr, base::jsonDecode(c.node), nullptr, {});
        // A null node would be dereferenced on the next line. ASSERT leaves the whole test, so the
        // remaining cases and the password part are then not run.
        ASSERT_TRUE(node) << c.node.toStdString();
        EXPECT_EQ(base::textForm(node->getValue(c.key)), c.readsAs) << c.node.toStdString();
    }

    // The flag comes with the document and the password is set afterwards, as if typed in, so the
    // node holds a value that its source document never had.
    const ComponentRef pwd = Component::parseJson(
        nullptr, base::jsonDecode(uR"({"componentType":"AdminLoginTextFieldT","isInputPwd":true})"_s), nullptr, {});
    pwd->setValue(u"data"_s, Value(u"s3cret"_s));
    EXPECT_EQ(pwd->getValue(u"data"_s).toString(), u"s3cret"_s) << "the sign-in script reads it";
    // Searches the whole encoded text and not just the data key, so the password turning up under
    // another name would fail as well. The flag matters here: the full login row above has
    // isInputPwd false and carries its data in the document.
    EXPECT_FALSE(base::jsonEncodeUtf8(pwd->toJson()).contains("s3cret"));
    CloneMap map;
    // The clone has to take the password over from the node itself. A copy made by way of toJson()
    // would lose it, as the check above shows that it is not in there.
    EXPECT_EQ(pwd->clone(nullptr, {}, -1, map)->getValue(u"data"_s).toString(), u"s3cret"_s);
}
