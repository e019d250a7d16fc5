// The card and item documents: the conformance rows of every type and the reading rules where they differ.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// Each row holds three JSON forms of one type. In palette the type's starting values are filled
// in, absent has the same keys without them, and full is a node with values of its own. WCardT,
// for example, has the radius 8.0 in palette and null in absent. Not every key falls back to null:
// padding and margin of the two card types become four zeros, and the text of WItemTextFieldT
// becomes an empty string. A key added to a type belongs in each of the three forms.
std::vector<ConformanceRow> cardRows() {
    return {
        {.type = u"WItemT"_s,
         .palette =
             uR"({"componentType":"WItemT","componentId":null,"componentAlias":null,"leading":null,"childKey":null,"childValue":null,"action":null,"tooltip":null,"indent":0.0,"endIndent":0.0,"itemHeight":null,"borderColor":null,"errorBorderWidth":0.0,"inkWell":null})"_s,
         .absent =
             uR"({"componentType":"WItemT","componentId":null,"componentAlias":null,"leading":null,"childKey":null,"childValue":null,"action":null,"tooltip":null,"indent":null,"endIndent":null,"itemHeight":null,"borderColor":null,"errorBorderWidth":null,"inkWell":null})"_s,
         .wrongKey = u"indent"_s,
         .wrongValue = uR"(12)"_s,
         .rightKey = u"tooltip"_s,
         .rightValue = uR"("帮助")"_s,
         .full =
             uR"({"componentType":"WItemT","componentId":1,"componentAlias":"row","leading":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"lead","width":24.0,"height":24.0,"child":null},"childKey":{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":60.0,"height":20.0,"child":null},"childValue":null,"action":{"componentType":"SizedBoxT","componentId":4,"componentAlias":null,"width":20.0,"height":20.0,"child":null},"tooltip":"说明","indent":16.0,"endIndent":8.0,"itemHeight":56.0,"borderColor":4280391411,"errorBorderWidth":1.0,"inkWell":true})"_s},
        {.type = u"WItemKeyValueT"_s,
         .palette =
             uR"({"componentType":"WItemKeyValueT","componentId":null,"componentAlias":null,"title":"通用条目","remark":"","titleShowType":"nomal","leading":null,"childValue":null,"action":null,"tooltip":null,"borderColor":null,"errorBorderWidth":0.0,"indent":0.0,"endIndent":0.0,"itemHeight":null,"inkWell":null})"_s,
         .absent =
             uR"({"componentType":"WItemKeyValueT","componentId":null,"componentAlias":null,"title":null,"remark":null,"titleShowType":null,"leading":null,"childValue":null,"action":null,"tooltip":null,"borderColor":null,"errorBorderWidth":null,"indent":null,"endIndent":null,"itemHeight":null,"inkWell":null})"_s,
         .wrongKey = u"titleShowType"_s,
         .wrongValue = uR"(2)"_s,
         .rightKey = u"titleShowType"_s,
         .rightValue = uR"("head")"_s,
         .full =
             uR"({"componentType":"WItemKeyValueT","componentId":1,"componentAlias":"kv","title":"门店","remark":"所属门店","titleShowType":"subtitle","leading":null,"childValue":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"value","width":80.0,"height":20.0,"child":null},"action":null,"tooltip":"选择门店","borderColor":4278190080,"errorBorderWidth":0.0,"indent":12.0,"endIndent":12.0,"itemHeight":null,"inkWell":false})"_s},
        {.type = u"WItemTextT"_s,
         .palette =
             uR"({"componentType":"WItemTextT","componentId":null,"componentAlias":null,"title":"文本条目","remark":"","text":"","hintText":"","textColor":null,"textSize":null,"fontWeight":null,"validate":false,"titleShowType":"nomal","leading":null,"action":null,"tooltip":null,"borderColor":null,"errorBorderWidth":0.0,"indent":0.0,"endIndent":0.0,"itemHeight":null,"inkWell":null})"_s,
         .absent =
             uR"({"componentType":"WItemTextT","componentId":null,"componentAlias":null,"title":null,"remark":null,"text":null,"hintText":null,"textColor":null,"textSize":null,"fontWeight":null,"validate":null,"titleShowType":null,"leading":null,"action":null,"tooltip":null,"borderColor":null,"errorBorderWidth":null,"indent":null,"endIndent":null,"itemHeight":null,"inkWell":null})"_s,
         .wrongKey = u"validate"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"text"_s,
         .rightValue = uR"("已付款")"_s,
         .full =
             uR"({"componentType":"WItemTextT","componentId":1,"componentAlias":"state","title":"状态","remark":"订单状态","text":"已付款","hintText":"未知","textColor":4294901760,"textSize":16.0,"fontWeight":"w700","validate":true,"titleShowType":"head","leading":null,"action":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"go","width":20.0,"height":20.0,"child":null},"tooltip":null,"borderColor":null,"errorBorderWidth":1.0,"indent":4.0,"endIndent":4.0,"itemHeight":40.0,"inkWell":true})"_s},
        {.type = u"WCardT"_s,
         .palette =
             uR"({"componentType":"WCardT","componentId":null,"componentAlias":null,"child":null,"color":null,"elevation":0.0,"radius":8.0,"padding":{"top":8.0,"right":8.0,"bottom":8.0,"left":8.0},"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0}})"_s,
         .absent =
             uR"({"componentType":"WCardT","componentId":null,"componentAlias":null,"child":null,"color":null,"elevation":null,"radius":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0}})"_s,
         .wrongKey = u"radius"_s,
         .wrongValue = uR"("round")"_s,
         .rightKey = u"elevation"_s,
         .rightValue = uR"(4.0)"_s,
         .full =
             uR"({"componentType":"WCardT","componentId":1,"componentAlias":"card","child":{"componentType":"SizedBoxT","componentId":2,"componentAlias":"body","width":100.0,"height":40.0,"child":null},"color":4294967295,"elevation":2.0,"radius":12.0,"padding":{"top":4.0,"right":8.0,"bottom":4.0,"left":8.0},"margin":{"top":0.0,"right":0.0,"bottom":12.0,"left":0.0}})"_s},
        {.type = u"WCardGroupT"_s,
         .palette =
             uR"({"componentType":"WCardGroupT","componentId":null,"componentAlias":null,"title":"分组框","children":null,"leading":null,"action":null,"tooltip":null,"expanded":true,"radius":8.0,"elevation":0.0,"color":null,"horizontalLineColor":null,"padding":{"top":0.0,"right":8.0,"bottom":0.0,"left":8.0},"margin":{"top":0.0,"right":0.0,"bottom":12.0,"left":0.0},"mainAxisAlignment":"start","mainAxisSize":"max","crossAxisAlignment":"center"})"_s,
         .absent =
             uR"({"componentType":"WCardGroupT","componentId":null,"componentAlias":null,"title":null,"children":null,"leading":null,"action":null,"tooltip":null,"expanded":null,"radius":null,"elevation":null,"color":null,"horizontalLineColor":null,"padding":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"margin":{"top":0.0,"right":0.0,"bottom":0.0,"left":0.0},"mainAxisAlignment":null,"mainAxisSize":null,"crossAxisAlignment":null})"_s,
         .wrongKey = u"expanded"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"expanded"_s,
         .rightValue = uR"(false)"_s,
         .full =
             uR"({"componentType":"WCardGroupT","componentId":1,"componentAlias":"group","title":"收货信息","children":[{"componentType":"SizedBoxT","componentId":2,"componentAlias":"a","width":null,"height":40.0,"child":null},{"componentType":"SizedBoxT","componentId":3,"componentAlias":null,"width":null,"height":30.0,"child":null}],"leading":null,"action":{"componentType":"SizedBoxT","componentId":4,"componentAlias":"edit","width":20.0,"height":20.0,"child":null},"tooltip":"地址","expanded":false,"radius":4.0,"elevation":1.0,"color":4294967295,"horizontalLineColor":4278190080,"padding":{"top":0.0,"right":8.0,"bottom":0.0,"left":8.0},"margin":{"top":0.0,"right":0.0,"bottom":12.0,"left":0.0},"mainAxisAlignment":"center","mainAxisSize":"min","crossAxisAlignment":"stretch"})"_s},
        {.type = u"WItemSwichT"_s,
         .palette =
             uR"({"componentType":"WItemSwichT","componentId":null,"componentAlias":null,"title":"开关条目","remark":"","value":false,"titleShowType":"nomal","leading":null,"action":null,"tooltip":null,"borderColor":null,"errorBorderWidth":0.0,"indent":0.0,"endIndent":0.0,"itemHeight":null,"inkWell":null})"_s,
         .absent =
             uR"({"componentType":"WItemSwichT","componentId":null,"componentAlias":null,"title":null,"remark":null,"value":null,"titleShowType":null,"leading":null,"action":null,"tooltip":null,"borderColor":null,"errorBorderWidth":null,"indent":null,"endIndent":null,"itemHeight":null,"inkWell":null})"_s,
         .wrongKey = u"value"_s,
         .wrongValue = uR"("on")"_s,
         .rightKey = u"value"_s,
         .rightValue = uR"(true)"_s,
         .full =
             uR"({"componentType":"WItemSwichT","componentId":1,"componentAlias":"notify","title":"消息通知","remark":"新订单提醒","value":true,"titleShowType":"subtitle","leading":{"componentType":"SizedBoxT","componentId":2,"componentAlias":null,"width":24.0,"height":24.0,"child":null},"action":null,"tooltip":"开启后提醒","borderColor":4278190080,"errorBorderWidth":1.0,"indent":8.0,"endIndent":8.0,"itemHeight":56.0,"inkWell":false})"_s},
        {.type = u"WItemActionButtonT"_s,
         .palette =
             uR"({"componentType":"WItemActionButtonT","componentId":null,"componentAlias":null,"text":null,"iconData":null,"actionType":"suffixAction","color":null,"size":null})"_s,
         .absent =
             uR"({"componentType":"WItemActionButtonT","componentId":null,"componentAlias":null,"text":null,"iconData":null,"actionType":null,"color":null,"size":null})"_s,
         .wrongKey = u"size"_s,
         .wrongValue = uR"(20)"_s,
         .rightKey = u"actionType"_s,
         .rightValue = uR"("prefixAction")"_s,
         .full =
             uR"({"componentType":"WItemActionButtonT","componentId":1,"componentAlias":"edit","text":"编辑","iconData":"edit","actionType":"prefixAction","color":4280391411,"size":20.0})"_s},
        {.type = u"WItemValuesT"_s, .palette = uR"({"componentType":"WItemValuesT","componentId":null,"componentAlias":null,"title":"数组标签条目","remark":"","values":null,"valueKey":null,"hintText":"","itemValuesShowType":"label","separatorText":"","wrapLayout":false,"validate":false,"leading":null,"action":null,"tooltip":null,"borderColor":null,"indent":0.0,"endIndent":0.0,"itemHeight":null,"inkWell":null})"_s, .absent = uR"({"componentType":"WItemValuesT","componentId":null,"componentAlias":null,"title":null,"remark":null,"values":null,"valueKey":null,"hintText":null,"itemValuesShowType":null,"separatorText":null,"wrapLayout":null,"validate":null,"leading":null,"action":null,"tooltip":null,"borderColor":null,"indent":null,"endIndent":null,"itemHeight":null,"inkWell":null})"_s, .wrongKey = u"wrapLayout"_s, .wrongValue = uR"("yes")"_s, .rightKey = u"values"_s, .rightValue = uR"(["A",{"name":"B"},3])"_s, .full = uR"({"componentType":"WItemValuesT","componentId":1,"componentAlias":"tags","title":"标签","remark":"","values":[{"name":"新品"},"热卖",1,2.5,true,null],"valueKey":"name","hintText":"-","itemValuesShowType":"text","separatorText":"、","wrapLayout":true,"validate":true,"leading":null,"action":null,"tooltip":"商品标签","borderColor":null,"indent":4.0,"endIndent":4.0,"itemHeight":null,"inkWell":true})"_s},
        {.type = u"WItemCheckBoxT"_s,
         .palette =
             uR"({"componentType":"WItemCheckBoxT","componentId":null,"componentAlias":null,"title":"","remark":"","values":[],"checkedValue":null,"displayKey":null,"checkKey":null,"singleCheck":false,"wrapLayout":false,"validate":false,"leading":null,"action":null,"tooltip":null,"borderColor":null,"indent":0.0,"endIndent":0.0,"itemHeight":null,"inkWell":null})"_s,
         .absent =
             uR"({"componentType":"WItemCheckBoxT","componentId":null,"componentAlias":null,"title":null,"remark":null,"values":null,"checkedValue":null,"displayKey":null,"checkKey":null,"singleCheck":null,"wrapLayout":null,"validate":null,"leading":null,"action":null,"tooltip":null,"borderColor":null,"indent":null,"endIndent":null,"itemHeight":null,"inkWell":null})"_s,
         .wrongKey = u"singleCheck"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"checkedValue"_s,
         .rightValue = uR"(["A"])"_s,
         .full =
             uR"({"componentType":"WItemCheckBoxT","componentId":1,"componentAlias":"pay","title":"支付方式","remark":"可多选","values":[{"id":1,"name":"现金"},{"id":2,"name":"微信"}],"checkedValue":[{"id":2}],"displayKey":"name","checkKey":"id","singleCheck":false,"wrapLayout":true,"validate":true,"leading":null,"action":null,"tooltip":null,"borderColor":4278190080,"indent":0.0,"endIndent":8.0,"itemHeight":null,"inkWell":null})"_s},
        {.type = u"WItemTextFieldT"_s,
         .palette =
             uR"({"componentType":"WItemTextFieldT","componentId":null,"componentAlias":null,"title":"输入框条目","remark":"","tooltip":null,"text":"","hintText":null,"suffixText":null,"maxLength":null,"maxLines":1,"readOnly":false,"textInputType":null,"autoSelectAll":false,"itemHeight":null,"indent":0.0,"endIndent":0.0,"leading":null,"action":null,"borderColor":null})"_s,
         .absent =
             uR"({"componentType":"WItemTextFieldT","componentId":null,"componentAlias":null,"title":null,"remark":null,"tooltip":null,"text":"","hintText":null,"suffixText":null,"maxLength":null,"maxLines":null,"readOnly":null,"textInputType":null,"autoSelectAll":null,"itemHeight":null,"indent":null,"endIndent":null,"leading":null,"action":null,"borderColor":null})"_s,
         .wrongKey = u"text"_s,
         .wrongValue = uR"(null)"_s,
         .rightKey = u"text"_s,
         .rightValue = uR"("13800000000")"_s,
         .full =
             uR"({"componentType":"WItemTextFieldT","componentId":1,"componentAlias":"phone","title":"手机号","remark":"必填","tooltip":"用于接收短信","text":"138","hintText":"请输入","suffixText":"号","maxLength":11,"maxLines":1,"readOnly":false,"textInputType":"phone","autoSelectAll":true,"itemHeight":56.0,"indent":8.0,"endIndent":8.0,"leading":null,"action":{"componentType":"WItemActionButtonT","componentId":2,"componentAlias":"send","text":"发送","iconData":null,"actionType":"suffixAction","color":null,"size":null},"borderColor":null})"_s},
    };
}

// The families are registered on each call, so a test can use this without any preparation, and
// the loop over the cases below relies on repeated registration doing no harm. The node is read on
// its own, with null for both pointer arguments. Callers assert the returned reference before they
// use it.
ComponentRef readCardNode(const QString& doc) {
    registerComponentFamilies();
    return Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
}

} // namespace

// Each of the ten rows becomes a separate instance of the suite, named through conformanceName, so
// a failure points to its type. Several wrong values are near misses: the integer 12 for the
// indent of WItemT, 20 for the size of the action button, 1 for the expanded flag of the group.
// For the text of WItemTextFieldT the wrong value is null, in keeping with its absent form, which
// is an empty string.
INSTANTIATE_TEST_SUITE_P(Card, ComponentConformance, ::testing::ValuesIn(cardRows()), conformanceName);

// Reading a document is more lenient than the wrong values in the rows suggest: the integer 12 is
// listed there as wrong for an indent, while here a radius of 12 is read and written as 12.0. A
// number may also come as text, so "8.5" becomes 8.5, but "tall" is no number and becomes null.
// Names outside a key's own set become null as well.
TEST(CardDocuments, NumbersAndTitleStylesReadFromTheirJsonForms) {
    // expected is the encoded JSON of the one key, so a text carries its quotes and null stands
    // without them. The same word can differ by key: "bold" is unknown as a titleShowType and
    // gives null, while as a fontWeight it is accepted and written back in its standard form,
    // "w700". An icon name that is not known is treated like an unknown style.
    struct Case {
        QString node;
        QString key;
        QString expected;
    } cases[] = {
        {uR"({"componentType":"WCardT","radius":12})"_s, u"radius"_s, u"12.0"_s},
        {uR"({"componentType":"WCardGroupT","radius":8})"_s, u"radius"_s, u"8.0"_s},
        {uR"({"componentType":"WItemT","indent":"8.5"})"_s, u"indent"_s, u"8.5"_s},
        {uR"({"componentType":"WItemT","itemHeight":"tall"})"_s, u"itemHeight"_s, u"null"_s},
        {uR"({"componentType":"WItemKeyValueT","titleShowType":"bold"})"_s, u"titleShowType"_s, u"null"_s},
        {uR"({"componentType":"WItemTextT","titleShowType":"subtitle"})"_s, u"titleShowType"_s, u"\"subtitle\""_s},
        {uR"({"componentType":"WItemTextT","fontWeight":"bold"})"_s, u"fontWeight"_s, u"\"w700\""_s},
        {uR"({"componentType":"WCardGroupT","mainAxisSize":"tight"})"_s, u"mainAxisSize"_s, u"null"_s},
        {uR"({"componentType":"WItemActionButtonT","actionType":"middle"})"_s, u"actionType"_s, u"null"_s},
        {uR"({"componentType":"WItemActionButtonT","iconData":"no_such_icon"})"_s, u"iconData"_s, u"null"_s},
    };
    for (const Case& c : cases) {
        ComponentRef node = readCardNode(c.node);
        // A value that cannot be read costs only that value: the node itself still has to come
        // out, even for "tall" or "no_such_icon". The check stops the test because the next line
        // goes through the reference.
        ASSERT_TRUE(node) << c.node.toStdString();
        // The comparison goes through toJson() and the encoder, so it covers both ways at once:
        // how the value is read from the document and how it is written back. A whole number has
        // to keep its fraction, which is why 8 is expected as 8.0 and not as 8.
        EXPECT_EQ(base::jsonEncode(node->toJson().get(c.key)), c.expected) << c.node.toStdString();
    }
}

// The widget keys are the slots that hold other components, and the function keys are the events a
// script can bind. Both lists are compared in order, so a key that is missing, added or moved
// fails the case. A new slot or event therefore has to be entered here at the place where its type
// lists it.
TEST(CardDocuments, SlotAndEventKeysOfEachType) {
    // An empty list is a real expectation and not a gap: WCardT has no event at all, and
    // WItemActionButtonT has no slot. In WCardGroupT the list of children counts as a widget key
    // just like the single slots leading and action.
    struct Case {
        QString type;
        QStringList widget;
        QStringList function;
    } cases[] = {
        {u"WItemT"_s, {u"leading"_s, u"childKey"_s, u"childValue"_s, u"action"_s}, {u"onTap"_s}},
        {u"WItemKeyValueT"_s, {u"leading"_s, u"childValue"_s, u"action"_s}, {u"onTap"_s}},
        {u"WItemTextT"_s, {u"leading"_s, u"action"_s}, {u"onTap"_s}},
        {u"WCardT"_s, {u"child"_s}, {}},
        {u"WCardGroupT"_s, {u"children"_s, u"leading"_s, u"action"_s}, {u"onTap"_s}},
        {u"WItemSwichT"_s, {u"leading"_s, u"action"_s}, {u"onChanged"_s, u"onTap"_s}},
        {u"WItemActionButtonT"_s, {}, {u"onTap"_s}},
        {u"WItemValuesT"_s, {u"leading"_s, u"action"_s}, {u"onTap"_s}},
        {u"WItemCheckBoxT"_s, {u"leading"_s, u"action"_s}, {u"onChanged"_s, u"onTap"_s}},
        {u"WItemTextFieldT"_s,
         {u"leading"_s, u"action"_s},
         {u"onChanged"_s, u"onEditingComplete"_s, u"onFocusChanged"_s, u"onTap"_s}},
    };
    registerComponentFamilies();
    for (const Case& c : cases) {
        // The node comes from the type table and not from a document, so the keys belong to the
        // type and do not depend on which slots are filled. The registration before the loop is
        // needed for create() to know these types.
        ComponentRef node = ComponentTypeTable::create(c.type);
        ASSERT_TRUE(node) << c.type.toStdString();
        QStringList widget, function;
        // Each entry pairs a key with its value type. The names alone are collected here, so a
        // slot that changed from a single component to a list would pass this test; the type
        // conformance rows above show the forms of the values.
        for (const auto& [key, type] : node->getKeyValueType(ComponentKeyType::widget))
            widget << key;
        for (const auto& [key, type] : node->getKeyValueType(ComponentKeyType::function))
            function << key;
        // The type is added to the message because the loop goes on after a failed comparison, and
        // one run can then report several types.
        EXPECT_EQ(widget, c.widget) << c.type.toStdString();
        EXPECT_EQ(function, c.function) << c.type.toStdString();
    }
}

// The test covers three kinds of input: a list with something other than components in it, null,
// and an empty list. The first two are refused with an exception, the last is accepted and clears
// the group.
TEST(CardDocuments, GroupChildrenTakeOnlyListsOfComponents) {
    ComponentRef group = readCardNode(
        uR"({"componentType":"WCardGroupT","componentId":1,"children":[{"componentType":"SizedBoxT","componentId":2}]})"_s);
    ASSERT_TRUE(group);
    // The children are kept as encoded text, a snapshot that later changes to the group cannot
    // reach. It holds the one SizedBoxT with the id 2, so a group that lost or replaced its child
    // during a refused call would give a different text.
    const QString before = base::jsonEncode(group->toJson().get(u"children"_s));
    // The value has the right outer form, a list, but its entry is a text and not a component. The
    // entries have to be checked before the old children are let go, or the comparison two lines
    // down would find the group emptied.
    EXPECT_ANY_THROW(group->setValue(u"children"_s, Value::list({Value(u"text"_s)})));
    // Null is refused here, although null is what a group without children reads and writes. A
    // value taken from getValue on an empty group can therefore not simply be set again; an empty
    // list is the way to clear the children.
    EXPECT_ANY_THROW(group->setValue(u"children"_s, Value()));
    EXPECT_EQ(base::jsonEncode(group->toJson().get(u"children"_s)), before) << "a refused value keeps the children";

    // This comes after the comparison with the snapshot, since it really does remove the child.
    // The accepted empty list leaves no trace of its own in the document: it is written as null,
    // the same as for a group that was given no children.
    group->setValue(u"children"_s, Value::list());
    EXPECT_TRUE(group->toJson().get(u"children"_s).isNull()) << "an empty list is written as null";
    // A group fresh from the type table answers null through getValue too, so code that walks the
    // children has to expect null and not an empty list.
    EXPECT_TRUE(ComponentTypeTable::create(u"WCardGroupT"_s)->getValue(u"children"_s).isNull());
}
