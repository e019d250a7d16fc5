#include "ChartFixture.h"

#include "charts/chart/base/ContainerArea.h"
#include "charts/chart/chart_segment/ChartSegment.h"
#include "charts/chart/series_painter/SeriesPainters.h"
#include "charts/chart/user_interaction/TrackballPainter.h"
#include "kit/painting/Canvas.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

using namespace chartstest;
using namespace Qt::Literals::StringLiterals;

namespace {

Rows zigzag(int n) {
    Rows rows;
    for (int i = 0; i < n; ++i)
        rows.push_back({QString::number(i), double((i * 37) % 101)});
    return rows;
}

// Without markers, which are drawn for every point.
template <class S> SeriesRef plain(Rows rows) {
    return makeSeries<S>({.data = rowsData(std::move(rows)), .markerSettings = {.isVisible = false}});
}

const CartesianSeriesRenderer& firstRenderer(kit::OffscreenHost& host) {
    return *chartState(host)->chart().chartSeries->visibleSeriesRenderers.front();
}

// Where plot-area coordinates start in the host's image.
kit::Offset plotOrigin(kit::OffscreenHost& host) {
    const auto* box =
        dynamic_cast<const kit::RenderBox*>(host.findElementsOfType<ContainerArea>().front()->findRenderObject());
    return box->localToGlobal({0, 0});
}

bool isSeriesColour(QRgb p) {
    const QColor series(0xFF4B87B9);
    return std::abs(qRed(p) - series.red()) < 40 && std::abs(qGreen(p) - series.green()) < 40 &&
           std::abs(qBlue(p) - series.blue()) < 40;
}

// The first and last pixel of the series colour along each line of the plot: columns (vertical lines) or rows.
std::vector<std::pair<int, int>> envelope(const QImage& image, const QRect& plot, bool columns) {
    std::vector<std::pair<int, int>> out;
    const int lines = columns ? plot.width() : plot.height(), length = columns ? plot.height() : plot.width();
    for (int a = 0; a < lines; ++a) {
        int lo = -1, hi = -1;
        for (int b = 0; b < length; ++b) {
            const QPoint at =
                columns ? QPoint(plot.left() + a, plot.top() + b) : QPoint(plot.left() + b, plot.top() + a);
            if (!isSeriesColour(image.pixel(at))) continue;
            if (lo < 0) lo = b;
            hi = b;
        }
        out.emplace_back(lo, hi);
    }
    return out;
}

// How many columns of the plot have their first or last series pixel more than 3 px from the reference's.
int columnsOff(const QImage& shot, const QImage& reference, const QRect& plot) {
    const auto drawn = envelope(shot, plot, true), expected = envelope(reference, plot, true);
    int off = 0;
    for (size_t c = 0; c < drawn.size(); ++c)
        off += std::abs(drawn[c].first - expected[c].first) > 3 || std::abs(drawn[c].second - expected[c].second) > 3;
    return off;
}

TEST(Density, aSparseSeriesKeepsEveryPointAndPiece) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(chart({spline(zigzag(40))}));
    host.pumpAndSettle();
    const auto& r = firstRenderer(host);
    ASSERT_EQ(r.segments.size(), 39u);
    for (size_t k = 0; k < r.segments.size(); ++k) {
        const auto& s = static_cast<const SplineSegment&>(*r.segments[k]);
        EXPECT_EQ(s.segmentIndex, int(k));
        EXPECT_EQ(s.startIndex, k);
        EXPECT_EQ(s.endIndex, k + 1);
    }
    kit::OffscreenHost barHost({420, 320});
    barHost.setRoot(chart({bars(zigzag(30))}));
    barHost.pumpAndSettle();
    EXPECT_EQ(firstRenderer(barHost).segments.size(), 30u);
}

// Thousands of points in a few hundred pixel columns: at most four per column are joined, and the line covers the
// same rows of each column as a line through every point does.
TEST(Density, aDenseSplineKeepsItsEnvelope) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(chart({plain<SplineSeries>(zigzag(1500))})));
    host.pumpAndSettle();
    const auto& r = firstRenderer(host);
    const kit::Rect clip = chartState(host)->chart().chartAxis->seriesClipRect;
    EXPECT_LE(r.segments.size(), size_t(4 * (clip.width() + 2)));
    for (size_t k = 1; k < r.segments.size(); ++k)
        EXPECT_LT(r.segments[k - 1]->segmentIndex, r.segments[k]->segmentIndex) << "pieces keep their order";
    const QImage shot = host.image();
    shot.save(screenshotPath(u"dense_spline.png"_s));
    const kit::Offset origin = plotOrigin(host);
    // Every piece of the spline, as wide as the series' line.
    QImage reference(shot.size(), QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::white);
    {
        QPainter p(&reference);
        kit::Canvas canvas(&p);
        canvas.translate(origin.dx, origin.dy);
        canvas.clipRect(clip);
        kit::Path line;
        const PointList& points = *r.dataPoints;
        line.moveTo(points[0].location->x, points[0].location->y);
        for (size_t j = 0; j + 1 < points.size(); ++j)
            line.cubicTo(points[j].startControlLocation->x, points[j].startControlLocation->y,
                         points[j].endControlLocation->x, points[j].endControlLocation->y, points[j + 1].location->x,
                         points[j + 1].location->y);
        canvas.drawPath(line, kit::Paint{.color = kit::Color(0xFF4B87B9),
                                         .style = kit::PaintingStyle::stroke,
                                         .strokeWidth = 2,
                                         .strokeCap = kit::StrokeCap::round,
                                         .strokeJoin = kit::StrokeJoin::round});
    }
    const QRect plot = clip.shift(origin).toQRectF().toAlignedRect().adjusted(2, 2, -2, -2);
    const int off = columnsOff(shot, reference, plot);
    // Where the curve swings out between points that were left out, a column may reach a few pixels less far.
    EXPECT_LE(off, plot.width() / 8) << "columns whose drawn extent differs";
}

// Thousands of bars in a few hundred pixel rows: at most four per row are drawn, and each row reaches as far as
// its longest bar.
TEST(Density, denseBarsKeepTheirEnvelope) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(chart({plain<BarSeries>(zigzag(1500))})));
    host.pumpAndSettle();
    const auto& r = firstRenderer(host);
    const kit::Rect clip = chartState(host)->chart().chartAxis->seriesClipRect;
    EXPECT_LE(r.segments.size(), size_t(4 * (clip.height() + 2)));
    const QImage shot = host.image();
    shot.save(screenshotPath(u"dense_bars.png"_s));
    const kit::Offset origin = plotOrigin(host);
    const QRect plot = clip.shift(origin).toQRectF().toAlignedRect();
    // No row reaches past its longest bar, and the longest bar of all is drawn.
    std::vector<double> longest(size_t(plot.height()), -1);
    double farthest = 0;
    for (const CartesianChartPoint& p : *r.dataPoints) {
        const int row = int(std::floor(p.region->center().dy + origin.dy)) - plot.top();
        if (row >= 0 && row < plot.height())
            longest[size_t(row)] = std::max(longest[size_t(row)], p.region->right + origin.dx);
        farthest = std::max(farthest, p.region->right + origin.dx);
    }
    const auto drawn = envelope(shot, plot, false);
    int beyond = 0, reach = 0;
    for (size_t row = 1; row + 1 < drawn.size(); ++row) {
        if (drawn[row].second < 0) continue;
        const int end = plot.left() + drawn[row].second + 1;
        reach = std::max(reach, end);
        double allowed = std::max({longest[row], longest[row - 1], longest[row + 1]});
        beyond += end > allowed + 1.5;
    }
    EXPECT_EQ(beyond, 0) << "rows drawn past their longest bar";
    EXPECT_NEAR(reach, farthest, 1.5);
}

// Markers of thousands of points: the topmost and lowest marker pixels of each column are where drawing every
// point's marker over the line puts them.
TEST(Density, denseMarkersKeepTheirEnvelope) {
    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(chart({spline(zigzag(1500))})));
    host.pumpAndSettle();
    const QImage shot = host.image();
    shot.save(screenshotPath(u"dense_markers.png"_s));
    kit::OffscreenHost lineHost({420, 320});
    lineHost.setRoot(themed(chart({plain<SplineSeries>(zigzag(1500))})));
    lineHost.pumpAndSettle();
    QImage reference = lineHost.image();
    const auto& r = firstRenderer(lineHost);
    const kit::Rect clip = chartState(lineHost)->chart().chartAxis->seriesClipRect;
    const kit::Offset origin = plotOrigin(lineHost);
    {
        QPainter p(&reference);
        p.setRenderHint(QPainter::Antialiasing);
        kit::Canvas canvas(&p);
        canvas.translate(origin.dx, origin.dy);
        canvas.clipRect(kit::Rect::fromLTRB(clip.left - 8, clip.top - 8, clip.right + 8, clip.bottom + 8));
        for (const CartesianChartPoint& point : *r.dataPoints) {
            if (!withInRect(*point.location, clip)) continue;
            const kit::Path ring =
                getMarkerShapes(DataMarkerType::circle, {point.location->x, point.location->y}, {8, 8});
            canvas.drawPath(ring, kit::Paint{.color = kit::Colors::white});
            canvas.drawPath(
                ring,
                kit::Paint{.color = kit::Color(0xFF4B87B9), .style = kit::PaintingStyle::stroke, .strokeWidth = 2});
        }
    }
    const QRect plot = clip.shift(origin).toQRectF().toAlignedRect().adjusted(2, -4, -2, 4);
    const int off = columnsOff(shot, reference, plot);
    EXPECT_LE(off, plot.width() / 8) << "columns whose drawn extent differs";
}

// Tooltip entries and the trackball still see every point, not only those drawn.
TEST(Density, everyPointStaysFindable) {
    auto trackball = std::make_shared<TrackballBehavior>();
    trackball->enable = true;
    trackball->activationMode = ActivationMode::singleTap;
    auto tooltip = std::make_shared<TooltipBehavior>();
    tooltip->enable = true;
    kit::OffscreenHost host({420, 320});
    host.setRoot(themed(kit::make<KuCartesianChart>({.primaryXAxis = std::make_shared<CategoryAxis>(),
                                                     .primaryYAxis = std::make_shared<NumericAxis>(),
                                                     .tooltipBehavior = tooltip,
                                                     .trackballBehavior = trackball,
                                                     .series = {plain<SplineSeries>(zigzag(1200))}})));
    host.pumpAndSettle();
    const auto& r = firstRenderer(host);
    ASSERT_TRUE(r.regions);
    EXPECT_EQ(r.regions->size(), 1200u);
    for (const size_t j : {size_t(0), size_t(777), size_t(1199)}) {
        const ChartLocation at = *(*r.dataPoints)[j].location;
        trackball->show(at.x, at.y);
        ASSERT_EQ(trackball->painter()->chartPointInfo.size(), 1u) << j;
        EXPECT_EQ(trackball->painter()->chartPointInfo.front().dataPointIndex, int(j));
    }
}

} // namespace
