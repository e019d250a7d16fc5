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

std::vector<ConformanceRow> adminRows() {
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
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Admin, ComponentConformance, ::testing::ValuesIn(adminRows()), conformanceName);

TEST(AdminDocuments, KeyTablesOfEachType) {
    registerComponentFamilies();
    struct Case {
        QString type;
        KeyValueTypes all;
        KeyValueTypes slots;
        KeyValueTypes events;
    };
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
    };
    for (const auto& c : cases) {
        const ComponentRef node = ComponentTypeTable::create(c.type);
        EXPECT_EQ(node->getKeyValueType(ComponentKeyType::all), c.all) << c.type.toStdString();
        EXPECT_EQ(node->getKeyValueType(ComponentKeyType::widget), c.slots) << c.type.toStdString();
        EXPECT_EQ(node->getKeyValueType(ComponentKeyType::function), c.events) << c.type.toStdString();
        EXPECT_EQ(node->getValueType(u"nonsense"_s), QString()) << c.type.toStdString();
    }
}

TEST(AdminDocuments, LoginFieldReadsItsNumbersFromTextAndKeepsPasswordsOutOfDocuments) {
    registerComponentFamilies();
    struct Case {
        QString node;
        QString key;
        QString readsAs;
    };
    const Case cases[] = {
        {uR"({"componentType":"AdminLoginTextFieldT","maxLength":"11"})"_s, u"maxLength"_s, u"11"_s},
        {uR"({"componentType":"AdminLoginTextFieldT","maxLength":11})"_s, u"maxLength"_s, u"11"_s},
        {uR"({"componentType":"AdminLoginTextFieldT","maxLength":"long"})"_s, u"maxLength"_s, u"null"_s},
        {uR"({"componentType":"AdminLoginTextFieldT","data":null})"_s, u"data"_s, u""_s},
    };
    for (const auto& c : cases) {
        const ComponentRef node = Component::parseJson(nullptr, base::jsonDecode(c.node), nullptr, {});
        ASSERT_TRUE(node) << c.node.toStdString();
        EXPECT_EQ(base::textForm(node->getValue(c.key)), c.readsAs) << c.node.toStdString();
    }

    const ComponentRef pwd = Component::parseJson(
        nullptr, base::jsonDecode(uR"({"componentType":"AdminLoginTextFieldT","isInputPwd":true})"_s), nullptr, {});
    pwd->setValue(u"data"_s, Value(u"s3cret"_s));
    EXPECT_EQ(pwd->getValue(u"data"_s).toString(), u"s3cret"_s) << "the sign-in script reads it";
    EXPECT_FALSE(base::jsonEncodeUtf8(pwd->toJson()).contains("s3cret"));
    CloneMap map;
    EXPECT_EQ(pwd->clone(nullptr, {}, -1, map)->getValue(u"data"_s).toString(), u"s3cret"_s);
}
