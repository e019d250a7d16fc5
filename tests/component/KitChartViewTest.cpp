// The column, line and radar chart views: the frame, the groups, lines and data sets they hand to the chart kit,
// the axis labels, the tooltips and what the pointer does to the legend and the highlighted series.
#include "LayoutScene.h"

#include "component/middleWidget/KitChartsM.h"
#include "kit/chartkit/ChartKit.h"
#include "kit/rendering/RenderObject.h"
#include "kit/widgets/Text.h"

#include <QtGui/QImage>

using base::Value;
using namespace kit::chartkit;

namespace {

// The extra text goes in after the data as it is, so it has to start with its own comma.
QString kitChart(const QString& type, const QString& data, const QString& extra = {}) {
    return uR"({"componentType":")"_s + type + uR"(","data":)"_s + data + extra + u"}"_s;
}

// The second series mixes 4, 5.5 and 6.0, so a test can see whether a whole double keeps its
// fraction when shown.
const QString kTwoSeries =
    uR"({"legend":{"data":["A","B"]},"xAxis":{"data":["Mon","Tue","Wed"]},"series":[{"data":[3,1,2]},{"data":[4,5.5,6.0]}]})"_s;

// Gives the first match in tree order, or null. The pointer belongs to the element's current
// widget, so fetch it again after a pump that may rebuild.
template <class W> const W* shownWidget(LayoutScene& s) {
    const auto elements = s.host.findElementsOfType<W>();
    return elements.empty() ? nullptr : dynamic_cast<const W*>(&elements.front()->widget());
}

// The rectangle is in the host's coordinates, ready for hover and pixel reads. It is empty when
// the widget or its box is missing.
template <class W> kit::Rect rectOf(LayoutScene& s) {
    const auto elements = s.host.findElementsOfType<W>();
    if (elements.empty()) return {};
    const auto* box = dynamic_cast<const kit::RenderBox*>(elements.front()->findRenderObject());
    if (!box) return {};
    const kit::Offset at = box->localToGlobal({0, 0});
    return kit::Rect::fromLTWH(at.dx, at.dy, box->size().width, box->size().height);
}

// One entry per legend item in tree order; nullopt means that no value is shown, which is
// different from an empty text.
std::vector<std::optional<QString>> legendValues(LayoutScene& s) {
    std::vector<std::optional<QString>> out;
    for (kit::Element* e : s.host.findElementsOfType<chart_legend::LegendWidget>())
        out.push_back(dynamic_cast<const chart_legend::LegendWidget&>(e->widget()).props.legend.value);
    return out;
}

// A span's own text comes before its children, and the children are walked in depth, so the result
// reads in display order. Inline spans that are not text are skipped.
QString spanText(const kit::TextSpan& span) {
    QString out = span.text;
    for (const kit::InlineSpan& child : span.children)
        if (const kit::TextSpan* t = child.textSpan()) out += spanText(*t);
    return out;
}

} // namespace

// The column and the row around the chart leave its size to it, so it takes 300 by 250 and does
// not fill the 800 by 600 window.
TEST(KitChartViews, AbsentDataShowsNotAvailableInTheDefaultArea) {
    LayoutScene s(
        uR"({"componentType":"ColumnT","children":[{"componentType":"RowT","children":[{"componentType":"LineChartVarnT"}]}]})"_s,
        {800, 600});
    const auto texts = s.host.findElementsOfType<kit::Text>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(dynamic_cast<const kit::Text&>(texts.front()->widget()).props.data, u"N/A"_s);
    const auto sized = s.host.findElementsOfType<kit::SizedBox>();
    ASSERT_FALSE(sized.empty());
    const auto* box = dynamic_cast<const kit::RenderBox*>(sized.front()->findRenderObject());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), kit::Size(300, 250));
}

// A single series gets a filled area under its line and no space above the chart; from two series
// on, the areas go and a gap of 20 appears.
TEST(KitChartViews, OneSeriesHasNoGapAndAnAreaTwoHaveAGapAndNone) {
    LayoutScene one(kitChart(u"LineChartVarnT"_s,
                             uR"({"legend":{"data":["A"]},"xAxis":{"data":["x","y"]},"series":[{"data":[1,2]}]})"_s));
    LayoutScene two(kitChart(u"LineChartVarnT"_s, kTwoSeries));
    const auto* l1 = shownWidget<LineChart>(one);
    const auto* l2 = shownWidget<LineChart>(two);
    ASSERT_TRUE(l1 && l2);
    ASSERT_EQ(l1->props.data.lines.size(), 1u);
    EXPECT_TRUE(l1->props.data.lines[0].showArea);
    // The area is the first series' blue with an alpha of 0x4D, 77 of 255 or about 30 percent.
    EXPECT_EQ(l1->props.data.lines[0].areaColors.front(), kit::Color(0x4D2196F3));
    EXPECT_EQ(l1->props.data.lines[0].width, 5) << "no barLineWidth: 5";
    EXPECT_FALSE(l1->props.data.lines[0].showDots);
    for (const ChartLine& l : l2->props.data.lines)
        EXPECT_FALSE(l.showArea);
    // Both scenes have the same default window size, so the tops can be compared directly.
    EXPECT_EQ(rectOf<LineChart>(two).top - rectOf<LineChart>(one).top, 20);
}

TEST(KitChartViews, SeriesColoursAreFixedForEightThenRandom) {
    // Both generators start from the same seed, so b can repeat the first draw of a. The last
    // check needs a to have moved on already, which makes the order of the calls matter.
    QRandomGenerator a(7), b(7);
    const std::vector<kit::Color> first = kit_chart_data::seriesColors(9, a);
    EXPECT_EQ(first[0], kit::Color(0xFF2196F3));
    EXPECT_EQ(first[7], kit::Color(0xFF64FFDA));
    EXPECT_EQ(kit_chart_data::seriesColors(9, b), first) << "one generator state, one colour";
    // Index 8 is the ninth colour, the first one past the fixed eight and so the first that
    // depends on the generator.
    EXPECT_NE(kit_chart_data::seriesColors(9, a)[8], first[8]) << "the next build draws again";
}

// A segment starts 0.2 above the end of the one below. In the first group A runs from 0 to 3 and B
// from 3.2 to 7.2, so B still has its full height of 4.
TEST(KitChartViews, ColumnsStackWithGapsUpToTheirSum) {
    LayoutScene s(kitChart(
        u"BarChartVarnT"_s,
        uR"({"legend":{"data":["A","B"]},"xAxis":{"data":["d","d"]},"series":[{"data":[3,1]},{"data":[4,2]}]})"_s));
    const auto* chart = shownWidget<ColumnChart>(s);
    ASSERT_TRUE(chart);
    const ColumnChartData& d = chart->props.data;
    ASSERT_EQ(d.groups.size(), 2u) << "a repeated label still gets its own group";
    ASSERT_EQ(d.groups[0].rods.size(), 2u);
    EXPECT_EQ(d.groups[0].rods[0].fromY, 0);
    EXPECT_EQ(d.groups[0].rods[0].toY, 3);
    EXPECT_DOUBLE_EQ(d.groups[0].rods[1].fromY, 3.2);
    EXPECT_DOUBLE_EQ(d.groups[0].rods[1].toY, 7.2);
    EXPECT_EQ(d.groups[1].rods[1].toY - d.groups[1].rods[1].fromY, 2) << "the second group has its own values";
    // The top of the axis is the largest sum of values, 3 + 4 = 7, without the gaps, so the last
    // segment reaches 0.2 past it.
    EXPECT_EQ(d.maxY, 7.0);
    EXPECT_EQ(d.groups[0].rods[0].width, 8) << "no barLineWidth: 8";
    EXPECT_FALSE(d.grid.show);
    EXPECT_FALSE(d.border.show);
    // The document's own bound wins.
    LayoutScene m(
        kitChart(u"BarChartVarnT"_s,
                 uR"({"legend":{"data":["A"]},"xAxis":{"data":["d"]},"yAxis":{"max":50},"series":[{"data":[3]}]})"_s,
                 uR"(,"showGridLine":true)"_s));
    // The lines below dereference the widget without a check of their own.
    ASSERT_TRUE(shownWidget<ColumnChart>(m));
    // The data alone would give 3; the document's 50 replaces it.
    EXPECT_EQ(shownWidget<ColumnChart>(m)->props.data.maxY, 50.0);
    EXPECT_TRUE(shownWidget<ColumnChart>(m)->props.data.grid.show);
}

TEST(KitChartViews, HoverPutsValuesInTheLegendAndLeavingTakesThemAway) {
    LayoutScene s(kitChart(u"BarChartVarnT"_s, kTwoSeries), {400, 300});
    // Before the pointer arrives the legend holds names without values.
    EXPECT_EQ(legendValues(s), (std::vector<std::optional<QString>>{std::nullopt, std::nullopt}));
    const kit::Rect area = rectOf<ColumnChart>(s);
    // The plot starts after the 42 reserved for the left labels; three groups share it.
    const double slot = (area.width() - 42) / 3;
    s.host.hover({area.left + 42 + slot * 1.5, area.top + 20});
    s.host.pump();
    EXPECT_EQ(legendValues(s), (std::vector<std::optional<QString>>{u"1"_s, u"5.5"_s}));
    s.host.hover({area.left + 42 + slot * 2.5, area.top + 20});
    s.host.pump();
    // The legend keeps the fraction of a whole double, 6.0, unlike the line chart's tooltip, which
    // drops it.
    EXPECT_EQ(legendValues(s), (std::vector<std::optional<QString>>{u"2"_s, u"6.0"_s}));
    // This point is outside the chart on both axes, so the pointer has left it whatever part
    // reacts to the movement.
    s.host.hover({area.right + 10, area.bottom + 5});
    s.host.pump();
    EXPECT_EQ(legendValues(s), (std::vector<std::optional<QString>>{std::nullopt, std::nullopt}));
}

TEST(KitChartViews, ColumnTooltipListsTheTopSegmentFirstAndTheTouchedOneInRed) {
    LayoutScene s(kitChart(
        u"BarChartVarnT"_s,
        uR"({"legend":{"data":["A","B","C"]},"xAxis":{"data":["Mon"]},"coordinate":{"data":["1日"]},"series":[{"data":[1]},{"data":[2]},{"data":[3]}]})"_s));
    const auto* chart = shownWidget<ColumnChart>(s);
    ASSERT_TRUE(chart);
    const ColumnGroup& g = chart->props.data.groups.at(0);
    // The touched rod is index 1, series B, the middle of the three stacked segments.
    const auto item = chart->props.data.tooltipItem(g, 0, g.rods[1], 1);
    ASSERT_TRUE(item);
    // The heading is the text from "coordinate", not the axis label "Mon". The lines run from the
    // top of the stack down, so the last series comes first.
    EXPECT_EQ(spanText(item->span), u"1日\n● C:3\n● B:2\n● A:1"_s);
    std::vector<kit::Color> colours;
    // This relies on each child being a text span with a style of its own; a style without a
    // colour counts as the default colour.
    for (const kit::InlineSpan& child : item->span.children)
        colours.push_back(child.textSpan()->style->color.value_or(kit::Color()));
    // Index 0 is followed by a dot and a text for each line: C has 1 and 2, B has 3 and 4, A has 5
    // and 6. The touched series B therefore has its red text at 4 and its dot at 3.
    ASSERT_EQ(colours.size(), 7u);
    EXPECT_EQ(colours[4], kit::Color(0xFFF44336)) << "series 1's line";
    EXPECT_EQ(colours[2], kit::Color(0xFFFFFFFF));
    EXPECT_EQ(colours[3], kit::Color(0xFF4CAF50)) << "the dot of series 1 in its colour";
    EXPECT_EQ(item->span.style->color, g.rods[1].color);
    // Black with an alpha of 0x73, 115 of 255 or about 45 percent.
    EXPECT_EQ(chart->props.data.tooltip.background, kit::Color(0x73000000));
}

TEST(KitChartViews, LineTooltipStartsWithTheHeaderAndShowsWholeValuesWithoutFraction) {
    LayoutScene s(kitChart(
        u"LineChartVarnT"_s,
        uR"({"legend":{"data":["A","B"]},"xAxis":{"data":["Mon","Tue"]},"series":[{"data":[20.0,1]},{"data":[2.5,3]}]})"_s));
    const auto* chart = shownWidget<LineChart>(s);
    ASSERT_TRUE(chart);
    // The spots are given with series 1 first on purpose. The items come back in series order, so
    // the heading "Mon" lands on A, although A was passed second.
    const std::vector<TouchedSpot> spots = {{1, 0, {0, 2.5}, kit::Color()}, {0, 0, {0, 20.0}, kit::Color()}};
    const std::vector<TooltipItem> items = chart->props.data.tooltipItems(spots);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(spanText(items[0].span), u"Mon\n● A:20"_s);
    EXPECT_EQ(spanText(items[1].span), u"● B:2.5"_s);
    EXPECT_EQ(items[1].span.style->color, kit::Color(0xFF4CAF50));
    // Without bounds in the document the range comes from both series together: of 20, 1, 2.5 and
    // 3 the lowest is 1 and the highest 20. The largest x is 1, the index of the second label.
    EXPECT_EQ(chart->props.data.minY, 1.0);
    EXPECT_EQ(chart->props.data.maxY, 20.0);
    EXPECT_EQ(chart->props.data.maxX, 1.0);
}

TEST(KitChartViews, BottomLabelsFollowTheStepAndLeftLabelsTheInterval) {
    const Value data = base::jsonDecode(uR"({"xAxis":{"data":["a","b","c","d","e"]}})"_s);
    struct Case {
        std::optional<std::int64_t> step;
        QString shown; // the labels of positions 0 to 4, "-" for an empty one
    };
    // A position is labelled when it is a multiple of the step, so 3 labels positions 0 and 3. No
    // step labels all five positions, and a step of 0 labels the first alone.
    for (const Case& c :
         {Case{std::nullopt, u"abcde"_s}, Case{2, u"a-c-e"_s}, Case{0, u"a----"_s}, Case{3, u"a--d-"_s}}) {
        QString got;
        for (int v = 0; v < 5; ++v) {
            const QString label = chartPublicFunGetBottomTitle(data, c.step, v);
            // The labels are one letter long, so each character of the result stands for one
            // position.
            got += label.isEmpty() ? u"-"_s : label;
        }
        EXPECT_EQ(got, c.shown) << (c.step ? *c.step : -1);
    }
    // This data has no yAxis, so the interval falls back to 10000.
    EXPECT_EQ(chartPublicFunGetLeftTitle(data).interval, 10000.0);
    EXPECT_EQ(chartPublicFunGetLeftTitle(base::jsonDecode(uR"({"yAxis":{"interval":25}})"_s)).interval, 25.0);
    EXPECT_EQ(chartPublicFunGetLeftTitle(data).label(20.0).text, u"20"_s);
    EXPECT_EQ(chartPublicFunGetLeftTitle(data).label(12.5).text, u"12.5"_s);
    // The kit's label values: an interval of 0 is no interval, and a tiny one does not run away.
    EXPECT_EQ(axisValues(0, 100, 0.0).size(), 6u);
    // Stepping through this range would take about 10 to the power of 18 values; the count has to
    // stop at 201 or fewer.
    EXPECT_LE(axisValues(0, 1e12, 1e-6).size(), 201u);
    // Both ends of the range are included.
    EXPECT_EQ(axisValues(0, 30, 10.0), (std::vector<double>{0, 10, 20, 30}));
}

TEST(KitChartViews, RadarHighlightsAllThenTheTappedChipsSet) {
    LayoutScene s(
        kitChart(
            u"RadarChartVarnT"_s,
            uR"({"legend":{"data":["A","B"]},"xAxis":{"data":["p","q","r"]},"series":[{"data":[1,2,3]},{"data":[3,2,1]}]})"_s),
        {400, 300});
    // Looks the chart up again on each call and returns a copy of its sets, so a set kept from
    // before a rebuild can be compared with later ones.
    const auto sets = [&s] { return shownWidget<RadarChart>(s)->props.data.dataSets; };
    ASSERT_TRUE(shownWidget<RadarChart>(s));
    for (const RadarDataSet& d : sets()) {
        EXPECT_EQ(d.borderWidth, 3);
        EXPECT_EQ(d.entryRadius, 3);
    }
    kit::Rect chip;
    for (kit::Element* e : s.host.findElementsOfType<kit::Text>())
        if (dynamic_cast<const kit::Text&>(e->widget()).props.data == u"B"_s) {
            const auto* box = dynamic_cast<const kit::RenderBox*>(e->findRenderObject());
            const kit::Offset at = box->localToGlobal({0, 0});
            chip = kit::Rect::fromLTWH(at.dx, at.dy, box->size().width, box->size().height);
        }
    // If no text "B" was found the rectangle is still empty, and the tap would go to the corner of
    // the window.
    ASSERT_GT(chip.width(), 0);
    s.host.tap(chip.center());
    s.host.pump(std::chrono::milliseconds(500));
    const std::vector<RadarDataSet> after = sets();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].borderWidth, 3);
    EXPECT_EQ(after[1].fillColor, kit::Color(0xFF4CAF50).withOpacity(0.1));
    // The set not chosen is drawn thinner and fainter. Its fill has an alpha of 0x0D, about 5
    // percent, and its border 0x26, about 15 percent.
    EXPECT_EQ(after[0].borderWidth, 2);
    EXPECT_EQ(after[0].entryRadius, 2);
    EXPECT_EQ(after[0].fillColor, kit::Color(0x0D2196F3));
    EXPECT_EQ(after[0].borderColor, kit::Color(0x262196F3));
    // A chart interaction that ends puts every set back.
    const auto& onTouch = shownWidget<RadarChart>(s)->props.data.onTouch;
    onTouch({.kind = TouchKind::up, .ongoing = false});
    s.host.pump();
    EXPECT_EQ(sets()[0].borderWidth, 3);
}

TEST(KitChartViews, ThreeKitChartsPaint) {
    const QString page =
        uR"({"componentType":"ColumnT","children":[{"componentType":"SizedBoxT","height":250,"child":)"_s +
        kitChart(u"BarChartVarnT"_s, kTwoSeries, uR"(,"showGridLine":true)"_s) +
        uR"(},{"componentType":"SizedBoxT","height":250,"child":)"_s + kitChart(u"LineChartVarnT"_s, kTwoSeries) +
        uR"(},{"componentType":"SizedBoxT","height":250,"child":)"_s + kitChart(u"RadarChartVarnT"_s, kTwoSeries) +
        u"}]}"_s;
    LayoutScene s(page, {360, 760});
    const QImage image = s.host.image();
    // The picture is written to the working directory for a person to look at; the checks below
    // read the image in memory.
    image.save(u"kit_chart_page.png"_s);
    // The charts are stacked 250 high, so their tops are at 0, 250 and 500.
    for (const int top : {0, 250, 500}) {
        int inked = 0;
        // Sampling each third pixel gives 64 rows of 104, or 6656 points per chart. More than 30
        // of them have to differ from white, which shows that something was painted, not that it
        // is right.
        for (int y = top + 40; y < top + 230; y += 3)
            for (int x = 30; x < 340; x += 3)
                if (image.pixelColor(x, y) != QColor(Qt::white)) ++inked;
        EXPECT_GT(inked, 30) << "chart at " << top;
    }
}

TEST(KitChartViews, ColumnsGrowToNewValuesOverTheirAnimation) {
    // The axis maximum is fixed at 20 so that doubling the value doubles the column. With a
    // maximum taken from the data the axis would grow along with it and the height would stay the
    // same.
    const auto data = [](int v) {
        return uR"({"legend":{"data":["A"]},"xAxis":{"data":["d"]},"yAxis":{"max":20},"series":[{"data":[)"_s +
               QString::number(v) + u"]}]}"_s;
    };
    LayoutScene s(uR"({"componentType":"BarChartVarnT","componentAlias":"c","barLineWidth":20.0,"data":)"_s + data(10) +
                      u"}"_s,
                  {300, 250});
    const kit::Rect area = rectOf<ColumnChart>(s);
    // With a single group the column stands in the middle of the plot, to the right of the 42 kept
    // for labels.
    const double x = area.left + 42 + (area.width() - 42) / 2;
    // Where the blue column starts, scanning down its middle.
    const auto top = [&] {
        // Only the exact series colour counts, so a blended edge pixel is passed over. The result
        // is -1 when there is no such pixel.
        for (int y = int(area.top); y < int(area.bottom); ++y)
            if (s.host.pixel(x, y) == QColor(0x21, 0x96, 0xF3)) return y;
        return -1;
    };
    const int before = top();
    ASSERT_GT(before, 0);
    s.byAlias.at(u"c"_s)->setValue(u"data"_s, base::jsonDecode(data(20)));
    s.host.pump();
    EXPECT_NEAR(top(), before, 2) << "the change starts from the column shown";
    s.host.pump(); // the animation's first frame
    s.host.pump(std::chrono::milliseconds(75));
    const int halfway = top();
    s.host.pump(std::chrono::milliseconds(200));
    const int after = top();
    // Pixel rows count downwards, so a taller column has a smaller top value.
    EXPECT_LT(after, before - 20) << "twice the value, a taller column";
    // Together with the next check this puts the middle frame clearly between start and end, so a
    // column that jumps straight to its new height fails.
    EXPECT_LT(halfway, before - 5);
    EXPECT_GT(halfway, after + 5);
}
