// The column, line and radar chart documents of the kit charts: conformance rows, the reading rules of their
// keys and what a copy takes over.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// The second series mixes the integer 3 with the fraction 4.5, so reading and writing the data has
// to keep both number forms.
const QString kKitData =
    uR"({"legend":{"data":["A","B"]},"xAxis":{"data":["Mon","Tue"]},"yAxis":{"min":0,"max":100,"interval":20},"series":[{"data":[1,2]},{"data":[3,4.5]}]})"_s;

// Builds the conformance row of one chart type. The axis flag says whether the type has xAxisStep
// and showGridLine; a row built with the wrong flag would expect keys the component does not
// write, or miss ones it does.
ConformanceRow kitRow(const QString& type, bool axis) {
    const QString axisNulls = axis ? uR"(,"xAxisStep":null,"showGridLine":null)"_s : QString();
    // Unset keys are written out as null and not left out, so this one text serves as both the
    // palette form and the absent form.
    const QString empty = uR"({"componentType":")"_s + type +
                          uR"(","componentId":null,"componentAlias":null,"data":null,"barLineWidth":null)"_s +
                          axisNulls + u"}"_s;
    // The wrong and the right value differ in kind alone: barLineWidth takes the double 3.0 and
    // refuses the integer 3.
    return {.type = type,
            .palette = empty,
            .absent = empty,
            .wrongKey = u"barLineWidth"_s,
            .wrongValue = u"3"_s,
            .rightKey = u"barLineWidth"_s,
            .rightValue = u"3.0"_s,
            .full = uR"({"componentType":")"_s + type + uR"(","componentId":5,"componentAlias":"k","data":)"_s +
                    kKitData + uR"(,"barLineWidth":4.5)"_s +
                    (axis ? uR"(,"xAxisStep":2,"showGridLine":true)"_s : QString()) + u"}"_s};
}

// The families are registered before parsing so that the type names can be resolved. This happens
// on each call, so registering again has to be harmless.
ComponentRef readKit(const QString& doc) {
    registerComponentFamilies();
    return Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
}

} // namespace

INSTANTIATE_TEST_SUITE_P(KitCharts, ComponentConformance,
                         ::testing::Values(kitRow(u"LineChartVarnT"_s, true), kitRow(u"BarChartVarnT"_s, true),
                                           kitRow(u"RadarChartVarnT"_s, false)),
                         conformanceName);

TEST(KitChartDocuments, KeysReadFromTheirJsonForms) {
    struct Case {
        QString node;
        QString key;
        QString readsAs;
    };
    const std::vector<Case> cases = {
        {uR"({"componentType":"BarChartVarnT","barLineWidth":"4.5"})"_s, u"barLineWidth"_s, u"4.5"_s},
        {uR"({"componentType":"BarChartVarnT","barLineWidth":4.5})"_s, u"barLineWidth"_s, u"4.5"_s},
        {uR"({"componentType":"LineChartVarnT","barLineWidth":4})"_s, u"barLineWidth"_s, u"4.0"_s},
        {uR"({"componentType":"LineChartVarnT","barLineWidth":"wide"})"_s, u"barLineWidth"_s, u"null"_s},
        {uR"({"componentType":"LineChartVarnT","xAxisStep":"3"})"_s, u"xAxisStep"_s, u"3"_s},
        {uR"({"componentType":"LineChartVarnT","xAxisStep":2.5})"_s, u"xAxisStep"_s, u"null"_s},
        {uR"({"componentType":"BarChartVarnT","xAxisStep":"x"})"_s, u"xAxisStep"_s, u"null"_s},
        {uR"({"componentType":"BarChartVarnT","showGridLine":true})"_s, u"showGridLine"_s, u"true"_s},
        // The radar chart has neither key, whatever its document says.
        {uR"({"componentType":"RadarChartVarnT","xAxisStep":2,"showGridLine":true})"_s, u"xAxisStep"_s, u"null"_s},
    };
    for (const auto& c : cases) {
        const ComponentRef node = readKit(c.node);
        ASSERT_TRUE(node) << c.node.toStdString();
        // The text form shows the kind as well as the value: "4.0" is a double, while "4" would be
        // an integer.
        EXPECT_EQ(base::textForm(node->getValue(c.key)), c.readsAs) << c.node.toStdString();
    }
    // Writing shows that the radar chart dropped both keys while reading: the output has neither,
    // not even as null.
    const ComponentRef radar = readKit(uR"({"componentType":"RadarChartVarnT","xAxisStep":2,"showGridLine":true})"_s);
    EXPECT_EQ(
        base::jsonEncode(radar->toJson()),
        uR"({"componentType":"RadarChartVarnT","componentId":null,"componentAlias":null,"data":null,"barLineWidth":null})"_s);

    // showGridLine is the strict key: the text "true" is not converted and throws, where an
    // unreadable width or step just gives null. The create call relies on readKit having
    // registered the families above.
    const Value bad = base::jsonDecode(uR"({"componentType":"LineChartVarnT","showGridLine":"true"})"_s);
    EXPECT_THROW(ComponentTypeTable::create(u"LineChartVarnT"_s)->fromJson(bad), ComponentTypeError);
}

TEST(KitChartDocuments, ScriptsSetKindsExactlyAndACopyOwnsItsData) {
    const ComponentRef line = readKit(
        uR"({"componentType":"LineChartVarnT","componentId":3,"componentAlias":"src","data":)"_s + kKitData + u"}"_s);
    ASSERT_TRUE(line);
    // A script gets no conversion: the step refuses the double 2.0, although a document may give
    // it as the text "3".
    EXPECT_THROW(line->setValue(u"xAxisStep"_s, Value(2.0)), ComponentTypeError);
    EXPECT_THROW(line->setValue(u"showGridLine"_s, Value(u"true"_s)), ComponentTypeError);
    line->setValue(u"xAxisStep"_s, Value(std::int64_t(2)));
    line->setValue(u"title"_s, Value(u"ignored"_s)); // no such key: nothing stored
    EXPECT_EQ(base::textForm(line->getValue(u"xAxisStep"_s)), u"2"_s);
    // An unknown key is ignored without an error; it reads as null and its type is an empty
    // string.
    EXPECT_TRUE(line->getValue(u"title"_s).isNull());
    EXPECT_EQ(line->getValueType(u"title"_s), QString());
    EXPECT_TRUE(line->getKeyValueType(ComponentKeyType::widget).empty());
    EXPECT_TRUE(line->getKeyValueType(ComponentKeyType::function).empty());

    // A script's data object is stored as it is; a copy gets its own.
    const Value data = base::jsonDecode(kKitData);
    line->setValue(u"data"_s, data);
    // asMap is compared as an object, not by content. That is why the copy further down can be
    // unequal here and still encode to the same JSON.
    EXPECT_EQ(line->getValue(u"data"_s).asMap(), data.asMap());
    CloneMap map;
    const ComponentRef copy = line->clone(nullptr, {}, -1, map);
    EXPECT_NE(copy->getValue(u"data"_s).asMap(), data.asMap());
    EXPECT_EQ(base::jsonEncode(copy->getValue(u"data"_s)), base::jsonEncode(data));
    // The step was set by a script after parsing, so the copy takes the current values and not
    // those of the source document.
    EXPECT_EQ(base::textForm(copy->getValue(u"xAxisStep"_s)), u"2"_s);
    // A copy of a copy is recorded under its first source.
    CloneMap second;
    const ComponentRef copyOfCopy = copy->clone(nullptr, {}, -1, second);
    // The second copy is found under "cpe" plus the first source's id 3, and under that source's
    // alias "src", so a lookup by either name leads to the newest copy.
    EXPECT_EQ(second.get(u"cpe3"_s), copyOfCopy);
    EXPECT_EQ(second.get(u"src"_s), copyOfCopy);
}
