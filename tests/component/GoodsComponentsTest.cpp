// The documents of the permission gate, the goods page frame with its menu and search box, and the category
// selection page: their conformance rows and the reading rules particular to them.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// One row per component type, written as JSON text. In each row, absent carries the palette's keys
// with null for everything after componentType, so palette minus absent shows the type's defaults:
// requestOnlyOnce is false, isGoBack is true, and the search box has none. Function keys such as
// onTap are in no document, though the key tables below list them. The wrong storeId is the text
// "12", which a document may still carry, as the frame's reading test shows.
std::vector<ConformanceRow> goodsRows() {
    return {
        {.type = u"TQBlocPermissionsAdapterT"_s,
         .palette =
             uR"({"componentType":"TQBlocPermissionsAdapterT","componentId":null,"componentAlias":null,"permissionType":"widget","permissionsKey":null,"permissionValue":null,"requestOnlyOnce":false,"child":null})"_s,
         .absent =
             uR"({"componentType":"TQBlocPermissionsAdapterT","componentId":null,"componentAlias":null,"permissionType":null,"permissionsKey":null,"permissionValue":null,"requestOnlyOnce":null,"child":null})"_s,
         .wrongKey = u"requestOnlyOnce"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"permissionType"_s,
         .rightValue = uR"("api")"_s,
         .full =
             uR"({"componentType":"TQBlocPermissionsAdapterT","componentId":1,"componentAlias":"gate","permissionType":"menu","permissionsKey":"/goods","permissionValue":"edit","requestOnlyOnce":true,"child":{"componentType":"AdminButtonT","componentId":2,"componentAlias":"save","text":"保存"}})"_s,
         .writtenOrder = {u"permissionType"_s, u"permissionsKey"_s, u"permissionValue"_s, u"requestOnlyOnce"_s,
                          u"child"_s}},
        {.type = u"TQGoodsStorageT"_s,
         .palette =
             uR"({"componentType":"TQGoodsStorageT","componentId":null,"componentAlias":null,"storeId":null,"type":"goodsSelector","mapListSource":[],"menuChild":null,"searchChild":null,"goodListChild":null})"_s,
         .absent =
             uR"({"componentType":"TQGoodsStorageT","componentId":null,"componentAlias":null,"storeId":null,"type":null,"mapListSource":null,"menuChild":null,"searchChild":null,"goodListChild":null})"_s,
         .wrongKey = u"storeId"_s,
         .wrongValue = uR"("12")"_s,
         .rightKey = u"type"_s,
         .rightValue = uR"("skuSelector")"_s,
         .full =
             uR"({"componentType":"TQGoodsStorageT","componentId":1,"componentAlias":"goods","storeId":12,"type":"retailSeletor","mapListSource":[{"menu_id":1,"menu_name":"饮品"}],"menuChild":{"componentType":"TQCustomMenuViewT","componentId":2,"componentAlias":"menu","vertical":true,"keyMenuId":"menu_id","keyMenuName":"menu_name"},"searchChild":{"componentType":"TQSearcherBoxExT","componentId":3,"componentAlias":"search","text":"","hintText":"搜索商品","readOnly":false},"goodListChild":{"componentType":"AdminButtonT","componentId":4,"componentAlias":null,"text":"列表"}})"_s},
        {.type = u"TQCustomMenuViewT"_s,
         .palette =
             uR"({"componentType":"TQCustomMenuViewT","componentId":null,"componentAlias":null,"vertical":true,"keyMenuId":"menu_id","keyMenuName":"menu_name"})"_s,
         .absent =
             uR"({"componentType":"TQCustomMenuViewT","componentId":null,"componentAlias":null,"vertical":null,"keyMenuId":null,"keyMenuName":null})"_s,
         .wrongKey = u"vertical"_s,
         .wrongValue = uR"("yes")"_s,
         .rightKey = u"keyMenuName"_s,
         .rightValue = uR"("name")"_s,
         .full =
             uR"({"componentType":"TQCustomMenuViewT","componentId":1,"componentAlias":"menu","vertical":false,"keyMenuId":"id","keyMenuName":"name"})"_s},
        {.type = u"TQSearcherBoxExT"_s,
         .palette =
             uR"({"componentType":"TQSearcherBoxExT","componentId":null,"componentAlias":null,"text":null,"hintText":null,"readOnly":null})"_s,
         .absent =
             uR"({"componentType":"TQSearcherBoxExT","componentId":null,"componentAlias":null,"text":null,"hintText":null,"readOnly":null})"_s,
         .wrongKey = u"readOnly"_s,
         .wrongValue = uR"(1)"_s,
         .rightKey = u"text"_s,
         .rightValue = uR"("可乐")"_s,
         .full =
             uR"({"componentType":"TQSearcherBoxExT","componentId":1,"componentAlias":"search","text":"可乐","hintText":"搜索商品","readOnly":true})"_s},
        {.type = u"AdminMenuSelectItemT"_s,
         .palette =
             uR"({"componentType":"AdminMenuSelectItemT","componentId":null,"componentAlias":null,"title":"","searchHintText":"请输入名称","listData":null,"mainKey":"","menuList":null,"menuKey":"","selectedIdList":null,"selectedMapList":null,"isSelectAll":false,"isGoBack":true,"extraChildren":null})"_s,
         .absent =
             uR"({"componentType":"AdminMenuSelectItemT","componentId":null,"componentAlias":null,"title":null,"searchHintText":null,"listData":null,"mainKey":null,"menuList":null,"menuKey":null,"selectedIdList":null,"selectedMapList":null,"isSelectAll":null,"isGoBack":null,"extraChildren":null})"_s,
         .wrongKey = u"title"_s,
         .wrongValue = uR"(3)"_s,
         .rightKey = u"selectedIdList"_s,
         .rightValue = uR"([1,2])"_s,
         .full =
             uR"({"componentType":"AdminMenuSelectItemT","componentId":1,"componentAlias":"pick","title":"选择商品","searchHintText":"搜索","listData":[{"id":1,"goods_name":"可乐","cate":{"cate_name":"饮品"}}],"mainKey":"goods","menuList":[{"id":3,"cate_name":"饮品"}],"menuKey":"cate","selectedIdList":[1],"selectedMapList":[{"id":1,"goods_name":"可乐","cate":{"cate_name":"饮品"}}],"isSelectAll":true,"isGoBack":false,"extraChildren":[{"componentType":"AdminButtonT","componentId":2,"componentAlias":"x","text":"附加"}]})"_s},
    };
}

// Parses one component from JSON text, without a parent. The tests that use it call
// registerComponentFamilies() first and check the result before using it, because the reference
// can be empty.
ComponentRef readDoc(const QString& doc) {
    return Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
}

} // namespace

// Runs the shared conformance tests once per row of goodsRows(), so a new component type of this
// family is covered by adding a row there.
INSTANTIATE_TEST_SUITE_P(Goods, ComponentConformance, ::testing::ValuesIn(goodsRows()), conformanceName);

// Compares three views of a type's keys: all of them, the child slots, and the script functions.
// The slots and events expected here also appear in the full table, with the same value type, so a
// new slot or event belongs in two of the lists.
TEST(GoodsDocuments, KeyTablesOfEachType) {
    registerComponentFamilies();
    struct Case {
        QString type;
        KeyValueTypes all;
        KeyValueTypes slots;
        KeyValueTypes events;
    };
    // The value type is given by name. Enum keys carry the type name of their codec, such as
    // TQGoodsStorageType, while lists and maps such as mapListSource are "dynamic". A single child
    // is "Component" and a row of children "List<Component>". Empty braces mean that the type has
    // no slots or no events.
    const Case cases[] = {
        {u"TQBlocPermissionsAdapterT"_s,
         {{u"permissionType"_s, u"TQBlocPermissionsType"_s},
          {u"permissionsKey"_s, u"String"_s},
          {u"permissionValue"_s, u"String"_s},
          {u"child"_s, u"Component"_s},
          {u"onPermissionAble"_s, u"function"_s},
          {u"onPermissionDisable"_s, u"function"_s},
          {u"requestOnlyOnce"_s, u"bool"_s}},
         {{u"child"_s, u"Component"_s}},
         {{u"onPermissionAble"_s, u"function"_s}, {u"onPermissionDisable"_s, u"function"_s}}},
        {u"TQGoodsStorageT"_s,
         {{u"storeId"_s, u"int"_s},
          {u"type"_s, u"TQGoodsStorageType"_s},
          {u"mapListSource"_s, u"dynamic"_s},
          {u"menuChild"_s, u"Component"_s},
          {u"searchChild"_s, u"Component"_s},
          {u"goodListChild"_s, u"Component"_s}},
         {{u"menuChild"_s, u"Component"_s}, {u"searchChild"_s, u"Component"_s}, {u"goodListChild"_s, u"Component"_s}},
         {}},
        {u"TQCustomMenuViewT"_s,
         {{u"vertical"_s, u"bool"_s}, {u"keyMenuId"_s, u"String"_s}, {u"keyMenuName"_s, u"String"_s}},
         {},
         {}},
        {u"TQSearcherBoxExT"_s,
         {{u"text"_s, u"String"_s},
          {u"hintText"_s, u"String"_s},
          {u"onCamera"_s, u"function"_s},
          {u"readOnly"_s, u"bool"_s},
          {u"onTap"_s, u"function"_s}},
         {},
         {{u"onCamera"_s, u"function"_s}, {u"onTap"_s, u"function"_s}}},
        {u"AdminMenuSelectItemT"_s,
         {{u"title"_s, u"String"_s},
          {u"searchHintText"_s, u"String"_s},
          {u"listData"_s, u"dynamic"_s},
          {u"mainKey"_s, u"String"_s},
          {u"menuList"_s, u"dynamic"_s},
          {u"menuKey"_s, u"String"_s},
          {u"selectedIdList"_s, u"dynamic"_s},
          {u"selectedMapList"_s, u"dynamic"_s},
          {u"isSelectAll"_s, u"bool"_s},
          {u"isGoBack"_s, u"bool"_s},
          {u"extraChildren"_s, u"List<Component>"_s},
          {u"onSelected"_s, u"function"_s}},
         {{u"extraChildren"_s, u"List<Component>"_s}},
         {{u"onSelected"_s, u"function"_s}}},
    };
    for (const Case& c : cases) {
        // Made by type name alone, with no document read, so the tables must be complete on a
        // fresh component.
        const ComponentRef component = ComponentTypeTable::create(c.type);
        // Ends the test at the first unknown type, since the lines below go through the reference.
        ASSERT_TRUE(component) << c.type.toStdString();
        EXPECT_EQ(component->getKeyValueType(ComponentKeyType::all), c.all) << c.type.toStdString();
        // The widget view holds the keys that take components: three for the goods frame, none for
        // the menu or the search box.
        EXPECT_EQ(component->getKeyValueType(ComponentKeyType::widget), c.slots) << c.type.toStdString();
        EXPECT_EQ(component->getKeyValueType(ComponentKeyType::function), c.events) << c.type.toStdString();
    }
}

// Reads a permission kind and writes it back. A name that is not known is dropped on reading, so
// it comes out as null and not as the text that was given.
TEST(GoodsDocuments, PermissionKindsReadByName) {
    registerComponentFamilies();
    // Both members are JSON text, quotes included, so that null can be told from the word "null".
    struct Case {
        QString json;
        QString written;
    };
    // Names are matched by exact case: "widget" is a kind, as the palette document shows, but
    // "Widget" reads as none. The empty string also reads as none.
    const Case cases[] = {{uR"("menu")"_s, uR"("menu")"_s},
                          {uR"("api")"_s, uR"("api")"_s},
                          {uR"("Widget")"_s, u"null"_s},
                          {uR"("")"_s, u"null"_s}};
    for (const Case& c : cases) {
        // The case is pasted in as the value of permissionType, which makes
        // {"componentType":"TQBlocPermissionsAdapterT","permissionType":"menu"} for the first one.
        // The other keys are left out.
        const ComponentRef gate =
            readDoc(uR"({"componentType":"TQBlocPermissionsAdapterT","permissionType":)"_s + c.json + u"}"_s);
        ASSERT_TRUE(gate);
        EXPECT_EQ(base::jsonEncode(gate->toJson().get(u"permissionType")), c.written) << c.json.toStdString();
    }
}

// Two lenient readings side by side: the store id takes a number or the text of one, while the
// kind takes nothing but an exact name. Neither makes the parse fail; what cannot be read becomes
// null.
TEST(GoodsDocuments, TheFrameReadsItsStoreIdFromTextAndItsKindByName) {
    registerComponentFamilies();
    struct Case {
        QString storeId;
        QString type;
        QString written;
    };
    // The text "12" and the number 12 both end as the number 12, so writing a document back can
    // change the form of its store id. Kinds are compared letter for letter: "retailSeletor" is
    // kept, while "retailSelector", one letter longer, gives null.
    const Case cases[] = {
        {uR"("12")"_s, uR"("retailSeletor")"_s, uR"({"storeId":12,"type":"retailSeletor"})"_s},
        {u"12"_s, uR"("skuSelector")"_s, uR"({"storeId":12,"type":"skuSelector"})"_s},
        // Only whole numbers are store ids; a kind outside the three is none.
        {u"12.5"_s, uR"("retailSelector")"_s, uR"({"storeId":null,"type":null})"_s},
        {uR"("abc")"_s, uR"("")"_s, uR"({"storeId":null,"type":null})"_s},
    };
    for (const Case& c : cases) {
        // Both values are JSON text and go in unquoted, so a case must bring its own quotes where
        // it means a string.
        const ComponentRef frame = readDoc(uR"({"componentType":"TQGoodsStorageT","storeId":)"_s + c.storeId +
                                           uR"(,"type":)"_s + c.type + u"}"_s);
        ASSERT_TRUE(frame);
        const Value json = frame->toJson();
        // Picks the two keys under test out of the whole written component, so that the expected
        // text stays short and does not change when the frame gains a key.
        const Value picked =
            Value::map({{Value(u"storeId"_s), json.get(u"storeId")}, {Value(u"type"_s), json.get(u"type")}});
        EXPECT_EQ(base::jsonEncode(picked), c.written) << c.storeId.toStdString();
    }
}
