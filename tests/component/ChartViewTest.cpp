// The bar, line and pie chart views: what they hand to the chart library from a document and the descriptor's
// settings, and what they show for a document they cannot draw.
#include "LayoutScene.h"

#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "charts/chart/chart_series/CartesianSeriesRenderer.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/chart/chart_series/DataLabels.h"
#include "charts/circular_chart/base/KuCircularChart.h"
#include "component/middleWidget/BarChartsM.h"
#include "component/middleWidget/LineChartsM.h"
#include "component/middleWidget/PieChartsM.h"
#include "component/widget/BarChartsT.h"
#include "component/widget/LineChartsT.h"
#include "component/widget/PieChartsT.h"
#include "engine/ComponentTypeTable.h"
#include "kit/widgets/Text.h"
#include "support/Fixtures.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

using base::Value;

namespace {

// A chart component's document with some keys replaced, shown in a scene.
QString chartDoc(const QString& type, const QString& changes = {}) {
    // Starts from a freshly created component's own JSON, so a key that is not overridden keeps
    // the descriptor's default. Registration comes first because the type is looked up by name.
    registerComponentFamilies();
    const Value json = ComponentTypeTable::create(type)->toJson();
    if (!changes.isEmpty()) {
        const Value overrides = base::jsonDecode(changes);
        // The overlay works on top-level keys only. An override of "listData" replaces the whole
        // list document, title and range included, and does not merge into it.
        for (const auto& entry : *overrides.asMap())
            json.asMap()->insert(entry.key, entry.value);
    }
    return base::jsonEncode(json);
}

// Gives the first widget of type W in the scene, or null when there is none, so a test can also
// use it to prove that a chart is missing. The widget belongs to the scene's tree, so the scene
// must outlive the pointer.
template <class W> const W* shown(LayoutScene& s) {
    const auto elements = s.host.findElementsOfType<W>();
    return elements.empty() ? nullptr : dynamic_cast<const W*>(&elements.front()->widget());
}

// Asks the series' mapper for each point, as the values a chart gets are computed by the mapper
// and not stored as a list. The result therefore includes the conversion to hundredths.
std::vector<double> yOf(const CartesianSeriesList& series, size_t i) {
    std::vector<double> out;
    const charts::SeriesData& d = series.at(i)->dataSource;
    for (int j = 0; j < d.length(); ++j)
        out.push_back(d.yValueMapper(j).num().toDouble());
    return out;
}

// Takes the data source instead of a series, so that cartesian and pie charts can both use it.
std::vector<QString> xOf(const charts::SeriesData& d) {
    std::vector<QString> out;
    for (int j = 0; j < d.length(); ++j)
        out.push_back(d.xValueMapper(j).textForm());
    return out;
}

// Fills only the document and the number switch, for tests that call getData without building a
// scene. True for isNumberType means that the values are divided by 100.
CartesianChartValues cartesian(const QString& listData, std::optional<bool> isNumberType = false) {
    CartesianChartValues v;
    v.listData = base::jsonDecode(listData);
    v.isNumberType = isNumberType;
    return v;
}

} // namespace

// Follows the sample document into the chart's properties, first as it stands and then with
// isNumberType set, which must scale the points and the axis range together.
TEST(ChartViews, BarSampleGivesOneSeriesOfFourDaysOnItsAxes) {
    // The scene is larger than the chart's 300 by 300, so the size check below can tell the
    // descriptor's box from one that merely fills the scene.
    LayoutScene s(chartDoc(u"BarChartsT"_s), {400, 400});
    const auto* chart = shown<charts::KuCartesianChart>(s);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->props.title.text, u"测试"_s);
    ASSERT_EQ(chart->props.series.size(), 1u);
    EXPECT_EQ(chart->props.series[0]->name.value_or(QString()), u"测试店"_s);
    EXPECT_EQ(xOf(chart->props.series[0]->dataSource),
              (std::vector<QString>{u"2020-09-15"_s, u"2020-09-16"_s, u"2020-09-18"_s, u"2020-09-19"_s}));
    // The values keep the document's order and stay undivided, because isNumberType is false by
    // default.
    EXPECT_EQ(yOf(chart->props.series, 0), (std::vector<double>{25, 28, 25, 27}));
    EXPECT_EQ(chart->props.series[0]->typeName(), u"BarSeries"_s);
    // A cast to a reference throws when the value axis is of another kind, which fails the test
    // instead of reading a null pointer.
    const auto& y = dynamic_cast<const charts::NumericAxis&>(*chart->props.primaryYAxis);
    EXPECT_EQ(y.minimum, 0.0);
    EXPECT_EQ(y.maximum, 30.0);
    // The document's labelFormatY is empty here. It is a suffix to the "{value}" placeholder, so
    // "%" would give "{value}%".
    EXPECT_EQ(y.labelFormat, u"{value}"_s);
    EXPECT_EQ(y.title->text.value_or(QString()), u"数量"_s);
    EXPECT_EQ(chart->props.primaryXAxis->title->text.value_or(QString()), u"时间"_s);
    // The view turns these lines off itself: the category axis loses its grid lines, the value
    // axis its own line and its tick marks.
    EXPECT_EQ(chart->props.primaryXAxis->majorGridLines.width, 0);
    EXPECT_EQ(y.axisLine.width, 0);
    EXPECT_EQ(y.majorTickLines.size, 0);
    // The descriptor's box: 300 by 300.
    const auto boxes = s.host.findElementsOfType<charts::KuCartesianChart>();
    const auto* box = dynamic_cast<const kit::RenderBox*>(boxes.front()->findRenderObject());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), kit::Size(300, 300));

    // The same document in hundredths.
    LayoutScene p(chartDoc(u"BarChartsT"_s, uR"({"isNumberType":true})"_s), {400, 400});
    const auto* hundredths = shown<charts::KuCartesianChart>(p);
    ASSERT_TRUE(hundredths);
    // Each value is divided by 100, so 28 becomes 0.28.
    EXPECT_EQ(yOf(hundredths->props.series, 0), (std::vector<double>{0.25, 0.28, 0.25, 0.27}));
    const auto& py = dynamic_cast<const charts::NumericAxis&>(*hundredths->props.primaryYAxis);
    EXPECT_EQ(py.minimum, 0.0);
    // The range is divided too, 30 to 0.3. With the old maximum of 30 the bars would shrink to
    // almost nothing.
    EXPECT_EQ(py.maximum, 0.3);
}

// The three charts must turn a point's y into the same number, although the pie reads its points
// from a different place in the document. Every case goes through all three.
TEST(ChartViews, PointValuesConvertAlikeInAllThreeCharts) {
    struct Case {
        QString y; // JSON of the point's y, empty for none
        bool percent;
        double drawn;
    };
    // Without hundredths, numeric text is parsed, and a bool, null, a missing value or other text
    // counts as 0. In hundredths the result is rounded to two decimals: 12345.678 / 100 =
    // 123.45678, drawn as 123.46. Text is not parsed there, so "25" gives 0 and not 0.25.
    const std::vector<Case> cases = {
        {u"25"_s, false, 25},     {uR"("12.5")"_s, false, 12.5}, {u"true"_s, false, 0},
        {u""_s, false, 0},        {u"null"_s, false, 0},         {uR"("abc")"_s, false, 0},
        {u"2567"_s, true, 25.67}, {u"1"_s, true, 0.01},          {u"12345.678"_s, true, 123.46},
        {u"0"_s, true, 0},        {uR"("25")"_s, true, 0},
    };
    for (const auto& c : cases) {
        // An empty y leaves the member out completely, which is a different input from an explicit
        // null.
        const QString y = c.y.isEmpty() ? QString() : u",\"y\":"_s + c.y;
        const std::string where = c.y.toStdString() + (c.percent ? " in hundredths" : "");
        const CartesianChartValues v =
            cartesian(uR"({"chart":[{"name":"s","wire":[{"x":"a")"_s + y + u"}]}]}"_s, c.percent);
        // Calls getData on the views directly, so the conversion is tested without layout or
        // painting.
        EXPECT_EQ(yOf(BarCharts({.values = v}).getData(), 0), std::vector<double>{c.drawn}) << where;
        EXPECT_EQ(yOf(LineCharts({.values = v}).getData(), 0), std::vector<double>{c.drawn}) << where;
        PieChartValues pv;
        pv.isNumberType = c.percent;
        // Pie points stand directly in "chart", without the named series and the "wire" list that
        // the cartesian charts need.
        pv.listData = base::jsonDecode(uR"({"chart":[{"x":"a")"_s + y + u"}]}"_s);
        const auto pie = PieCharts({.values = pv}).getData();
        // A pie has a single series, and the next line indexes it, so the test must stop here if
        // it is missing.
        ASSERT_EQ(pie.size(), 1u);
        EXPECT_EQ(pie[0]->props.data.yValueMapper(0).num().toDouble(), c.drawn) << where;
    }
}

// Separates two kinds of fallback for null. Some settings go to the chart library's default,
// others return to the descriptor's, and the two often differ: a null legendBool hides the legend,
// while a null interactiveTooltipBool leaves the tooltip on.
TEST(ChartViews, NullSettingsFallBackToTheChartsOwnDefaults) {
    const QString nulls =
        uR"({"legendBool":null,"legendPosition":null,"legendItemOverflowMode":null,"columnWidth":null,"columnSpacing":null,"unselectedOpacity":null,"labelFormatY":null})"_s;
    LayoutScene bar(chartDoc(u"BarChartsT"_s, nulls), {400, 400});
    const auto* b = shown<charts::KuCartesianChart>(bar);
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->props.legend->isVisible);
    EXPECT_EQ(b->props.legend->position, charts::LegendPosition::auto_);
    EXPECT_EQ(b->props.legend->itemOverflowMode, charts::LegendItemOverflowMode::scroll);
    // The series' own default, not the 0.8 that the bar palette carries. Null and an absent
    // override are thus not the same thing.
    EXPECT_EQ(b->props.series[0]->width, 0.7);
    EXPECT_EQ(dynamic_cast<const charts::BarSeries&>(*b->props.series[0]).spacing, 0);
    EXPECT_EQ(b->props.series[0]->selectionSettings->unselectedOpacity, 0.5);
    EXPECT_EQ(dynamic_cast<const charts::NumericAxis&>(*b->props.primaryYAxis).labelFormat, u"{value}"_s);

    LayoutScene line(chartDoc(u"LineChartsT"_s, nulls), {400, 400});
    const auto* l = shown<charts::KuCartesianChart>(line);
    ASSERT_TRUE(l);
    // The same null columnWidth that gave 0.7 for bars gives 2 here, because each kind of series
    // has its own default width.
    EXPECT_EQ(l->props.series[0]->width, 2);
    EXPECT_EQ(l->props.series[0]->typeName(), u"SplineSeries"_s);

    // Settings the chart cannot do without take the descriptor's default when a document leaves them null.
    LayoutScene must(
        chartDoc(
            u"LineChartsT"_s,
            uR"({"zoomMode":null,"interactiveTooltipBool":null,"chartDataLabelAlignment":null,"isNumberType":null})"_s),
        {400, 400});
    const auto* m = shown<charts::KuCartesianChart>(must);
    ASSERT_TRUE(m);
    // Null must not reach the chart for these settings, so each one reads as the value that the
    // line descriptor starts with.
    EXPECT_EQ(m->props.zoomPanBehavior->zoomMode, charts::ZoomMode::x);
    EXPECT_TRUE(m->props.trackballBehavior->tooltipSettings.enable);
    EXPECT_EQ(m->props.series[0]->dataLabelSettings.labelAlignment, charts::ChartDataLabelAlignment::top);
    // A null isNumberType counts as false, so the values stay undivided.
    EXPECT_EQ(yOf(m->props.series, 0), (std::vector<double>{25, 28, 25, 27}));
    // Null for the pie's labels means shown, again the descriptor's default.
    LayoutScene pie(chartDoc(u"PieChartsT"_s, uR"({"dataLabelSettingsBool":null})"_s), {400, 400});
    ASSERT_TRUE(shown<charts::KuCircularChart>(pie));
    EXPECT_TRUE(shown<charts::KuCircularChart>(pie)->props.series[0]->props.dataLabelSettings.isVisible);

    // The descriptor's own defaults: a shown legend at the bottom that wraps, the trackball's settings.
    LayoutScene d(chartDoc(u"LineChartsT"_s, uR"({"labelFormatY":"%"})"_s), {400, 400});
    const auto* dl = shown<charts::KuCartesianChart>(d);
    ASSERT_TRUE(dl);
    EXPECT_TRUE(dl->props.legend->isVisible);
    EXPECT_EQ(dl->props.legend->itemOverflowMode, charts::LegendItemOverflowMode::wrap);
    EXPECT_EQ(dynamic_cast<const charts::NumericAxis&>(*dl->props.primaryYAxis).labelFormat, u"{value}%"_s);
    EXPECT_EQ(dl->props.trackballBehavior->activationMode, charts::ActivationMode::singleTap);
    // The chart documents have no key for the hide delay, the tooltip format or panning, so a
    // document cannot change what these three checks expect.
    EXPECT_EQ(dl->props.trackballBehavior->hideDelay, 2000);
    EXPECT_EQ(dl->props.trackballBehavior->tooltipSettings.format.value_or(QString()), u"point.x: point.y"_s);
    EXPECT_TRUE(dl->props.tooltipBehavior->enable);
    EXPECT_EQ(dl->props.zoomPanBehavior->zoomMode, charts::ZoomMode::x);
    EXPECT_TRUE(dl->props.zoomPanBehavior->enablePanning);
}

// The four settings get different values on the two axes, 2.0 and false against 7.0 and true, so
// that a view mixing up its axes is noticed.
TEST(ChartViews, CrossingAndLabelPlacementOfTheValueAxis) {
    const QString keys =
        uR"({"crossesAtX":2.0,"placeLabelsNearAxisLineXBool":false,"crossesAtY":7.0,"placeLabelsNearAxisLineYBool":true})"_s;
    // Only the value axis has expectations per chart type. The category axis must come out the
    // same for both and is checked with fixed values in the loop.
    struct Case {
        QString type;
        double yCrossesAt;
        bool yNearLine;
    };
    // The bar chart has no value-axis keys of its own: the category-axis ones act on both axes.
    for (const Case& c : {Case{u"BarChartsT"_s, 2.0, false}, Case{u"LineChartsT"_s, 7.0, true}}) {
        LayoutScene s(chartDoc(c.type, keys), {400, 400});
        const auto* chart = shown<charts::KuCartesianChart>(s);
        ASSERT_TRUE(chart) << c.type.toStdString();
        EXPECT_EQ(chart->props.primaryXAxis->crossesAt, 2.0) << c.type.toStdString();
        EXPECT_FALSE(chart->props.primaryXAxis->placeLabelsNearAxisLine) << c.type.toStdString();
        // The bar document also contains crossesAtY as 7.0, but its descriptor does not know the
        // key, so the value axis follows crossesAtX and crosses at 2.0.
        EXPECT_EQ(chart->props.primaryYAxis->crossesAt, c.yCrossesAt) << c.type.toStdString();
        EXPECT_EQ(chart->props.primaryYAxis->placeLabelsNearAxisLine, c.yNearLine) << c.type.toStdString();
    }
}

// Checks the defaults of the pie descriptor, then what each setting becomes when it is null.
TEST(ChartViews, PieTakesItsAnglesLabelsAndExplodeFromTheDescriptor) {
    struct Case {
        QString changes;
        int start, end;
        charts::ConnectorType connector;
    };
    // Only the keys set to null change. An end angle of null gives 360 and a start angle of null
    // gives 0, in place of the descriptor's 90 for both; a null connector type turns the curve
    // into a line. "{}" overrides nothing.
    const std::vector<Case> cases = {
        {u"{}"_s, 90, 90, charts::ConnectorType::curve},
        {uR"({"endAngle":null})"_s, 90, 360, charts::ConnectorType::curve},
        {uR"({"startAngle":null,"connectorType":null})"_s, 0, 90, charts::ConnectorType::line},
    };
    for (const auto& c : cases) {
        LayoutScene s(chartDoc(u"PieChartsT"_s, c.changes), {400, 400});
        const auto* chart = shown<charts::KuCircularChart>(s);
        ASSERT_TRUE(chart) << c.changes.toStdString();
        ASSERT_EQ(chart->props.series.size(), 1u);
        const charts::PieSeriesProps& p = chart->props.series[0]->props;
        EXPECT_EQ(p.startAngle, c.start) << c.changes.toStdString();
        EXPECT_EQ(p.endAngle, c.end) << c.changes.toStdString();
        EXPECT_EQ(p.dataLabelSettings.connectorLineSettings.type, c.connector) << c.changes.toStdString();
        // The connector's width has no key in the document, so it is the same in each case.
        EXPECT_EQ(p.dataLabelSettings.connectorLineSettings.width, 1);
        EXPECT_EQ(chart->props.title.text, u"测试饼图"_s);
        EXPECT_EQ(xOf(p.data), (std::vector<QString>{u"支付宝"_s, u"微信"_s, u"其他支付"_s}));
    }
    // A null smartLabelBool must leave smart labels on, while explode and its index are taken over
    // as given.
    LayoutScene e(chartDoc(u"PieChartsT"_s, uR"({"explodeBool":true,"explodeIndex":2,"smartLabelBool":null})"_s),
                  {400, 400});
    const auto* chart = shown<charts::KuCircularChart>(e);
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->props.series[0]->props.explode);
    EXPECT_EQ(chart->props.series[0]->props.explodeIndex, 2);
    EXPECT_TRUE(chart->props.series[0]->props.enableSmartLabels);
}

// An empty list is a valid document and still shows a chart. A document of the wrong shape shows
// one line of text instead of the chart, and building it must not throw.
TEST(ChartViews, EmptyChartListsGiveNoSeriesAndBadDocumentsAMessage) {
    LayoutScene bar(chartDoc(u"BarChartsT"_s, uR"({"listData":{"chart":[]}})"_s), {400, 400});
    const auto* b = shown<charts::KuCartesianChart>(bar);
    ASSERT_TRUE(b);
    // Each entry of "chart" is a series for the cartesian charts, so an empty list gives none.
    EXPECT_TRUE(b->props.series.empty());
    EXPECT_EQ(b->props.title.text, QString()) << "no title in the document: an empty one";
    LayoutScene pie(chartDoc(u"PieChartsT"_s, uR"({"listData":{"chart":[]}})"_s), {400, 400});
    const auto* p = shown<charts::KuCircularChart>(pie);
    ASSERT_TRUE(p);
    // For the pie the entries are points, so its one series remains and only its data is empty.
    EXPECT_EQ(p->props.series[0]->props.data.length(), 0);

    // Four levels at which the shape can break: no document, a list in place of an object, a
    // series without "wire", and a point that is not an object.
    for (const QString& bad :
         {uR"({"listData":null})"_s, uR"({"listData":[1,2]})"_s, uR"({"listData":{"chart":[{"name":"s"}]}})"_s,
          uR"({"listData":{"chart":[{"name":"s","wire":[3]}]}})"_s}) {
        LayoutScene s(chartDoc(u"LineChartsT"_s, bad), {400, 400});
        EXPECT_FALSE(shown<charts::KuCartesianChart>(s)) << bad.toStdString();
        // Exactly one text in the whole scene is the message; no chart title or other text is
        // built beside it.
        EXPECT_EQ(s.host.findElementsOfType<kit::Text>().size(), 1u) << bad.toStdString();
    }
    // A pie point needs no "wire" list.
    LayoutScene ok(chartDoc(u"PieChartsT"_s, uR"({"listData":{"chart":[{"x":"a","y":1}]}})"_s), {400, 400});
    EXPECT_TRUE(shown<charts::KuCircularChart>(ok));
}

// Stacks the charts in a column with heights 300, 220 and 260. That puts their tops at 0, 300 and
// 520 and the last bottom at 780, inside the 800 of the scene. The tops listed below must follow
// when a height changes.
TEST(ChartViews, ThreeChartsPaintOnOnePage) {
    const QString page = uR"({"componentType":"ColumnT","children":[)"_s + chartDoc(u"BarChartsT"_s) + u","_s +
                         chartDoc(u"LineChartsT"_s, uR"({"height":220.0})"_s) + u","_s +
                         chartDoc(u"PieChartsT"_s, uR"({"height":260.0})"_s) + u"]}"_s;
    LayoutScene s(page, {320, 800});
    for (int i = 0; i < 20; ++i)
        s.host.pump(std::chrono::milliseconds(100)); // past the series animations
    const QImage image = s.host.image();
    // Leaves a picture in the working directory for looking at. The result of the save is not
    // checked, so it has no effect on the outcome.
    image.save(u"chart_page.png"_s);
    // Something other than the white page is drawn inside each chart's box.
    for (const int top : {0, 300, 520}) {
        // Samples every fourth pixel, 40 rows by 70 columns, from 40 to 200 below the chart's top.
        // This stays within the shortest chart, 220 high, so ink from the next one cannot count.
        // More than 20 of the 2800 samples must differ from white.
        int inked = 0;
        for (int y = top + 40; y < top + 200; y += 4)
            for (int x = 20; x < 300; x += 4)
                if (image.pixelColor(x, y) != QColor(Qt::white)) ++inked;
        EXPECT_GT(inked, 20) << "chart at " << top;
    }
}

namespace {

// The bar chart of the charts sample: two shops, the second with a value given as text and one without a value.
// Labels sit inside the bar ends, with a background of the series colour taller than a bar.
TEST(ChartViews, BarLabelsGiveWayToEarlierOnesAndAMissingValueShowsZero) {
    QFile file(testsupport::fixturesDir() + u"/apps/charts.json"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Follows the fixture's fixed nesting to the first child of the first page's body. The type
    // check below catches a rearranged fixture before its data is mistaken for the bar chart.
    const Value bars = base::jsonDecode(file.readAll())
                           .get(u"pageList")
                           .at(0)
                           .get(u"child")
                           .get(u"body")
                           .get(u"child")
                           .get(u"children")
                           .at(0);
    ASSERT_EQ(bars.get(u"componentType").toString(), u"BarChartsT"_s);
    const QString doc = base::jsonEncode(bars);
    LayoutScene s(doc, {400, 400});
    for (int i = 0; i < 30; ++i)
        s.host.pump(std::chrono::milliseconds(100)); // past the entry animation and the labels' fade-in
    const auto elements = s.host.findElementsOfType<charts::KuCartesianChart>();
    ASSERT_EQ(elements.size(), 1u);
    // The regions of the drawn labels are kept by the chart's state and not by its widget, so the
    // test needs the element's state object.
    auto* state = dynamic_cast<charts::KuCartesianChartState*>(elements.front()->stateBase());
    ASSERT_TRUE(state);
    const charts::KuCartesianChart& chart = state->chart();
    // A reference into the state, not a copy. It describes the frame painted last, so it is only
    // read once the pumping is over.
    const std::vector<kit::Rect>& drawn = state->renderDatalabelRegions;
    const auto& renderers = chart.chartSeries->visibleSeriesRenderers;
    ASSERT_EQ(renderers.size(), 2u);
    struct Expected {
        QString label;
        bool shown;
    };
    // The outer index is the shop and the inner one the point. Label text is the value plus the
    // suffix: whole numbers appear without a fraction, 22.5 keeps its own, and the missing value
    // reads 0件. A label that is left out still has its text.
    const std::vector<std::vector<Expected>> expected = {
        {{u"25件"_s, true}, {u"28件"_s, true}, {u"25件"_s, true}, {u"27件"_s, true}},
        {{u"18件"_s, true}, {u"22.5件"_s, false}, {u"31件"_s, false}, {u"0件"_s, true}},
    };
    std::vector<kit::Rect> firstSeries;
    for (size_t r = 0; r < 2; ++r)
        for (size_t i = 0; i < 4; ++i) {
            // Names the failing point as shop and index, so "1/2" is the second shop's third bar.
            SCOPED_TRACE(std::to_string(r) + "/" + std::to_string(i));
            const charts::CartesianChartPoint& p = renderers[r]->dataPoints->at(i);
            const charts::PointExtras& label = p.extras();
            // A hidden label must also have its text and rectangle, since both are read below and
            // the rectangle shows why it was hidden.
            ASSERT_TRUE(label.label && label.labelFillRect);
            EXPECT_EQ(*label.label, expected[r][i].label);
            const kit::Rect rect = label.labelFillRect->outerRect();
            // Looks for the exact rectangle among the drawn ones, so a label counts as shown only
            // when its region was recorded unchanged.
            EXPECT_EQ(std::find(drawn.begin(), drawn.end(), rect) != drawn.end(), expected[r][i].shown);
            // The first shop's round fills this list completely before the second shop's labels
            // are tested against it, so the order of the loops matters.
            if (r == 0) firstSeries.push_back(rect);
            // A label is left out only where it would cover one of the first shop's, drawn before it.
            if (!expected[r][i].shown) EXPECT_TRUE(charts::isCollide(rect, firstSeries));
        }
    // The missing value is drawn as 0: its label sits at the start of the plot, on the axis line.
    const charts::CartesianChartPoint& missing = renderers[1]->dataPoints->at(3);
    // Values run from left to right in this chart, so the start of the plot is the left edge of
    // the series' clip rectangle, and the label of 0 must begin exactly there.
    EXPECT_DOUBLE_EQ(missing.extras().labelFillRect->outerRect().left, chart.chartAxis->seriesClipRect.left);
}

} // namespace
