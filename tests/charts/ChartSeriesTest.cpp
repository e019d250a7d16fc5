/*
 * Follows series from their settings to the segments that draw them. Most tests lay out a whole
 * chart in an offscreen host and then read the renderers: how rows become points, how categories
 * get their numbers, how gaps, colours, names and legend toggles are handled. Others rebuild the
 * chart several times to see which renderers are reused and what counts as a change. The last
 * group works on the segment pool, where a renderer keeps used segments and hands them out again,
 * so that nothing of an earlier paint may show through.
 */
#include "ChartFixture.h"
#include "base/Sanitizer.h"
#include "charts/chart/chart_segment/ChartSegment.h"
#include "charts/chart/utils/TextIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(SeriesSettings, defaults) {
    // The helper returns the general series type, and the cast is valid because bars() makes a
    // BarSeries.
    auto bar = std::static_pointer_cast<const BarSeries>(bars(threeMonths()));
    auto line = spline(threeMonths());
    EXPECT_EQ(bar->width, 0.7);
    EXPECT_EQ(bar->spacing, 0);
    EXPECT_EQ(line->width, 2);
    ASSERT_TRUE(bar->selectionSettings);
    EXPECT_FALSE(bar->selectionSettings->enable);
    EXPECT_EQ(bar->selectionSettings->unselectedOpacity, 0.5);
    EXPECT_EQ(bar->sortingOrder, SortingOrder::none);
    // These compare addresses, not contents: two series must not share a settings object, or a
    // change to one would reach the other.
    EXPECT_NE(bar->selectionSettings, line->selectionSettings);
    EXPECT_NE(&bar->emptyPointSettings, &line->emptyPointSettings);
    EXPECT_EQ(bar->emptyPointSettings.color, kit::Color(0xFF9E9E9E));
    EXPECT_EQ(bar->emptyPointSettings.borderWidth, 0);
    EXPECT_EQ(bar->emptyPointSettings.mode, EmptyPointMode::gap);
    EXPECT_EQ(bar->dashArray, (std::vector<double>{0, 0}));
    EXPECT_EQ(bar->animationDuration, 1500);
    EXPECT_TRUE(bar->isVisible);

    // A new point is visible and neither a gap nor a drop, and it has no numeric x or y. Those
    // come later, when a chart processes the series.
    const CartesianChartPoint p(u"a"_s, 1);
    EXPECT_TRUE(p.isVisible);
    EXPECT_FALSE(p.isGap);
    EXPECT_FALSE(p.isDrop);
    EXPECT_FALSE(p.xValue || p.yValue || p.extras().high || p.extras().low || p.extras().open || p.extras().close);
}

TEST(SeriesSettings, aCopiedPointOwnsCopiesOfItsExtras) {
    CartesianChartPoint plain(u"a"_s, 1);
    const CartesianChartPoint plainCopy = plain;
    // Reading the extras of a point that never had any is allowed and gives empty fields.
    EXPECT_FALSE(plainCopy.extras().label || plainCopy.extras().open);
    CartesianChartPoint labelled(u"b"_s, 2, ChartValue(7));
    EXPECT_EQ(labelled.extras().extraValue, ChartValue(7));
    labelled.editExtras().label = u"2"_s;
    CartesianChartPoint copy = labelled;
    // Editing the copy must leave the original's label at "2", while the extra value 7, which
    // nobody edits, is found in both.
    copy.editExtras().label = u"changed"_s;
    EXPECT_EQ(labelled.extras().label, u"2"_s) << "the copy changed the original's label";
    EXPECT_EQ(copy.extras().extraValue, ChartValue(7));
    // Here the target of the assignment had no extras of its own. Afterwards it must hold its own
    // copy, which the reset of the source's label below does not touch.
    plain = copy;
    EXPECT_EQ(plain.extras().label, u"changed"_s);
    copy.editExtras().label.reset();
    EXPECT_EQ(plain.extras().label, u"changed"_s) << "an assigned point shares nothing with its source";
}

// The point list of a large series given back leaves its memory for the next list of its size, not of another.
TEST(SeriesSettings, aLargeListTakesTheMemoryOfTheLastOfItsSize) {
    if (VARN_ASAN) GTEST_SKIP() << "blocks go straight back to the checked heap";
    // The address leaves as an integer because the list is gone when the function returns. The
    // number can still be compared, but must not be turned back into a pointer and read.
    const auto madeAt = [](size_t points) {
        PointList list;
        list.reserve(points);
        const CartesianChartPoint& point = list.emplace_back(u"a"_s, 1);
        return reinterpret_cast<std::uintptr_t>(&point);
    };
    const std::uintptr_t first = madeAt(20000);
    EXPECT_EQ(madeAt(20000), first);
    // The larger list must neither take the kept block nor push it out, which is why the first
    // size is asked for once more afterwards.
    EXPECT_NE(madeAt(40000), first);
    EXPECT_EQ(madeAt(20000), first) << "a list of another size took the kept memory";
}

// The smallest distance between neighbouring x values, in whatever order the values come.
TEST(SeriesRenderers, smallestXDistanceInAnyOrder) {
    // Repeated values do not count as a distance of 0. The unordered case sorts to 1, 1, 3, 5, 9,
    // whose smallest step above 0 is 2. A single point at 3 is measured from the range's start, 3
    // - 0 = 3, and with no points the answer is 1.
    struct Case {
        const char* name;
        std::vector<std::vector<double>> series;
        double expected;
    } cases[] = {
        {"ascending", {{1, 2, 4}}, 1},
        {"descending", {{8, 4, 3, 1}}, 1},
        {"unordered with repeats", {{5, 1, 1, 3, 9}}, 2},
        {"ascending with repeats", {{1, 1, 4, 4, 10}}, 3},
        {"two series, the closer in the second", {{0, 10, 20}, {7, 3, 5}}, 2},
        {"one point, from the range's start", {{3}}, 3},
        {"no points", {{}}, 1},
    };
    NumericAxis axis;
    axis.visibleRange = VisibleRange(Num(0), Num(10));
    for (const Case& c : cases) {
        std::vector<RendererRef> renderers;
        for (const std::vector<double>& xs : c.series) {
            // The renderers are filled by hand, as no chart is laid out here. The rows given to
            // bars() play no part; visibility and each point's numeric x have to be set because
            // processing has not done so.
            RendererRef r = bars(threeMonths())->createRenderer();
            r->visible = true;
            for (double x : xs) {
                r->dataPoints->emplace_back(x, 1);
                r->dataPoints->back().xValue = Num(x);
            }
            renderers.push_back(r);
        }
        EXPECT_DOUBLE_EQ(calculateMinPointsDelta(axis, renderers).toDouble(), c.expected) << c.name;
    }
}

// The state belongs to a widget in the host, so the pointer is good only while this struct keeps
// the host alive.
struct Built {
    std::unique_ptr<kit::OffscreenHost> host;
    KuCartesianChartState* state;
};

Built build(std::vector<SeriesRef> series, kit::Size size = {400, 300}) {
    // The host lives on the heap, so returning or moving the struct leaves the state pointer
    // valid.
    Built b{std::make_unique<kit::OffscreenHost>(size), nullptr};
    b.host->setRoot(chart(std::move(series)));
    b.state = chartState(*b.host);
    return b;
}

// The reference ends with the chart's renderers. Fetch it again after a rebuild or layout rather
// than keeping it.
const CartesianSeriesRenderer& visibleAt(KuCartesianChartState& s, size_t i) {
    return *chartWidget(s).chartSeries->visibleSeriesRenderers.at(i);
}

TEST(SeriesProcessing, itemsWithoutXGiveNoPointButCount) {
    // Declared before the chart, so that the counter outlives the mapper that writes to it.
    int yCalls = 0;
    Rows rows{{u"a"_s, 1}, {ChartValue(), 2}, {u"c"_s, 3}, {u"d"_s, 4}, {u"e"_s, 5}};
    // The second row has no x. Four points remain, and "c" moves up to index 1, both in the list
    // and as a category number.
    Built b = build({makeSeries<SplineSeries>({.data = rowsData(rows, &yCalls)})});
    const CartesianSeriesRenderer& r = visibleAt(*b.state, 0);
    EXPECT_EQ(r.dataPoints->size(), 4u);
    EXPECT_GE(yCalls, 5) << "the y mapper runs also for the item without x";
    EXPECT_EQ(r.dataPoints->at(1).x, ChartValue(u"c"_s));
    EXPECT_EQ(r.dataPoints->at(1).xValue, Num(1)) << "categories count the points that exist";
}

// Numbers are handed out across all series in order of first appearance. The first series fixes a,
// b, c, d as 0 to 3, and the second adds e as 4. Its row b, a, c, e, a, d therefore reads 1, 0, 2,
// 4, 0, 3, with the repeated "a" getting the same number twice.
TEST(SeriesProcessing, aCategoryIsWhereItFirstAppearedInAnySeries) {
    const Rows first{{u"a"_s, 1}, {u"b"_s, 2}, {u"c"_s, 3}, {u"d"_s, 4}};
    const Rows shuffled{{u"b"_s, 1}, {u"a"_s, 2}, {u"c"_s, 3}, {u"e"_s, 4}, {u"a"_s, 5}, {u"d"_s, 6}};
    Built b = build({spline(first), spline(shuffled), spline(first)});
    const auto xValuesOf = [&](size_t i) {
        std::vector<Num> out;
        for (const CartesianChartPoint& p : *visibleAt(*b.state, i).dataPoints)
            out.push_back(*p.xValue);
        return out;
    };
    EXPECT_EQ(xValuesOf(0), (std::vector<Num>{Num(0), Num(1), Num(2), Num(3)}));
    EXPECT_EQ(xValuesOf(1), (std::vector<Num>{Num(1), Num(0), Num(2), Num(4), Num(0), Num(3)}));
    EXPECT_EQ(xValuesOf(2), (std::vector<Num>{Num(0), Num(1), Num(2), Num(3)}));
    const auto& labels = static_cast<const CategoryAxis&>(*chartWidget(*b.state).props.primaryXAxis).labels();
    EXPECT_EQ(labels, (std::vector<QString>{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}));
}

TEST(SeriesProcessing, aTextIndexKeepsEachTextsFirstPlace) {
    // Many texts, some again and again, through several growths of the table: every text keeps the place where it
    // came first, an unknown text has none, and a cleared index starts afresh. Every other text goes in by the two
    // steps, the text added to the list between them.
    TextIndex index;
    std::vector<QString> texts;
    for (int i = 0; i < 5000; ++i) {
        // The number repeats after 1700 steps but the ending after 3, so the same number comes
        // with and without the "x". For i = 1 the text is "1", for 1701 it is "1x", and for 3401
        // it is "1" again, which must lead back to the first place.
        const QString text = QString::number(i % 1700) + (i % 3 == 0 ? u"x"_s : QString());
        const auto next = static_cast<qsizetype>(texts.size());
        qsizetype at = -1;
        if (i % 2 == 0) {
            // The index works together with the list, which is passed in at every call. When the
            // returned place equals next, the text is new and the caller has to append it, or the
            // recorded place would point past the end.
            at = index.insert(text, next, texts);
            if (at == next) texts.push_back(text);
        } else if (const TextIndex::Slot slot = index.slotFor(text, texts); slot.position >= 0) {
            at = slot.position;
        } else {
            // The slot found by the lookup is filled in only after the text has joined the list.
            // Nothing else may be inserted into the index between the two steps.
            texts.push_back(text);
            index.record(slot, next);
            at = next;
        }
        // A plain search from the front serves as the reference for the right answer.
        const auto first = std::find(texts.begin(), texts.end(), text);
        ASSERT_EQ(at, first - texts.begin()) << text.toStdString();
    }
    EXPECT_EQ(index.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(index.find(texts[i], texts), static_cast<qsizetype>(i));
    EXPECT_EQ(index.find(u"none"_s, texts), -1);
    EXPECT_EQ(index.find(QString(), texts), -1);
    index.clear();
    EXPECT_EQ(index.find(texts[0], texts), -1);
    // The list already holds the text at place 0. The first insert records that place; the second
    // offers place 1 but finds the text again and answers 0.
    const std::vector<QString> empty{QString()};
    EXPECT_EQ(index.insert(QString(), 0, empty), 0) << "an empty text is a text like any other";
    EXPECT_EQ(index.insert(QString(), 1, empty), 0);
}

TEST(SeriesProcessing, aTextIndexReservedAfterTextsKeepsThem) {
    // Room asked for once texts are recorded is made at the next insert; the texts recorded before stay found.
    TextIndex index;
    std::vector<QString> texts;
    // Keeps list and index in step: a text is appended exactly when the index reports it as new.
    const auto add = [&](const QString& text) {
        const auto next = static_cast<qsizetype>(texts.size());
        const qsizetype at = index.insert(text, next, texts);
        if (at == next) texts.push_back(text);
        return at;
    };
    for (int i = 0; i < 10; ++i)
        add(QString::number(i));
    index.reserve(3000);
    // Texts are the numbers 0 to 1999 in order, so each one's place equals its number. The first
    // ten were recorded before the reservation, and from i = 2000 on each text is a repeat, which
    // leaves 2000 in the index.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(add(QString::number(i % 2000)), i % 2000);
    EXPECT_EQ(index.size(), 2000u);
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(index.find(texts[i], texts), static_cast<qsizetype>(i));
}

TEST(SeriesProcessing, pointValuesFollowTheCurrentList) {
    // The values taken while processing makes a list are those of its points, an empty y carried on; a list put in
    // its place afterwards is read afresh, with its own order.
    Built b = build({spline({{u"a"_s, 4}, {u"b"_s, ChartValue()}, {u"c"_s, 2}})});
    CartesianSeriesRenderer& r = *b.state->seriesRenderers[0];
    EXPECT_EQ(r.pointValues().xs, (std::vector<double>{0, 1, 2}));
    // The empty y of "b" takes over the 4 before it.
    EXPECT_EQ(r.pointValues().ys, (std::vector<double>{4, 4, 2}));
    EXPECT_TRUE(r.xOrder().ascending);
    EXPECT_EQ(r.xOrder().smallestStep, 1);
    // The edits go into a copy that is then put in as a new list. The test says nothing about
    // changing the points of the current list in place.
    auto other = std::make_shared<PointList>(*r.dataPoints);
    // Swapping the outer x values turns 0, 1, 2 into 2, 1, 0. The order has to be found anew,
    // since the earlier answer, ascending, no longer holds.
    std::swap(other->at(0).xValue, other->at(2).xValue);
    other->at(1).yValue = Num(7.5);
    r.dataPoints = other;
    EXPECT_EQ(r.pointValues().xs, (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(r.pointValues().ys, (std::vector<double>{4, 7.5, 2}));
    EXPECT_FALSE(r.xOrder().ascending);
}

// An empty y takes the value before it, here 6, and the point is marked as a gap in both kinds.
// They differ in visibility: the point stays visible in a spline and is hidden in a bar series.
// The maximum stays 6, as the carried value adds nothing higher.
TEST(SeriesProcessing, gapFilling) {
    const Rows rows{{u"a"_s, 4}, {u"b"_s, 6}, {u"c"_s, ChartValue()}, {u"d"_s, 2}};
    struct Case {
        const char* name;
        SeriesRef series;
        bool gapVisible;
    } cases[] = {
        {"spline", spline(rows), true},
        {"bar", bars(rows), false},
    };
    for (const Case& c : cases) {
        Built b = build({c.series});
        const CartesianChartPoint& gap = visibleAt(*b.state, 0).dataPoints->at(2);
        EXPECT_EQ(gap.y, ChartValue(6)) << c.name << ": the previous value carries on";
        EXPECT_TRUE(gap.isGap) << c.name;
        EXPECT_EQ(gap.isVisible, c.gapVisible) << c.name;
        EXPECT_EQ(visibleAt(*b.state, 0).maximumY, Num(6)) << c.name;
    }
    // With no earlier value to carry on, the first point falls back to 0.
    Built first = build({spline({{u"a"_s, ChartValue()}, {u"b"_s, 3}})});
    EXPECT_EQ(visibleAt(*first.state, 0).dataPoints->at(0).y, ChartValue(0)) << "an empty first item is 0";
}

TEST(SeriesProcessing, paletteInOrderAndWrapping) {
    std::vector<SeriesRef> many;
    // Eleven series against a palette of ten: the last one, index 10, gets the first colour again.
    for (int i = 0; i < 11; ++i)
        many.push_back(spline(threeMonths(i, i + 1, i + 2)));
    Built b = build(many);
    const auto palette = defaultChartPalette();
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(visibleAt(*b.state, i).seriesColor, palette[i % 10]) << i;
    // The new size forces another layout. If the colour counter ran on from 11, the second series
    // would be number 12 and show the third colour instead of the second.
    b.host->setSize({500, 300});
    b.host->pump();
    EXPECT_EQ(visibleAt(*b.state, 1).seriesColor, palette[1]) << "the counter restarts at every layout";
    EXPECT_FALSE(chartWidget(*b.state).transposed);
}

TEST(SeriesProcessing, namesAndTags) {
    Built b = build({bars(threeMonths(), u"Sales"_s), bars(threeMonths())});
    EXPECT_EQ(visibleAt(*b.state, 0).seriesName, u"Sales"_s);
    // A series without a name is called after its index counted from 0, so the second one becomes
    // "Series 1".
    EXPECT_EQ(visibleAt(*b.state, 1).seriesName, u"Series 1"_s);
    EXPECT_EQ(visibleAt(*b.state, 0).seriesType, u"bar"_s);
    EXPECT_TRUE(chartWidget(*b.state).transposed) << "a bar chart is drawn transposed";
}

// Both series still get a renderer, but the list of visible ones keeps only the kind that came
// first. An index into the one list therefore need not fit the other.
TEST(SeriesProcessing, mixedKindsShowOnlyTheFirstKind) {
    struct Case {
        const char* name;
        std::vector<SeriesRef> series;
        QString shownTag;
    } cases[] = {
        {"bar first", {bars(threeMonths()), spline(threeMonths())}, u"bar"_s},
        {"spline first", {spline(threeMonths()), bars(threeMonths())}, u"spline"_s},
    };
    for (const Case& c : cases) {
        Built b = build(c.series);
        EXPECT_EQ(b.state->seriesRenderers.size(), 2u) << c.name;
        ASSERT_EQ(chartWidget(*b.state).chartSeries->visibleSeriesRenderers.size(), 1u) << c.name;
        EXPECT_EQ(visibleAt(*b.state, 0).seriesType, c.shownTag) << c.name;
    }
}

// An empty chart must lay out without errors and leave both renderer lists empty.
TEST(SeriesProcessing, noSeries) {
    Built b = build({});
    EXPECT_TRUE(b.state->seriesRenderers.empty());
    EXPECT_TRUE(chartWidget(*b.state).chartSeries->visibleSeriesRenderers.empty());
    EXPECT_TRUE(b.host->errors().empty());
}

TEST(SeriesProcessing, hiddenSeriesAddsNothingToTheAxes) {
    Built b = build({spline(threeMonths(1, 2, 3), u"low"_s), spline(threeMonths(10, 20, 30), u"high"_s)});
    // The entry names the series by index and by legend text, and both must fit for the series to
    // be hidden.
    b.state->legendToggleStates.push_back({1, u"high"_s});
    // Changing the list does not rebuild the chart by itself here: a redraw is asked for, and the
    // pump carries it out.
    b.state->redraw();
    b.host->pump();
    // A series hidden through the legend stays in the list of visible renderers and keeps its
    // three points, with its own flag saying that it is not shown.
    const CartesianSeriesRenderer& hidden = visibleAt(*b.state, 1);
    EXPECT_EQ(hidden.visible, false);
    EXPECT_EQ(hidden.dataPoints->size(), 3u);
    EXPECT_FALSE(hidden.dataPoints->at(0).yValue.has_value());
    EXPECT_FALSE(hidden.maximumY.has_value());
    // The y axis ends at 3, the highest value of the series still shown, and not at the hidden 30.
    EXPECT_EQ(chartWidget(*b.state).props.primaryYAxis->seriesMaximum, Num(3));
}

TEST(LegendToggleState, matchesIndexAndText) {
    Built b = build({spline(threeMonths())});
    KuCartesianChartState& s = *b.state;
    // The answer is true when the series is to be shown, that is, when no entry matches it in both
    // index and text.
    EXPECT_TRUE(s.checkWithLegendToggleState(0, u"A"_s)) << "empty list";
    s.legendToggleStates.push_back({0, u"A"_s});
    EXPECT_FALSE(s.checkWithLegendToggleState(0, u"A"_s));
    EXPECT_TRUE(s.checkWithLegendToggleState(1, u"A"_s)) << "same text, other index";
    EXPECT_TRUE(s.checkWithLegendToggleState(0, u"B"_s));
}

// The chart rebuilt by its parent, as a chart component does at every build.
struct Rebuilt {
    kit::OffscreenHost host{{400, 300}};
    KuCartesianChartState* state = nullptr;
    // Every call sets a new root on the same host, so the chart is updated rather than started
    // afresh. The state is looked up again each time instead of being assumed to stay the same.
    void show(std::vector<SeriesRef> series) {
        host.setRoot(chart(std::move(series)));
        state = chartState(host);
    }
};

TEST(SeriesRenderers, reuseAcrossUpdates) {
    Rebuilt r;
    r.show({bars(threeMonths()), bars(threeMonths())});
    // This copy holds the first renderers alive. Without it a new renderer could be given a freed
    // one's address, and the comparisons below would mean nothing.
    const auto initial = r.state->seriesRenderers;
    r.show({bars(threeMonths()), bars(threeMonths())});
    const auto firstUpdate = r.state->seriesRenderers;
    EXPECT_NE(firstUpdate[0], initial[0]) << "the first update makes new renderers";
    EXPECT_NE(firstUpdate[1], initial[1]);
    EXPECT_TRUE(firstUpdate[0]->oldSeries) << "the old series comes from the previous renderers";
    r.show({bars(threeMonths()), spline(threeMonths())});
    const auto secondUpdate = r.state->seriesRenderers;
    // Either of the two earlier renderers will do; the promise is reuse, not which generation is
    // taken.
    EXPECT_TRUE(secondUpdate[0] == firstUpdate[0] || secondUpdate[0] == initial[0])
        << "same kind at the same place: an earlier renderer is reused";
    EXPECT_NE(secondUpdate[1], firstUpdate[1]) << "bar turned spline: a new renderer";
    EXPECT_FALSE(secondUpdate[1]->oldSeries) << "and no old series";
    EXPECT_NE(secondUpdate[0]->oldSeries, secondUpdate[0]->series)
        << "a reused renderer keeps the previous settings as its old series";
}

TEST(SeriesRenderers, everySeriesRepaintsAfterAnUpdate) {
    Rebuilt r;
    r.show({spline(threeMonths())});
    // The first update replaces the renderers, so the chart is updated once before the flag is
    // cleared on the one now in use.
    r.show({spline(threeMonths())});
    // Cleared by hand, so that a true flag below can only come from the next update.
    r.state->seriesRenderers[0]->needsRepaint = false;
    r.show({spline(threeMonths())});
    EXPECT_TRUE(r.state->seriesRenderers[0]->needsRepaint) << "two charts never share a series collection";
    EXPECT_TRUE(chartWidget(*r.state).chartAxis->axesNeedRepaint) << "titles are new objects at every build";
}

TEST(SeriesRenderers, dataPointsChanged) {
    Rebuilt r;
    r.show({spline(threeMonths())});
    EXPECT_TRUE(r.state->dataPointsChanged) << "no old series: the series' visibility";
    // Updated twice before the check for equal data, because the first update still makes new
    // renderers, as the reuse test shows.
    r.show({spline(threeMonths())});
    r.show({spline(threeMonths())});
    EXPECT_FALSE(r.state->dataPointsChanged) << "same data";
    // From here each update differs from the one before: first Feb goes from 7 to 8, then the
    // three months stay alike and a fourth point is added.
    r.show({spline(threeMonths(3, 8, 5))});
    EXPECT_TRUE(r.state->dataPointsChanged) << "one y changed";
    r.show({spline({{u"Jan"_s, 3}, {u"Feb"_s, 8}, {u"Mar"_s, 5}, {u"Apr"_s, 1}})});
    EXPECT_TRUE(r.state->dataPointsChanged) << "more points than before";
}

} // namespace

namespace {

// Takes a segment of kind S from the renderer's pool, as a new paint does.
template <class S> std::shared_ptr<S> takeAfresh(CartesianSeriesRenderer& r) {
    // Drops the renderer's own hold on its segments. The caller must let go of its pointer too, or
    // the pooled segment counts as still in use.
    r.segments.clear();
    // Back to the first slot, so the next segment taken is the one that was taken first before.
    r.segmentPoolUsed = 0;
    return r.takeSegment<S>();
}

} // namespace

TEST(SegmentPool, aReusedSegmentKeepsNothingOfItsPreviousPaint) {
    BarSeriesRenderer bars;
    auto bar = takeAfresh<BarSegment>(bars);
    // Kept as a bare address to recognise the segment later; the pool is what keeps it alive
    // between the two takes.
    const BarSegment* first = bar.get();
    bar->previousRect = kit::Rect::fromLTRB(1, 2, 3, 4);
    bar->previousPoint = CartesianChartPoint(ChartValue(u"a"_s), ChartValue(1.0));
    bar->previousSeriesShown = true;
    bar->fillPaint = kit::Paint{.color = kit::Color(0xFF112233)};
    bar->shapeRect = kit::RRect::fromRectAndRadius(kit::Rect::fromLTRB(0, 0, 5, 5), kit::Radius::zero());
    bar->animationValue = 0.25;
    bar->segmentIndex = 7;
    bar->pointIndex = 9;
    bar->trackFillPaint.color = kit::Color(0xFF445566);
    // Released before the second take, so that the pool is the segment's last holder and may hand
    // it out again.
    bar.reset();
    bar = takeAfresh<BarSegment>(bars);
    // Without this the checks below could pass on a brand new segment and prove nothing about the
    // reset.
    ASSERT_EQ(bar.get(), first) << "the pooled segment is taken again";
    EXPECT_FALSE(bar->previousRect);
    EXPECT_FALSE(bar->previousPoint);
    EXPECT_FALSE(bar->previousSeriesShown);
    EXPECT_FALSE(bar->fillPaint);
    EXPECT_FALSE(bar->shapeRect);
    // The starting value is 1, not 0: a segment that nobody animates is drawn in full.
    EXPECT_EQ(bar->animationValue, 1);
    EXPECT_EQ(bar->segmentIndex, 0);
    EXPECT_EQ(bar->pointIndex, 0u);
    EXPECT_EQ(bar->trackFillPaint, kit::Paint{});

    // The same check for a spline piece, whose fields are its own: remembered positions, the
    // straight and animate flags, and its end.
    SplineSeriesRenderer splines;
    auto piece = takeAfresh<SplineSegment>(splines);
    const SplineSegment* firstPiece = piece.get();
    piece->previousStartX = piece->previousControl2Y = 3.0;
    piece->needAnimate = true;
    piece->straight = true;
    piece->endX = 8;
    piece->endIndex = 4;
    piece.reset();
    piece = takeAfresh<SplineSegment>(splines);
    ASSERT_EQ(piece.get(), firstPiece);
    EXPECT_FALSE(piece->previousStartX);
    EXPECT_FALSE(piece->previousControl2Y);
    EXPECT_FALSE(piece->needAnimate);
    EXPECT_FALSE(piece->straight);
    EXPECT_EQ(piece->endX, 0);
    EXPECT_EQ(piece->endIndex, 0u);
}

// A segment taken for binding keeps only what the binding sets again: its series, points and paints.
TEST(SegmentPool, aSegmentTakenForBindingKeepsOnlyWhatBindingSets) {
    SplineSeriesRenderer r;
    auto piece = takeAfresh<SplineSegment>(r);
    const SharedPaint paint(kit::Paint{.color = kit::Color(0xFF112233)});
    piece->strokePaint = piece->fillPaint = paint;
    // The points share the renderer's list itself, so the later comparison is between pointers.
    piece->points = r.dataPoints;
    piece->previousStartX = 2.0;
    piece->previousRect = kit::Rect::fromLTRB(1, 2, 3, 4);
    piece->segmentIndex = 5;
    piece->straight = true;
    piece.reset();
    r.segments.clear();
    r.segmentPoolUsed = 0;
    piece = r.takeSegment<SplineSegment>(SegmentKeep::bound);
    // Compares addresses: the segment must still hold the very same paint, not an equal one made
    // anew.
    EXPECT_EQ(&*piece->strokePaint, &*paint);
    EXPECT_EQ(piece->points, r.dataPoints);
    // What binding does not set, such as positions of the previous paint, indexes and flags, is
    // reset as in an ordinary take.
    EXPECT_FALSE(piece->previousStartX);
    EXPECT_FALSE(piece->previousRect);
    EXPECT_EQ(piece->segmentIndex, 0);
    EXPECT_FALSE(piece->straight);
}

// A pooled segment of another kind is not taken for this one: the slot gets a new segment of the kind asked for.
TEST(SegmentPool, aSlotOfAnotherKindGetsANewSegment) {
    SplineSeriesRenderer r;
    const ChartSegment* bar = takeAfresh<BarSegment>(r).get();
    // The helper goes back to slot 0, where the bar segment sits. As it is of the wrong kind, the
    // slot's content is replaced and the pool stays at one entry.
    const auto piece = takeAfresh<SplineSegment>(r);
    EXPECT_NE(static_cast<const ChartSegment*>(piece.get()), bar);
    EXPECT_EQ(r.segmentPool.size(), 1u) << "in the same slot";
    EXPECT_EQ(r.segmentPool.front(), piece);
    const ChartSegment* pieceHeld = piece.get();
    EXPECT_NE(static_cast<const ChartSegment*>(takeAfresh<ColumnSegment>(r).get()), pieceHeld)
        << "a segment still held elsewhere is not taken either";
}

TEST(SegmentPool, aLegendToggleDrawsWithThePooledSegments) {
    kit::OffscreenHost host({400, 300});
    // The legend is made visible, as the toggle below goes through it.
    host.setRoot(themed(
        kit::make<KuCartesianChart>({.legend = std::make_shared<Legend>(LegendProps{.isVisible = true}),
                                     .series = {bars(threeMonths(), u"A"_s), bars(threeMonths(4, 2, 6), u"B"_s)}})));
    host.pumpAndSettle();
    KuCartesianChartState& s = *chartState(host);
    const CartesianSeriesRenderer& first = *s.seriesRenderers[0];
    // The addresses are noted before the toggle, to recognise the same segments afterwards.
    std::set<const ChartSegment*> pooled;
    for (const auto& segment : first.segmentPool)
        pooled.insert(segment.get());
    ASSERT_EQ(first.segments.size(), 3u);
    // Hides the second series, "B"; the one examined is "A", which keeps its three bars.
    s.chart().toggleLegendItem(1);
    // A single pump and no settling, so the change is caught while the old positions are still
    // held for the animation.
    host.pump();
    ASSERT_EQ(first.segments.size(), 3u);
    for (const auto& segment : first.segments)
        EXPECT_TRUE(pooled.contains(segment.get())) << "the bars that stay are drawn with the segments they had";
    // Two series of three bars each make six, including those of the series now hidden.
    ASSERT_TRUE(s.oldSegments && s.oldSegments->size() == 6u) << "where every bar stood is kept";
    host.pumpAndSettle();
}

// Segments share the paints of their look, made once while the look stays: charts painted one after another, with
// the same colour and another width or the same width and another colour, each draw with their own.
TEST(SegmentPool, segmentsTakeThePaintsOfTheirOwnLook) {
    struct Case {
        bool bar;
        double width;
        kit::Color color;
    };
    // The order matters: neighbouring cases change the width, the colour, the kind and the colour
    // again, and the last returns to the first look. Paints kept from the chart before would show
    // up as a wrong colour or width in the next one.
    const Case cases[] = {{false, 2, kit::Color(0xFF112233)},  {false, 3, kit::Color(0xFF112233)},
                          {false, 3, kit::Color(0xFF445566)},  {true, 0.5, kit::Color(0xFF445566)},
                          {true, 0.5, kit::Color(0xFF778899)}, {false, 2, kit::Color(0xFF112233)}};
    for (const Case& c : cases) {
        const SeriesData data = rowsData(threeMonths());
        const SeriesRef series = c.bar ? makeSeries<BarSeries>({.data = data, .width = c.width})
                                       : makeSeries<SplineSeries>({.data = data, .width = c.width});
        kit::OffscreenHost host({400, 300});
        // A palette of one colour makes the expected colour of the only series certain.
        host.setRoot(themed(kit::make<KuCartesianChart>({.series = {series}, .palette = {c.color}})));
        host.pumpAndSettle();
        const CartesianSeriesRenderer& r = *chartState(host)->seriesRenderers[0];
        // The checks sit in a loop over the segments, so an empty list has to fail here.
        ASSERT_FALSE(r.segments.empty());
        for (const auto& segment : r.segments) {
            ASSERT_TRUE(segment->strokePaint && segment->fillPaint);
            if (c.bar) {
                EXPECT_EQ(segment->fillPaint->color, c.color) << "bar of width " << c.width;
                EXPECT_EQ(segment->strokePaint->color, kit::Color(0x00000000)) << "no outline without a border";
            } else {
                // For a line the width setting arrives as the stroke width of both paints, but the
                // round cap belongs to the stroke paint alone.
                EXPECT_EQ(segment->strokePaint->color, c.color) << "line of width " << c.width;
                EXPECT_EQ(segment->strokePaint->strokeWidth, c.width);
                EXPECT_EQ(segment->strokePaint->strokeCap, kit::StrokeCap::round);
                EXPECT_EQ(segment->fillPaint->strokeWidth, c.width);
                EXPECT_EQ(segment->fillPaint->strokeCap, kit::StrokeCap::butt);
            }
            // The saved stroke paint must follow the segment's present look as well, in whichever
            // kind of series.
            EXPECT_EQ(segment->savedStrokePaint->color, segment->strokePaint->color);
        }
    }
}
