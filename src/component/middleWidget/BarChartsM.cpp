/*
 * Turns a chart document and a set of optional settings into a Cartesian chart with bars or
 * splines. BarCharts::build() first has the document checked by problem() and shows the text of a
 * failure in place of the chart. Otherwise getData() reads the series through cartesianSeries(),
 * and buildCartesianChart() adds axes, legend, tooltip, trackball and zooming. The check comes
 * first because cartesianSeries() reports nothing: it skips or fills in what it cannot read.
 */
#include "component/middleWidget/BarChartsM.h"

#include "base/TextForm.h"
#include "charts/chart/base/KuCartesianChart.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using base::Value;

namespace chart_document {

// Reads a number in one of two ways. Without `percent` the value's text form is parsed, so the
// text "12.5" counts as 12.5. With `percent` only real numbers count and are divided by 100: 1234
// gives 12.34, while the text "1234" gives nothing.
std::optional<double> number(const Value& v, bool percent) {
    if (!percent) return v.isNull() ? std::nullopt : base::doubleTryParse(base::textForm(v));
    if (!v.isInt() && !v.isDouble()) return std::nullopt;
    // Two decimals as written, so 12345.678 shows as 123.46 and not as its nearest binary neighbour.
    return QString::number(v.toDouble() / 100.0, 'f', 2).toDouble();
}

// Gives only what is already a string. A number under the key is not converted, and an `object`
// that is no map gives nothing.
std::optional<QString> text(const Value& object, QStringView key) {
    const base::Map* map = object.asMap();
    if (!map) return std::nullopt;
    const Value v = map->value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// Returns the message for the first fault found, or nothing when the document has the expected
// shape. It checks the structure only: missing or unreadable x and y values pass and are dealt
// with when the series are read.
std::optional<QString> problem(const Value& doc, bool series) {
    const base::Map* map = doc.asMap();
    const base::List* chart = map ? map->value(u"chart").asList() : nullptr;
    if (!chart) return u"图表数据应为带 chart 列表的对象"_s;
    for (const Value& entry : *chart) {
        const base::Map* item = entry.asMap();
        if (!item) return u"图表数据 chart 的每一项应为对象"_s;
        // Without `series` the entries need only be objects, and their `wire` lists are not looked
        // at.
        if (!series) continue;
        const base::List* wire = item->value(u"wire").asList();
        if (!wire) return u"图表数据的每个系列应带 wire 列表"_s;
        for (const Value& point : *wire)
            if (!point.asMap()) return u"图表数据 wire 的每一项应为对象"_s;
    }
    return std::nullopt;
}

kit::WidgetRef sizedBox(std::optional<double> width, std::optional<double> height, kit::WidgetRef child) {
    return kit::make<kit::SizedBox>({.width = width, .height = height, .child = std::move(child)});
}

kit::WidgetRef message(const QString& text) {
    return kit::make<kit::Center>(
        {.child = kit::make<kit::Text>({.data = text, .style = kit::TextStyle{.color = kit::Color(0xFF9E9E9E)}})});
}

} // namespace chart_document

namespace {

// One point with both parts optional, copied out of the document so that the series does not
// depend on it.
struct CategoryPoint {
    std::optional<QString> x;
    std::optional<double> y;
};

std::shared_ptr<const charts::AxisTitle> axisTitle(const Value& doc, QStringView key) {
    return std::make_shared<const charts::AxisTitle>(charts::AxisTitle{.text = chart_document::text(doc, key)});
}

// Reads an axis limit with the same scaling as the points, so both stay in one unit: under
// isNumberType a `max` of 10000 becomes 100. A missing or unreadable limit stays unset.
std::optional<double> bound(const CartesianChartValues& v, QStringView key) {
    const base::Map* map = v.listData.asMap();
    return map ? chart_document::number(map->value(key), v.isNumberType.value_or(false)) : std::nullopt;
}

} // namespace

// Makes one series for each object in `chart`, in document order, and returns an empty list when
// there is no such list. It makes its own type checks, so it also copes with a document that
// problem() has not seen.
CartesianSeriesList cartesianSeries(const CartesianChartValues& v, bool bar) {
    using namespace charts;
    CartesianSeriesList out;
    const base::Map* doc = v.listData.asMap();
    const base::List* chart = doc ? doc->value(u"chart").asList() : nullptr;
    if (!chart) return out;
    const bool percent = v.isNumberType.value_or(false);
    for (const Value& entry : *chart) {
        const base::Map* item = entry.asMap();
        if (!item) continue;
        // An entry without a `wire` list still gives a series, only without points, so the series
        // keep their number and order.
        auto points = std::make_shared<std::vector<CategoryPoint>>();
        if (const base::List* wire = item->value(u"wire").asList())
            for (const Value& p : *wire)
                points->push_back({chart_document::text(p, u"x"),
                                   chart_document::number(p.asMap() ? p.asMap()->value(u"y") : Value(), percent)});
        // A point without a readable y is drawn at 0 and not dropped, so its category keeps its
        // place on the axis. A point without a text x gets an empty chart value as its category.
        CartesianSeries::Props props{
            .data = SeriesData::of<CategoryPoint>(
                std::shared_ptr<const std::vector<CategoryPoint>>(points),
                [](const CategoryPoint& p, int) { return p.x ? ChartValue(*p.x) : ChartValue(); },
                [](const CategoryPoint& p, int) { return ChartValue(p.y.value_or(0.0)); }),
            .name = chart_document::text(entry, u"name"),
            // A series too dense for its markers to be told apart (a year of hours) shows its line alone.
            .markerSettings = {.isVisible = true,
                               .width = 8,
                               .height = 8,
                               .shape = DataMarkerType::circle,
                               .borderWidth = 2,
                               .onlyWhereApart = true},
            .dataLabelSettings = {.isVisible = v.dataLabelSettingsBool.value_or(false),
                                  .labelAlignment = v.chartDataLabelAlignment.value_or(ChartDataLabelAlignment::top),
                                  .useSeriesColor = v.useSeriesColorBool.value_or(false)},
        };
        // Selection, spacing and sorting order are set for bars alone. Both kinds take their width
        // from `columnWidth`, but with defaults of different size: 0.7 for a bar and 2 for a
        // spline.
        if (bar) {
            auto selection = std::make_shared<SelectionSettings>();
            selection->enable = v.selectionSettingsBool.value_or(false);
            selection->unselectedOpacity = v.unselectedOpacity.value_or(0.5);
            props.selectionSettings = std::move(selection);
            props.width = v.columnWidth.value_or(0.7);
            props.spacing = v.columnSpacing.value_or(0);
            props.sortingOrder = SortingOrder::none;
            out.push_back(makeSeries<BarSeries>(std::move(props)));
        } else {
            props.width = v.columnWidth.value_or(2);
            out.push_back(makeSeries<SplineSeries>(std::move(props)));
        }
    }
    return out;
}

// A setting that the chart cannot do without and a document or script left null takes the descriptor's default.
kit::WidgetRef buildCartesianChart(const CartesianChartValues& v, CartesianSeriesList series, bool bar) {
    using namespace charts;
    // Pinching and panning are on for every chart built here; only the mouse wheel needs a
    // setting. Zooming keeps to the x direction unless `zoomMode` says otherwise.
    auto zoom = std::make_shared<ZoomPanBehavior>();
    zoom->enablePinching = true;
    zoom->enablePanning = true;
    zoom->zoomMode = v.zoomMode.value_or(ZoomMode::x);
    zoom->enableMouseWheelZooming = v.enableMouseWheelZooming.value_or(false);

    auto xAxis = std::make_shared<CategoryAxis>(CategoryAxis::Props{
        .crossesAt = v.crossesAtX,
        .edgeLabelPlacement = v.edgeLabelPlacementX.value_or(EdgeLabelPlacement::none),
        .isInversed = v.isInversedX.value_or(false),
        .labelIntersectAction = v.axisLabelIntersectActionX.value_or(AxisLabelIntersectAction::hide),
        .majorGridLines = {.width = 0},
        .placeLabelsNearAxisLine = v.placeLabelsNearAxisLineXBool.value_or(true),
        .title = axisTitle(v.listData, u"x_value"),
    });
    // The bar descriptor has no value-axis variants of these two keys: its category-axis ones serve both axes.
    const std::optional<double> crossesY = bar ? v.crossesAtX : v.crossesAtY;
    const std::optional<bool> nearLineY = bar ? v.placeLabelsNearAxisLineXBool : v.placeLabelsNearAxisLineYBool;
    // The value axis hides its own line and tick marks, as the category axis hides its grid lines.
    // The label suffix is appended to the placeholder, so a setting of "%" gives the format
    // "{value}%".
    auto yAxis = std::make_shared<NumericAxis>(NumericAxis::Props{
        .axisLine = {.width = 0},
        .crossesAt = crossesY,
        .edgeLabelPlacement = v.edgeLabelPlacementY.value_or(EdgeLabelPlacement::none),
        .isInversed = v.isInversedY.value_or(false),
        .labelFormat = u"{value}"_s + v.labelFormatY.value_or(QString()),
        .majorTickLines = {.size = 0, .width = 1},
        .maximum = bound(v, u"max"),
        .minimum = bound(v, u"min"),
        .placeLabelsNearAxisLine = nearLineY.value_or(true),
        .title = axisTitle(v.listData, u"y_value"),
    });

    auto legend = std::make_shared<Legend>(Legend::Props{
        .isVisible = v.legendBool, .itemOverflowMode = v.legendItemOverflowMode, .position = v.legendPosition});
    auto tooltip = std::make_shared<TooltipBehavior>();
    tooltip->enable = v.tooltipBehaviorBool.value_or(false);
    auto trackball = std::make_shared<TrackballBehavior>();
    trackball->enable = v.trackballBehaviorBool.value_or(false);
    // These three are assigned only when set, so the trackball otherwise keeps its own defaults
    // and no second set of them is needed here.
    if (v.activationMode) trackball->activationMode = *v.activationMode;
    if (v.trackballLineType) trackball->lineType = *v.trackballLineType;
    if (v.trackballDisplayMode) trackball->tooltipDisplayMode = *v.trackballDisplayMode;
    trackball->shouldAlwaysShow = v.shouldAlwaysShowBool.value_or(false);
    trackball->hideDelay = 2000;
    // When the setting is absent, the trackball's tooltip is on for splines and off for bars.
    trackball->tooltipSettings = {.enable = v.interactiveTooltipBool.value_or(!bar), .format = u"point.x: point.y"_s};

    auto chart =
        kit::make<KuCartesianChart>({.title = {.text = chart_document::text(v.listData, u"title").value_or(QString())},
                                     .legend = std::move(legend),
                                     .primaryXAxis = std::move(xAxis),
                                     .primaryYAxis = std::move(yAxis),
                                     .tooltipBehavior = std::move(tooltip),
                                     .trackballBehavior = std::move(trackball),
                                     .zoomPanBehavior = std::move(zoom),
                                     .series = std::move(series)});
    // The size goes on a box around the chart; a width or height that is not set puts no limit on
    // that side.
    return chart_document::sizedBox(v.width, v.height, std::move(chart));
}

kit::WidgetRef BarCharts::build(kit::BuildContext&) const {
    // The message gets the same box as the chart would, so a faulty document does not change the
    // space asked for in the layout.
    if (auto problem = chart_document::problem(props.values.listData, true))
        return chart_document::sizedBox(props.values.width, props.values.height, chart_document::message(*problem));
    // The series are read afresh on each build, so nothing is kept between builds that could fall
    // behind the properties.
    return buildCartesianChart(props.values, getData(), true);
}

CartesianSeriesList BarCharts::getData() const {
    return cartesianSeries(props.values, true);
}
