/*
 * Measures a chart's legend items, draws their icons and texts, and places the legend box beside
 * the plot area. A layout pass first settles the side through resolvePosition, then
 * calculateLegendBounds collects the items, sizes each one and writes the legend size and overflow
 * flags into the shared ChartLegend. Only then can getElements build the widgets, as it reads
 * those results and the chart size stored with them. The item painters hold an index rather than
 * an item and look it up in the same collection at paint time, so a toggled state shows without a
 * new measurement.
 */
#include "charts/common/legend/Legend.h"

#include "charts/chart/chart_segment/ChartSegment.h"
#include "charts/common/utils/ChartText.h"
#include "kit/scroll/ScrollView.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/SemanticsWidgets.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

constexpr kit::Color kToggledGrey(0xFFD3D3D3);

using LegendChartRef = std::shared_ptr<const LegendChart>;

// Bottom and top lay items in rows, the other sides in columns. The side must already be resolved:
// a missing one counts as bottom here, while getElements falls back on right.
bool horizontalSide(const Legend& legend) {
    const LegendPosition p = legend.effectivePosition.value_or(LegendPosition::bottom);
    return p == LegendPosition::bottom || p == LegendPosition::top;
}

} // namespace

kit::TextStyle LegendTitle::defaultStyle() {
    return {.fontSize = 12, .fontStyle = kit::FontStyle::normal, .fontFamily = u"Segoe UI"_s};
}

kit::TextStyle Legend::defaultTextStyle() {
    return {.fontSize = 13, .fontStyle = kit::FontStyle::normal, .fontFamily = u"Segoe UI"_s};
}

// A legend has to be switched on: without a given value it is invisible, and calculateLegendBounds
// returns before collecting anything.
Legend::Legend(Props p)
    : isVisible(p.isVisible.value_or(false))
    , position(p.position.value_or(LegendPosition::auto_))
    , itemOverflowMode(p.itemOverflowMode.value_or(LegendItemOverflowMode::scroll)) {}

LegendPosition Legend::resolvePosition(double maxWidth, double maxHeight) {
    LegendPosition p = position;
    // A square room counts as wide, so the legend goes right. The setting itself stays `auto_`,
    // which lets the next layout choose again for a changed size.
    if (p == LegendPosition::auto_) p = maxWidth < maxHeight ? LegendPosition::bottom : LegendPosition::right;
    effectivePosition = p;
    return p;
}

// With "30%" and 400 the result is 400 / 100 * 30 = 120; "25" gives 25 whatever the value is. Text
// that doesn't parse as a number gives none, so callers pick their own fallback.
std::optional<double> percentageToValue(const QString& text, double value) {
    bool ok = false;
    if (text.contains(u'%')) {
        const double p = QString(text).remove(u'%').toDouble(&ok);
        return ok ? std::optional<double>(value / 100 * p) : std::nullopt;
    }
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

void ChartLegend::calculateLegendBounds(kit::Size size) {
    legend = chart->legendSettings();
    // Leaves the results of an earlier pass in place, which is why getElements checks the
    // visibility again besides `legendShown`.
    if (!legend->isVisible) return;
    legendCollections.emplace();
    chart->collectLegendItems(*legendCollections);
    // Templates alone let the pass go on with no items: the loop is skipped and the size becomes
    // one item spacing wide and 0 high.
    if (legendCollections->empty() && !chart->hasLegendTemplates()) return;
    wrapOverflow = false;
    const bool horizontal = horizontalSide(*legend);
    legend->effectiveOrientation = horizontal ? LegendItemOrientation::horizontal : LegendItemOrientation::vertical;
    // The legend may take 30% of the room across its side and the full length along it: in a 400
    // by 300 room a bottom legend gets 400 by 90, a right one 120 by 300.
    double maxHeight = horizontal ? percentageToValue(u"30%"_s, size.height).value_or(0) : size.height;
    double maxWidth = horizontal ? size.width : percentageToValue(u"30%"_s, size.width).value_or(0);
    double rowWidth = 0, rowHeight = 0, legendWidth = 0, legendHeight = 0, textHeight = 0;
    const bool wrap = legend->itemOverflowMode == LegendItemOverflowMode::wrap;
    for (size_t i = 0; i < legendCollections->size(); ++i) {
        LegendRenderContext& item = (*legendCollections)[i];
        item.textSize = measureText(item.text, legend->textStyle);
        // The tallest text so far sets the item height, so an item after a tall one is as tall,
        // while those before it keep their smaller height.
        textHeight = std::max(textHeight, item.textSize.height);
        const double itemHeight = legend->itemSpacing + std::max(textHeight, legend->iconHeight);
        // With the default settings a text 40 wide and 17 high gives an item of 15 + 12 + 10 + 40
        // = 77 by 15 + 17 = 32. The spacing counts once per item, as a gap before the icon.
        const double itemWidth = legend->itemSpacing + legend->iconWidth + legend->iconTextGap + item.textSize.width;
        item.size = {itemWidth, itemHeight};
        // The first item widens the 30% limit if it needs more, so in a tiny chart at least one
        // item has room across the legend.
        if (i == 0) {
            if (horizontal)
                maxHeight = std::max(maxHeight, itemHeight);
            else
                maxWidth = std::max(maxWidth, itemWidth);
            maxHeight = std::abs(maxHeight);
        }
        legendShown = true;
        if (horizontal && wrap) {
            // Starts a new row. With a limit of 200 and items 90 wide and 32 high, two fill a row
            // of 180; the third would reach 270, so the height grows to 64 and the row width
            // restarts at 90, while `legendWidth` keeps 180.
            if (rowWidth + itemWidth > maxWidth) {
                // Once a further row passes the height limit the legend stops growing and
                // legendContainer makes the wrapped items scroll instead.
                if (rowHeight + itemHeight > maxHeight)
                    wrapOverflow = true;
                else
                    rowHeight += itemHeight;
                rowWidth = itemWidth;
                textHeight = item.textSize.height;
            } else {
                rowWidth += itemWidth;
                rowHeight = std::max(rowHeight, itemHeight);
            }
            // The flag has no use when wrapping: legendContainer reads it only in the `none` mode.
            item.fitsInLegend = false;
        } else if (horizontal) {
            // An item that doesn't fit adds nothing to the size, yet a narrower one after it still
            // may. With a limit of 200, widths of 80, 130 and 60 give fits, too wide at 210, fits
            // at 140.
            item.fitsInLegend = legendWidth + itemWidth <= maxWidth;
            if (item.fitsInLegend) {
                rowWidth += itemWidth;
                rowHeight = std::max(rowHeight, itemHeight);
            }
        } else if (wrap) {
            // The same wrapping turned on its side: a full column starts a new one and adds the
            // item's width, until the width limit is reached.
            if (rowHeight + itemHeight > maxHeight) {
                if (rowWidth + itemWidth > maxWidth)
                    wrapOverflow = true;
                else
                    rowWidth += itemWidth;
                rowHeight = itemHeight;
            } else {
                rowHeight += itemHeight;
                rowWidth = std::max(rowWidth, itemWidth);
            }
            item.fitsInLegend = false;
        } else {
            // `legendHeight` holds the sum of the items that fitted so far, since `rowHeight` only
            // grows in this branch. In the `scroll` mode the items left out of the sum are still
            // built and reached by scrolling.
            item.fitsInLegend = legendHeight + itemHeight <= maxHeight;
            if (item.fitsInLegend) {
                rowHeight += itemHeight;
                rowWidth = std::max(rowWidth, itemWidth);
            }
        }
        legendWidth = std::max(legendWidth, rowWidth);
        legendHeight = std::max(legendHeight, rowHeight);
    }
    // Each item brings its gap on the left only, so one more spacing closes the right end of the
    // legend.
    legendSize = {legendWidth + legend->itemSpacing, legendHeight};
}

// Appends to the path without clearing it. The answer must be followed when painting: the spline
// is an open curve to stroke, the other icons are closed shapes to fill.
bool calculateLegendShapes(kit::Path& path, double x, double y, double w, double h, const QString& tag) {
    if (tag == u"spline"_s) {
        path.moveTo(x - w / 2, y + h / 5);
        path.quadraticBezierTo(x, y - h, x, y + h / 5);
        path.moveTo(x, y + h / 5);
        path.quadraticBezierTo(x + w / 2, y + h / 2, x + w / 2, y - h / 2);
        return false;
    }
    if (tag == u"pie"_s) {
        const double d = std::min(w, h), r = d / 2;
        // Three quarters of a disc, swept clockwise from the right by 270 degrees, which leaves
        // the upper right quarter open.
        path.moveTo(x, y);
        path.lineTo(x + r, y);
        path.arcTo(kit::Rect::fromCenter({x, y}, d, d), 0, 4.71238898038469, false);
        path.close();
        // The remaining slice fills that gap, set off by 2 to the right and upwards. Its arc runs
        // back from -5 degrees over 80 degrees, short of a full quarter at both ends.
        path.moveTo(x + w / 10, y - h / 10);
        path.lineTo(x + r, y - h / 10);
        path.arcTo(kit::Rect::fromCenter({x + 2, y - 2}, d, d), -0.08726646259971647, -1.3962634015954636, false);
        path.close();
        return true;
    }
    // Any tag but the two above ends here and gets three horizontal bars from a common left edge.
    // They reach 2.5 past the icon box on the left, and the middle one does so on the right too.
    const double left = x - w / 2 - 2.5;
    const auto bar = [&path, left](double right, double top, double bottom) {
        path.addPolygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, true);
    };
    // For a 12 by 12 icon the bars end at x + 3.6, x + 8.5 and x - 3, and each is 3.6 high.
    bar(x + (w / 10) * 3, y - 3 * (h / 5), y - 3 * (h / 10));
    bar(x + w / 2 + 2.5, y - h / 5 + 0.5, y + h / 10 + 0.5);
    bar(x - w / 4, y + h / 5 + 1, y + h / 2 + 1);
    return true;
}

namespace {

void drawLegendItem(size_t index, LegendRenderContext& item, const Legend& legend, const LegendChart& chart,
                    kit::Canvas& canvas, kit::Size size) {
    const auto& palette = chart.legendPalette();
    // An item without a colour takes one from the palette by its legend index, starting over at
    // the end. The palette must not be empty, or the remainder divides by zero.
    const kit::Color colour = item.color.value_or(palette[index % palette.size()]);
    const kit::Offset centre{legend.itemSpacing + legend.iconWidth / 2, size.height / 2};
    // Asked anew at every paint and stored in the item, so a repaint is enough to grey out an
    // entry.
    item.isToggled = chart.isLegendItemOff(item);
    const kit::TextStyle style =
        item.isToggled
            ? getTextStyle(legend.textStyle, {.fontColor = kToggledGrey, .takeFontColorValue = true})
            : getTextStyle(legend.textStyle, {.fontColor = legend.textStyle.color.value_or(chart.legendTextColor())});
    kit::Path path;
    const QString& tag = item.seriesType;
    const bool filled = calculateLegendShapes(path, centre.dx, centre.dy, legend.iconWidth, legend.iconHeight, tag);
    kit::Color paintColour = kToggledGrey;
    // The legend's opacity replaces the colour's own alpha: 0xFF112233 at 0.5 becomes 0x80112233.
    // A colour of 0 is kept, as it would otherwise turn from transparent to black. The opacity
    // must lie within 0 to 1 for the alpha to fit its byte.
    if (!item.isToggled)
        paintColour = colour.value == 0
                          ? colour
                          : kit::Color((colour.value & 0x00FFFFFF) |
                                       (static_cast<std::uint32_t>(std::lround(255 * legend.opacity)) << 24));
    const kit::Paint paint{.color = paintColour,
                           .style = filled ? kit::PaintingStyle::fill : kit::PaintingStyle::stroke,
                           .strokeWidth = 1};
    if (tag == u"spline"_s && item.dashedIcon) {
        CircularIntervalList intervals({3, 2});
        // If no dashed path comes back, the solid curve is drawn.
        if (auto dashed = dashPath(path, intervals)) path = *dashed;
    }
    canvas.drawPath(path, paint);
    drawText(canvas, item.text,
             {legend.itemSpacing + legend.iconWidth + legend.iconTextGap, size.height / 2 - item.textSize.height / 2},
             style);
}

class ChartLegendPainter : public kit::CustomPainter {
public:
    ChartLegendPainter(LegendChartRef chart, size_t index, std::shared_ptr<kit::Listenable> repaint)
        : CustomPainter(std::move(repaint))
        , chart_(std::move(chart))
        , index_(index) {}
    void paint(kit::Canvas& canvas, kit::Size size) const override {
        ChartLegend& legend = chart_->legendLayout();
        // The collection can be emptied or rebuilt with fewer items after this painter was made,
        // so the index is checked at every paint.
        if (!legend.legendCollections || index_ >= legend.legendCollections->size()) return;
        drawLegendItem(index_, (*legend.legendCollections)[index_], *legend.legend, *chart_, canvas, size);
    }
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }

private:
    LegendChartRef chart_;
    size_t index_;
};

class ChartLegendStylePainter : public kit::CustomPainter {
public:
    explicit ChartLegendStylePainter(LegendChartRef chart)
        : chart_(std::move(chart)) {}
    void paint(kit::Canvas& canvas, kit::Size size) const override {
        const Legend& legend = *chart_->legendSettings();
        if (legend.borderWidth > 0)
            canvas.drawRect(kit::Rect::fromLTWH(0, 0, size.width, size.height),
                            kit::Paint{.color = legend.borderColor,
                                       .style = kit::PaintingStyle::stroke,
                                       .strokeWidth = legend.borderWidth});
    }
    bool shouldRepaint(const kit::CustomPainter&) const override { return true; }

private:
    LegendChartRef chart_;
};

kit::WidgetRef renderLegend(const LegendChartRef& chart, size_t index, kit::Size size) {
    const ChartLegend& chartLegend = chart->legendLayout();
    const Legend& legend = *chartLegend.legend;
    // In a column that doesn't wrap, each entry spans the whole legend width, so a tap beside a
    // short text still toggles it. Elsewhere an entry is as wide as measured, or its neighbours
    // would be pushed away.
    const bool fullWidth = legend.effectiveOrientation == LegendItemOrientation::vertical &&
                           legend.itemOverflowMode != LegendItemOverflowMode::wrap;
    const kit::Size box{fullWidth ? chartLegend.legendSize.width : size.width, size.height};
    // The entry's text is drawn, not laid out: a screen reader gets it as the label of a button that toggles it.
    const QString text = chartLegend.legendCollections && index < chartLegend.legendCollections->size()
                             ? (*chartLegend.legendCollections)[index].text
                             : QString();
    return kit::make<kit::Semantics>({
        .properties = {.label = text, .button = true, .onTap = [chart, index] { chart->toggleLegendItem(index); }},
        .excludeSemantics = true,
        .child = kit::make<kit::MouseRegion>({
            .opaque = true,
            .child = kit::make<kit::TapTarget>({
                .onActivate = [chart, index] { chart->toggleLegendItem(index); },
                .child = kit::make<kit::CustomPaint>({.size = box,
                                                      .painter = std::make_shared<const ChartLegendPainter>(
                                                          chart, index, chartLegend.legendRepaintNotifier)}),
            }),
        }),
    });
}

// The item views arranged by the overflow mode.
kit::WidgetRef legendContainer(const LegendChartRef& chart) {
    ChartLegend& chartLegend = chart->legendLayout();
    // Has to come before the loop, because each item painter takes the notifier as its repaint
    // signal when renderLegend builds it. Repaint requests must go through the current notifier,
    // not one kept from an earlier build.
    chartLegend.legendRepaintNotifier = std::make_shared<kit::ValueNotifier<int>>(0);
    const Legend& legend = *chartLegend.legend;
    kit::WidgetList items;
    for (size_t i = 0; i < chartLegend.legendCollections->size(); ++i) {
        const LegendRenderContext& item = (*chartLegend.legendCollections)[i];
        if (legend.itemOverflowMode == LegendItemOverflowMode::none && !item.fitsInLegend) continue;
        // Passes the index in the collection, not the place in `items`. When entries are skipped
        // the two differ, and the tap and the painter need the former.
        items.push_back(renderLegend(chart, i, item.size));
    }
    const bool horizontal = legend.effectiveOrientation == LegendItemOrientation::horizontal;
    const kit::Axis axis = horizontal ? kit::Axis::horizontal : kit::Axis::vertical;
    const double height = chartLegend.legendSize.height;
    const auto line = [&items, axis] {
        return kit::make<kit::Flex>({.direction = axis,
                                     .mainAxisSize = kit::MainAxisSize::min,
                                     .crossAxisAlignment = kit::CrossAxisAlignment::center,
                                     .children = items});
    };
    // The wrapped lines pile up across the item axis, so the scrolling runs that way: rows scroll
    // vertically, columns horizontally.
    if (chartLegend.wrapOverflow)
        return kit::make<kit::SizedBox>(
            {.height = height,
             .child = kit::make<kit::SingleChildScrollView>(
                 {.scrollDirection = horizontal ? kit::Axis::vertical : kit::Axis::horizontal,
                  .child = kit::make<kit::Wrap>({.direction = axis, .children = items})})});
    switch (legend.itemOverflowMode) {
    case LegendItemOverflowMode::scroll:
        return kit::make<kit::SizedBox>(
            {.height = height,
             .child = kit::make<kit::SingleChildScrollView>({.scrollDirection = axis, .child = line()})});
    case LegendItemOverflowMode::none:
        return kit::make<kit::SizedBox>({.height = height, .child = line()});
    case LegendItemOverflowMode::wrap:
        break;
    }
    return kit::make<kit::SizedBox>({.width = chartLegend.legendSize.width,
                                     .height = height,
                                     .child = kit::make<kit::Wrap>({.direction = axis, .children = items})});
}

} // namespace

kit::WidgetRef getElements(const LegendChartRef& self, kit::WidgetRef chartWidget,
                           const kit::BoxConstraints& constraints) {
    const LegendChart& chart = *self;
    const double maxW = constraints.maxWidth, maxH = constraints.maxHeight;
    const ChartLegend& legend = chart.legendLayout();
    // Also guards what follows: legendContainer dereferences both the collection and the legend
    // settings, which calculateLegendBounds fills in.
    if (!legend.legendShown || !legend.legendCollections || !chart.legendSettings()->isVisible)
        return kit::make<kit::SizedBox>({.width = maxW, .height = maxH, .child = std::move(chartWidget)});
    const kit::Size ls = legend.legendSize, cs = legend.chartSize;
    // The border is the first child of the stack, so the items are drawn over it.
    kit::WidgetRef legendBox = kit::make<kit::SizedBox>({
        .width = ls.width,
        .height = ls.height,
        .child = kit::make<kit::Stack>(
            {.children =
                 {
                     kit::make<kit::CustomPaint>(
                         {.size = ls, .painter = std::make_shared<const ChartLegendStylePainter>(self)}),
                     kit::make<kit::SizedBox>({.width = ls.width, .height = ls.height, .child = legendContainer(self)}),
                 }}),
    });
    const LegendPosition side = chart.legendSettings()->effectivePosition.value_or(LegendPosition::right);
    const double c = chart.legendOffset();
    kit::WidgetList children;
    kit::EdgeInsets shift{};
    if (side == LegendPosition::bottom || side == LegendPosition::top) {
        // A legend taller than the room leaves the plot area no height rather than a negative one.
        const double chartHeight = std::max(0.0, cs.height - ls.height);
        // Centres the legend along its side: 195 wide in a chart of 400 starts at 102.5. A wider
        // one starts at 0, so its first items stay visible.
        const double x = ls.width <= cs.width ? cs.width / 2 - ls.width / 2 : 0;
        auto plot = kit::make<kit::SizedBox>({.width = cs.width, .height = chartHeight, .child = chartWidget});
        if (side == LegendPosition::bottom) {
            children = {kit::make<kit::Positioned>({.left = 0, .top = 0, .child = plot}),
                        kit::make<kit::Positioned>({.left = x, .top = chartHeight + 5, .child = legendBox})};
            // Here the chart's offset becomes padding around the whole stack and moves plot and
            // legend together; the other sides add it to single positions.
            shift = kit::EdgeInsets::only(c, c);
        } else {
            // The legend stands 5 below the top and the plot 5 below the legend, hence the 10.
            children = {kit::make<kit::Positioned>({.left = x + c, .top = 5, .child = legendBox}),
                        kit::make<kit::Positioned>({.left = c, .top = ls.height + 10, .child = plot})};
        }
    } else {
        // The plot gives up the legend's width but never goes below 0 when the legend is wider
        // than the chart.
        const double chartWidth = std::max(0.0, cs.width - ls.width);
        const double y = ls.height <= cs.height ? cs.height / 2 - ls.height / 2 : 0;
        auto plot = kit::make<kit::SizedBox>({.width = chartWidth, .height = cs.height, .child = chartWidget});
        if (side == LegendPosition::right) {
            children = {kit::make<kit::Positioned>({.left = 0, .top = c, .child = plot}),
                        kit::make<kit::Positioned>({.left = chartWidth + 5, .top = y, .child = legendBox})};
        } else {
            children = {kit::make<kit::Positioned>({.left = 2.5, .top = y, .child = legendBox}),
                        kit::make<kit::Positioned>({.left = ls.width + c, .top = c, .child = plot})};
        }
    }
    // The result fills the given constraints, and the hard clip cuts off what the fixed gaps push
    // past the stack's edge.
    return kit::make<kit::SizedBox>(
        {.width = maxW,
         .height = maxH,
         .child = kit::make<kit::Padding>({.padding = shift,
                                           .child = kit::make<kit::Stack>({.clipBehavior = kit::Clip::hardEdge,
                                                                           .children = std::move(children)})})});
}

} // namespace charts
