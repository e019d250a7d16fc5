#include "kit/painting/StrokeRaster.h"

#include "kit/painting/RasterTarget.h"

#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPainterPathStroker>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kit {

namespace {

// The cells of a stroke's area: for each pixel the signed area edges cover, and beside it the second difference
// down its column of what near-vertical edges add over runs of whole rows, so that such a run costs the same
// whatever its length. The two lie side by side (cell x of a row at 2x, its ramp at 2x + 1), so that the pieces
// about one point of a path reach as few lines of memory as they can; `pitch` floats make a row. Each row marks
// the chunks of eight pixels that edges reached (`marks`, `words` to a row): the rest are zero and not read.
class EdgeBands;

constexpr int kChunkShift = 3;

struct Cells {
    float* data;
    size_t pitch;
    int width, rows;
    EdgeBands* bands;
    uint64_t* marks;
    size_t words;

    float* row(int r) const { return data + size_t(r) * pitch; }
    uint64_t* marksOf(int r) const { return marks + size_t(r) * words; }

    // Row r, its pixels x0 to x1 marked as reached.
    float* touch(int r, int x0, int x1) const {
        uint64_t* m = marksOf(r);
        for (int c = x0 >> kChunkShift, last = x1 >> kChunkShift; c <= last; ++c)
            m[c >> 6] |= uint64_t(1) << (c & 63);
        return row(r);
    }

    // The chunks of columns x and x + 1, as a row's marks take them.
    struct Pair {
        explicit Pair(int x)
            : word0(size_t(x >> kChunkShift) >> 6)
            , word1(size_t((x + 1) >> kChunkShift) >> 6)
            , bit0(uint64_t(1) << ((x >> kChunkShift) & 63))
            , bit1(uint64_t(1) << (((x + 1) >> kChunkShift) & 63)) {}
        size_t word0, word1;
        uint64_t bit0, bit1;
    };

    // Row r, the pixels of `pair` marked as reached.
    float* touch(int r, const Pair& pair) const {
        uint64_t* m = marksOf(r);
        m[pair.word0] |= pair.bit0;
        m[pair.word1] |= pair.bit1;
        return row(r);
    }

    // Adds a0 + b0 * (row - r0) to cell `x` and a1 + b1 * (row - r0) to cell x + 1 of every row in [r0, r1).
    void addRuns(int x, int r0, int r1, double a0, double b0, double a1, double b1) const {
        const double last0 = a0 + b0 * (r1 - 1 - r0), last1 = a1 + b1 * (r1 - 1 - r0);
        const size_t ramp = 2 * size_t(x) + 1;
        const Pair pair(x);
        float* line = touch(r0, pair);
        line[ramp] += float(a0);
        line[ramp + 2] += float(a1);
        line = touch(r0 + 1, pair);
        line[ramp] += float(b0 - a0);
        line[ramp + 2] += float(b1 - a1);
        line = touch(r1, pair);
        line[ramp] -= float(last0 + b0);
        line[ramp + 2] -= float(last1 + b1);
        line = touch(r1 + 1, pair);
        line[ramp] += float(last0);
        line[ramp + 2] += float(last1);
    }
};

// Adds the signed area that the edge p0-p1 covers to the cells of each row it crosses (the cell right of it gets
// the rest of the row's cover); x lies within [0, width], rows outside [0, rows) are skipped.
void accumulateEdgeNow(const Cells& g, QPointF p0, QPointF p1) {
    if (p0.y() == p1.y()) return;
    float dir = 1;
    if (p0.y() > p1.y()) {
        std::swap(p0, p1);
        dir = -1;
    }
    const double dxdy = (p1.x() - p0.x()) / (p1.y() - p0.y());
    double y = std::max(0.0, p0.y());
    const double yEnd = std::min(double(g.rows), p1.y());
    if (y >= yEnd) return;
    double x = p0.x() + (y - p0.y()) * dxdy;
    if (yEnd - y > 8) {
        // A long edge's runs end far below, in rows that left the cache: fetched while its first rows are added.
        float* last = g.row(int(yEnd)) + 2 * int(p1.x());
        __builtin_prefetch(last, 1);
        __builtin_prefetch(last + g.pitch, 1);
    }
    for (int row = int(y); row < g.rows && row < yEnd;) {
        const double next = std::min(double(row + 1), yEnd);
        const double dy = next - y;
        const double xNext = x + dxdy * dy;
        const double x0 = std::min(x, xNext), x1 = std::max(x, xNext);
        const int x0i = int(x0);
        if (y == row && dy == 1 && x1 <= x0i + 1) {
            // Whole rows whose pieces stay within one pixel column: one run, the cover split between the column
            // and the one right of it moving linearly from row to row.
            int end = std::min(int(yEnd), g.rows);
            if (dxdy != 0) {
                // Rows until the edge leaves the column; not negative, so truncation floors it.
                const double fits = ((dxdy > 0 ? x0i + 1 : x0i) - x) / dxdy;
                if (fits < end - row) end = row + std::max(1, int(fits));
            }
            const double mid = 0.5 * (x + xNext) - x0i;
            g.addRuns(x0i, row, end, dir * (1 - mid), -dir * dxdy, dir * mid, dir * dxdy);
            x += dxdy * (end - row);
            y = row = end;
            continue;
        }
        const double d = dy * dir;
        // x1 is not negative: its ceiling from truncation, without a call into the maths library.
        const int x1i = int(x1) + (x1 > int(x1));
        const double x1Ceil = x1i;
        if (x1i <= x0i + 1) {
            float* line = g.touch(row, Cells::Pair(x0i));
            const double mid = 0.5 * (x + xNext) - x0i;
            line[2 * x0i] += float(d - d * mid);
            line[2 * (x0i + 1)] += float(d * mid);
        } else {
            float* line = g.touch(row, x0i, x1i);
            const double s = 1 / (x1 - x0);
            const double x0f = x0 - x0i;
            const double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
            const double x1f = x1 - x1Ceil + 1;
            const double am = 0.5 * s * x1f * x1f;
            line[2 * x0i] += float(d * a0);
            if (x1i == x0i + 2) {
                line[2 * (x0i + 1)] += float(d * (1 - a0 - am));
            } else {
                const double a1 = s * (1.5 - x0f);
                line[2 * (x0i + 1)] += float(d * (a1 - a0));
                for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                    line[2 * xi] += float(d * s);
                const double a2 = a1 + (x1i - x0i - 3) * s;
                line[2 * (x1i - 1)] += float(d * (1 - a2 - am));
            }
            line[2 * x1i] += float(d * am);
        }
        x = xNext;
        y = next;
        ++row;
    }
}

// A stroke's edges gathered by the band of rows each starts in and added to the cells just before those rows are
// read: pieces come in path order, which may jump across the whole area from one to the next, and cells reached
// in that order would be fetched from memory once for their edges and again to be read. An edge only reaches rows
// from its start down, so none reaches a row already read. Each band keeps its edges in path order, in chunks
// taken in turn from one pool kept between strokes. Past a bound the list would cost more memory traffic than it
// saves: further edges are added at once, before any row is read.
class EdgeBands {
public:
    static constexpr int kRows = 4;
    static constexpr size_t kMostEdges = size_t(1) << 17;

    // Starts on the stroke of `g` with no edges, whatever a stroke cut short left.
    void begin(const Cells& g) {
        if (bands_.size() < size_t(g.rows / kRows + 1)) bands_.resize(size_t(g.rows / kRows + 1));
        for (Band& band : bands_) {
            band.chunks.clear();
            band.next = band.end = 0;
        }
        gathered_ = used_ = 0;
    }

    void add(const Cells& g, QPointF a, QPointF b) {
        // What adds nothing is dropped: a level edge, or one wholly above or below the area.
        const double top = std::min(a.y(), b.y());
        if (a.y() == b.y() || top >= g.rows || std::max(a.y(), b.y()) <= 0) return;
        if (gathered_ == kMostEdges) return accumulateEdgeNow(g, a, b);
        ++gathered_;
        // Edges above the area start in its first band; those wholly outside it add nothing anyway.
        Band& band = bands_[top <= 0 ? 0 : size_t(top) / kRows];
        if (band.next == band.end) takeChunk(band);
        pool_[band.next++] = {a, b};
    }

    // Adds the edges that start in the band of row `row` (a band's first) to the cells.
    void addBandOf(const Cells& g, int row) {
        Band& band = bands_[size_t(row / kRows)];
        for (size_t i = 0; i < band.chunks.size(); ++i) {
            const Edge* e = pool_.data() + band.chunks[i] * kChunk;
            for (const Edge* last = i + 1 == band.chunks.size() ? pool_.data() + band.next : e + kChunk; e < last; ++e)
                accumulateEdgeNow(g, e->a, e->b);
        }
    }

private:
    struct Edge {
        QPointF a, b;
    };
    static constexpr size_t kChunk = 64;
    // A band's chunks of the pool, and where its next edge goes in the last of them.
    struct Band {
        std::vector<size_t> chunks;
        size_t next = 0, end = 0;
    };

    [[gnu::noinline]] void takeChunk(Band& band) {
        if (used_ * kChunk == pool_.size()) pool_.resize(pool_.size() + kChunk);
        band.chunks.push_back(used_);
        band.next = used_++ * kChunk;
        band.end = band.next + kChunk;
    }

    std::vector<Edge> pool_;
    std::vector<Band> bands_;
    size_t gathered_ = 0, used_ = 0;
};

[[gnu::always_inline]] inline void accumulateEdge(const Cells& g, QPointF p0, QPointF p1) {
    g.bands->add(g, p0, p1);
}

void addEdgeCut(const Cells& g, QPointF a, QPointF b);

// The edge a-b cut where it crosses x = 0 and x = width, each piece with x clamped into [0, width]: a piece left of
// the area still adds its cover to the row; one right of it would add nothing that is read, and is dropped.
[[gnu::always_inline]] inline void addEdge(const Cells& g, QPointF a, QPointF b) {
    if (a.x() >= 0 && b.x() >= 0 && a.x() <= g.width && b.x() <= g.width) return accumulateEdge(g, a, b);
    addEdgeCut(g, a, b);
}

[[gnu::noinline]] void addEdgeCut(const Cells& g, QPointF a, QPointF b) {
    double cuts[4] = {0, 1, 1, 1};
    int n = 1;
    if (const double dx = b.x() - a.x(); dx != 0)
        for (const double edge : {0.0, double(g.width)})
            if (const double t = (edge - a.x()) / dx; t > 0 && t < 1) cuts[n++] = t;
    std::sort(cuts + 1, cuts + n);
    cuts[n] = 1;
    const auto clamped = [&](QPointF p) { return QPointF(std::clamp(p.x(), 0.0, double(g.width)), p.y()); };
    for (int i = 0; i < n; ++i) {
        const QPointF from = a + (b - a) * cuts[i], to = a + (b - a) * cuts[i + 1];
        // A path revealed from the left, or panned, may lie mostly right of the area.
        if (std::min(from.x(), to.x()) >= g.width) continue;
        accumulateEdge(g, clamped(from), clamped(to));
    }
}

// How many straight pieces keep within a twentieth of a device pixel of the cubic a-b-c-d (Wang's bound).
int piecesOf(const QTransform& toDevice, QPointF a, QPointF b, QPointF c, QPointF d) {
    const QPointF bend1 = toDevice.map(a) - 2 * toDevice.map(b) + toDevice.map(c);
    const QPointF bend2 = toDevice.map(b) - 2 * toDevice.map(c) + toDevice.map(d);
    const double bend = std::max(std::hypot(bend1.x(), bend1.y()), std::hypot(bend2.x(), bend2.y()));
    return std::clamp(int(std::ceil(std::sqrt(0.75 * bend / 0.05))), 1, 256);
}

QPointF cubicAt(QPointF a, QPointF b, QPointF c, QPointF d, double t) {
    const double u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

// The outline's contours in device pixels, curves cut into pieces that stay within a twentieth of a pixel of them:
// round joins and caps come out as Qt's rasteriser draws them.
std::vector<QPolygonF> flatten(const QPainterPath& outline, const QTransform& toDevice) {
    std::vector<QPolygonF> contours;
    for (int i = 0, n = outline.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        const QPointF p = toDevice.map(QPointF(e.x, e.y));
        if (e.isMoveTo() || contours.empty()) {
            contours.emplace_back();
            contours.back() << p;
        } else if (e.isLineTo()) {
            contours.back() << p;
        } else if (e.isCurveTo() && i + 2 < n) {
            const QPointF a = contours.back().constLast(), b = p;
            const QPointF c = toDevice.map(QPointF(outline.elementAt(i + 1).x, outline.elementAt(i + 1).y));
            const QPointF d = toDevice.map(QPointF(outline.elementAt(i + 2).x, outline.elementAt(i + 2).y));
            const int pieces = piecesOf(QTransform(), a, b, c, d);
            for (int k = 1; k <= pieces; ++k)
                contours.back() << cubicAt(a, b, c, d, double(k) / pieces);
            i += 2;
        }
    }
    return contours;
}

// Whether the small polygon p winds so that its area counts positive: every piece is turned to wind that way.
bool windsForward(const QPointF* p, int n) {
    double twiceArea = 0;
    for (int i = 0; i < n; ++i) {
        const QPointF a = p[i], b = p[(i + 1) % n];
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    return twiceArea >= 0;
}

bool samePoint(QPointF a, QPointF b) {
    return a.x() == b.x() && a.y() == b.y();
}

double crossOf(QPointF a, QPointF b) {
    return a.x() * b.y() - a.y() * b.x();
}

// The straight paths of a stroke in device pixels, repeated points dropped.
struct Polylines {
    std::vector<QPointF> points;
    std::vector<size_t> ends; // where each subpath's points end
};

// False where the path has curves, or a subpath is closed (its joins go round the start) or has fewer than two
// points: Qt's stroker draws those.
bool polylinesOf(const QPainterPath& path, const QTransform& toDevice, QPointF origin, Polylines& out) {
    out.points.clear();
    out.ends.clear();
    size_t start = 0;
    const auto endSubpath = [&] {
        const size_t n = out.points.size() - start;
        if (n < 2 || (n > 2 && out.points[start] == out.points.back())) return false;
        out.ends.push_back(out.points.size());
        start = out.points.size();
        return true;
    };
    const auto add = [&](QPointF p) {
        if (out.points.size() == start || out.points.back() != p) out.points.push_back(p);
    };
    // A scale and a shift mapped as QTransform::map() maps them, without its call per point.
    const bool scales = toDevice.type() <= QTransform::TxScale;
    const double sx = toDevice.m11(), sy = toDevice.m22(), tx = toDevice.dx(), ty = toDevice.dy();
    for (int i = 0, n = path.elementCount(); i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() && i > 0 && !endSubpath()) return false;
        // Qt offsets a curve as a whole; pieces of it stroked one by one would cover the inside of tight bends twice.
        if (e.isCurveTo()) return false;
        add((scales ? QPointF(sx * e.x + tx, sy * e.y + ty) : toDevice.map(QPointF(e.x, e.y))) - origin);
    }
    return path.elementCount() == 0 || endSubpath();
}

// Strokes straight pieces as filled pieces: a quad along each, a wedge on the outer side of each join and the
// caps. Where neighbouring quads overlap on a join's inner side, Qt's outline runs through the vertex and covers
// that corner twice as well, so the cover adds up alike and is clamped when read.
class PolylineStroker {
public:
    PolylineStroker(const Cells& g, const QPen& pen, double scale)
        : g_(g)
        , h_(pen.widthF() * scale / 2)
        , miter_(pen.miterLimit() * pen.widthF() * scale)
        , cap_(pen.capStyle())
        , join_(pen.joinStyle()) {
        // Arc pieces whose chords stay within a twentieth of a pixel of the circle.
        step_ = h_ > 0.05 ? 2 * std::acos(1 - 0.05 / h_) : M_PI / 2;
        cosStep_ = std::cos(step_);
    }

    // How far from its path the stroke reaches at most.
    static double reach(const QPen& pen, double scale) {
        const double h = pen.widthF() * scale / 2;
        const double corner = h * (pen.capStyle() == Qt::SquareCap ? std::sqrt(2.0) : 1);
        const bool mitred = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
        return std::max(corner, mitred ? std::hypot(h, pen.miterLimit() * pen.widthF() * scale) : h) + 1;
    }

    void stroke(const QPointF* p, size_t n) {
        QPointF dIn;
        for (size_t i = 0; i + 1 < n; ++i) {
            const QPointF seg = p[i + 1] - p[i];
            const QPointF d = seg / std::sqrt(seg.x() * seg.x() + seg.y() * seg.y());
            const QPointF side = normal(d) * h_;
            QPointF from = p[i], to = p[i + 1];
            if (cap_ == Qt::SquareCap && i == 0) from -= d * h_;
            if (cap_ == Qt::SquareCap && i + 2 == n) to += d * h_;
            vertex_ = p[i];
            // The quad's ends are cut where they cross the path, so that each half may meet its neighbour's.
            const QPointF quad[4] = {from + side, to + side, to - side, from - side};
            const bool forward = windsForward(quad, 4);
            const auto directed = [&](int k, QPointF& a, QPointF& b) {
                a = quad[k], b = quad[(k + 1) % 4];
                if (!forward) std::swap(a, b);
            };
            QPointF a, b;
            directed(0, a, b);
            addEdge(g_, a, b);
            directed(2, a, b);
            addEdge(g_, a, b);
            directed(3, a, b);
            edge(a, from);
            edge(from, b);
            if (i == 0) {
                if (cap_ == Qt::RoundCap) arcPiece(p[0], normal(d), -M_PI, from + side, from - side);
            } else {
                join(p[i], dIn, d);
            }
            flush();
            vertex_ = p[i + 1];
            directed(1, a, b);
            edge(a, to);
            edge(to, b);
            if (i + 2 == n && cap_ == Qt::RoundCap) arcPiece(p[i + 1], normal(d), M_PI, to + side, to - side);
            if (i + 2 == n) flush();
            dIn = d;
        }
    }

private:
    static QPointF normal(QPointF d) { return {d.y(), -d.x()}; }

    void join(QPointF v, QPointF d1, QPointF d2) {
        const double cross = crossOf(d1, d2), dot = QPointF::dotProduct(d1, d2);
        if (cross == 0 && dot > 0) return;
        // Where the path turns straight back, Qt's outline makes the join on its way out and again on its way back.
        const int times = cross == 0 ? 2 : 1;
        for (int k = 0; k < times; ++k)
            wedge(v, d1, d2, cross, dot);
    }

    void wedge(QPointF v, QPointF d1, QPointF d2, double cross, double dot) {
        const double s = cross < 0 ? -1 : 1;
        const QPointF a = v + normal(d1) * (s * h_), b = v + normal(d2) * (s * h_);
        if (join_ == Qt::RoundJoin) {
            // A turn within one arc step needs no angle: the arc is then one chord.
            const double sweep = cross != 0 && dot >= cosStep_ ? 0 : cross == 0 ? M_PI : std::atan2(cross, dot);
            arcPiece(v, normal(d1) * s, sweep, a, b);
        } else if (join_ == Qt::BevelJoin) {
            const QPointF wedge[3] = {v, a, b};
            piece(wedge, 3);
        } else {
            // How far the miter's tip lies along each side; past the limit the tip is cut off there.
            const double along = 1 + dot > 0 ? h_ * std::abs(cross) / (1 + dot) : miter_ + 1;
            if (cross == 0 || along > miter_) {
                const QPointF wedge[5] = {v, a, a + d1 * miter_, b - d2 * miter_, b};
                piece(wedge, 5);
            } else {
                const QPointF wedge[4] = {v, a, a + d1 * along, b};
                piece(wedge, 4);
            }
        }
    }

    // The piece between `centre` and the arc of the pen's circle from direction `from` turning by `sweep`.
    // The arc's ends are given as its neighbours make them, so that the edges from the centre to them meet theirs
    // exactly; the points between are turned one step at a time.
    void arcPiece(QPointF centre, QPointF from, double sweep, QPointF first, QPointF last) {
        const int pieces = std::clamp(int(std::ceil(std::abs(sweep) / step_)), 1, 64);
        fan_[0] = centre;
        fan_[1] = first;
        if (pieces > 1) {
            const double c = std::cos(sweep / pieces), s = std::sin(sweep / pieces);
            QPointF r = from * h_;
            for (int k = 1; k < pieces; ++k) {
                r = QPointF(r.x() * c - r.y() * s, r.x() * s + r.y() * c);
                fan_[k + 1] = centre + r;
            }
        }
        fan_[pieces + 1] = last;
        piece(fan_, pieces + 2);
    }

    // A small polygon's edges, turned so that every piece winds the same way.
    void piece(const QPointF* p, int n) {
        const bool forward = windsForward(p, n);
        for (int i = 0; i < n; ++i) {
            if (forward)
                edge(p[i], p[(i + 1) % n]);
            else
                edge(p[(i + 1) % n], p[i]);
        }
    }

    // Edges that end at the vertex being joined wait until its join is made: where one piece's edge runs back
    // along its neighbour's, as a quad's end and a wedge's side do, the two add up to nothing and are dropped.
    void edge(QPointF a, QPointF b) {
        if ((samePoint(a, vertex_) || samePoint(b, vertex_)) && spokeCount_ < kSpokes)
            spokes_[spokeCount_++] = {a, b};
        else
            addEdge(g_, a, b);
    }

    void flush() {
        bool dropped[kSpokes] = {};
        for (int i = 0; i < spokeCount_; ++i) {
            for (int j = i + 1; j < spokeCount_ && !dropped[i]; ++j) {
                if (!dropped[j] && samePoint(spokes_[i].a, spokes_[j].b) && samePoint(spokes_[i].b, spokes_[j].a))
                    dropped[i] = dropped[j] = true;
            }
            if (!dropped[i]) addEdge(g_, spokes_[i].a, spokes_[i].b);
        }
        spokeCount_ = 0;
    }

    struct Spoke {
        QPointF a, b;
    };
    static constexpr int kSpokes = 16;

    const Cells& g_;
    double h_, miter_, step_, cosStep_;
    QPointF fan_[66];
    QPointF vertex_;
    Spoke spokes_[kSpokes];
    int spokeCount_ = 0;
    Qt::PenCapStyle cap_;
    Qt::PenJoinStyle join_;
};

// Zeroed floats kept between strokes, in 2 MB pages where the system offers them: a stroke reaches its cells a row
// apart, and with small pages nearly every row of a wide area is a page of its own.
class CellBuffer {
public:
    CellBuffer() = default;
    CellBuffer(const CellBuffer&) = delete;
    CellBuffer& operator=(const CellBuffer&) = delete;
    ~CellBuffer() { std::free(data_); }

    // At least `count` floats, all zero where the previous stroke left them so.
    float* reserve(size_t count) {
        if (count <= size_) return data_;
        constexpr size_t kPage = size_t(2) << 20;
        const size_t bytes = (count * sizeof(float) + kPage - 1) / kPage * kPage;
        std::free(data_);
        data_ = static_cast<float*>(std::aligned_alloc(kPage, bytes));
        if (!data_) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(data_, bytes, MADV_HUGEPAGE);
#endif
        std::memset(data_, 0, bytes);
        size_ = bytes / sizeof(float);
        return data_;
    }

private:
    float* data_ = nullptr;
    size_t size_ = 0;
};

#if defined(__SSE2__)
// One group of four pixels from x of readRow(), `reached` where edges reached its chunk.
template <class Draw>
inline void readFour(float* __restrict line, bool reached, float* __restrict up, float* __restrict across, int x,
                     int width, __m128& winding, Draw& draw) {
    alignas(16) int levels[4];
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1), scale = _mm_set1_ps(255), half = _mm_set1_ps(0.5f);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128i none = _mm_setzero_si128(), whole = _mm_set1_epi32(255);
    __m128 u = _mm_loadu_ps(up + x), a, c;
    if (reached) {
        const __m128 first = _mm_loadu_ps(line + 2 * x), second = _mm_loadu_ps(line + 2 * x + 4);
        _mm_storeu_ps(line + 2 * x, zero);
        _mm_storeu_ps(line + 2 * x + 4, zero);
        u = _mm_add_ps(u, _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_ps(up + x, u);
        a = _mm_add_ps(_mm_loadu_ps(across + x), u);
        c = _mm_add_ps(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)), a);
        _mm_storeu_ps(across + x, a);
    } else {
        a = _mm_add_ps(_mm_loadu_ps(across + x), u);
        _mm_storeu_ps(across + x, a);
        // Nothing reached these four and nothing runs down them: without winding carried in, no cover.
        if (_mm_movemask_ps(_mm_cmpneq_ps(_mm_or_ps(a, winding), zero)) == 0) {
            if (x < width) draw(x, levels, 0, 4);
            return;
        }
        c = a;
    }
    if (x >= width) return;
    // The running sum across the four, then the winding carried in from the left.
    c = _mm_add_ps(c, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(c), 4)));
    c = _mm_add_ps(c, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(c), 8)));
    c = _mm_add_ps(c, winding);
    winding = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i k = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_min_ps(one, _mm_and_ps(c, magnitude)), scale), half));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(k, none)) == 0xffff) {
        draw(x, levels, 0, 4);
        return;
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(levels), k);
    draw(x, levels, _mm_movemask_epi8(_mm_cmpeq_epi32(k, whole)) == 0xffff ? 1 : 2, 4);
}

bool marked(const uint64_t* marks, int x) {
    return (marks[x >> (kChunkShift + 6)] >> ((x >> kChunkShift) & 63)) & 1;
}
#endif

// Reads one row of the cover four pixels at a time: integrates the ramps' second differences into the row's cells
// (`up` and `across` carry the first and second sums down the columns), sums the cells from left to right into the
// winding and calls draw(x, levels, state, n) for each n pixels from x with their levels of cover (0 to 255);
// state is 0 where all n have none (levels then unset), 1 where all are covered whole, 2 otherwise. `columns` is a
// multiple of four; the row is left zero.
template <class Draw>
void readRow(float* __restrict line, const uint64_t* marks, float* __restrict up, float* __restrict across, int width,
             int columns, Draw&& draw) {
#if defined(__SSE2__)
    __m128 winding = _mm_setzero_ps();
    for (int x = 0; x < columns; x += 4)
        readFour(line, marked(marks, x), up, across, x, width, winding, draw);
#else
    (void)marks;
    alignas(16) int levels[4];
    float winding = 0;
    for (int x = 0; x < columns; x += 4) {
        bool anyCover = false, allWhole = true;
        for (int i = x; i < x + 4; ++i) {
            up[i] += line[2 * i + 1];
            across[i] += up[i];
            winding += line[2 * i] + across[i];
            line[2 * i] = line[2 * i + 1] = 0;
            levels[i - x] = int(std::min(1.0f, std::abs(winding)) * 255 + 0.5f);
            anyCover |= levels[i - x] != 0;
            allWhole &= levels[i - x] == 255;
        }
        if (x < width) draw(x, levels, !anyCover ? 0 : allWhole ? 1 : 2, 4);
    }
#endif
}

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define KIT_WIDE_ROWS 1
// readRow() eight pixels at a time, one chunk of the marks each. Each half of a group does the sums the four-pixel
// way does and the high half takes the low half's last sum as the next four would take the winding: the same float
// operations in the same order for every pixel, so the same pixels.
// The shuffle of two rows of cells and ramps takes, within each 128-bit lane, pixels x, x + 1, x + 4, x + 5 and then
// x + 2, x + 3, x + 6, x + 7: their pairs put back in order.
__attribute__((target("avx2"))) inline __m256 inOrder(__m256 v) {
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(3, 1, 2, 0)));
}

template <class Draw>
__attribute__((target("avx2"))) void readRowWide(float* __restrict line, const uint64_t* marks, float* __restrict up,
                                                 float* __restrict across, int width, int columns, Draw&& draw) {
    alignas(32) int levels[8];
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1), scale = _mm256_set1_ps(255),
                 half = _mm256_set1_ps(0.5f);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256i whole = _mm256_set1_epi32(255);
    __m128 winding = _mm_setzero_ps();
    int x = 0;
    for (; x + 8 <= columns; x += 8) {
        __m256 u = _mm256_loadu_ps(up + x), a, c;
        if (marked(marks, x)) {
            const __m256 first = _mm256_loadu_ps(line + 2 * x), second = _mm256_loadu_ps(line + 2 * x + 8);
            _mm256_storeu_ps(line + 2 * x, zero);
            _mm256_storeu_ps(line + 2 * x + 8, zero);
            u = _mm256_add_ps(u, inOrder(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))));
            _mm256_storeu_ps(up + x, u);
            a = _mm256_add_ps(_mm256_loadu_ps(across + x), u);
            c = _mm256_add_ps(inOrder(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))), a);
            _mm256_storeu_ps(across + x, a);
        } else {
            a = _mm256_add_ps(_mm256_loadu_ps(across + x), u);
            _mm256_storeu_ps(across + x, a);
            if (_mm256_testz_si256(_mm256_castps_si256(a), _mm256_castps_si256(a)) &&
                _mm_movemask_ps(_mm_cmpneq_ps(winding, _mm_setzero_ps())) == 0) {
                if (x < width) draw(x, levels, 0, 8);
                continue;
            }
            c = a;
        }
        if (x >= width) continue;
        // The running sum within each half, then the winding into the low half and the low half's last into the
        // high half.
        c = _mm256_add_ps(c, _mm256_castsi256_ps(_mm256_slli_si256(_mm256_castps_si256(c), 4)));
        c = _mm256_add_ps(c, _mm256_castsi256_ps(_mm256_slli_si256(_mm256_castps_si256(c), 8)));
        const __m128 low = _mm_add_ps(_mm256_castps256_ps128(c), winding);
        const __m128 high = _mm_add_ps(_mm256_extractf128_ps(c, 1), _mm_shuffle_ps(low, low, _MM_SHUFFLE(3, 3, 3, 3)));
        winding = _mm_shuffle_ps(high, high, _MM_SHUFFLE(3, 3, 3, 3));
        c = _mm256_set_m128(high, low);
        const __m256i k = _mm256_cvttps_epi32(
            _mm256_add_ps(_mm256_mul_ps(_mm256_min_ps(one, _mm256_and_ps(c, magnitude)), scale), half));
        if (_mm256_testz_si256(k, k)) {
            draw(x, levels, 0, 8);
            continue;
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(levels), k);
        draw(x, levels, _mm256_movemask_epi8(_mm256_cmpeq_epi32(k, whole)) == -1 ? 1 : 2, 8);
    }
    if (x < columns) readFour(line, marked(marks, x), up, across, x, width, winding, draw);
}

// The shades of eight levels of cover blended over `dst`.
__attribute__((target("avx2"))) void blendShadesOfEight(const QRgb* shades, const int* levels, QRgb* dst) {
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(levels));
    blendOverEight(_mm256_i32gather_epi32(reinterpret_cast<const int*>(shades), k, 4), dst);
}

std::atomic<bool> wideRows{hasAvx2()};
#endif

// readRow() the widest way the processor offers.
template <class Draw>
void readRowFastest(float* line, const uint64_t* marks, float* up, float* across, int width, int columns, Draw&& draw) {
#if defined(KIT_WIDE_ROWS)
    if (wideRows.load(std::memory_order_relaxed)) return readRowWide(line, marks, up, across, width, columns, draw);
#endif
    readRow(line, marks, up, across, width, columns, draw);
}

// A transform that keeps circles circles: the stroke can then be made in device pixels with a scaled width.
std::optional<double> uniformScaleOf(const QTransform& t) {
    if (t.type() > QTransform::TxScale || std::abs(t.m11()) != std::abs(t.m22()) || t.m11() == 0) return std::nullopt;
    return std::abs(t.m11());
}

// The image the painter draws on, where blending the cover into it in place of `area` draws what the cover drawn
// as an image would: one `rasterImageOf` accepts that holds `area` (which lies within the pixels the clip keeps
// already).
QImage* directTarget(QPainter& painter, const QRect& area) {
    QImage* image = rasterImageOf(painter);
    return image && QRect(QPoint(), image->size()).contains(area) ? image : nullptr;
}

} // namespace

bool readCoverWide(bool wide) {
#if defined(KIT_WIDE_ROWS)
    wideRows.store(wide && hasAvx2());
    return wideRows.load();
#else
    (void)wide;
    return false;
#endif
}

bool strokeByCoverage(QPainter& painter, const QPainterPath& path, const QPen& pen, QColor color) {
    if (pen.isCosmetic() || pen.style() != Qt::SolidLine || !painter.testRenderHint(QPainter::Antialiasing) ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform toDevice = painter.deviceTransform();
    // Paths of straight pieces and open ends under a transform that keeps circles round are stroked here; others
    // from the outline Qt's stroker makes.
    thread_local Polylines lines;
    const std::optional<double> scale = uniformScaleOf(toDevice);
    const bool own = scale && pen.joinStyle() != Qt::SvgMiterJoin && polylinesOf(path, toDevice, QPointF(), lines);
    std::vector<QPolygonF> contours;
    QRectF bounds;
    if (own) {
        double left = std::numeric_limits<double>::max(), top = left, right = -left, bottom = -left;
        for (const QPointF& p : lines.points) {
            left = std::min(left, p.x()), right = std::max(right, p.x());
            top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
        }
        const double reach = PolylineStroker::reach(pen, *scale);
        if (!lines.points.empty())
            bounds = QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-reach, -reach, reach, reach);
    } else {
        contours = flatten(QPainterPathStroker(pen).createStroke(path), toDevice);
        for (const QPolygonF& contour : contours)
            bounds |= contour.boundingRect();
    }
    const QPaintDevice* device = painter.device();
    const qreal dpr = device->devicePixelRatio();
    QRect area = bounds.toAlignedRect() &
                 QRect(0, 0, int(std::ceil(device->width() * dpr)), int(std::ceil(device->height() * dpr)));
    if (painter.hasClipping()) {
        const QRectF clip = painter.clipBoundingRect();
        area &= clip.isEmpty() ? QRect() : toDevice.mapRect(clip).toAlignedRect();
        if (const std::optional<QRect> pixels = pixelsOfClip(painter)) area &= *pixels;
    }
    if (area.isEmpty()) return true;
    // Two cells past the right edge take what edges there leave; rows are read four cells at a time.
    const int width = area.width(), rows = area.height(), columns = (width + 2 + 3) / 4 * 4;
    // Kept between strokes, all zero between them: a frame of long strokes reuses its buffers and clears each row
    // as it reads it.
    thread_local CellBuffer buffer;
    thread_local std::vector<float> slope, ramped;
    const size_t pitch = 2 * size_t(columns), used = pitch * size_t(rows + 2);
    thread_local EdgeBands bands;
    // Kept all zero between strokes as well, cleared once the stroke is read.
    thread_local std::vector<uint64_t> marks;
    const size_t words = size_t(columns >> kChunkShift) / 64 + 1;
    if (marks.size() < words * size_t(rows + 2)) marks.resize(words * size_t(rows + 2));
    const Cells grid{buffer.reserve(used), pitch, width, rows, &bands, marks.data(), words};
    bands.begin(grid);
    slope.assign(size_t(columns), 0.0f);
    ramped.assign(size_t(columns), 0.0f);
    const QPointF origin = area.topLeft();
    if (own) {
        for (QPointF& p : lines.points)
            p -= origin;
        PolylineStroker stroker(grid, pen, *scale);
        // Pieces wholly right of the area, past the pen's reach, add nothing read there: each run of the others is
        // stroked alone. A run then ends in a cap where the path had a join, both out of reach of the area; a
        // square cap would also move its piece's sides, so such paths are stroked whole.
        const double beyond = width + PolylineStroker::reach(pen, *scale);
        const bool runs = pen.capStyle() != Qt::SquareCap;
        for (size_t k = 0, start = 0; k < lines.ends.size(); start = lines.ends[k++]) {
            const QPointF* p = lines.points.data() + start;
            const size_t n = lines.ends[k] - start;
            size_t first = 0;
            for (size_t i = 0; runs && i + 1 < n; ++i) {
                if (std::min(p[i].x(), p[i + 1].x()) <= beyond) continue;
                if (i > first) stroker.stroke(p + first, i + 1 - first);
                first = i + 1;
            }
            if (n - first >= 2) stroker.stroke(p + first, n - first);
        }
    }
    for (const QPolygonF& contour : contours)
        for (qsizetype i = 0, n = contour.size(); i < n; ++i)
            addEdge(grid, contour[i] - origin, contour[(i + 1) % n] - origin);
    // The colour at each of 256 levels of cover.
    QRgb shades[256];
    const QRgb rgba = color.rgba();
    const auto level = [&](int channel, int k) { return (channel * qAlpha(rgba) * k + 32512) / 65025; };
    for (int k = 0; k < 256; ++k)
        shades[k] = qRgba(level(qRed(rgba), k), level(qGreen(rgba), k), level(qBlue(rgba), k), level(255, k));
    // Blended into the painter's own pixels where that is what drawing the coverage as an image would do; else
    // drawn as an image, whose pixels are kept for the next stroke where the painter draws it at once.
    QImage* target = directTarget(painter, area);
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    thread_local std::vector<QRgb> kept;
    QImage image;
    if (!target) {
        if (raster) {
            if (kept.size() < size_t(width) * size_t(rows)) kept.resize(size_t(width) * size_t(rows));
            image = QImage(reinterpret_cast<uchar*>(kept.data()), width, rows, width * 4,
                           QImage::Format_ARGB32_Premultiplied);
        } else {
            image = QImage(width, rows, QImage::Format_ARGB32_Premultiplied);
        }
    }
    const bool opaque = qAlpha(rgba) == 255;
    for (int y = 0; y < rows; ++y) {
        if (y % EdgeBands::kRows == 0) bands.addBandOf(grid, y);
        float* line = grid.row(y);
        const uint64_t* reached = grid.marksOf(y);
        if (target) {
            // Not scanLine(): that would detach an image the painter is drawing on.
            auto* out =
                reinterpret_cast<QRgb*>(const_cast<uchar*>(target->constScanLine(area.top() + y))) + area.left();
            readRowFastest(line, reached, slope.data(), ramped.data(), width, columns,
                           [&](int x, const int* k, int state, int n) {
                               if (state == 0) return;
                               if (state == 1 && opaque && x + n <= width) {
                                   std::fill(out + x, out + x + n, shades[255]);
                                   return;
                               }
                               if (x + n <= width) {
                    // Shade 0 is clear: blended over, a pixel without cover keeps its value.
#if defined(KIT_WIDE_ROWS)
                                   if (n == 8) return blendShadesOfEight(shades, k, out + x);
#endif
                                   const QRgb four[4] = {shades[k[0]], shades[k[1]], shades[k[2]], shades[k[3]]};
                                   blendOverFour(four, out + x);
                                   return;
                               }
                               // Pixels past the area are left unread and unwritten.
                               for (int i = 0, last = width - x; i < last; ++i)
                                   if (k[i] != 0) out[x + i] = blendOver(shades[k[i]], out[x + i]);
                           });
        } else {
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            readRowFastest(line, reached, slope.data(), ramped.data(), width, columns,
                           [&](int x, const int* k, int state, int n) {
                               for (int i = 0, last = std::min(n, width - x); i < last; ++i)
                                   out[x + i] = state == 0 ? 0 : shades[k[i]];
                           });
        }
    }
    std::fill(grid.row(rows), grid.data + used, 0.0f);
    std::fill(grid.marksOf(0), grid.marksOf(rows + 2), uint64_t(0));
    if (target) return true;
    image.setDevicePixelRatio(dpr);
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(origin) / dpr, image);
    painter.restore();
    return true;
}

} // namespace kit
