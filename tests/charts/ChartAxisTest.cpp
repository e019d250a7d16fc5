/*
 * Runs the axis code on small data sets and checks the ranges, label texts, collision handling and
 * layout sizes it arrives at. Many tests build a whole chart in an offscreen host through
 * LineChart, let layout run, and read the results back from the axis objects the chart holds.
 * Label tests that need exact ranges go without a chart: rangedAxis fills in a visible range and
 * the test calls generateVisibleLabels itself. Label and title heights are compared with measured
 * text, not with fixed pixel counts.
 */
#include "ChartFixture.h"

#include "charts/chart/axis/CartesianAxisRenderer.h"
#include "charts/common/utils/ChartText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

Rows valuesRows(std::initializer_list<double> ys) {
    Rows rows;
    int i = 0;
    for (double y : ys)
        rows.push_back({u"c"_s + QString::number(i++), y});
    return rows;
}

// A line chart whose plot area is `plot` (the frame adds margins of 10).
struct LineChart {
    // Holds the tree that state points into, so the pointer is good only as long as this host
    // lives. The default plot of 400 by 300 needs a host of 420 by 320.
    kit::OffscreenHost host;
    KuCartesianChartState* state = nullptr;
    LineChart(Rows rows, kit::Size plot = {400, 300}, NumericAxisProps y = {}, CategoryAxisProps x = {})
        : host({plot.width + 20, plot.height + 20}) {
        host.setRoot(kit::make<KuCartesianChart>({.primaryXAxis = std::make_shared<CategoryAxis>(std::move(x)),
                                                  .primaryYAxis = std::make_shared<NumericAxis>(std::move(y)),
                                                  .series = {spline(std::move(rows))}}));
        state = chartState(host);
    }
    ChartAxis& xAxis() { return *chartWidget(*state).props.primaryXAxis; }
    ChartAxis& yAxis() { return *chartWidget(*state).props.primaryYAxis; }
    const ChartAxisPanel& panel() { return *chartWidget(*state).chartAxis; }
};

std::vector<QString> texts(const ChartAxis& axis) {
    std::vector<QString> out;
    for (const AxisLabel& l : axis.visibleLabels)
        out.push_back(l.text);
    return out;
}

TEST(AxisRange, numericCases) {
    struct Case {
        const char* name;
        Rows rows;
        NumericAxisProps props;
        // The expected range. Free ends fall on multiples of the interval: -12 to 30 with a step
        // of 5 becomes -15 to 35. A fixed end is taken as given, even off that grid, as with a
        // maximum of 90 and a step of 20.
        double minimum, maximum, interval;
    } cases[] = {
        {"0 to 100", valuesRows({0, 100}), {}, 0, 120, 20},
        {"90 to 100", valuesRows({90, 100}), {}, 84, 102, 2},
        {"negative minimum", valuesRows({-12, 30}), {}, -15, 35, 5},
        {"both ends fixed", valuesRows({0, 100}), {.maximum = 50, .minimum = 10}, 10, 50, 5},
        {"one end fixed", valuesRows({0, 100}), {.maximum = 90}, 0, 90, 20},
    };
    for (const Case& c : cases) {
        LineChart chart(c.rows, {400, 300}, c.props);
        const VisibleRange& r = *chart.yAxis().actualRange;
        EXPECT_DOUBLE_EQ(r.minimum.toDouble(), c.minimum) << c.name;
        EXPECT_DOUBLE_EQ(r.maximum.toDouble(), c.maximum) << c.name;
        EXPECT_DOUBLE_EQ(r.interval->toDouble(), c.interval) << c.name;
    }
    LineChart negative(valuesRows({-12, 30}), {400, 300}, {.labelFormat = u"{value}件"_s});
    EXPECT_EQ(negative.yAxis().actualRange->minimum.toDouble(), -15) << "on the interval's grid, not beside it";
    EXPECT_EQ(texts(negative.yAxis()),
              (std::vector<QString>{u"-15件"_s, u"-10件"_s, u"-5件"_s, u"0件"_s, u"5件"_s, u"10件"_s, u"15件"_s,
                                    u"20件"_s, u"25件"_s, u"30件"_s, u"35件"_s}));
    LineChart zeroToHundred(valuesRows({0, 100}));
    // textForm is compared because a Num keeps its kind: comparing the numbers would not tell an
    // integer 120 from a double 120.
    EXPECT_EQ(zeroToHundred.yAxis().actualRange->maximum.textForm(), u"120"_s) << "integers stay integers";
    EXPECT_EQ(texts(zeroToHundred.yAxis()),
              (std::vector<QString>{u"0"_s, u"20"_s, u"40"_s, u"60"_s, u"80"_s, u"100"_s, u"120"_s}));
}

// A series' extremes are those minNum and maxNum give over its values in order: an equal value of the other kind
// leaves an extreme as it is, a NaN takes over and then stays.
TEST(AxisRange, seriesExtremesAreTheSmallestAndLargestInOrder) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        std::vector<Num> values;
    } cases[] = {
        {"integers", {Num(3), Num(-2), Num(7), Num(7)}},
        {"equal double after an integer", {Num(2), Num(2.0), Num(5), Num(5.0)}},
        {"equal integer after a double", {Num(2.0), Num(2), Num(5.0), Num(5)}},
        {"a NaN among them", {Num(4), Num(nan), Num(-9), Num(9.5)}},
        {"a NaN first", {Num(nan), Num(1), Num(2)}},
        {"doubles", {Num(0.5), Num(-0.25), Num(0.75)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererRef r = bars(threeMonths())->createRenderer();
        NumericAxis axis;
        std::optional<Num> low, high;
        const int count = static_cast<int>(c.values.size());
        for (int i = 0; i < count; ++i) {
            CartesianChartPoint point(ChartValue(Num(i)), ChartValue(c.values[size_t(i)]));
            axis.findAxisMinMax(*r, point, i, count, true, true);
            // The expected extremes are built up one value at a time, in the order the axis sees
            // them. With 2, 2.0, 5, 5.0 they stay the integers 2 and 5; with the kinds swapped
            // they stay doubles.
            low = low ? minNum(*low, c.values[size_t(i)]) : c.values[size_t(i)];
            high = high ? maxNum(*high, c.values[size_t(i)]) : c.values[size_t(i)];
        }
        // Wants both values present, of the same kind and equal. Two NaNs count as the same here,
        // which == would deny.
        const auto same = [](const std::optional<Num>& a, const std::optional<Num>& b) {
            return a && b && a->isInt() == b->isInt() && (a->isNaN() ? b->isNaN() : *a == *b);
        };
        EXPECT_TRUE(same(r->minimumY, low)) << r->minimumY->textForm().toStdString();
        EXPECT_TRUE(same(r->maximumY, high)) << r->maximumY->textForm().toStdString();
        // The x values are the indices, so a NaN among the y values must leave the x extremes
        // alone.
        EXPECT_TRUE(same(r->minimumX, Num(0)) && same(r->maximumX, Num(count - 1)));
    }
}

// Three equal values span nothing, and a range of no width could place no value, so the axis has
// to widen it: from 7 it must reach at least 8.
TEST(AxisRange, singleValueGetsAWidth) {
    LineChart chart(valuesRows({7, 7, 7}));
    const VisibleRange& r = *chart.yAxis().actualRange;
    EXPECT_LE(r.minimum.toDouble(), 7);
    EXPECT_GE(r.maximum.toDouble(), 8);
}

// Categories sit at the indices 0, 1, 2 and so on, and the range reaches half a step past both
// ends: n categories span -0.5 to n - 0.5.
TEST(AxisRange, categories) {
    LineChart one({{u"only"_s, 3}});
    EXPECT_EQ(one.xAxis().visibleRange->minimum, Num(-0.5));
    EXPECT_EQ(one.xAxis().visibleRange->maximum, Num(0.5));
    EXPECT_EQ(one.xAxis().visibleRange->interval, Num(1));
    LineChart five(valuesRows({1, 2, 3, 4, 5}), {400, 300});
    EXPECT_EQ(five.xAxis().visibleRange->minimum, Num(-0.5));
    EXPECT_EQ(five.xAxis().visibleRange->maximum, Num(4.5));
    // 4 is the distance from the first index to the last. The quotient is about 0.63, so floor
    // alone would give an interval of 0.
    EXPECT_EQ(five.xAxis().visibleRange->interval, Num(1)) << "floor(4 / 6.396) raised to 1";
    EXPECT_EQ(texts(five.xAxis()), (std::vector<QString>{u"c0"_s, u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s}));
}

// A factor of 0.5 on 0 to 100 makes a window 50 wide. Started at 0.75 it would run from 75 to 125,
// so it is pushed back to end at 100 and begins at 50.
TEST(AxisRange, zoomWindow) {
    LineChart chart(valuesRows({0, 100}), {400, 300}, {.maximum = 100, .minimum = 0});
    auto zoomed = std::make_shared<NumericAxis>();
    // The entry is a separate axis object; its name says which axis of the chart takes on its zoom
    // factor and position.
    zoomed->name = u"primaryYAxis"_s;
    zoomed->zoomFactor = 0.5;
    zoomed->zoomPosition = 0.75;
    chart.state->zoomedAxes = {zoomed};
    chart.state->redraw();
    chart.host.pump();
    const VisibleRange& v = *chart.yAxis().visibleRange;
    EXPECT_DOUBLE_EQ(v.minimum.toDouble(), 50);
    EXPECT_DOUBLE_EQ(v.maximum.toDouble(), 100);
    EXPECT_TRUE(chart.state->zoomProgress);

    // The state still shares this object, so changing it is enough and zoomedAxes needs no new
    // entry.
    zoomed->zoomFactor = 1.5;
    zoomed->zoomPosition = 0.2;
    chart.state->redraw();
    chart.host.pump();
    EXPECT_EQ(chart.yAxis().zoomFactor, 1) << "stored clamped";
}

// A zoomed value axis labels round steps: the multiples of its interval inside the window, however oddly the window
// begins, the first within one step of its start.
TEST(AxisRange, aZoomedAxisLabelsRoundSteps) {
    struct Case {
        // Shares of the full 0 to 9000. The third window starts at 0.0925 * 9000 = 832.5, so
        // labels counted from its start would show decimals; they have to come from the interval's
        // own multiples.
        double factor, position;
    } cases[] = {{0.5, 0.0}, {0.37, 0.13}, {0.8, 0.0925}, {0.123, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        LineChart chart(valuesRows({0, 9000}), {400, 300}, {.maximum = 9000, .minimum = 0});
        auto zoomed = std::make_shared<NumericAxis>();
        zoomed->name = u"primaryYAxis"_s;
        zoomed->zoomFactor = c.factor;
        zoomed->zoomPosition = c.position;
        chart.state->zoomedAxes = {zoomed};
        chart.state->redraw();
        chart.host.pump();
        const ChartAxis& y = chart.yAxis();
        const double interval = y.visibleRange->interval->toDouble();
        ASSERT_GE(y.visibleLabels.size(), 2u);
        EXPECT_LT(y.visibleLabels.front().value.toDouble(), y.visibleRange->minimum.toDouble() + interval);
        for (const AxisLabel& l : y.visibleLabels) {
            const double steps = l.value.toDouble() / interval;
            EXPECT_NEAR(steps, std::round(steps), 1e-9) << l.text.toStdString();
            EXPECT_FALSE(l.text.contains(u'.')) << l.text.toStdString();
        }
    }
}

// numRem keeps the sign of the dividend: -7 = -1 * 5 - 2. numMod gives the matching rest that is
// not negative, -2 + 5 = 3.
TEST(AxisRange, remainders) {
    EXPECT_EQ(numRem(Num(-7), Num(5)), Num(-2));
    EXPECT_EQ(numRem(Num(7), Num(5)), Num(2));
    EXPECT_EQ(numMod(Num(-7), Num(5)), Num(3));
    EXPECT_DOUBLE_EQ(numRem(Num(-12.6), Num(5)).toDouble(), -2.6);
}

// An axis alone with a visible range, as the label step sees it.
template <class A> std::shared_ptr<A> rangedAxis(Num minimum, Num maximum, Num interval) {
    auto axis = std::make_shared<A>();
    axis->orientation = AxisOrientation::vertical;
    VisibleRange r(minimum, maximum);
    // delta and interval go in by hand because no layout runs on this axis to work them out.
    r.delta = maximum - minimum;
    r.interval = interval;
    axis->visibleRange = r;
    return axis;
}

TEST(AxisLabels, numericTexts) {
    struct Case {
        const char* name;
        Num minimum, maximum, interval;
        // {value} is replaced as plain text, and a %1 in the format has to come through untouched,
        // which building the label with QString::arg would not allow.
        QString format;
        std::vector<QString> expected;
    } cases[] = {
        {"whole double interval", 0, 120, 20.0, {}, {u"0"_s, u"20"_s, u"40"_s, u"60"_s, u"80"_s, u"100"_s, u"120"_s}},
        {"decimals of the minimum",
         -15.0,
         30.0,
         5.0,
         {},
         {u"-15"_s, u"-10"_s, u"-5"_s, u"0"_s, u"5"_s, u"10"_s, u"15"_s, u"20"_s, u"25"_s, u"30"_s}},
        {"accumulated steps", 0, 0.4, 0.1, {}, {u"0"_s, u"0.1"_s, u"0.2"_s, u"0.3"_s, u"0.4"_s}},
        {"unit", 0, 40, 20, u"{value}%"_s, {u"0%"_s, u"20%"_s, u"40%"_s}},
        {"literal format", 0, 20, 20, u"%1 {value}"_s, {u"%1 0"_s, u"%1 20"_s}},
        {"no width", 5, 5, 0, {}, {}},
    };
    // The last row has an interval of 0, with which a loop would step on the spot at 5, so no
    // labels are expected.
    for (const Case& c : cases) {
        auto axis = rangedAxis<NumericAxis>(c.minimum, c.maximum, c.interval);
        axis->labelFormat = c.format;
        axis->generateVisibleLabels();
        EXPECT_EQ(texts(*axis), c.expected) << c.name;
    }
    // Adding 0.1 three times gives 0.30000000000000004. The label's text is rounded to 0.3, while
    // its value keeps the sum.
    auto steps = rangedAxis<NumericAxis>(0, 0.4, 0.1);
    steps->generateVisibleLabels();
    EXPECT_DOUBLE_EQ(steps->visibleLabels[3].value.toDouble(), 0.1 + 0.1 + 0.1) << "the value stays unrounded";
}

// Near 1e17 neighbouring doubles are 16 apart, so adding 1 gives back the same number and a loop
// waiting for the maximum would run for ever. 101 is the number of labels that 100 steps of 1
// would make.
TEST(AxisLabels, hugeValuesEndTheLoop) {
    auto axis = rangedAxis<NumericAxis>(1e17, 1e17 + 100, 1);
    axis->generateVisibleLabels();
    EXPECT_LE(axis->visibleLabels.size(), 101u);
}

TEST(AxisLabels, categoryStepping) {
    LineChart chart(valuesRows({1, 2, 3, 4, 5}));
    auto& axis = static_cast<CategoryAxis&>(chart.xAxis());
    // Replaces the interval layout chose and calls the label step directly, with no frame in
    // between that could work it out again. The indices 0, 2 and 4 are left, and the five labels
    // from layout must be gone.
    axis.visibleRange->interval = Num(2);
    axis.generateVisibleLabels();
    EXPECT_EQ(texts(axis), (std::vector<QString>{u"c0"_s, u"c2"_s, u"c4"_s}));
}

TEST(LabelValue, texts) {
    auto percent = std::make_shared<NumericAxis>(NumericAxisProps{.labelFormat = u"{value}%"_s});
    auto twice = std::make_shared<NumericAxis>(NumericAxisProps{.labelFormat = u"{value}-{value}"_s});
    struct Case {
        Num value;
        // Without an axis only the number rules apply: whole doubles lose their decimals, others
        // are rounded to three places. 1.0000001 is not whole, so it is rounded and keeps a
        // decimal, as 1.0. A format has each {value} replaced, so 7 becomes 7-7.
        const ChartAxis* axis;
        QString expected;
    } cases[] = {
        {5.0, nullptr, u"5"_s},         {2.5, nullptr, u"2.5"_s},        {1.23456, nullptr, u"1.235"_s},
        {3, nullptr, u"3"_s},           {-2.0, nullptr, u"-2"_s},        {0.30000000000000004, nullptr, u"0.3"_s},
        {1.0000001, nullptr, u"1.0"_s}, {12.0, percent.get(), u"12%"_s}, {7, twice.get(), u"7-7"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getLabelValue(c.value, c.axis), c.expected) << c.value.textForm().toStdString();
}

TEST(AxisLabels, collisionActions) {
    // Four labels share a plot 240 wide, less the y axis, so each has under 60 px. The last word
    // of the first name is too long even for a line of its own.
    const Rows longNames{{u"alpha beta gammadeltaepsilon"_s, 1},
                         {u"second label here"_s, 2},
                         {u"third label here"_s, 3},
                         {u"fourth label here"_s, 4}};
    struct Case {
        AxisLabelIntersectAction action;
        const char* name;
    } cases[] = {{AxisLabelIntersectAction::hide, "hide"},
                 {AxisLabelIntersectAction::wrap, "wrap"},
                 {AxisLabelIntersectAction::rotate45, "rotate45"},
                 {AxisLabelIntersectAction::multipleRows, "rows"}};
    // Filled in by the hide case and used by the wrap and multipleRows cases, so hide has to stay
    // first in the table.
    double plainHeight = 0;
    for (const Case& c : cases) {
        LineChart chart(longNames, {240, 200}, {}, {.labelIntersectAction = c.action});
        ChartAxis& x = chart.xAxis();
        EXPECT_TRUE(x.labelsCollide) << c.name;
        double ownHeight = 0, ownWidth = 0, rotated = 0;
        for (const AxisLabel& l : x.visibleLabels) {
            ownHeight = std::max(ownHeight, l.labelSize.height);
            ownWidth = std::max(ownWidth, l.labelSize.width);
            rotated = std::max(rotated, measureText(l.text, x.labelStyle, -45).height);
        }
        switch (c.action) {
        case AxisLabelIntersectAction::hide:
            plainHeight = ownHeight;
            // Width and height are maxima taken separately, so they may come from different
            // labels.
            EXPECT_EQ(x.maximumLabelSize, (kit::Size{ownWidth, ownHeight})) << "the largest unrotated label";
            break;
        case AxisLabelIntersectAction::wrap:
            ASSERT_TRUE(x.visibleLabels[0].wrappedLines.has_value());
            ASSERT_EQ(x.visibleLabels[0].wrappedLines->size(), 3u);
            EXPECT_EQ(x.visibleLabels[0].text, u"alpha"_s);
            EXPECT_TRUE(x.visibleLabels[0].wrappedLines->at(2).endsWith(u"..."_s)) << "the long word is trimmed";
            EXPECT_DOUBLE_EQ(x.maximumLabelSize.height, 3 * plainHeight);
            break;
        case AxisLabelIntersectAction::rotate45:
            EXPECT_EQ(x.labelAngle, 315) << "laid out and painted at 315";
            EXPECT_DOUBLE_EQ(x.maximumLabelSize.height, std::max(ownHeight, rotated));
            break;
        default:
            // The second label would run into the first, so it has to move to another row, and the
            // axis grows to hold at least two.
            EXPECT_GE(x.visibleLabels[1].rowIndex, 2);
            EXPECT_GE(x.maximumLabelSize.height, 2 * plainHeight);
            break;
        }
    }
}

TEST(AxisLabels, verticalAxisAndSingleLabelNeverCollide) {
    LineChart chart({{u"one very long category name that cannot fit"_s, 1}}, {120, 300});
    EXPECT_FALSE(chart.xAxis().labelsCollide);
    EXPECT_FALSE(chart.yAxis().labelsCollide);
}

TEST(AxesLayout, axisSizesAndTitle) {
    LineChart plain(valuesRows({1, 2, 3}));
    const ChartAxis& x = plain.xAxis();
    const double labelHeight = x.maximumLabelSize.height;
    EXPECT_DOUBLE_EQ(x.totalSize, 5 + labelHeight + 5) << "ticks, labels and the gap";
    // The clip is in plot area coordinates, 400 by 300 here: the x axis takes its size off the
    // bottom and the y axis off the left.
    EXPECT_EQ(plain.panel().seriesClipRect.bottom, 300 - x.totalSize);
    EXPECT_EQ(plain.panel().seriesClipRect.left, plain.yAxis().totalSize);

    auto title = std::make_shared<const AxisTitle>(AxisTitle{.text = u"Month"_s});
    LineChart titled(valuesRows({1, 2, 3}), {400, 300}, {}, {.title = title});
    const double titleHeight = measureText(u"Month"_s, title->textStyle).height;
    // A title adds its own text height and a further 5. The label height from the plain chart
    // serves here too, because both charts show the same labels.
    EXPECT_DOUBLE_EQ(titled.xAxis().totalSize, titleHeight + 5 + 5 + labelHeight + 5);
}

TEST(AxesLayout, barChartPutsCategoriesLeft) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({bars(threeMonths())}));
    const KuCartesianChart& c = chartWidget(*chartState(host));
    EXPECT_EQ(c.props.primaryXAxis->orientation, AxisOrientation::vertical);
    EXPECT_EQ(c.props.primaryYAxis->orientation, AxisOrientation::horizontal);
    EXPECT_EQ(c.chartAxis->seriesClipRect.left, c.props.primaryXAxis->totalSize);
}

TEST(AxesLayout, titleMovesTheClipDown) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline(threeMonths())}, u"Title"_s));
    EXPECT_EQ(chartWidget(*chartState(host)).chartAxis->seriesClipRect.top, 10);
}

TEST(AxesLayout, crossing) {
    struct Case {
        const char* name;
        // Counted in category indices. Three categories span -0.5 to 2.5, so 1 lies at (1 + 0.5) /
        // 3 = 0.5 of the width, and 10 is held to 2.5.
        double crossesAt;
        bool nearLine;
        double expectedValue;
    } cases[] = {
        {"inside", 1, true, 1},
        {"clamped", 10, true, 2.5},
        {"labels stay out", 1, false, 1},
    };
    for (const Case& c : cases) {
        LineChart chart(threeMonths(), {400, 300}, {.crossesAt = c.crossesAt, .placeLabelsNearAxisLine = c.nearLine});
        ChartAxis& y = chart.yAxis();
        ASSERT_TRUE(y.crossValue.has_value()) << c.name;
        EXPECT_DOUBLE_EQ(y.crossValue->toDouble(), c.expectedValue) << c.name;
        const kit::Rect& clip = chart.panel().seriesClipRect;
        if (c.expectedValue == 1) {
            EXPECT_NEAR(y.bounds.left, clip.left + clip.width() / 2, 0.01) << c.name;
            // Labels that go with the line leave the left edge free; labels that stay out keep 5
            // px left of the clip while the line itself stands in the middle.
            if (c.nearLine)
                EXPECT_EQ(y.totalSize, 0) << c.name << ": takes no room at the edge";
            else
                EXPECT_EQ(y.labelOffset, clip.left - 5) << c.name;
        }
    }
    LineChart nan(threeMonths(), {400, 300}, {.crossesAt = std::nan("")});
    EXPECT_FALSE(nan.yAxis().crossValue.has_value());
}

TEST(AxesLayout, horizontalAnglesNormalised) {
    // Whole turns are added or taken off: -400 + 720 = 320 and 400 - 360 = 40. 360 stays 360 and
    // does not become 0.
    for (auto [given, expected] : {std::pair{-45, 315}, {-90, 270}, {360, 360}, {400, 40}, {-400, 320}}) {
        kit::OffscreenHost host({420, 320});
        // The test keeps its own pointer to the axis, and the chart writes the normalised angle
        // back into that same object.
        auto x = std::make_shared<CategoryAxis>();
        x->labelAngle = given;
        host.setRoot(kit::make<KuCartesianChart>({.primaryXAxis = x, .series = {spline(threeMonths())}}));
        EXPECT_EQ(x->labelAngle, expected) << given;
    }
}

} // namespace
