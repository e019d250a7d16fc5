/*
 * Draws stacked columns, lines and a radar from one JSON-like value, which holds numbers under
 * "series" and texts under "legend", "xAxis" and optionally "coordinate". The kit_chart_data
 * readers check indexes and types, and the three states' build methods turn what they return into
 * chart settings. Each build makes its series colours once and passes the same list to chart and
 * legend, since a second call could give other random colours. chartFrame then puts the two
 * together or shows "N/A". On the column and line charts a touch rebuilds just the legend through
 * a stored refresh callback, while the radar rebuilds its whole state when the selection changes.
 */
#include "component/middleWidget/KitChartsM.h"

#include "base/TextForm.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/ImplicitAnimations.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"
#include "norm/StatefulBuilderNorm.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using base::Value;
using namespace kit::chartkit;

namespace kit_chart_data {

// The result is borrowed, not owned, and is null when the part under the key is no map or its
// "data" is no list, so callers test it before they read a size or an entry.
const base::List* keyedList(const Value& data, QStringView key) {
    const Value part = data.get(key);
    return part.asMap() ? part.asMap()->value(u"data").asList() : nullptr;
}

// Strings are returned as they are and null becomes the empty text; other kinds, such as a number
// used as an x label, go through textForm. An index outside the list also gives the empty text, so
// callers may pass positions taken from an axis or a touch.
QString textAt(const Value& data, QStringView key, qsizetype i) {
    const base::List* list = keyedList(data, key);
    if (!list || i < 0 || i >= list->size()) return {};
    const Value v = (*list)[i];
    return v.isString() ? v.toString() : v.isNull() ? QString() : base::textForm(v);
}

namespace {
// The one lookup behind seriesValue and valueText, so the drawn number and the printed text come
// from the same entry. A series that is no map, or whose "data" is no list, reads as null.
Value rawValue(const Value& data, qsizetype k, qsizetype i) {
    const base::List* series = data.get(u"series").asList();
    if (!series || k < 0 || k >= series->size()) return {};
    const base::Map* entry = (*series)[k].asMap();
    const base::List* values = entry ? entry->value(u"data").asList() : nullptr;
    return values && i >= 0 && i < values->size() ? (*values)[i] : Value();
}
} // namespace

// Ints and doubles alone count as numbers. A string such as "12" gives none here and is drawn as 0
// by the charts, though valueText still returns a text for it.
std::optional<double> seriesValue(const Value& data, qsizetype k, qsizetype i) {
    const Value v = rawValue(data, k, i);
    return v.isInt() || v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

QString valueText(const Value& data, qsizetype k, qsizetype i) {
    const Value v = rawValue(data, k, i);
    return v.isNull() ? QString() : base::textForm(v);
}

QString yText(double v) {
    // The order matters: infinity and NaN are rejected before the cast, whose result would be
    // undefined for them. The limit of 9.0e15 lies just under 2^53, where doubles still hold whole
    // numbers exactly, so the cast loses nothing: -3.0 gives "-3", while 1e16 goes to textForm.
    if (std::isfinite(v) && v == std::trunc(v) && std::abs(v) < 9.0e15)
        return QString::number(static_cast<std::int64_t>(v));
    return base::textForm(Value(v));
}

// Counts entries of any kind, also those without usable values. The colour list is sized by this
// count, and the line and radar code index it by series position without a further check.
qsizetype seriesCount(const Value& data) {
    const base::List* series = data.get(u"series").asList();
    return series ? series->size() : 0;
}

// A count of 10 gives the eight fixed colours and two random ones. Those two are drawn from the
// generator on each call and so differ from call to call.
std::vector<kit::Color> seriesColors(qsizetype count, QRandomGenerator& random) {
    static const kit::Color fixed[] = {kit::Color(0xFF2196F3), kit::Color(0xFF4CAF50), kit::Color(0xFF9C27B0),
                                       kit::Color(0xFFFFC107), kit::Color(0xFFFF5722), kit::Color(0xFF795548),
                                       kit::Color(0xFFE91E63), kit::Color(0xFF64FFDA)};
    std::vector<kit::Color> out;
    for (qsizetype k = 0; k < count; ++k) {
        if (k < 8) {
            out.push_back(fixed[k]);
            continue;
        }
        // Separate declarators fix the order of the draws. Written as arguments of fromARGB, the
        // four calls could run in any order, and one seed could then give different colours on
        // different compilers.
        const int a = int(random.bounded(256)), r = int(random.bounded(256)), g = int(random.bounded(256)),
                  b = int(random.bounded(256));
        out.push_back(kit::Color::fromARGB(a, r, g, b));
    }
    return out;
}

} // namespace kit_chart_data

namespace kcd = kit_chart_data;

namespace {

const kit::Color kAxisText(0xFF67727D);
const kit::Color kTooltipRed(0xFFF44336);

kit::TextStyle axisStyle() {
    return {.color = kAxisText, .fontSize = 15, .fontWeight = kit::FontWeight::bold()};
}

kit::TextStyle headerStyle() {
    return {.color = kit::Color(0xFFFFFFFF), .fontSize = 18, .fontWeight = kit::FontWeight::bold()};
}

TooltipBox tooltipBox() {
    return {.background = kit::Color(0xFF000000).withOpacity(0.45),
            .radius = 4,
            .padding = kit::EdgeInsets::symmetric(16, 8),
            .margin = 16,
            .maxWidth = 300,
            .fitInsideHorizontally = true};
}

// The tooltip header of x position i: its coordinate text when the data has one, else its x label.
QString tooltipHeader(const Value& data, qsizetype i) {
    // The choice is made for each position, so a "coordinate" list that is short or has null
    // entries still leaves those positions with their x label.
    const base::List* coordinate = kcd::keyedList(data, u"coordinate");
    if (coordinate && i >= 0 && i < coordinate->size() && !(*coordinate)[i].isNull())
        return kcd::textAt(data, u"coordinate", i);
    return kcd::textAt(data, u"xAxis", i);
}

// The length follows the legend list and may differ from the number of series, so code that
// indexes names by series compares with the size first.
std::vector<QString> legendNames(const Value& data) {
    std::vector<QString> names;
    if (const base::List* legend = kcd::keyedList(data, u"legend"))
        for (qsizetype k = 0; k < legend->size(); ++k)
            names.push_back(kcd::textAt(data, u"legend", k));
    return names;
}

// The frame of all three charts: the parent's room (250 high and 300 wide where it sets no bound), "N/A" without
// data, else the legend on the right above the chart.
kit::WidgetRef chartFrame(const Value& data, size_t seriesCount, kit::WidgetRef legend, kit::WidgetRef chart) {
    // The available room is known only at layout time, hence the builder. It runs after this
    // function has returned, so it captures its inputs by value.
    return kit::make<kit::LayoutBuilder>({.builder = [data, seriesCount, legend, chart](kit::BuildContext&,
                                                                                        const kit::BoxConstraints& c) {
        // An unbounded parent passes infinity as its maximum. The Expanded child below needs a
        // finite height to share out, so 250 takes its place.
        const double height = std::isfinite(c.maxHeight) ? c.maxHeight : 250;
        const double width = std::isfinite(c.maxWidth) ? c.maxWidth : 300;
        kit::WidgetRef content;
        if (data.isNull()) {
            content = kit::make<kit::Center>({.child = kit::make<kit::Text>({.data = u"N/A"_s})});
        } else {
            // The column depends on the number of series: none gives the chart alone, one puts the
            // legend directly above it, and two or more add a gap of 20 between them.
            kit::WidgetList column;
            if (seriesCount >= 1)
                column.push_back(kit::make<kit::Align>({.alignment = kit::Alignment::centerRight(), .child = legend}));
            if (seriesCount >= 2) column.push_back(kit::make<kit::SizedBox>({.height = 20}));
            column.push_back(kit::make<kit::Expanded>({.child = chart}));
            content = kit::make<kit::Padding>(
                {.padding = kit::EdgeInsets::fromLTRB(18, 0, 18, 12),
                 .child = kit::make<kit::Column>(
                     {.crossAxisAlignment = kit::CrossAxisAlignment::start, .children = std::move(column)})});
        }
        return kit::make<kit::SizedBox>({.width = width, .height = height, .child = std::move(content)});
    }});
}

// What the column and line chart states share: the generator, the touched x position and the legend that follows
// it without rebuilding the chart.
template <class W> class CartesianKitState : public kit::StateOf<W> {
protected:
    // The closure keeps this rather than a copy of touchedX_, so a refresh reads the position at
    // that moment. Data and colours are copies from the enclosing build and stay equal to those of
    // the chart next to it.
    kit::WidgetRef legendView(const Value& data, const std::vector<kit::Color>& colors) {
        return kit::make<StatefulBuilderNorm>(
            {.builder =
                 [this, data, colors](kit::BuildContext&, const NormRefresh& refresh) {
                     // Stored on each run, so that followPointer calls the callback of the legend
                     // built last.
                     refreshLegend_ = refresh;
                     const std::vector<QString> names = legendNames(data);
                     std::vector<chart_legend::Legend> entries;
                     // One entry for each colour, that is for each series; a series beyond the
                     // legend names gets an empty name. Without a touched position the value is
                     // absent, whereas a touched position with no data gives a present but empty
                     // text.
                     for (size_t k = 0; k < colors.size(); ++k)
                         entries.push_back({k < names.size() ? names[k] : QString(), colors[k],
                                            touchedX_ ? std::optional(kcd::valueText(data, qsizetype(k), *touchedX_))
                                                      : std::nullopt});
                     return kit::make<chart_legend::LegendsListWidget>({.legends = std::move(entries)});
                 },
             .call = std::make_shared<StatefulBuilderNormCall>()});
    }
    // Hover moves the legend values, an exit takes them away; the legend alone is rebuilt.
    void followPointer(TouchKind kind, std::optional<int> x) {
        // A hover that hits no position brings an empty x and so clears the values just as an exit
        // does. Other touch kinds leave the position as it was.
        if (kind == TouchKind::hover) touchedX_ = x;
        if (kind == TouchKind::exit) touchedX_.reset();
        // Nothing is stored until the legend has been built, which does not happen while the frame
        // shows "N/A". The function passed is empty because touchedX_ has already changed and only
        // the rebuild is wanted.
        if (refreshLegend_) refreshLegend_([] {});
    }
    QRandomGenerator random_{QRandomGenerator::securelySeeded()};
    std::optional<int> touchedX_{};
    NormRefresh refreshLegend_{};
};

// Stacks one rod for each legend name in a group for each x label. The labels and names, not the
// lengths of the value lists, decide how many groups and rods there are.
class BarChartVarnMState final : public CartesianKitState<BarChartVarnM> {
public:
    kit::WidgetRef build(kit::BuildContext&) override {
        const KitChartValues& v = widget().props.values;
        const Value data = v.data;
        const std::vector<kit::Color> colors = kcd::seriesColors(kcd::seriesCount(data), random_);
        const std::vector<QString> names = legendNames(data);
        const base::List* labels = kcd::keyedList(data, u"xAxis");
        ColumnChartData chart{.animation = {std::chrono::milliseconds(150)},
                              .titles = chartPublicFunGetTitleData(data, v.xAxisStep),
                              .grid = chartPublicFunGetGridData(v.showGridLine),
                              .border = chartPublicFunGetBorderData(),
                              .tooltip = tooltipBox()};
        // The automatic upper bound is the largest group sum. anyValue records whether a number
        // was found at all, which tells real zeros from missing data.
        double highest = 0;
        bool anyValue = false;
        // The group's position in the list and its x are both i. The touch handler and the tooltip
        // rely on this when they use either one as an index into the data.
        for (qsizetype i = 0; labels && i < labels->size(); ++i) {
            ColumnGroup g{.x = int(i)};
            double base = 0, sum = 0;
            // Rods go in by name order, so a rod's index is its series index. A missing value
            // still adds a rod of zero height to keep that true, and a name without a series is
            // drawn grey.
            for (size_t k = 0; k < names.size(); ++k) {
                const std::optional<double> value = kcd::seriesValue(data, qsizetype(k), i);
                anyValue = anyValue || value.has_value();
                const double d = value.value_or(0);
                g.rods.push_back({.fromY = base,
                                  .toY = base + d,
                                  .color = k < colors.size() ? colors[k] : kit::Color(0xFF9E9E9E),
                                  .width = v.barLineWidth.value_or(8)});
                // The next rod starts 0.2 axis units above the end of this one. Values 3 and 4
                // give rods from 0 to 3 and from 3.2 to 7.2, while sum, which leaves the gap out,
                // is 7.
                base += d + 0.2;
                sum += d;
            }
            // The first group sets the value instead of competing with the initial 0. With sums of
            // -5 and -2 the result is -2; a plain maximum would give 0.
            highest = i == 0 ? sum : std::max(highest, sum);
            chart.groups.push_back(std::move(g));
        }
        // A number in the data takes precedence over the computed maximum. With neither that nor
        // any value, maxY is left unset here.
        const Value yMax = data.get(u"yAxis").get(u"max");
        if (yMax.isInt() || yMax.isDouble())
            chart.maxY = yMax.toDouble();
        else if (anyValue)
            chart.maxY = highest;
        // Called on touch, after build has ended, so data, names and colours are captured by
        // value.
        chart.tooltipItem = [data, names, colors](const ColumnGroup& g, int, const Rod& rod, int rodIndex) {
            kit::TextSpan span{
                .style = kit::TextStyle{.color = rod.color,
                                        .fontSize = 18,
                                        .fontWeight = kit::FontWeight::bold(),
                                        .shadows = std::vector<kit::Shadow>{
                                            {.color = kit::Color(0xFF000000).withOpacity(0.26), .blurRadius = 12}}}};
            span.children.push_back(kit::TextSpan{.text = tooltipHeader(data, g.x) + u"\n"_s, .style = headerStyle()});
            // Runs downwards so that the text lists the last series first, like a stack of
            // positive values read from the top. The index is signed because an unsigned one would
            // wrap at 0 and never end the loop.
            for (int k = int(names.size()) - 1; k >= 0; --k) {
                const kit::Color c = size_t(k) < colors.size() ? colors[size_t(k)] : kit::Color(0xFF9E9E9E);
                span.children.push_back(kit::TextSpan{.text = u"● "_s, .style = kit::TextStyle{.color = c}});
                // A comparison of k with rodIndex marks the touched rod's line in red, which
                // depends on rods having been added in name order. The last line, k 0, gets no
                // line break.
                span.children.push_back(kit::TextSpan{
                    .text = names[size_t(k)] + u":"_s + kcd::valueText(data, k, g.x) + (k > 0 ? u"\n"_s : QString()),
                    .style = kit::TextStyle{.color = k == rodIndex ? kTooltipRed : kit::Color(0xFFFFFFFF)}});
            }
            return std::optional(TooltipItem{.span = std::move(span)});
        };
        chart.onTouch = [this](const ColumnTouch& t) { followPointer(t.kind, t.groupIndex); };
        return chartFrame(data, colors.size(), legendView(data, colors), kit::make<ColumnChart>({.data = chart}));
    }
};

class LineChartVarnMState final : public CartesianKitState<LineChartVarnM> {
public:
    kit::WidgetRef build(kit::BuildContext&) override {
        const KitChartValues& v = widget().props.values;
        const Value data = v.data;
        // One colour list serves both the legend and mainData, so a line and its legend entry
        // match even for random colours.
        const std::vector<kit::Color> colors = kcd::seriesColors(kcd::seriesCount(data), random_);
        return chartFrame(data, colors.size(), legendView(data, colors),
                          kit::make<LineChart>({.data = mainData(colors)}));
    }

    // Turns each series into a line and gathers the y range on the way. The colours must come from
    // the same data, because they are indexed by series without a check.
    LineChartData mainData(const std::vector<kit::Color>& colors) {
        const KitChartValues& v = widget().props.values;
        const Value data = v.data;
        const std::vector<QString> names = legendNames(data);
        LineChartData chart{.animation = {std::chrono::milliseconds(150)},
                            .titles = chartPublicFunGetTitleData(data, v.xAxisStep),
                            .grid = chartPublicFunGetGridData(v.showGridLine),
                            .border = chartPublicFunGetBorderData(),
                            .tooltip = tooltipBox()};
        // Both start empty so that the first y sets them. Starting from 0 would stretch the range
        // of values 50 to 80 down to 0.
        std::optional<double> lowest, highest;
        const base::List* series = data.get(u"series").asList();
        for (qsizetype k = 0; series && k < series->size(); ++k) {
            const kit::Color c = colors[size_t(k)];
            ChartLine line{.width = v.barLineWidth.value_or(5), .colors = {c, c}, .showDots = false};
            const base::Map* entry = (*series)[k].asMap();
            const base::List* values = entry ? entry->value(u"data").asList() : nullptr;
            for (qsizetype i = 0; values && i < values->size(); ++i) {
                // A missing or non-numeric value becomes a spot at 0 and is not skipped. This
                // keeps a spot's index equal to its x position, which the legend uses to look up
                // the touched value, and the 0 counts towards the lowest and highest y.
                const double y = kcd::seriesValue(data, k, i).value_or(0);
                line.spots.push_back({double(i), y});
                lowest = lowest ? std::min(*lowest, y) : y;
                highest = highest ? std::max(*highest, y) : y;
            }
            // The area under the line is filled for a single series only.
            if (series->size() == 1) {
                line.showArea = true;
                line.areaColors = {c.withOpacity(0.3), c.withOpacity(0.3)};
            }
            chart.lines.push_back(std::move(line));
        }
        const base::List* labels = kcd::keyedList(data, u"xAxis");
        chart.minX = 0;
        // The labels set the x range, not the values: five labels give 0 to 4. The size is signed,
        // so an empty list yields -1, which is raised to 0.
        chart.maxX = labels ? double(std::max<qsizetype>(labels->size() - 1, 0)) : 0.0;
        const Value y = data.get(u"yAxis");
        // Each bound is decided separately, so the data may fix "min" and leave "max" to the
        // values. Without a number in the data and without spots the bound stays empty.
        const auto bound = [&y](QStringView key, std::optional<double> fallback) {
            const Value b = y.get(key);
            return b.isInt() || b.isDouble() ? std::optional(b.toDouble()) : fallback;
        };
        chart.minY = bound(u"min", lowest);
        chart.maxY = bound(u"max", highest);
        chart.touchLineStart = [](const TouchedSpot&) { return 0.0; };
        chart.indicator = [](const ChartLine& line, const TouchedSpot&) {
            return SpotIndicator{.line = {kit::Color(0xFF000000), 2},
                                 .dotRadius = 3,
                                 .dotFill = line.colors.empty() ? kit::Color(0xFF000000) : line.colors.front(),
                                 .dotStroke = {kit::Color(0xFF000000).withOpacity(0.45), 2}};
        };
        // Captures copies because it runs on later touches. It returns one item for each touched
        // spot.
        chart.tooltipItems = [data, names, colors](const std::vector<TouchedSpot>& touched) {
            std::vector<TouchedSpot> spots = touched;
            std::stable_sort(spots.begin(), spots.end(),
                             [](const TouchedSpot& a, const TouchedSpot& b) { return a.lineIndex < b.lineIndex; });
            std::vector<TooltipItem> items;
            const kit::TextStyle white{.color = kit::Color(0xFFFFFFFF)};
            for (const TouchedSpot& s : spots) {
                const size_t k = size_t(s.lineIndex);
                const QString name = k < names.size() ? names[k] : QString();
                const kit::Color c = k < colors.size() ? colors[k] : s.color;
                const QString line = name + u":"_s + kcd::yText(s.spot.y);
                kit::TextSpan span;
                // Only the first series carries the header, so the x text appears once however
                // many lines are touched. When its line is not among the touched spots, the
                // tooltip has no header.
                if (k == 0) {
                    span.children.push_back(
                        kit::TextSpan{.text = tooltipHeader(data, qsizetype(s.spot.x)), .style = headerStyle()});
                    span.children.push_back(kit::TextSpan{.text = u"\n● "_s, .style = kit::TextStyle{.color = c}});
                    span.children.push_back(kit::TextSpan{.text = line, .style = white});
                } else {
                    span.text = u"● "_s;
                    span.style = kit::TextStyle{.color = c};
                    span.children.push_back(kit::TextSpan{.text = line, .style = white});
                }
                items.push_back({std::move(span)});
            }
            return items;
        };
        // The first touched spot stands for the x position, in the order the chart reports them.
        // With no spots the position is empty, and a hover then clears the legend values.
        chart.onTouch = [this](const LineTouch& t) {
            followPointer(t.kind, t.spots.empty() ? std::nullopt : std::optional(t.spots.front().spotIndex));
        };
        return chart;
    }
};

const kit::Color kRadarGrey(0xFF68739F);

// One series prepared for drawing, shared by its chip in the legend and its shape in the chart so
// that title and colour agree.
struct RawDataSet {
    QString title;
    kit::Color color;
    std::vector<double> values;
};

// Keeps one selected series, set by tapping a chip or touching a shape. The selection changes the
// look of chips and shapes alike, so it goes through setState and rebuilds both.
class RadarChartVarnMState final : public kit::StateOf<RadarChartVarnM> {
public:
    kit::WidgetRef build(kit::BuildContext&) override {
        const Value data = widget().props.values.data;
        const std::vector<kit::Color> colors = kcd::seriesColors(kcd::seriesCount(data), random_);
        const std::vector<RawDataSet> sets = rawDataSets(colors);
        kit::WidgetList chips;
        for (size_t k = 0; k < sets.size(); ++k)
            chips.push_back(chip(sets[k], int(k)));
        auto legend = kit::make<kit::Wrap>({.alignment = kit::WrapAlignment::end, .children = std::move(chips)});
        // The background, outer border, tick ring and tick text are fully transparent, which
        // leaves the grey web lines, the axis titles and the series visible.
        RadarChartData chart{.animation = {std::chrono::milliseconds(400)},
                             .dataSets = showingDataSets(sets),
                             .background = kit::Color(0x00000000),
                             .outerBorder = {kit::Color(0x00000000), 1},
                             .webLines = {kRadarGrey, 2},
                             .tickRings = {kit::Color(0x00000000), 1},
                             .tickCount = 1,
                             .tickStyle = {.color = kit::Color(0x00000000), .fontSize = 10},
                             .title = [data](int i) { return kcd::textAt(data, u"xAxis", i); },
                             .titlePositionOffset = 0.2,
                             .titleStyle = {.color = kAxisText, .fontSize = 15, .fontWeight = kit::FontWeight::bold()},
                             .touchEnabled = true,
                             .touchThreshold = 10};
        // A touch that has ended or hits no series maps to -1 and so also undoes a choice made by
        // a chip. The comparison avoids a rebuild for repeated events on the same series.
        chart.onTouch = [this](const RadarTouch& t) {
            const int next = t.ongoing ? t.dataSetIndex.value_or(-1) : -1;
            if (next != selected) setState([this, next] { selected = next; });
        };
        return chartFrame(data, colors.size(), std::move(legend), kit::make<RadarChart>({.data = std::move(chart)}));
    }

    std::vector<RawDataSet> rawDataSets(const std::vector<kit::Color>& colors) const {
        const Value data = widget().props.values.data;
        std::vector<RawDataSet> out;
        const base::List* series = data.get(u"series").asList();
        for (qsizetype k = 0; series && k < series->size(); ++k) {
            // The colour index is in range because build sized the list by the same series. The
            // title is read through textAt and is empty when the legend is shorter.
            RawDataSet set{kcd::textAt(data, u"legend", k), colors[size_t(k)], {}};
            const base::Map* entry = (*series)[k].asMap();
            const base::List* values = entry ? entry->value(u"data").asList() : nullptr;
            // Non-numbers become 0 and are not left out, since dropping one would move the later
            // values to the wrong axis.
            for (qsizetype i = 0; values && i < values->size(); ++i)
                set.values.push_back(kcd::seriesValue(data, k, i).value_or(0));
            out.push_back(std::move(set));
        }
        return out;
    }

    // Derives each shape's look from the selection. With series 1 picked out of three, it gets
    // fill opacity 0.1 and border width 3, while the others fade to 0.05, a border at 0.15 opacity
    // and width 2.
    std::vector<RadarDataSet> showingDataSets(const std::vector<RawDataSet>& sets) const {
        std::vector<RadarDataSet> out;
        // On this chart the bar or line width setting gives the radius of the value points, and
        // only for highlighted series; the others use 2.
        const double radius = widget().props.values.barLineWidth.value_or(3);
        for (size_t k = 0; k < sets.size(); ++k) {
            const bool lit = selected == int(k) || selected == -1;
            out.push_back({.entries = sets[k].values,
                           .fillColor = sets[k].color.withOpacity(lit ? 0.1 : 0.05),
                           .borderColor = lit ? sets[k].color : sets[k].color.withOpacity(0.15),
                           .entryRadius = lit ? radius : 2,
                           .borderWidth = lit ? 3.0 : 2.0});
        }
        return out;
    }

    // -1 while no series is picked: all are highlighted.
    int selected = -1;

private:
    kit::WidgetRef chip(const RawDataSet& set, int k) {
        // Stricter than the highlighting of shapes: while nothing is picked, all shapes are lit
        // but no chip is.
        const bool on = selected == k;
        const kit::CurveRef curve = kit::Curves::easeInToLinear;
        // The dot has no child, so its padding gives it its extent, and the step from 6 to 8 is
        // animated when the chip is picked.
        auto dot = kit::make<kit::AnimatedContainer>(
            {.padding = kit::EdgeInsets::all(on ? 8 : 6),
             .decoration = kit::Decoration(kit::BoxDecoration{.color = set.color, .shape = kit::BoxShape::circle}),
             .duration = std::chrono::milliseconds(400),
             .curve = curve});
        auto title =
            kit::make<kit::AnimatedDefaultTextStyle>({.style = kit::TextStyle{.color = on ? set.color : kRadarGrey},
                                                      .duration = std::chrono::milliseconds(300),
                                                      .curve = curve,
                                                      .child = kit::make<kit::Text>({.data = set.title})});
        auto row = kit::make<kit::Row>(
            {.mainAxisSize = kit::MainAxisSize::min,
             .children = {std::move(dot), kit::make<kit::SizedBox>({.width = 8}), std::move(title)}});
        auto box = kit::make<kit::AnimatedContainer>(
            {.height = 26,
             .margin = kit::EdgeInsets::symmetric(0, 2),
             .padding = kit::EdgeInsets::symmetric(6, 4),
             .decoration =
                 kit::Decoration(kit::BoxDecoration{.color = on ? kRadarGrey.withOpacity(0.5) : kit::Color(0x00000000),
                                                    .borderRadius = kit::BorderRadius::circular(46)}),
             .duration = std::chrono::milliseconds(300),
             .curve = kit::Curves::linear,
             .child = std::move(row)});
        // A tap on the chip already picked keeps it picked; the way back to -1 is through the
        // chart's touch handler.
        return kit::make<kit::TapTarget>({.onActivate = [this, k] { setState([this, k] { selected = k; }); },
                                          .behavior = kit::HitTestBehavior::deferToChild,
                                          .indicatorRadius = kit::BorderRadius::circular(46),
                                          .child = std::move(box)});
    }

    // One generator for the life of the state. Rebuilds continue its sequence, so colours after
    // the eighth change when a new selection rebuilds the radar.
    QRandomGenerator random_{QRandomGenerator::securelySeeded()};
};

} // namespace

// The grid is hidden unless the setting is present and true. Horizontal lines are drawn stronger
// than vertical ones, at opacity 0.5 against 0.1.
GridData chartPublicFunGetGridData(std::optional<bool> showGridLine) {
    const kit::Color grey(0xFF9E9E9E);
    return {.show = showGridLine.value_or(false),
            .horizontalLine = [grey](double) { return LineStyle{grey.withOpacity(0.5), 1}; },
            .verticalLine = [grey](double) { return LineStyle{grey.withOpacity(0.1), 1}; }};
}

BorderData chartPublicFunGetBorderData() {
    return {.show = false, .side = {kit::Color(0xFF37434D), 1}};
}

// The label spacing comes from "interval" under "yAxis" when that is a number, else it is 10000.
// Labels use yText, as the line tooltip does, so the same value reads the same in both places.
SideTitles chartPublicFunGetLeftTitle(const Value& data) {
    const Value interval = data.get(u"yAxis").get(u"interval");
    return {.show = true,
            .reservedSize = 42,
            .interval = interval.isInt() || interval.isDouble() ? interval.toDouble() : 10000.0,
            .label = [](double v) {
                return SideLabel{.text = kcd::yText(v), .style = axisStyle(), .boxWidth = 40, .minFontSize = 12};
            }};
}

QString chartPublicFunGetBottomTitle(const Value& data, std::optional<std::int64_t> xAxisStep, double value) {
    // The cast drops the fraction, so 2.9 is treated as position 2. With a step of 3 and eight
    // labels, positions 0, 3 and 6 show a text and the others stay empty; without a step each
    // position shows its label.
    const auto i = static_cast<std::int64_t>(value);
    // A step of 0 shows the first label only.
    const bool shown = !xAxisStep || i == 0 || (*xAxisStep != 0 && i % *xAxisStep == 0);
    return shown ? kcd::textAt(data, u"xAxis", qsizetype(i)) : QString();
}

TitlesData chartPublicFunGetTitleData(const Value& data, std::optional<std::int64_t> xAxisStep) {
    TitlesData t;
    t.left = chartPublicFunGetLeftTitle(data);
    // The interval of 1 asks for a label at each x position, and the label function then blanks
    // those that the step leaves out. It captures copies because the chart calls it later.
    t.bottom = {.show = true, .reservedSize = 30, .interval = 1, .margin = 8, .label = [data, xAxisStep](double v) {
                    return SideLabel{.text = chartPublicFunGetBottomTitle(data, xAxisStep, v), .style = axisStyle()};
                }};
    return t;
}

namespace chart_legend {

kit::WidgetRef LegendWidget::build(kit::BuildContext&) const {
    const kit::TextStyle style{.color = kit::Color(0xFF757391), .fontSize = 12};
    kit::WidgetList row{kit::make<kit::DecoratedBox>({.decoration = kit::BoxDecoration{.color = props.legend.color,
                                                                                       .shape = kit::BoxShape::circle},
                                                      .child = kit::make<kit::SizedBox>({.width = 10, .height = 10})}),
                        kit::make<kit::SizedBox>({.width = 6}),
                        kit::make<kit::Text>({.data = props.legend.name, .style = style})};
    // Tests for presence, not for text: a touched position without data still adds the gap and an
    // empty text, while no touch adds neither.
    if (props.legend.value) {
        row.push_back(kit::make<kit::SizedBox>({.width = 6}));
        row.push_back(kit::make<kit::Text>({.data = *props.legend.value, .style = style}));
    }
    return kit::make<kit::Row>({.mainAxisSize = kit::MainAxisSize::min, .children = std::move(row)});
}

// Entries wrap onto further rows when the width runs out, so many series do not overflow the
// frame.
kit::WidgetRef LegendsListWidget::build(kit::BuildContext&) const {
    kit::WidgetList items;
    for (const Legend& l : props.legends)
        items.push_back(kit::make<LegendWidget>({.legend = l}));
    return kit::make<kit::Wrap>({.spacing = 16, .children = std::move(items)});
}

} // namespace chart_legend

// Each state has its own generator and touched position, so two charts over the same data do not
// affect each other.
std::unique_ptr<kit::State> BarChartVarnM::createState() const {
    return std::make_unique<BarChartVarnMState>();
}
std::unique_ptr<kit::State> LineChartVarnM::createState() const {
    return std::make_unique<LineChartVarnMState>();
}
std::unique_ptr<kit::State> RadarChartVarnM::createState() const {
    return std::make_unique<RadarChartVarnMState>();
}
