/*
 * Flattens a path into polylines, one per contour, and stores beside each point its running
 * distance from the contour's start. Later queries search that table for the segment holding a
 * distance and interpolate linearly inside it, so positions, tangents and extracted parts all
 * agree with the same polyline. Dashing is built on top: it walks each contour by distance and
 * joins the extracted "on" stretches into one path.
 */
#include "kit/painting/PathMetrics.h"

#include <QtGui/QPolygonF>

#include <cmath>

namespace kit {

namespace {

double pathSegmentLength(Offset a, Offset b) {
    return std::hypot(b.dx - a.dx, b.dy - a.dy);
}

} // namespace

PathMetrics::PathMetrics(const Path& path, bool forceClosed) {
    const QPainterPath q = path.qpath();
    // Contours start at each move; a closed contour ends back at its start.
    std::vector<std::vector<Offset>> runs{};
    std::vector<bool> closedRuns{};
    const QList<QPolygonF> polygons = q.toSubpathPolygons();
    for (const QPolygonF& polygon : polygons) {
        if (polygon.isEmpty()) continue;
        std::vector<Offset> run{};
        // Consecutive equal points are dropped, so they add no zero-length segments, which have no
        // direction.
        for (const QPointF& p : polygon)
            if (run.empty() || run.back().dx != p.x() || run.back().dy != p.y()) run.push_back({p.x(), p.y()});
        // A lone point also counts as closed for Qt, its first and last point being the same,
        // hence the size test.
        const bool closed = polygon.isClosed() && polygon.size() > 2;
        if (forceClosed && !closed && run.size() > 1) run.push_back(run.front());
        runs.push_back(std::move(run));
        closedRuns.push_back(closed || (forceClosed && runs.back().size() > 2));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        // A contour with a single distinct point has no length and is skipped; indices count only
        // the contours kept.
        if (runs[i].size() < 2) continue;
        PathMetric m;
        m.points_ = std::move(runs[i]);
        m.closed_ = closedRuns[i];
        m.index_ = int(contours_.size());
        m.lengths_.reserve(m.points_.size());
        double total = 0;
        m.lengths_.push_back(0);
        for (size_t k = 1; k < m.points_.size(); ++k) {
            total += pathSegmentLength(m.points_[k - 1], m.points_[k]);
            m.lengths_.push_back(total);
        }
        contours_.push_back(std::move(m));
    }
}

// Needs at least two points, which callers check first. With lengths 0, 10, 30, distance 15 finds
// k = 2 and t = (15 - 10) / 20 = 0.25. Distance 0 would find k = 0, so k is raised to 1 to have a
// segment before it.
Offset PathMetric::pointAt(double distance, size_t* segment) const {
    const auto it = std::lower_bound(lengths_.begin(), lengths_.end(), distance);
    size_t k = std::clamp<size_t>(size_t(it - lengths_.begin()), 1, points_.size() - 1);
    if (segment) *segment = k;
    const double span = lengths_[k] - lengths_[k - 1];
    const double t = span > 0 ? (distance - lengths_[k - 1]) / span : 0;
    const Offset a = points_[k - 1], b = points_[k];
    return {a.dx + (b.dx - a.dx) * t, a.dy + (b.dy - a.dy) * t};
}

Path PathMetric::extractPath(double start, double end, bool startWithMoveTo) const {
    Path out;
    start = std::clamp(start, 0.0, length());
    end = std::clamp(end, 0.0, length());
    if (points_.size() < 2 || end <= start) return out;
    size_t first = 0, last = 0;
    const Offset from = pointAt(start, &first);
    const Offset to = pointAt(end, &last);
    if (startWithMoveTo)
        out.moveTo(from.dx, from.dy);
    else
        out.lineTo(from.dx, from.dy);
    // Adds the corners strictly between the two segments' ends: first = 1 and last = 2 add only
    // point 1.
    for (size_t k = first; k < last; ++k)
        out.lineTo(points_[k].dx, points_[k].dy);
    out.lineTo(to.dx, to.dy);
    return out;
}

std::optional<Tangent> PathMetric::getTangentForOffset(double distance) const {
    // Distances outside the contour give no tangent, whereas extractPath() clamps them. At a
    // corner the direction is that of the segment arriving there.
    if (points_.size() < 2 || distance < 0 || distance > length()) return std::nullopt;
    size_t k = 0;
    const Offset at = pointAt(distance, &k);
    const Offset a = points_[k - 1], b = points_[k];
    const double len = pathSegmentLength(a, b);
    const Offset dir = len > 0 ? Offset{(b.dx - a.dx) / len, (b.dy - a.dy) / len} : Offset{1, 0};
    return Tangent{at, dir};
}

Path dashPath(const Path& source, const std::vector<double>& intervals, double phase) {
    Path out;
    double cycle = 0;
    for (double v : intervals)
        cycle += std::max(0.0, v);
    // A positive cycle is also what lets the loops below advance and end.
    if (intervals.empty() || cycle <= 0) return source;
    for (const PathMetric& m : PathMetrics(source)) {
        // Where in the pattern the contour starts.
        double offset = std::fmod(std::max(0.0, phase), cycle);
        size_t i = 0;
        while (offset >= std::max(0.0, intervals[i])) {
            offset -= std::max(0.0, intervals[i]);
            i = (i + 1) % intervals.size();
        }
        double at = 0;
        double left = std::max(0.0, intervals[i]) - offset;
        while (at < m.length()) {
            const double next = std::min(m.length(), at + left);
            if (i % 2 == 0 && next > at) out.addPath(m.extractPath(at, next));
            at = next;
            i = (i + 1) % intervals.size();
            left = std::max(0.0, intervals[i]);
        }
    }
    return out;
}

} // namespace kit
