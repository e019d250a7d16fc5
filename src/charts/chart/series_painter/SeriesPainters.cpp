#include "charts/chart/series_painter/SeriesPainters.h"

#include "charts/chart/axis/CartesianAxisRenderer.h"
#include "charts/chart/axis/ChartAxisPanel.h"
#include "charts/chart/chart_series/ChartSeriesCollection.h"
#include "charts/chart/utils/RasterPixels.h"
#include "kit/animation/Animation.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace charts {

namespace {

kit::Color withOpacity(kit::Color c, double opacity) {
    const int alpha = static_cast<int>(std::lround(((c.value >> 24) & 0xFF) * std::clamp(opacity, 0.0, 1.0)));
    return kit::Color((c.value & 0x00FFFFFF) | (static_cast<std::uint32_t>(alpha) << 24));
}

// The points whose x value lies in the x axis' visible range, widened by one on each side so that lines reach the
// edges: all of them unless the x values ascend.
std::pair<size_t, size_t> visibleIndexRange(const CartesianSeriesRenderer& r) {
    const PointList& points = *r.dataPoints;
    const size_t n = points.size();
    if (n == 0 || !r.xAxis || !r.xAxis->visibleRange || !r.xOrder().ascending) return {0, n};
    const double lo = r.xAxis->visibleRange->minimum.toDouble(), hi = r.xAxis->visibleRange->maximum.toDouble();
    const auto xOf = [](const CartesianChartPoint& p) { return p.xValue->toDouble(); };
    const auto first = std::lower_bound(points.begin(), points.end(), lo,
                                        [&](const CartesianChartPoint& p, double v) { return xOf(p) < v; });
    const auto last = std::upper_bound(points.begin(), points.end(), hi,
                                       [&](double v, const CartesianChartPoint& p) { return v < xOf(p); });
    const size_t from = size_t(first - points.begin()), to = size_t(last - points.begin());
    return {from > 0 ? from - 1 : 0, std::min(n, to + 1)};
}

// Whether the points of [from, to) that lie in the plot area are, on average, at least a marker's width and ring
// apart along the category axis.
bool markersApart(const PointList& points, size_t from, size_t to, const kit::Rect& clip, const MarkerSettings& m,
                  bool transposed) {
    size_t shown = 0;
    for (size_t j = from; j < to; ++j)
        if (points[j].location && withInRect(*points[j].location, clip)) ++shown;
    const double extent = transposed ? clip.height() : clip.width();
    return shown < 2 || extent / double(shown - 1) >= (transposed ? m.height : m.width) + 2 * m.borderWidth;
}

// Of the points `run` in index order, those that a paint draws: every point that has a pixel column of its own along
// the category axis, and of several that share one, the first, the last, the lowest and the highest. `column`
// gives a point's pixel position along the category axis and `reach` its lowest and highest across it; `kept` gets
// the indices in order, `dense` whether each stands for a shared column and `column` the positions in `run` of the
// points of its column.
template <class Column, class Reach>
void decimateColumns(const std::vector<size_t>& run, Column column, Reach reach, std::vector<size_t>& kept,
                     std::vector<bool>& dense, std::vector<std::pair<size_t, size_t>>* columns = nullptr,
                     bool withFollower = false) {
    for (size_t a = 0; a < run.size();) {
        const double c = std::floor(column(run[a]));
        size_t b = a + 1;
        while (b < run.size() && std::floor(column(run[b])) == c)
            ++b;
        if (b - a == 1) {
            kept.push_back(run[a]);
            dense.push_back(false);
            if (columns) columns->emplace_back(a, b);
        } else {
            // Each point's reach is found once, both ways: for curves it reads the piece's control points.
            size_t lowest = a, highest = a;
            auto [lowestValue, highestValue] = reach(run[a]);
            for (size_t i = a + 1; i < b; ++i) {
                const auto [low, high] = reach(run[i]);
                if (low < lowestValue) lowest = i, lowestValue = low;
                if (high > highestValue) highest = i, highestValue = high;
            }
            // With `withFollower`, the point after the lowest and after the highest too, so that the piece between
            // them, which reaches furthest, is drawn as it is.
            size_t picks[6] = {a, lowest, std::min(lowest + 1, b - 1), highest, std::min(highest + 1, b - 1), b - 1};
            if (!withFollower) picks[2] = picks[1], picks[4] = picks[3];
            std::sort(picks, picks + 6);
            for (size_t i = 0; i < 6; ++i)
                if (i == 0 || picks[i] != picks[i - 1]) {
                    kept.push_back(run[picks[i]]);
                    dense.push_back(true);
                    if (columns) columns->emplace_back(a, b);
                }
        }
        a = b;
    }
}

// The two paints of a marker: its fill and its ring, at the animation value `v`.
std::pair<kit::Paint, kit::Paint> markerPaints(const MarkerSettings& settings, const CartesianSeriesRenderer& r,
                                               double v) {
    const kit::Color ring = withOpacity(r.seriesColor.value_or(kit::Color(0xFF000000)), v);
    const kit::Color fill =
        withOpacity(r.chart->chartState->chartTheme->brightness == kit::Brightness::light ? kit::Color(0xFFFFFFFF)
                                                                                          : kit::Color(0xFF000000),
                    v);
    return {kit::Paint{.color = fill},
            kit::Paint{.color = ring, .style = kit::PaintingStyle::stroke, .strokeWidth = settings.borderWidth}};
}

// Markers of one look, each drawn once into an image per quarter-pixel position and then copied where markers
// of points that share pixel columns stand: thousands of them, each drawn as outlines, took most of a frame.
class MarkerStamps {
public:
    // Draws the marker centred on `centre`; false, drawing nothing, where the canvas scales or turns.
    bool stamp(PixelImages& target, const MarkerSettings& settings, const std::pair<kit::Paint, kit::Paint>& paints,
               kit::Offset centre) {
        const QTransform& t = target.deviceTransform();
        if (t.type() > QTransform::TxTranslate) return false;
        const Look look{paints.first.color.value, paints.second.color.value, settings.width, settings.height,
                        settings.borderWidth};
        if (!(look == looks_[current_].look)) {
            // The series of a chart take turns: each keeps its stamps while a few looks are in use.
            const auto kept =
                std::find_if(looks_.begin(), looks_.end(), [&](const Stamps& s) { return s.look == look; });
            if (kept != looks_.end()) {
                current_ = size_t(kept - looks_.begin());
            } else {
                current_ = next_;
                next_ = (next_ + 1) % looks_.size();
                looks_[current_] = {.look = look};
            }
        }
        const double x = std::round((centre.dx + t.dx()) * 4), y = std::round((centre.dy + t.dy()) * 4);
        const int qx = int(x - 4 * std::floor(x / 4)), qy = int(y - 4 * std::floor(y / 4));
        const int pad = int(std::ceil(std::max(settings.width, settings.height) / 2 + settings.borderWidth)) + 2;
        Stamp& stamp = looks_[current_].stamps[size_t(qy * 4 + qx)];
        if (!stamp.made) {
            QImage image(2 * pad + 1, 2 * pad + 1, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                kit::Canvas onImage(&painter);
                const kit::Path shape = getMarkerShapes(settings.shape, {pad + qx / 4.0, pad + qy / 4.0},
                                                        {settings.width, settings.height});
                onImage.drawPath(shape, paints.first);
                onImage.drawPath(shape, paints.second);
            }
            // Only the pixels the marker covers are kept: a clear pixel drawn source-over leaves the target as it is,
            // and the margin around the marker was more than half of every copy.
            const QRect covered = coveredPixels(image);
            stamp = {.pixels = covered.isEmpty() ? SpannedImage() : SpannedImage(image.copy(covered)),
                     .at = covered.topLeft(),
                     .made = true};
        }
        if (!stamp.pixels.image().isNull())
            target.draw(stamp.pixels, QPoint(int(std::floor(x / 4)) - pad + stamp.at.x(),
                                             int(std::floor(y / 4)) - pad + stamp.at.y()));
        return true;
    }

private:
    struct Look {
        std::uint32_t fill = 0, ring = 0;
        double width = 0, height = 0, border = 0;
        bool operator==(const Look&) const = default;
    };
    // The marker's pixels at one quarter-pixel position, from `at` in the marker's square.
    struct Stamp {
        SpannedImage pixels{};
        QPoint at{};
        bool made = false;
    };
    struct Stamps {
        Look look{};
        std::array<Stamp, 16> stamps{};
    };
    std::array<Stamps, 4> looks_{};
    size_t current_ = 0, next_ = 0;
};

// Draws the pieces one by one; where points share pixel columns and no selection colours pieces apart, as one
// path of all pieces, stroked once.
void drawSplineSegments(kit::Canvas& canvas, const CartesianSeriesRenderer& r, bool dense) {
    const auto& selection = r.series->selectionSettings;
    const bool together = dense && !(selection && selection->enable) && !r.segments.empty();
    if (!together) {
        for (const auto& segment : r.segments)
            segment->onPaint(canvas);
        return;
    }
    const auto appendAll = [&](auto& path) {
        const SplineSegment* previous = nullptr;
        for (const auto& segment : r.segments) {
            auto& piece = static_cast<SplineSegment&>(*segment);
            const bool continues = previous && previous->endIndex == piece.startIndex;
            previous = piece.appendTo(path, continues) ? &piece : nullptr;
        }
    };
    kit::Path line;
    if (isSolid(r.series->dashArray)) {
        ColumnJoiner joiner(canvas.deviceTransform(), r.chart->transposed);
        appendAll(joiner);
        line = joiner.finish();
    } else {
        appendAll(line);
    }
    if (const SharedPaint& stroke = r.segments.front()->strokePaint) {
        kit::Paint paint = *stroke;
        // Round joins: what the pieces' round ends make where they meet.
        paint.strokeJoin = kit::StrokeJoin::round;
        drawDashedLine(canvas, r.series->dashArray, paint, line);
    }
}

} // namespace

ColumnJoiner::ColumnJoiner(const QTransform& toDevice, bool transposed)
    : toDevice_(toDevice)
    , moved_(toDevice.type() <= QTransform::TxTranslate)
    , transposed_(transposed) {}

void ColumnJoiner::moveTo(double x, double y) {
    const QPointF p(x, y);
    if (!valid(p)) return;
    close();
    out_.moveTo(x, y);
    open(p);
    current_ = p;
    started_ = true;
}

void ColumnJoiner::lineTo(double x, double y) {
    const QPointF p(x, y);
    if (!valid(p)) return;
    start();
    if (p == current_) return;
    add(p);
    current_ = p;
}

void ColumnJoiner::cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    const QPointF b(x1, y1), c(x2, y2), d(x3, y3);
    if (!valid(b) || !valid(c) || !valid(d)) return;
    start();
    if (current_ == b && b == c && c == d) return;
    const auto [lo, hi] = std::minmax({along(current_), along(b), along(c), along(d)});
    if (hi - lo >= 1) {
        close();
        out_.cubicTo(x1, y1, x2, y2, x3, y3);
        open(d);
    } else {
        // The piece's turning points across the column, where its derivative there is zero.
        const double a0 = across(current_), a1 = across(b), a2 = across(c), a3 = across(d);
        const double qa = -a0 + 3 * a1 - 3 * a2 + a3, qb = 2 * (a0 - 2 * a1 + a2), qc = a1 - a0;
        std::array<double, 2> ts{-1, -1};
        if (std::abs(qa) < 1e-12) {
            if (qb != 0) ts[0] = -qc / qb;
        } else if (const double disc = qb * qb - 4 * qa * qc; disc >= 0) {
            const double root = std::sqrt(disc);
            ts = {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)};
            if (ts[0] > ts[1]) std::swap(ts[0], ts[1]);
        }
        for (const double t : ts)
            if (t > 0 && t < 1) {
                const double u = 1 - t;
                add(current_ * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t));
            }
        add(d);
    }
    current_ = d;
}

kit::Path ColumnJoiner::finish() {
    close();
    return std::move(out_);
}

bool ColumnJoiner::valid(QPointF p) {
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) < 1e128 && std::abs(p.y()) < 1e128;
}

void ColumnJoiner::start() {
    if (!started_) moveTo(0, 0);
}

double ColumnJoiner::along(QPointF p) const {
    // A translation, the usual case, moves every point by the same amount: added inline, as mapping does.
    if (moved_) return transposed_ ? p.y() + toDevice_.dy() : p.x() + toDevice_.dx();
    const QPointF d = toDevice_.map(p);
    return transposed_ ? d.y() : d.x();
}

void ColumnJoiner::close() {
    if (column_.count <= 1) return;
    const bool lowFirst = column_.lowAt <= column_.highAt;
    for (const auto& [p, at] :
         {lowFirst ? std::pair(column_.low, column_.lowAt) : std::pair(column_.high, column_.highAt),
          lowFirst ? std::pair(column_.high, column_.highAt) : std::pair(column_.low, column_.lowAt)})
        if (at > 0 && at < column_.count - 1) out_.lineTo(p.x(), p.y());
    out_.lineTo(column_.last.x(), column_.last.y());
}

void ColumnJoiner::open(QPointF p) {
    column_ = Column{std::floor(along(p)), p, p, p, p, 0, 0, 1};
}

void ColumnJoiner::add(QPointF p) {
    if (std::floor(along(p)) != column_.index) {
        close();
        out_.lineTo(p.x(), p.y());
        open(p);
        return;
    }
    const int at = column_.count++;
    if (across(p) < across(column_.low)) column_.low = p, column_.lowAt = at;
    if (across(p) > across(column_.high)) column_.high = p, column_.highAt = at;
    column_.last = p;
}

SeriesPainter::SeriesPainter(SeriesPainterInputs inputs)
    : CustomPainter(inputs.repaint)
    , in_(std::move(inputs)) {}

double SeriesPainter::animationValue() const {
    return in_.seriesAnimation ? in_.seriesAnimation->value() : 1;
}

void SeriesPainter::storeSeriesProperties() const {
    CartesianSeriesRenderer& r = *in_.renderer;
    r.chart = in_.chart.get();
    const QString tag = r.typeTag();
    r.isRectSeries = tag.contains(u"column") || tag.contains(u"bar") || tag == u"histogram"_s;
    if (r.regions)
        r.regions->clear();
    else
        r.regions.emplace();
    r.segments.clear();
    r.segmentPoolUsed = 0;
    const auto& palette = in_.chart->props.palette;
    r.seriesColor = palette[static_cast<size_t>(seriesIndex() % 10) % palette.size()];
}

void SeriesPainter::renderSeriesElements(kit::Canvas& canvas) const {
    CartesianSeriesRenderer& r = *in_.renderer;
    const kit::Rect clip = in_.chart->chartAxis->seriesClipRect;
    canvas.save();
    canvas.clipRect(kit::Rect::fromLTRB(clip.left - 8, clip.top - 8, clip.right + 8, clip.bottom + 8));
    r.markerShapes.emplace();
    r.markerShapes2.emplace();
    // The markers of the points in the visible range, each as drawn alone; of several in one pixel column, only
    // the lowest and the highest, copied from an image of the marker.
    const PointList& points = *r.dataPoints;
    const auto [from, to] = visibleIndexRange(r);
    const bool transposed = in_.chart->transposed;
    const auto along = [&](size_t j) { return std::floor(transposed ? points[j].location->y : points[j].location->x); };
    const auto across = [&](size_t j) { return transposed ? points[j].location->x : -points[j].location->y; };
    const MarkerSettings& settings = r.series->markerSettings;
    const KuCartesianChartState& state = *in_.chart->chartState;
    const double v =
        in_.elementAnimation && (state.initialRender || r.needAnimateElements) ? in_.elementAnimation->value() : 1;
    // One look for every stamp of the paint.
    const std::pair<kit::Paint, kit::Paint> paints = markerPaints(settings, r, v);
    thread_local MarkerStamps stamps;
    if (settings.onlyWhereApart && !markersApart(points, from, to, clip, settings, transposed)) {
        canvas.restore();
        return;
    }
    PixelImages onPixels(canvas);
    const auto stampAt = [&](size_t j) {
        const CartesianChartPoint& p = points[j];
        if (!settings.isVisible || !p.isVisible || p.isGap ||
            !withInRect(*p.location, in_.chart->chartAxis->seriesClipRect))
            return;
        if (!stamps.stamp(onPixels, settings, paints, {p.location->x, p.location->y}))
            renderMarker(settings, r, in_.elementAnimation.get(), canvas, j);
    };
    for (size_t a = from; a < to;) {
        if (!points[a].location) {
            ++a;
            continue;
        }
        size_t b = a + 1, lowest = a, highest = a;
        for (; b < to && points[b].location && along(b) == along(a); ++b) {
            if (across(b) < across(lowest)) lowest = b;
            if (across(b) > across(highest)) highest = b;
        }
        if (b - a == 1) {
            renderMarker(settings, r, in_.elementAnimation.get(), canvas, a);
        } else {
            stampAt(std::min(lowest, highest));
            if (lowest != highest) stampAt(std::max(lowest, highest));
        }
        a = b;
    }
    canvas.restore();
}

bool SeriesPainter::measuredOnly(kit::Canvas& canvas) const {
    if (!canvas.boundsOnly()) return false;
    // Everything a series draws lies within its plot area, its markers up to 8 beyond it.
    const kit::Rect clip = in_.chart->chartAxis->seriesClipRect;
    canvas.fillRect(kit::Rect::fromLTRB(clip.left - 8, clip.top - 8, clip.right + 8, clip.bottom + 8),
                    kit::Color(0xFF000000));
    return true;
}

bool SeriesPainter::beginPaint(kit::Canvas& canvas) const {
    CartesianSeriesRenderer& r = *in_.renderer;
    r.paintedLook.reset();
    if (r.visible != true || !r.xAxis || !r.yAxis) return false;
    canvas.save();
    storeSeriesProperties();
    canvas.clipRect(calculatePlotOffset(in_.chart->chartAxis->seriesClipRect, {0, 0}));
    return true;
}

void SeriesPainter::finishPaint(kit::Canvas& canvas, double value) const {
    canvas.restore();
    const KuCartesianChartState& state = *in_.chart->chartState;
    CartesianSeriesRenderer& r = *in_.renderer;
    const bool animatesElements = state.initialRender || r.needAnimateElements;
    if (!animatesElements || value >= 0.85) renderSeriesElements(canvas);
    if (value >= 1 && (!animatesElements || !in_.elementAnimation || in_.elementAnimation->value() >= 1))
        r.paintedLook = r.lookOf(*in_.chart);
    if (value >= 1 && in_.painterKey) in_.chart->chartState->setPainterKey(in_.painterKey->index, in_.painterKey->name);
}

void BarChartPainter::paint(kit::Canvas& canvas, kit::Size) const {
    auto& r = static_cast<XyDataSeriesRenderer&>(*in_.renderer);
    if (measuredOnly(canvas) || !beginPaint(canvas)) return;
    const KuCartesianChart& chart = *in_.chart;
    KuCartesianChartState& state = *chart.chartState;
    const int i = seriesIndex();
    const double v = animationValue();
    int k = -1;
    auto& bar = static_cast<BarSeriesRenderer&>(r);
    bar.paintSideBySide = calculateSideBySideInfo(bar, chart);
    r.paintMapping.emplace(r, chart);
    if (state.isLegendToggled == true && state.oldSegments) {
        // The last kept segment of this series at each segment index.
        bar.paintPreviousRects.emplace();
        for (const auto& old : *state.oldSegments)
            if (old.seriesIndex == i && old.shapeRect)
                (*bar.paintPreviousRects)[old.segmentIndex] = old.shapeRect->outerRect();
    }
    // Bars outside the visible range are not drawn, and of the bars that share a pixel row (column, for vertical
    // bars) only the first, last, lowest and highest are; each keeps the segment index it has among all bars.
    const auto [from, to] = visibleIndexRange(r);
    thread_local std::vector<size_t> run, kept;
    thread_local std::vector<int> indices;
    thread_local std::vector<bool> dense;
    thread_local std::vector<std::pair<size_t, size_t>> spans;
    run.clear();
    kept.clear();
    dense.clear();
    spans.clear();
    indices.assign(to, -1);
    const PointList& points = *r.dataPoints;
    r.calculateRegions(chart, i, from, to);
    for (size_t j = 0; j < to; ++j) {
        const CartesianChartPoint& point = points[j];
        if (!point.isVisible || point.isGap || (j >= from && !point.region)) continue;
        ++k;
        if (j < from) continue;
        indices[j] = k;
        run.push_back(j);
    }
    const bool transposed = chart.transposed;
    decimateColumns(
        run, [&](size_t j) { return transposed ? points[j].region->center().dy : points[j].region->center().dx; },
        [&](size_t j) {
            const kit::Rect& r = *points[j].region;
            return transposed ? std::pair(r.left, r.right) : std::pair(-r.bottom, -r.top);
        },
        kept, dense, &spans);
    PixelRects rects(canvas);
    bar.paintRects = &rects;
    for (size_t n = 0; n < kept.size(); ++n) {
        BarSegment& segment = bar.addSegment(kept[n], indices[kept[n]], i, v);
        if (dense[n]) {
            // A bar that stands for a pixel row of bars fills the row's whole extent across the category axis.
            kit::Rect box = segment.shapeRect->rect;
            for (size_t m = spans[n].first; m < spans[n].second; ++m) {
                const kit::Rect& other = *points[run[m]].region;
                if (transposed) {
                    box.top = std::min(box.top, other.top);
                    box.bottom = std::max(box.bottom, other.bottom);
                } else {
                    box.left = std::min(box.left, other.left);
                    box.right = std::max(box.right, other.right);
                }
            }
            segment.shapeRect = kit::RRect::fromRectAndRadius(box, kit::Radius::zero());
        }
        segment.onPaint(canvas);
    }
    bar.paintRects = nullptr;
    bar.paintSideBySide.reset();
    bar.paintPreviousRects.reset();
    r.paintMapping.reset();
    finishPaint(canvas, v);
}

void SplineChartPainter::paint(kit::Canvas& canvas, kit::Size) const {
    auto& r = static_cast<SplineSeriesRenderer&>(*in_.renderer);
    if (measuredOnly(canvas)) return;
    if (!beginPaint(canvas)) {
        r.segmentControlPoints.clear();
        r.controlPointsVersion.reset();
        return;
    }
    const KuCartesianChart& chart = *in_.chart;
    KuCartesianChartState& state = *chart.chartState;
    const int i = seriesIndex();
    const double v = animationValue();
    const kit::Rect clip = calculatePlotOffset(chart.chartAxis->seriesClipRect, {0, 0});
    if ((!state.widgetNeedUpdate && state.isLegendToggled != true) || state.oldSeriesKeys.empty()) {
        // The line shows from the plot area's left edge up to v of the clip's right.
        const double right = chart.chartAxis->seriesClipRect.right;
        canvas.clipRect(r.xAxis->isInversed ? kit::Rect::fromLTRB((1 - v) * right, 0, right, clip.bottom)
                                            : kit::Rect::fromLTRB(0, 0, v * right, clip.bottom));
    }
    calculateSplineAreaControlPoints(r);
    r.paintMapping.emplace(r, chart);
    const PointList& points = *r.dataPoints;
    // Pieces join each visible point that is not a gap to the next such point, a visible gap between them breaking
    // the line. Only the pieces within the visible range are made; where several points share a pixel column only
    // the first, last, lowest and highest of them are joined, straight where points were left out between them.
    const auto [from, to] = visibleIndexRange(r);
    thread_local std::vector<size_t> run, kept;
    thread_local std::vector<int> pieceOf;
    thread_local std::vector<bool> dense;
    pieceOf.assign(to, -1);
    std::optional<size_t> first, next;
    int k = -1;
    bool anyDense = false;
    const auto joinRun = [&] {
        kept.clear();
        dense.clear();
        std::erase_if(run, [&](size_t j) { return !points[j].location; });
        const bool transposed = chart.transposed;
        const auto along = [&](size_t j) { return transposed ? points[j].location->y : points[j].location->x; };
        // How far the piece from a point reaches either way across the category axis, by its control points.
        const auto reach = [&](size_t j) {
            const CartesianChartPoint& p = points[j];
            const auto across = [&](const ChartLocation& l) { return transposed ? l.x : -l.y; };
            double low = across(*p.location), high = low;
            if (j + 1 < points.size() && points[j + 1].location && p.startControlLocation && p.endControlLocation)
                for (const ChartLocation& l :
                     {*p.startControlLocation, *p.endControlLocation, *points[j + 1].location}) {
                    low = std::min(low, across(l));
                    high = std::max(high, across(l));
                }
            return std::pair(low, high);
        };
        decimateColumns(run, along, reach, kept, dense, nullptr, true);
        anyDense = anyDense || std::find(dense.begin(), dense.end(), true) != dense.end();
        for (size_t a = 0; a + 1 < kept.size(); ++a) {
            SplineSegment& segment = r.addSegment(kept[a], kept[a + 1], pieceOf[kept[a]], i, v);
            if (kept[a + 1] != kept[a] + 1) segment.straighten();
        }
        run.clear();
    };
    run.clear();
    // A run is joined with locations up to the point after the one at hand only, so the visible range is laid out
    // a block ahead of it: the points just laid out are still in cache when they are joined.
    constexpr size_t layoutBlock = 256, joinBlock = 1024;
    size_t laidOut = from;
    for (size_t j = 0; j < to; ++j) {
        if (laidOut < to && j + 2 > laidOut) {
            const size_t end = std::min(to, laidOut + layoutBlock);
            r.calculateRegions(chart, i, laidOut, end);
            laidOut = end;
        }
        if (!first && points[j].isVisible && !points[j].isGap) first = j;
        if (j + 1 < points.size()) {
            const CartesianChartPoint& after = points[j + 1];
            if (first && after.isVisible && after.isGap)
                first.reset();
            else if (after.isVisible && !after.isGap)
                next = j + 1;
        }
        if (first && next && *first != *next) {
            ++k;
            if (*first >= from && points[*first].location) {
                if (!run.empty() && run.back() != *first) joinRun();
                if (run.empty()) run.push_back(*first);
                pieceOf[*first] = k;
                if (*next < to) run.push_back(*next);
                // A long run is joined in parts while its points are still in cache, each part ending at a point
                // that starts a pixel column of its own and the next part starting there: no column is split.
                if (run.size() >= joinBlock) {
                    const size_t last = run.back(), before = run[run.size() - 2];
                    const auto columnOf = [&](size_t j) {
                        return std::floor(chart.transposed ? points[j].location->y : points[j].location->x);
                    };
                    if (points[last].location && points[before].location && columnOf(last) != columnOf(before)) {
                        joinRun();
                        run.push_back(last);
                    }
                }
            }
            first.reset();
            next.reset();
        }
    }
    if (!run.empty()) joinRun();
    r.paintMapping.reset();
    drawSplineSegments(canvas, r, anyDense);
    finishPaint(canvas, v);
}

std::shared_ptr<const SeriesPainter> makeSeriesPainter(SeriesPainterInputs inputs) {
    if (inputs.renderer->isBar()) return std::make_shared<const BarChartPainter>(std::move(inputs));
    return std::make_shared<const SplineChartPainter>(std::move(inputs));
}

std::vector<double> naturalSpline(const std::vector<double>& xs, const std::vector<double>& ys) {
    std::vector<double> m, u;
    naturalSpline(xs, ys, m, u);
    return m;
}

void naturalSpline(const std::vector<double>& xs, const std::vector<double>& ys, std::vector<double>& m,
                   std::vector<double>& u) {
    const size_t n = xs.size();
    m.assign(n, 0.0);
    u.assign(n, 0.0);
    for (size_t i = 1; i + 1 < n; ++i) {
        if (xs[i] == xs[i - 1] || xs[i] == xs[i + 1]) continue;
        const double h1 = xs[i] - xs[i - 1], h2 = xs[i + 1] - xs[i];
        const double denominator = h1 * m[i - 1] + 2 * (xs[i + 1] - xs[i - 1]);
        // Categories that return to an earlier x (a, b, a) leave no curvature to solve for.
        if (denominator == 0 || !std::isfinite(denominator)) continue;
        const double q = 1 / denominator;
        m[i] = -q * h2;
        u[i] = q * (6 * ((ys[i + 1] - ys[i]) / h2 - (ys[i] - ys[i - 1]) / h1) - h1 * u[i - 1]);
    }
    for (size_t k = n >= 2 ? n - 1 : 0; k-- > 0;)
        m[k] = m[k] * m[k + 1] + u[k];
}

void calculateSplineAreaControlPoints(CartesianSeriesRenderer& renderer) {
    // Working arrays kept from paint to paint: a large series would otherwise fault in megabytes afresh each time.
    thread_local std::vector<double> m, u;
    const auto& [xs, ys] = renderer.pointValues();
    if (renderer.controlPointsVersion == renderer.pointValuesVersion()) return;
    renderer.controlPointsVersion = renderer.pointValuesVersion();
    renderer.segmentControlPoints.clear();
    const size_t n = xs.size();
    if (n <= 1) return;
    naturalSpline(xs, ys, m, u);
    constexpr double t = 0.3333333333333333;
    renderer.segmentControlPoints.reserve(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        const double x0 = xs[i], y0 = ys[i], x1 = xs[i + 1], y1 = ys[i + 1], a = m[i], b = m[i + 1];
        const double h = (x1 - x0) * (x1 - x0) * t;
        renderer.segmentControlPoints.push_back(
            {kit::Offset{(2 * x0 + x1) * t, t * (2 * y0 + y1 - h * (a + 0.5 * b))},
             kit::Offset{(x0 + 2 * x1) * t, t * (y0 + 2 * y1 - h * (0.5 * a + b))}});
    }
}

kit::Path getMarkerShapes(std::optional<DataMarkerType> type, kit::Offset centre, kit::Size size) {
    kit::Path path;
    if (!type) return path;
    path.addArc(kit::Rect::fromCenter(centre, size.width, size.height), 0, 2 * M_PI);
    return path;
}

QRect coveredPixels(const QImage& image) {
    QRect covered;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != 0) covered |= QRect(x, y, 1, 1);
    }
    return covered;
}

bool withInRect(ChartLocation l, const kit::Rect& r) {
    const double x = std::round(l.x), y = std::round(l.y);
    return std::round(r.left) <= x && x <= std::round(r.right) && std::round(r.top) <= y && y <= std::round(r.bottom);
}

void renderMarker(const MarkerSettings& settings, CartesianSeriesRenderer& renderer,
                  const kit::Animation<double>* animation, kit::Canvas& canvas, size_t index) {
    const KuCartesianChart& chart = *renderer.chart;
    const KuCartesianChartState& state = *chart.chartState;
    const kit::Size size{settings.width, settings.height};
    double v = 1;
    if (animation && (state.initialRender || renderer.needAnimateElements)) v = animation->value();
    const CartesianChartPoint& point = (*renderer.dataPoints)[index];
    // Only a drawn marker needs its outline.
    if (!settings.isVisible || !point.isVisible || !point.location || point.isGap ||
        !withInRect(*point.location, chart.chartAxis->seriesClipRect))
        return;
    renderer.markerShapes->push_back(getMarkerShapes(settings.shape, {point.location->x, point.location->y}, size));
    const auto [fill, ring] = markerPaints(settings, renderer, v);
    canvas.drawPath(renderer.markerShapes->back(), fill);
    canvas.drawPath(renderer.markerShapes->back(), ring);
}

} // namespace charts
