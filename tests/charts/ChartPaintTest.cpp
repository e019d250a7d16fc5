/*
 * Checks what a chart really draws, in two ways. For single series, the chart is laid out in an
 * offscreen host, its series painter is then run on a recording device, and the recorded fills and
 * strokes are sorted by colour or size into bars, lines and markers. For whole charts, the host's
 * image is saved as a screenshot and its pixels are counted by colour. In both, the host has to
 * settle first, because the entry animation would otherwise leave shapes half grown.
 */
#include "ChartFixture.h"
#include "RecordingPaintDevice.h"

#include "charts/chart/series_painter/SeriesPainters.h"
#include "kit/painting/Canvas.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The host must already hold a chart: the first element is taken without a check for an empty
// list.
ChartRef paintedChartRef(kit::OffscreenHost& host) {
    auto elements = host.findElementsOfType<KuCartesianChart>();
    return std::dynamic_pointer_cast<const KuCartesianChart>(elements.front()->widgetRef());
}

// What the series painter of visible series `index` draws, once the entry animation is over.
std::vector<PaintOp> paintSeries(kit::OffscreenHost& host, size_t index) {
    // Settling comes before the widget is fetched, so the renderers used below are those of the
    // finished layout.
    host.pumpAndSettle();
    ChartRef c = paintedChartRef(host);
    RecordingPaintDevice device;
    QPainter painter(&device);
    kit::Canvas canvas(&painter);
    auto key = std::make_shared<KuCartesianChartState::PainterKey>();
    // The index counts among the visible renderers, and at() throws if it is out of range.
    key->index = static_cast<int>(index);
    makeSeriesPainter({.chart = c, .renderer = c->chartSeries->visibleSeriesRenderers.at(index), .painterKey = key})
        ->paint(canvas, {400, 300});
    // The painter is ended before the operations are read and before the device it paints on goes
    // away.
    painter.end();
    return device.ops();
}

TEST(SeriesPaint, barsLieAlongTheTransposedValueAxis) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({bars(threeMonths(3, 7, 5))}));
    const auto ops = paintSeries(host, 0);
    std::vector<PaintOp> fills, discs;
    // A bar is told from a marker by colour alone: fills in the first palette colour are bars, the
    // others are the white marker discs.
    for (const PaintOp& op : opsOf(ops, PaintOp::fill))
        (op.color == QColor(0xFF4B87B9) ? fills : discs).push_back(op);
    ASSERT_EQ(fills.size(), 3u);
    ASSERT_EQ(discs.size(), 3u) << "a marker on every bar";
    for (const PaintOp& disc : discs) {
        EXPECT_EQ(disc.color, QColor(Qt::white));
        EXPECT_NEAR(disc.bounds.width(), 8, 0.5);
    }
    // Categories run from bottom to top; each bar grows from the value 0 by its value.
    EXPECT_GT(fills[0].bounds.top(), fills[1].bounds.top());
    EXPECT_GT(fills[1].bounds.top(), fills[2].bounds.top());
    // Widths are compared as a ratio, 3 to 7, so the check does not depend on how many pixels the
    // axis gives to one unit.
    EXPECT_NEAR(fills[0].bounds.width() / fills[1].bounds.width(), 3.0 / 7.0, 0.01);
    for (const PaintOp& op : fills) {
        EXPECT_EQ(op.color, QColor(0xFF4B87B9)) << "the first palette colour";
        // An equal left edge means that the bars share one baseline.
        EXPECT_NEAR(op.bounds.left(), fills[0].bounds.left(), 0.5);
    }
}

TEST(SeriesPaint, splineIsOneStrokeInItsColour) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline(threeMonths()), spline(threeMonths(1, 2, 3))}));
    const auto ops = paintSeries(host, 1);
    std::vector<PaintOp> pieces, rings;
    // Width separates the two kinds of stroke. Three points spread over the plot leave far more
    // than 12 pixels between neighbours, while a ring around a marker 8 wide stays below that.
    for (const PaintOp& op : opsOf(ops, PaintOp::stroke))
        (op.bounds.width() > 12 ? pieces : rings).push_back(op);
    // Three points leave two gaps, so two pieces. This count is asserted, as the loop below would
    // pass unnoticed on an empty list.
    ASSERT_EQ(pieces.size(), 2u) << "one piece between each two points";
    EXPECT_EQ(rings.size(), 3u) << "a marker ring on every point";
    for (const PaintOp& op : pieces) {
        EXPECT_EQ(op.color, QColor(0xFFC06C84)) << "the second palette colour";
        EXPECT_EQ(op.strokeWidth, 2);
    }
    EXPECT_EQ(opsOf(ops, PaintOp::fill).size(), 3u) << "the marker discs";
}

// A series whose markers are shown only where they can be told apart draws them while its points lie a marker's
// width and ring apart, and none once they lie closer; a series without that setting draws them all.
TEST(SeriesPaint, markersOnlyWhereApartLeaveDenseSeriesBare) {
    const auto rows = [](int n) {
        Rows out;
        for (int i = 0; i < n; ++i)
            out.push_back({QString::number(i), double(i % 7)});
        return out;
    };
    // In a host 420 wide, 12 points have room for tens of pixels between them, but 400 points lie
    // at most about one pixel apart. The third case has the same density as the second, so the
    // setting alone makes the difference.
    const struct {
        int points;
        bool onlyWhereApart;
        bool marked;
    } cases[] = {{12, true, true}, {400, true, false}, {400, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + (c.onlyWhereApart ? " only where apart" : " always"));
        kit::OffscreenHost host({420, 320});
        host.setRoot(chart({makeSeries<SplineSeries>(
            {.data = rowsData(rows(c.points)), .markerSettings = {.onlyWhereApart = c.onlyWhereApart}})}));
        const auto ops = paintSeries(host, 0);
        // The line is strokes (and, dense, an image of them); the markers' discs are its only fills.
        EXPECT_EQ(!opsOf(ops, PaintOp::fill).empty(), c.marked);
    }
}

TEST(ChartScreenshot, barAndLineCharts) {
    struct Case {
        QString file;
        std::vector<SeriesRef> series;
    } cases[] = {
        {u"chart_bars.png"_s, {bars(threeMonths(3, 7, 5), u"2025"_s), bars(threeMonths(4, 2, 6), u"2026"_s)}},
        {u"chart_lines.png"_s, {spline(threeMonths(3, 7, 5)), spline(threeMonths(4, 2, 6))}},
    };
    for (const Case& c : cases) {
        kit::OffscreenHost host({480, 320});
        host.setRoot(
            kit::make<kit::ColoredBox>({.color = kit::Colors::white, .child = chart(c.series, u"Monthly sales"_s)}));
        host.pumpAndSettle();
        const QImage shot = host.image();
        ASSERT_TRUE(shot.save(screenshotPath(c.file)));
        std::cout << "screenshot: " << screenshotPath(c.file).toStdString() << "\n";
        // The screenshot is also checked by machine: each series has to show its palette colour in
        // more than 20 pixels.
        int first = 0, second = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                // The mask drops the alpha byte, so the comparison is on red, green and blue
                // alone. It is exact, so edge pixels blended with the background do not count.
                const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
                first += p == 0x4B87B9;
                second += p == 0xC06C84;
            }
        EXPECT_GT(first, 20) << c.file.toStdString();
        EXPECT_GT(second, 20) << c.file.toStdString();
        EXPECT_TRUE(host.errors().empty());
    }
}

} // namespace
