// The bar, line and pie chart documents: conformance rows, the number and enumeration reading rules, the script
// setters' type checks and the document that a copy shares.
#include "ComponentConformance.h"

#include "base/Json.h"
#include "base/TextForm.h"
#include "component/ComponentFamilies.h"
#include "component/enum/EnumKeyCodec.h"
#include "component/widget/BarChartsT.h"
#include "component/widget/LineChartsT.h"
#include "component/widget/PieChartsT.h"
#include "engine/ComponentTypeError.h"
#include "engine/ComponentTypeTable.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace {

// A single "chart" member without its enclosing braces, so it is only valid once pasted into an
// object, as cartesianSample does. It holds one series of four points. The dates go from
// 2020-09-16 straight to 2020-09-18, a gap that a chart must not fill with a day of its own.
const QString kSampleChart =
    uR"("chart":[{"name":"测试店","wire":[{"x":"2020-09-15","y":25.0},{"x":"2020-09-16","y":28.0},{"x":"2020-09-18","y":25.0},{"x":"2020-09-19","y":27.0}]}])"_s;

// Completes the fragment above into a whole list document with a range, a title and axis names.
// The upper bound comes in as JSON text because the bar sample spells it 30.0 and the line sample
// 30, a difference that a double argument would lose. The text is pasted in unquoted, so it must
// be valid JSON by itself.
QString cartesianSample(const QString& max) {
    return uR"({"min":0,"max":)"_s + max + uR"(,"title":"测试","x_value":"时间","y_value":"数量",)"_s + kSampleChart +
           u"}"_s;
}

// Builds one conformance row per chart type. In each row the absent text has the same keys as the
// palette, in the same order, with null for all but componentType. A new descriptor key therefore
// has to go into both texts, and for the pie also into the full text, which is written out whole.
std::vector<ConformanceRow> chartRows() {
    // Three keys here have no counterpart in the line text: columnSpacing, selectionSettingsBool
    // and unselectedOpacity. Sizes are spelled with a fraction, 300.0 and not 300, because the
    // plain 300 serves below as the wrong kind of value for height.
    const QString barPalette =
        uR"({"componentType":"BarChartsT","componentId":null,"componentAlias":null,"listData":)"_s +
        cartesianSample(u"30.0"_s) +
        uR"(,"height":300.0,"width":300.0,"isNumberType":false,"columnWidth":0.8,"columnSpacing":0.2,"labelFormatY":"","tooltipBehaviorBool":true,"legendBool":true,"legendPosition":"bottom","legendItemOverflowMode":"wrap","trackballBehaviorBool":false,"trackballLineType":"none","activationMode":"none","trackballDisplayMode":"none","interactiveTooltipBool":false,"shouldAlwaysShowBool":false,"edgeLabelPlacementX":"shift","edgeLabelPlacementY":"shift","axisLabelIntersectActionX":"rotate45","zoomMode":"x","enableMouseWheelZooming":false,"dataLabelSettingsBool":false,"useSeriesColorBool":true,"chartDataLabelAlignment":"top","placeLabelsNearAxisLineXBool":true,"crossesAtX":null,"selectionSettingsBool":false,"unselectedOpacity":0.5,"isInversedX":false,"isInversedY":false})"_s;
    // Has two keys that the bar text lacks, placeLabelsNearAxisLineYBool and crossesAtY. Shared
    // keys may still differ in value: columnWidth is 2.0 here and 0.8 for the bar, and the
    // trackball settings name real modes instead of "none".
    const QString linePalette =
        uR"({"componentType":"LineChartsT","componentId":null,"componentAlias":null,"listData":)"_s +
        cartesianSample(u"30"_s) +
        uR"(,"height":300.0,"width":300.0,"isNumberType":false,"columnWidth":2.0,"labelFormatY":"","tooltipBehaviorBool":true,"legendBool":true,"legendPosition":"bottom","legendItemOverflowMode":"wrap","trackballBehaviorBool":false,"trackballLineType":"vertical","activationMode":"singleTap","trackballDisplayMode":"floatAllPoints","interactiveTooltipBool":true,"shouldAlwaysShowBool":false,"edgeLabelPlacementX":"shift","edgeLabelPlacementY":"shift","axisLabelIntersectActionX":"rotate45","zoomMode":"x","enableMouseWheelZooming":false,"dataLabelSettingsBool":false,"useSeriesColorBool":true,"chartDataLabelAlignment":"top","placeLabelsNearAxisLineXBool":true,"crossesAtX":null,"placeLabelsNearAxisLineYBool":true,"crossesAtY":null,"isInversedX":false,"isInversedY":false})"_s;
    // Wrong and right values are JSON text, so a string brings its own quotes. Each wrong value is
    // a near miss: 300 for a double, "true" in quotes for a bool, 90.0 for a whole number. The bar
    // and line full texts start from a copy of the palette because replace edits its string in
    // place. It does nothing when the pattern is not found, so respelling a palette key can
    // silently undo one of these changes.
    return {
        {.type = u"BarChartsT"_s,
         .palette = barPalette,
         .absent =
             uR"({"componentType":"BarChartsT","componentId":null,"componentAlias":null,"listData":null,"height":null,"width":null,"isNumberType":null,"columnWidth":null,"columnSpacing":null,"labelFormatY":null,"tooltipBehaviorBool":null,"legendBool":null,"legendPosition":null,"legendItemOverflowMode":null,"trackballBehaviorBool":null,"trackballLineType":null,"activationMode":null,"trackballDisplayMode":null,"interactiveTooltipBool":null,"shouldAlwaysShowBool":null,"edgeLabelPlacementX":null,"edgeLabelPlacementY":null,"axisLabelIntersectActionX":null,"zoomMode":null,"enableMouseWheelZooming":null,"dataLabelSettingsBool":null,"useSeriesColorBool":null,"chartDataLabelAlignment":null,"placeLabelsNearAxisLineXBool":null,"crossesAtX":null,"selectionSettingsBool":null,"unselectedOpacity":null,"isInversedX":null,"isInversedY":null})"_s,
         .wrongKey = u"height"_s,
         .wrongValue = u"300"_s,
         .rightKey = u"height"_s,
         .rightValue = u"250.0"_s,
         .full = QString(barPalette)
                     .replace(u"\"componentId\":null,\"componentAlias\":null"_s,
                              u"\"componentId\":7,\"componentAlias\":\"sales\""_s)
                     .replace(u"\"crossesAtX\":null"_s, u"\"crossesAtX\":2.0"_s)
                     .replace(u"\"zoomMode\":\"x\""_s, u"\"zoomMode\":\"xy\""_s)},
        {.type = u"LineChartsT"_s,
         .palette = linePalette,
         .absent =
             uR"({"componentType":"LineChartsT","componentId":null,"componentAlias":null,"listData":null,"height":null,"width":null,"isNumberType":null,"columnWidth":null,"labelFormatY":null,"tooltipBehaviorBool":null,"legendBool":null,"legendPosition":null,"legendItemOverflowMode":null,"trackballBehaviorBool":null,"trackballLineType":null,"activationMode":null,"trackballDisplayMode":null,"interactiveTooltipBool":null,"shouldAlwaysShowBool":null,"edgeLabelPlacementX":null,"edgeLabelPlacementY":null,"axisLabelIntersectActionX":null,"zoomMode":null,"enableMouseWheelZooming":null,"dataLabelSettingsBool":null,"useSeriesColorBool":null,"chartDataLabelAlignment":null,"placeLabelsNearAxisLineXBool":null,"crossesAtX":null,"placeLabelsNearAxisLineYBool":null,"crossesAtY":null,"isInversedX":null,"isInversedY":null})"_s,
         .wrongKey = u"legendBool"_s,
         .wrongValue = uR"("true")"_s,
         .rightKey = u"labelFormatY"_s,
         .rightValue = uR"("%")"_s,
         .full = QString(linePalette)
                     .replace(u"\"componentId\":null,\"componentAlias\":null"_s,
                              u"\"componentId\":8,\"componentAlias\":\"trend\""_s)
                     .replace(u"\"crossesAtY\":null"_s, u"\"crossesAtY\":5.5"_s)
                     .replace(u"\"labelFormatY\":\"\""_s, u"\"labelFormatY\":\"件\""_s)},
        {.type = u"PieChartsT"_s, .palette = uR"({"componentType":"PieChartsT","componentId":null,"componentAlias":null,"listData":{"title":"测试饼图","chart":[{"x":"支付宝","y":10.0,"text":"支付宝 10.0"},{"x":"微信","y":20.0,"text":"微信 20.0"},{"x":"其他支付","y":15.0,"text":"其他支付 15.0"}]},"height":300.0,"width":300.0,"isNumberType":false,"startAngle":90,"endAngle":90,"dataLabelSettingsBool":true,"chartDataLabelPosition":"inside","legendBool":true,"legendPosition":"bottom","legendItemOverflowMode":"wrap","tooltipBehaviorBool":true,"smartLabelBool":true,"connectorType":"curve","showZeroValueBool":true,"enableTooltipBool":true,"explodeBool":false,"explodeIndex":0})"_s, .absent = uR"({"componentType":"PieChartsT","componentId":null,"componentAlias":null,"listData":null,"height":null,"width":null,"isNumberType":null,"startAngle":null,"endAngle":null,"dataLabelSettingsBool":null,"chartDataLabelPosition":null,"legendBool":null,"legendPosition":null,"legendItemOverflowMode":null,"tooltipBehaviorBool":null,"smartLabelBool":null,"connectorType":null,"showZeroValueBool":null,"enableTooltipBool":null,"explodeBool":null,"explodeIndex":null})"_s, .wrongKey = u"startAngle"_s, .wrongValue = u"90.0"_s, .rightKey = u"explodeIndex"_s, .rightValue = u"2"_s, .full = uR"({"componentType":"PieChartsT","componentId":3,"componentAlias":"pay","listData":{"title":"支付","chart":[{"x":"现金","y":5,"text":"现金 5"}]},"height":200.0,"width":240.0,"isNumberType":true,"startAngle":0,"endAngle":180,"dataLabelSettingsBool":false,"chartDataLabelPosition":"outside","legendBool":false,"legendPosition":"left","legendItemOverflowMode":"none","tooltipBehaviorBool":false,"smartLabelBool":false,"connectorType":"line","showZeroValueBool":false,"enableTooltipBool":false,"explodeBool":true,"explodeIndex":1})"_s},
    };
}

// Registers the component types before parsing, so a test also works when it is run alone;
// repeated calls within one process are expected. A ComponentTypeError from the parse is passed on
// to the caller, which the test of bad documents relies on.
ComponentRef readChart(const QString& doc) {
    registerComponentFamilies();
    return Component::parseJson(nullptr, base::jsonDecode(doc), nullptr, {});
}

} // namespace

// The rows are plain text, so building them needs no registered component types. GoogleTest
// evaluates them while it registers the tests, before a test body runs.
INSTANTIATE_TEST_SUITE_P(Charts, ComponentConformance, ::testing::ValuesIn(chartRows()), conformanceName);

// Two reading rules side by side: a number or enumeration that cannot be read becomes null and the
// build goes on, while a value of the wrong JSON type for a bool, a string or an enumeration
// throws.
TEST(ChartDocuments, NumbersAndEnumerationsReadFromTheirJsonForms) {
    struct Case {
        QString node;
        QString key;
        QString readsAs; // the text form of getValue; "null" for none
    };
    // Numbers convert in one direction only. The whole number 3 becomes 3.0 for a double key, but
    // 90.0 is not accepted for a whole-number key and reads as null. Numeric text is parsed for
    // both kinds, "45" to 45 and "250" to 250.0. An unknown enumeration name gives null, just like
    // a missing key.
    const std::vector<Case> cases = {
        {uR"({"componentType":"PieChartsT","startAngle":90.0})"_s, u"startAngle"_s, u"null"_s},
        {uR"({"componentType":"PieChartsT","startAngle":"45"})"_s, u"startAngle"_s, u"45"_s},
        {uR"({"componentType":"PieChartsT","explodeIndex":"two"})"_s, u"explodeIndex"_s, u"null"_s},
        {uR"({"componentType":"BarChartsT","height":"250"})"_s, u"height"_s, u"250.0"_s},
        {uR"({"componentType":"BarChartsT","height":"tall"})"_s, u"height"_s, u"null"_s},
        {uR"({"componentType":"BarChartsT","height":true})"_s, u"height"_s, u"null"_s},
        {uR"({"componentType":"LineChartsT","crossesAtY":3})"_s, u"crossesAtY"_s, u"3.0"_s},
        {uR"({"componentType":"BarChartsT"})"_s, u"legendPosition"_s, u"null"_s},
        {uR"({"componentType":"BarChartsT","legendPosition":"sideways"})"_s, u"legendPosition"_s, u"null"_s},
        {uR"({"componentType":"BarChartsT","legendPosition":"top"})"_s, u"legendPosition"_s, u"LegendPosition.top"_s},
        // The bar descriptor has no line-only keys, and the line descriptor no bar-only ones.
        {uR"({"componentType":"BarChartsT","crossesAtY":3.0})"_s, u"crossesAtY"_s, u"null"_s},
        {uR"({"componentType":"LineChartsT","unselectedOpacity":0.3})"_s, u"unselectedOpacity"_s, u"null"_s},
    };
    // Comparing text forms keeps the number's kind visible: 250.0 and 250 are different texts,
    // although they would be equal as numbers.
    for (const auto& c : cases) {
        const ComponentRef node = readChart(c.node);
        ASSERT_TRUE(node) << c.node.toStdString();
        EXPECT_EQ(base::textForm(node->getValue(c.key)), c.readsAs) << c.node.toStdString();
    }
    // One mismatch for each strict kind: text for a bool, a number for an enumeration and a number
    // for a string. The enumeration case differs from "sideways" above, which has the right JSON
    // type and only an unknown name.
    for (const QString& bad : {uR"({"componentType":"BarChartsT","legendBool":"true"})"_s,
                               uR"({"componentType":"PieChartsT","connectorType":1})"_s,
                               uR"({"componentType":"LineChartsT","labelFormatY":5})"_s}) {
        const Value json = base::jsonDecode(bad);
        // Creating the component by its type name and calling fromJson directly shows that the
        // error starts in the component itself. The second check then goes through the whole
        // parse.
        const ComponentRef c = ComponentTypeTable::create(json.asMap()->value(u"componentType").toString());
        EXPECT_THROW(c->fromJson(json), ComponentTypeError) << bad.toStdString();
        // The engine's reader ends the whole build with it.
        EXPECT_THROW(readChart(bad), ComponentTypeError) << bad.toStdString();
    }
}

// The script setters convert nothing, unlike the JSON reader. A value must already have the kind
// of its key, or be null where the key allows that.
TEST(ChartDocuments, ScriptsSetEnumerationsByValueAndNumbersByKind) {
    registerComponentFamilies();
    const ComponentRef bar = ComponentTypeTable::create(u"BarChartsT"_s);
    // Both values would pass in a JSON document, where "top" names an enumeration value and a
    // whole number widens to a double.
    EXPECT_THROW(bar->setValue(u"legendPosition"_s, Value(u"top"_s)), ComponentTypeError) << "a name is no value";
    EXPECT_THROW(bar->setValue(u"unselectedOpacity"_s, Value(1)), ComponentTypeError) << "an int is no double";
    // A refused set must leave the old value in place, here the default that the component was
    // created with.
    EXPECT_EQ(base::textForm(bar->getValue(u"legendPosition"_s)), u"LegendPosition.bottom"_s);
    bar->setValue(u"legendPosition"_s, EnumValue<charts::LegendPosition>::make(charts::LegendPosition::top));
    // Null is accepted for a nullable double; an exception here would fail the test.
    bar->setValue(u"crossesAtX"_s, Value());
    // JSON carries the bare name "top", while the text form used above adds the type, as in
    // LegendPosition.bottom.
    EXPECT_EQ(base::jsonEncode(bar->toJson().asMap()->value(u"legendPosition")), uR"("top")"_s);

    const ComponentRef pie = ComponentTypeTable::create(u"PieChartsT"_s);
    // Refused although 180.0 has no fraction: the kind of the value decides, not its size.
    EXPECT_THROW(pie->setValue(u"endAngle"_s, Value(180.0)), ComponentTypeError);
    pie->setValue(u"endAngle"_s, Value(std::int64_t(180)));
    EXPECT_EQ(base::textForm(pie->getValue(u"endAngle"_s)), u"180"_s);
}

// Checks where a list document is shared and where it is copied. A clone and getValue hand out the
// same map, while toJson and reading from JSON each make a separate one.
TEST(ChartDocuments, ACopySharesItsSourceDocumentAndScriptsGetTheObjectItself) {
    registerComponentFamilies();
    const ComponentRef line =
        readChart(uR"({"componentType":"LineChartsT","componentId":4,"componentAlias":"l","listData":)"_s +
                  cartesianSample(u"30"_s) + u"}"_s);
    CloneMap map;
    const ComponentRef copy = line->clone(nullptr, {}, -1, map);
    const Value doc = line->getValue(u"listData"_s);
    ASSERT_TRUE(doc.asMap());
    // Compares the maps' addresses, not their contents, since two equal copies would pass a
    // comparison by content.
    EXPECT_EQ(copy->getValue(u"listData"_s).asMap(), doc.asMap()) << "one document, not two";
    // Writes through the map that getValue gave out. The copy must show the new title without
    // being touched itself.
    doc.asMap()->insert(u"title"_s, Value(u"改过"_s));
    EXPECT_EQ(base::textForm(copy->getValue(u"listData"_s).asMap()->value(u"title")), u"改过"_s);
    // Documents still carry a copy: what toJson gave out never changes with the chart.
    const Value written = line->toJson();
    // The second edit comes after toJson, so the written document must still hold the title of the
    // first edit.
    doc.asMap()->insert(u"title"_s, Value(u"再改"_s));
    EXPECT_EQ(base::textForm(written.asMap()->value(u"listData").asMap()->value(u"title")), u"改过"_s);
    // A document read from JSON is no alias of its source either.
    const Value source = base::jsonDecode(uR"({"componentType":"PieChartsT","listData":{"title":"a","chart":[]}})"_s);
    // Parses directly instead of through readChart, because the decoded source has to stay at hand
    // for the address comparison.
    const ComponentRef pie = Component::parseJson(nullptr, source, nullptr, {});
    EXPECT_NE(pie->getValue(u"listData"_s).asMap(), source.asMap()->value(u"listData").asMap());
}
