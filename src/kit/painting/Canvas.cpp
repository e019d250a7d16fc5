/*
 * Paints shapes, images, shadows and layers through QPainter, together with the blend, blur,
 * gradient and path code this needs. A stack of levels steers it: a plain save stores the state of
 * the current painter, while a layer opens a painter on an image of its own, which restore()
 * blurs, filters and draws onto the painter beneath. Shapes that no shortcut takes end in
 * drawShape(), which opens a layer when a blur, a colour filter or a blend mode unknown to Qt has
 * to work on finished pixels. Blurred fills are kept per thread and drawn again while nothing
 * about them changes. A canvas can also gather bounds instead of painting, or track how far its
 * drawing reached.
 */
#include "kit/painting/Canvas.h"

#include "kit/painting/RasterTarget.h"
#include "kit/painting/StrokeRaster.h"

#include <QtGui/QPainter>

namespace kit {

namespace {

std::optional<QPainter::CompositionMode> qtMode(BlendMode m) {
    using Q = QPainter;
    switch (m) {
    case BlendMode::clear:
        return Q::CompositionMode_Clear;
    case BlendMode::src:
        return Q::CompositionMode_Source;
    case BlendMode::dst:
        return Q::CompositionMode_Destination;
    case BlendMode::srcOver:
        return Q::CompositionMode_SourceOver;
    case BlendMode::dstOver:
        return Q::CompositionMode_DestinationOver;
    case BlendMode::srcIn:
        return Q::CompositionMode_SourceIn;
    case BlendMode::dstIn:
        return Q::CompositionMode_DestinationIn;
    case BlendMode::srcOut:
        return Q::CompositionMode_SourceOut;
    case BlendMode::dstOut:
        return Q::CompositionMode_DestinationOut;
    case BlendMode::srcATop:
        return Q::CompositionMode_SourceAtop;
    case BlendMode::dstATop:
        return Q::CompositionMode_DestinationAtop;
    case BlendMode::xor_:
        return Q::CompositionMode_Xor;
    case BlendMode::plus:
        return Q::CompositionMode_Plus;
    case BlendMode::screen:
        return Q::CompositionMode_Screen;
    case BlendMode::overlay:
        return Q::CompositionMode_Overlay;
    case BlendMode::darken:
        return Q::CompositionMode_Darken;
    case BlendMode::lighten:
        return Q::CompositionMode_Lighten;
    case BlendMode::colorDodge:
        return Q::CompositionMode_ColorDodge;
    case BlendMode::colorBurn:
        return Q::CompositionMode_ColorBurn;
    case BlendMode::hardLight:
        return Q::CompositionMode_HardLight;
    case BlendMode::softLight:
        return Q::CompositionMode_SoftLight;
    case BlendMode::difference:
        return Q::CompositionMode_Difference;
    case BlendMode::exclusion:
        return Q::CompositionMode_Exclusion;
    case BlendMode::multiply:
        return Q::CompositionMode_Multiply;
    // Qt has no counterpart for these five. The empty result makes needsPerPixelBlend() true, and
    // the drawing then goes through a layer and blendPixel().
    case BlendMode::modulate:
    case BlendMode::hue:
    case BlendMode::saturation:
    case BlendMode::color:
    case BlendMode::luminosity:
        return std::nullopt;
    }
    return std::nullopt;
}

// From this many path elements on, strokes are rasterised by the canvas rather than by Qt.
constexpr int kLongStrokeElements = 64;

// The one radius of a rounded rectangle whose four corners are alike (after scaling).
std::optional<Radius> uniformRadius(const RRect& s) {
    if (s.tl == s.tr && s.tl == s.br && s.tl == s.bl) return s.tl;
    return std::nullopt;
}

// Channels without premultiplied alpha, nominally 0 to 1; setLum() may push them outside before
// clipColor() brings them back.
struct Rgb {
    double r, g, b;
};
// The weights add up to 1, so a grey of value v has luminosity v, and adding d to each channel
// raises the luminosity by exactly d. setLum() relies on this.
double lum(Rgb c) {
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}
// Pulls the channels towards the luminosity until they fit into 0 to 1, which leaves the
// luminosity as it was. For (1.2, 0.5, 0.5) it is 0.71; the result is (1, 0.586, 0.586), again
// 0.71.
Rgb clipColor(Rgb c) {
    const double l = lum(c), n = std::min({c.r, c.g, c.b}), x = std::max({c.r, c.g, c.b});
    auto fix = [&](double v) {
        // With a luminosity between 0 and 1, a minimum below 0 is also below l, so the divisor is
        // above zero; the same holds for a maximum above 1 in the next line.
        if (n < 0) v = l + (v - l) * l / (l - n);
        if (x > 1) v = l + (v - l) * (1 - l) / (x - l);
        return v;
    };
    return {fix(c.r), fix(c.g), fix(c.b)};
}
Rgb setLum(Rgb c, double l) {
    const double d = l - lum(c);
    return clipColor({c.r + d, c.g + d, c.b + d});
}
double sat(Rgb c) {
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}
Rgb setSat(Rgb c, double s) {
    double* v[3] = {&c.r, &c.g, &c.b};
    // Sorts pointers and not values, so each channel keeps its place while the smallest, middle
    // and largest are rewritten through them. They point into the local copy that is returned.
    std::sort(v, v + 3, [](double* a, double* b) { return *a < *b; });
    // A grey has no spread to stretch and would divide by zero; it becomes black. Otherwise (0.2,
    // 0.5, 0.8) with s = 0.3 becomes (0, 0.15, 0.3). The middle must be computed before the
    // largest and smallest are overwritten.
    if (*v[2] > *v[0]) {
        *v[1] = (*v[1] - *v[0]) * s / (*v[2] - *v[0]);
        *v[2] = s;
    } else {
        *v[1] = *v[2] = 0;
    }
    *v[0] = 0;
    return c;
}

} // namespace

// True when the colour, with its alpha, is all that decides the look. The shortcuts past
// drawShape() depend on this, so a new Paint field that alters a fill has to be tested here too.
bool isPlainFill(const Paint& paint) {
    return paint.style == PaintingStyle::fill && !paint.shader && !paint.maskFilter && !paint.colorFilter &&
           paint.blendMode == BlendMode::srcOver;
}

bool needsPerPixelBlend(BlendMode mode) {
    return !qtMode(mode).has_value();
}

// Takes and returns premultiplied pixels. Only the modes without a Qt counterpart have a formula
// of their own here; any other gives the result of srcOver.
uint32_t blendPixel(BlendMode mode, uint32_t src, uint32_t dst) {
    const double sa = qAlpha(src) / 255.0, da = qAlpha(dst) / 255.0;
    if (mode == BlendMode::modulate) {
        // Multiplies two bytes as fractions of 255, rounded to nearest: 255 and 200 give 200, 128
        // and 128 give 64. The product of premultiplied channels is premultiplied already, so this
        // branch needs no conversion.
        auto mul = [](int a, int b) { return (a * b + 127) / 255; };
        return qRgba(mul(qRed(src), qRed(dst)), mul(qGreen(src), qGreen(dst)), mul(qBlue(src), qBlue(dst)),
                     mul(qAlpha(src), qAlpha(dst)));
    }
    // The formulas below want the bare colour. A fully transparent pixel has none, and black
    // stands in for it instead of a division by zero.
    auto unpremul = [](uint32_t p, double a) {
        return a > 0 ? Rgb{qRed(p) / 255.0 / a, qGreen(p) / 255.0 / a, qBlue(p) / 255.0 / a} : Rgb{0, 0, 0};
    };
    const Rgb cs = unpremul(src, sa), cb = unpremul(dst, da);
    Rgb b;
    switch (mode) {
    case BlendMode::hue:
        // The hue of the source with the saturation and luminosity of the backdrop. The saturation
        // goes first, since setSat() changes the luminosity that setLum() then fixes.
        b = setLum(setSat(cs, sat(cb)), lum(cb));
        break;
    case BlendMode::saturation:
        b = setLum(setSat(cb, sat(cs)), lum(cb));
        break;
    case BlendMode::color:
        b = setLum(cs, lum(cb));
        break;
    case BlendMode::luminosity:
        b = setLum(cb, lum(cs));
        break;
    default:
        b = cs;
        break;
    }
    auto channel = [&](double s, double d, double bv) {
        // Three parts: source where there is no backdrop, backdrop where there is no source, and
        // the blended colour where both overlap. The sum is premultiplied, as the returned pixel
        // must be.
        const double v = s * sa * (1 - da) + d * da * (1 - sa) + sa * da * bv;
        return int(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    // The coverage of both together: two half-transparent pixels give 0.5 + 0.5 - 0.25 = 0.75.
    const double ao = sa + da - sa * da;
    return qRgba(channel(cs.r, cb.r, b.r), channel(cs.g, cb.g, b.g), channel(cs.b, cb.b, b.b),
                 int(std::lround(ao * 255)));
}

// Works in place on 32-bit premultiplied pixels. A colour takes precedence over a matrix; with
// neither, the image stays as it is.
void ColorFilter::apply(QImage& image) const {
    if (color) {
        const QColor c = color->toQColor();
        if (auto q = qtMode(mode)) {
            QPainter p(&image);
            // The filter's colour is the source and the image the destination, so srcIn, for
            // instance, tints the image within its own alpha.
            p.setCompositionMode(*q);
            p.fillRect(QRect(QPoint(0, 0), image.size()), c);
            return;
        }
        // blendPixel() expects premultiplied input, which QColor::rgba() does not give.
        const uint32_t s = qPremultiply(c.rgba());
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = blendPixel(mode, s, line[x]);
        }
        return;
    }
    if (!matrix) return;
    const auto& m = *matrix;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The matrix applies to plain colour values, so the alpha is divided out first and
            // multiplied in again at the end.
            const QRgb px = qUnpremultiply(line[x]);
            const double in[4] = {double(qRed(px)), double(qGreen(px)), double(qBlue(px)), double(qAlpha(px))};
            int out[4];
            for (int row = 0; row < 4; ++row) {
                const double* r = &m[size_t(row * 5)];
                // Four factors and an offset per row, the offset in units of 0 to 255. A row of 1,
                // 0, 0, 0, 20 turns red 250 into 270, which the clamp brings to 255.
                const double v = r[0] * in[0] + r[1] * in[1] + r[2] * in[2] + r[3] * in[3] + r[4];
                out[row] = int(std::lround(std::clamp(v, 0.0, 255.0)));
            }
            line[x] = qPremultiply(qRgba(out[0], out[1], out[2], out[3]));
        }
    }
}

namespace {

// One box pass along a line of `n` pixels spaced by `stride`, transparent beyond the ends. The window's sum moves
// by one pixel in and one out; the line is copied first, since the pass writes over it.
void boxPass(uint32_t* data, int n, int stride, int radius, std::vector<uint32_t>& tmp) {
    // Transparent pixels stand beyond both ends, so that the window needs no bounds checks.
    tmp.assign(size_t(n + 2 * radius + 1), 0);
    // Pixel 0 sits `radius` places in, so indices from -radius to n + radius lie within the
    // buffer.
    uint32_t* const line = tmp.data() + radius;
    for (int i = 0; i < n; ++i)
        line[i] = data[i * stride];
    const int window = 2 * radius + 1;
    // Added before each division so that it rounds to nearest and does not darken the image with
    // every pass.
    const int half = window / 2;
    int a = 0, r = 0, g = 0, b = 0;
    // Fills the window except for its last pixel, which the loop adds. With radius 2 this sums
    // pixels -2 to 1; step 0 adds pixel 2, writes the mean of five and drops pixel -2.
    for (const uint32_t* q = line - radius; q < line + radius; ++q) {
        const uint32_t p = *q;
        a += int(p >> 24), r += int((p >> 16) & 0xff), g += int((p >> 8) & 0xff), b += int(p & 0xff);
    }
    const uint32_t* in = line + radius;
    const uint32_t* out = line - radius;
    uint32_t* to = data;
    for (int i = 0; i < n; ++i, ++in, ++out, to += stride) {
        const uint32_t p = *in;
        a += int(p >> 24), r += int((p >> 16) & 0xff), g += int((p >> 8) & 0xff), b += int(p & 0xff);
        *to = (uint32_t((a + half) / window) << 24) | (uint32_t((r + half) / window) << 16) |
              (uint32_t((g + half) / window) << 8) | uint32_t((b + half) / window);
        // Read from the copy: the same place in data may already hold a blurred value.
        const uint32_t o = *out;
        a -= int(o >> 24), r -= int((o >> 16) & 0xff), g -= int((o >> 8) & 0xff), b -= int(o & 0xff);
    }
}

} // namespace

// Three box passes in each direction come close to a Gaussian blur, and their cost does not grow
// with sigma. A sigma of 0 leaves its direction untouched.
void blurImage(QImage& image, double sigmaX, double sigmaY) {
    // boxPass() reads 32-bit words. Premultiplied channels also keep the hidden colour of
    // transparent pixels out of the average.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto radiusFor = [](double sigma) {
        // Turns sigma into half a box width. Sigma 4 gives floor(7.52 + 0.5) = 8 and so radius 4,
        // a window of 9 pixels; a sigma below about 0.8 gives radius 0 and no blur.
        return sigma <= 0 ? 0 : int(std::floor(sigma * 3 * std::sqrt(2 * M_PI) / 4 + 0.5) / 2);
    };
    const int rx = radiusFor(sigmaX), ry = radiusFor(sigmaY);
    const int w = image.width(), h = image.height();
    // bits() detaches the image, so other QImage objects that share its data keep their pixels.
    auto* bits = reinterpret_cast<uint32_t*>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    // One buffer serves all lines and passes, which saves an allocation per line.
    std::vector<uint32_t> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        if (rx > 0)
            for (int y = 0; y < h; ++y)
                boxPass(bits + y * stride, w, 1, rx, tmp);
        if (ry > 0)
            for (int x = 0; x < w; ++x)
                boxPass(bits + x, h, stride, ry, tmp);
    }
}

void Gradient::fillStops(QGradient& g) const {
    const size_t n = colors.size();
    for (size_t i = 0; i < n; ++i) {
        // A colour without a stop of its own is placed by its index: three colours and no stops
        // give 0, 0.5 and 1. A single colour lands on 0, which avoids dividing by n - 1 = 0.
        const double t = i < stops.size() ? stops[i] : (n > 1 ? double(i) / double(n - 1) : 0.0);
        g.setColorAt(std::clamp(t, 0.0, 1.0), colors[i].toQColor());
    }
    switch (tileMode) {
    case TileMode::clamp:
    case TileMode::decal:
        g.setSpread(QGradient::PadSpread);
        break;
    case TileMode::repeated:
        g.setSpread(QGradient::RepeatSpread);
        break;
    case TileMode::mirror:
        g.setSpread(QGradient::ReflectSpread);
        break;
    }
}

LinearGradient::LinearGradient(Props p)
    : Gradient(std::move(p.colors), std::move(p.stops), p.tileMode)
    , begin(p.begin)
    , end(p.end) {}

// The ends are resolved within the bounds at each call, so one gradient fits shapes of different
// sizes.
QBrush LinearGradient::brush(const Rect& bounds) const {
    QLinearGradient g(begin.withinRect(bounds).toQPointF(), end.withinRect(bounds).toQPointF());
    fillStops(g);
    return QBrush(g);
}

RadialGradient::RadialGradient(Props p)
    : Gradient(std::move(p.colors), std::move(p.stops), p.tileMode)
    , center(p.center)
    , radius(p.radius)
    , focal(p.focal)
    , focalRadius(p.focalRadius) {}

QBrush RadialGradient::brush(const Rect& bounds) const {
    // The radius is a fraction of the shorter side: 0.5 over 200 by 100 gives 50. The focal radius
    // is scaled the same way.
    const double r = radius * bounds.shortestSide();
    const Offset c = center.withinRect(bounds);
    // Without a focal point the gradient is centred on its centre.
    const Offset f = focal ? focal->withinRect(bounds) : c;
    QRadialGradient g(c.toQPointF(), r, f.toQPointF(), focalRadius * bounds.shortestSide());
    fillStops(g);
    return QBrush(g);
}

SweepGradient::SweepGradient(Props p)
    : Gradient(std::move(p.colors), std::move(p.stops), p.tileMode)
    , center(p.center)
    , startAngle(p.startAngle)
    , endAngle(p.endAngle) {}

QBrush SweepGradient::brush(const Rect& bounds) const {
    // Qt's conical gradient runs counter-clockwise from its angle; the toolkit's sweep runs clockwise, so the
    // stops are mirrored and remapped into [startAngle, endAngle] of the full turn.
    const Offset c = center.withinRect(bounds);
    QConicalGradient g(c.toQPointF(), 0);
    const double span = endAngle - startAngle;
    const size_t n = colors.size();
    for (size_t i = 0; i < n; ++i) {
        const double t = i < stops.size() ? stops[i] : (n > 1 ? double(i) / double(n - 1) : 0.0);
        // The angle as a part of a full turn, brought into 0 to 1 also for negative angles. From 0
        // over a full turn, t = 0.25 gives turn 0.25 and so position 0.75.
        double turn = std::fmod((startAngle + t * span) / (2 * M_PI), 1.0);
        if (turn < 0) turn += 1;
        // The start and the end of a full sweep both come out as turn 0. The half of the gradient
        // that t is in tells them apart: the first stop goes to 1 and the last to 0, so one does
        // not overwrite the other.
        const double pos = turn == 0 ? (t > 0.5 ? 0.0 : 1.0) : 1 - turn;
        g.setColorAt(std::clamp(pos, 0.0, 1.0), colors[i].toQColor());
    }
    return QBrush(g);
}

void Path::arcTo(const Rect& oval, double startAngle, double sweepAngle, bool forceMoveTo) {
    // Qt wants degrees and counts them counter-clockwise, hence the sign: a sweep of pi / 2
    // becomes -90.
    const double start = -startAngle * 180 / M_PI, sweep = -sweepAngle * 180 / M_PI;
    // An empty path has no point to continue from, so it starts on the arc. Otherwise QPainterPath
    // joins its current point to the arc with a straight line.
    if (forceMoveTo || p_.elementCount() == 0) p_.arcMoveTo(oval.toQRectF(), start);
    p_.arcTo(oval.toQRectF(), start, sweep);
}

void Path::addArc(const Rect& oval, double startAngle, double sweepAngle) {
    arcTo(oval, startAngle, sweepAngle, true);
}

void Path::addRRect(const RRect& r) {
    p_.addPath(Canvas::rrectPath(r));
}

void Path::addPolygon(const std::vector<Offset>& points, bool close) {
    // front() on an empty vector would be undefined.
    if (points.empty()) return;
    p_.moveTo(points.front().toQPointF());
    for (size_t i = 1; i < points.size(); ++i)
        p_.lineTo(points[i].toQPointF());
    if (close) p_.closeSubpath();
}

void Path::addPath(const Path& other, Offset offset) {
    // Takes over the outline alone; the fill type of this path stays in force for both.
    p_.addPath(other.p_.translated(offset.toQPointF()));
}

// Goes through qpath() so that the fill type decides whether a hole counts as inside.
bool Path::contains(Offset p) const {
    return qpath().contains(p.toQPointF());
}

Path Path::shift(Offset o) const {
    Path r = *this;
    r.p_.translate(o.toQPointF());
    return r;
}

Path Path::transform(const Matrix4& m) const {
    Path r;
    r.fillType = fillType;
    r.p_ = m.toQTransform().map(p_);
    return r;
}

Path Path::combine(PathOperation op, const Path& a, const Path& b) {
    // The operands carry their own fill rules into the operation; the result starts with the
    // default fill type of a new Path.
    const QPainterPath qa = a.qpath(), qb = b.qpath();
    Path r;
    switch (op) {
    case PathOperation::difference:
        r.p_ = qa.subtracted(qb);
        break;
    case PathOperation::reverseDifference:
        r.p_ = qb.subtracted(qa);
        break;
    case PathOperation::intersect:
        r.p_ = qa.intersected(qb);
        break;
    case PathOperation::union_:
        r.p_ = qa.united(qb);
        break;
    case PathOperation::xor_:
        // What lies in either but not in both.
        r.p_ = qa.united(qb).subtracted(qa.intersected(qb));
        break;
    }
    return r;
}

// The fill type lives beside the outline, so it is put on a copy here. Code that hands p_ itself
// to Qt would lose it.
QPainterPath Path::qpath() const {
    QPainterPath q = p_;
    q.setFillRule(fillType == PathFillType::evenOdd ? Qt::OddEvenFill : Qt::WindingFill);
    return q;
}

namespace {

// What a blurred fill's layer holds once blurred depends on nothing but these: the layer's size, the shape's outline
// within it, the blur, the colour and the painter's hints. A shadow under something that animates is drawn every
// frame the same: kept, it is composited again at once instead of blurred again.
struct KeptBlurKey {
    QSize size;
    // The transform's part other than its translation, which the outline's place within the layer holds.
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    double sigma = 0;
    QRgb color = 0;
    int hints = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    std::vector<QPainterPath::Element> outline;
    std::size_t hash = 0;

    // The hash is compared first and settles most mismatches without walking the outline. Equal
    // hashes are not enough: the fields are still compared exactly, as a collision would draw a
    // wrong shadow.
    bool operator==(const KeptBlurKey& o) const {
        if (hash != o.hash || size != o.size || m11 != o.m11 || m12 != o.m12 || m21 != o.m21 || m22 != o.m22 ||
            sigma != o.sigma || color != o.color || hints != o.hints || fillRule != o.fillRule ||
            outline.size() != o.outline.size())
            return false;
        for (std::size_t i = 0; i < outline.size(); ++i)
            if (outline[i].x != o.outline[i].x || outline[i].y != o.outline[i].y ||
                outline[i].type != o.outline[i].type)
                return false;
        return true;
    }
};

struct KeptBlur {
    KeptBlurKey key;
    QImage image;
    // Lets std::find search the list by key.
    bool operator==(const KeptBlurKey& k) const { return key == k; }
};

// Layers are painted on the painting threads too: each keeps its own few, the newest last.
constexpr std::size_t kKeptBlurs = 8;
// And no more than this many pixels in all (4 bytes each).
constexpr qint64 kKeptBlurPixels = 2 * 1024 * 1024;
// A layer larger than this (in pixels) is blurred each time rather than kept.
constexpr qint64 kKeptBlurMaxPixels = 1024 * 1024;
// One list per thread needs no lock. Its order is the order of use, which the eviction in
// compositeLayer() and the rotation in drawKeptBlur() both maintain.
thread_local std::vector<KeptBlur> keptBlurs;

KeptBlurKey keptBlurKey(const QPainterPath& shape, const QTransform& toLayer, QSize size, double sigma, QRgb color,
                        int hints) {
    KeptBlurKey key{
        size, toLayer.m11(), toLayer.m12(), toLayer.m21(), toLayer.m22(), sigma, color, hints, shape.fillRule(), {}, 0};
    key.outline.reserve(std::size_t(shape.elementCount()));
    std::size_t h = std::hash<double>{}(sigma) ^ (std::size_t(color) << 1) ^ (std::size_t(size.width()) << 20) ^
                    std::size_t(size.height());
    for (int i = 0; i < shape.elementCount(); ++i) {
        QPainterPath::Element e = shape.elementAt(i);
        // Points are stored relative to the layer. A shape moved by whole device pixels keeps its
        // key, while a move by a fraction changes it, as the edge pixels do too.
        const QPointF at = toLayer.map(QPointF(e.x, e.y));
        e.x = at.x();
        e.y = at.y();
        key.outline.push_back(e);
        // Multiplying before mixing in the next value makes the hash depend on the order of the
        // points.
        h = h * 1099511628211u ^ std::hash<double>{}(e.x);
        h = h * 1099511628211u ^ std::hash<double>{}(e.y) ^ std::size_t(e.type);
    }
    key.hash = h;
    return key;
}

} // namespace

// Clears the list of the calling thread; those of other threads stay.
void clearKeptBlurs() {
    keptBlurs.clear();
}

struct Canvas::Impl {
    // One entry of the save stack. For a plain save just the flag counts, since the state itself
    // is stored in the painter; the other fields belong to layers.
    struct Level {
        bool layer = false;
        // Held by pointer: the painter draws on this object, which must not move with the level.
        std::unique_ptr<QImage> image;
        // Declared after the image, so it is destroyed before the image it paints on.
        std::unique_ptr<QPainter> painter;
        // Where the layer's top left pixel lies in the device pixels of the painter beneath.
        QPoint origin;
        Paint paint;
        // In local units; compositeLayer() scales it to device pixels.
        double blurSigma = 0;
        // Set: the blurred image is kept under this key as it is composited.
        std::optional<KeptBlurKey> keep;
    };
    QPainter* base;
    std::vector<Level> stack;
    // Reused for the outlines of boxes, so that a frame of many boxes does not allocate one path each.
    QPainterPath scratch;
    // The pen of the last ring stroked, kept so that a frame of many alike borders neither builds nor sets one each.
    QPen ringPen{Qt::NoPen};
    // Builds a pen only when colour or width differ from the last one. The initial NoPen style
    // marks that none has been built yet.
    void setRingPen(QPainter* p, const QColor& color, double width) {
        if (ringPen.style() == Qt::NoPen || ringPen.widthF() != width || ringPen.color() != color)
            ringPen = QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p->setPen(ringPen);
    }
    bool boundsOnly = false;
    // Where a bounds-gathering canvas adds up device rectangles; while null, gatherBounds() passes
    // them to the painter instead.
    QRectF* measured = nullptr;
    // The device bounds of what is drawn on the base painter, while asked for; lost (unknown) at the first drawing
    // whose reach is not simply its rectangle.
    bool tracking = false;
    bool extentLost = false;
    QRectF extent{};
    // Adds a local rectangle to the extent in device coordinates. Inside a layer the extent is
    // given up, and it stays lost until trackDrawnExtent() starts afresh.
    void drew(const QRectF& local) {
        if (!tracking || extentLost) return;
        QPainter* p = current();
        if (p != base) {
            extentLost = true;
            return;
        }
        extent |= p->deviceTransform().mapRect(local);
    }
    void drewAnywhere() { extentLost = true; }
    void fillRect(const Rect& r, Color color, bool antiAlias) {
        const QRectF box = r.toQRectF();
        drew(box);
        // Gathered as the bounds-gathering engine would keep it, without the painter's pen and brush swaps of a fill.
        if (boundsOnly && gatherBounds(r, Paint{.color = color})) return;
        QPainter* p = current();
        // A rectangle thinner than a pixel (a hairline) is drawn with its coverage whatever was drawn before: snapped
        // to pixel centres it vanishes or fills a whole row by where it falls. A wider one keeps the painter's mode,
        // which a layer composited at a fraction of a pixel matches.
        const QTransform& t = p->deviceTransform();
        // A pure translation keeps the size, and just width and height matter below, so the
        // mapping is skipped for it.
        const QRectF device = t.type() <= QTransform::TxTranslate ? box : t.mapRect(box);
        // Measured in device pixels: a box 0.5 wide counts as thin at scale 1, but not at scale 4,
        // where it covers two pixels.
        const bool want = antiAlias && (std::abs(device.width()) < 1 || std::abs(device.height()) < 1);
        // Three cases: a fill without antialiasing turns the hint off, a thin one turns it on, and
        // a wider antialiased one leaves it alone. The test of the present hint saves needless
        // state changes on the painter.
        if (!antiAlias || want) {
            if (p->testRenderHint(QPainter::Antialiasing) != want) p->setRenderHint(QPainter::Antialiasing, want);
        }
        p->fillRect(box, color.toQColor());
    }
    // Hands a plain filled shape over `bounds` to a bounds-gathering painter; false where it must be drawn.
    bool gatherBounds(const Rect& bounds, const Paint& paint) {
        // Strokes, blurs and layers can reach beyond the bounds or need other treatment, so they
        // are left to the normal path. A shader does not matter, as it changes colours and not the
        // reach.
        if (!boundsOnly || paint.style != PaintingStyle::fill || paint.maskFilter || paint.colorFilter ||
            needsPerPixelBlend(paint.blendMode))
            return false;
        QPainter* p = current();
        if (measured && p == base) {
            // What the engine would keep, without the pen and brush changes of a fill.
            const QTransform& t = p->deviceTransform();
            QRectF device = t.mapRect(bounds.toQRectF().normalized());
            // The clip rectangle is in local coordinates and has to be mapped like the shape
            // before the two can be intersected.
            if (p->hasClipping()) device &= t.mapRect(p->clipBoundingRect());
            if (!device.isEmpty()) *measured |= device;
            return true;
        }
        p->fillRect(bounds.toQRectF().normalized(), Qt::black);
        return true;
    }

    // The painter of the topmost layer, or the base one. Plain saves are passed over because they
    // share the painter beneath them.
    QPainter* current() const {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (it->layer) return it->painter.get();
        return base;
    }
    // The pixels being drawn on, or null when the base painter's device is not a QImage. Code that
    // reads the backdrop has to check for that.
    QImage* currentImage() {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (it->layer) return it->image.get();
        QPaintDevice* dev = base->device();
        return dev && dev->devType() == QInternal::Image ? static_cast<QImage*>(dev) : nullptr;
    }
    QRect deviceRect() {
        if (QImage* img = currentImage()) return img->rect();
        QPaintDevice* dev = current()->device();
        const qreal dpr = dev->devicePixelRatioF();
        // A device reports its size in logical units; this converts to pixels and rounds up, so
        // 101 units at a ratio of 1.25 give 127.
        return QRect(0, 0, int(std::ceil(dev->width() * dpr)), int(std::ceil(dev->height() * dpr)));
    }
    // The device-pixel rectangle that a layer over `bounds` (local coordinates) needs.
    QRect layerRect(std::optional<Rect> bounds) {
        QPainter* p = current();
        QRect r = deviceRect();
        // Clip and bounds are rounded outward to whole pixels, so partly covered edge pixels stay
        // within the layer. The intersection may be empty.
        if (p->hasClipping()) r &= p->deviceTransform().mapRect(p->clipBoundingRect()).toAlignedRect();
        if (bounds) r &= p->deviceTransform().mapRect(bounds->toQRectF()).toAlignedRect();
        return r;
    }
    void pushLayer(std::optional<Rect> bounds, const Paint& paint, double blurSigma) {
        drewAnywhere();
        QPainter* parent = current();
        Level level;
        level.layer = true;
        level.paint = paint;
        level.blurSigma = blurSigma;
        // Taken before the level is pushed, while current() is still the parent whose clip and
        // transform count.
        const QRect r = layerRect(bounds);
        level.origin = r.topLeft();
        // A painter cannot work on an image without size, so an empty rectangle still gets one
        // pixel.
        level.image = std::make_unique<QImage>(r.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        level.image->fill(Qt::transparent);
        // The parent's device transform, shifted so that the layer's corner becomes (0, 0). With
        // the corner at (100, 60), what fell on device pixel (120, 80) falls on (20, 20). The
        // pixel ratio is part of this transform already.
        const QTransform t = parent->deviceTransform() * QTransform::fromTranslate(-r.left(), -r.top());
        level.painter = std::make_unique<QPainter>(level.image.get());
        level.painter->setRenderHints(parent->renderHints());
        level.painter->setTransform(t);
        stack.push_back(std::move(level));
    }
    // Draws the kept blur of a plain blurred fill over `bounds` when there is one; otherwise gives the key that the
    // fill's layer is to be kept under (none for a layer too large to keep).
    bool drawKeptBlur(const QPainterPath& shape, const Paint& paint, const Rect& bounds, double sigma,
                      std::optional<KeptBlurKey>& keep) {
        QPainter* p = current();
        const QRect r = layerRect(bounds);
        const QSize size = r.size().expandedTo(QSize(1, 1));
        // Returns without setting keep, so the caller blurs through a normal layer that is not
        // stored.
        if (qint64(size.width()) * size.height() > kKeptBlurMaxPixels) return false;
        const double scale = std::sqrt(std::abs(p->deviceTransform().determinant()));
        const QTransform toLayer = p->deviceTransform() * QTransform::fromTranslate(-r.left(), -r.top());
        int hints = int(p->renderHints());
        // The hints as drawShape() will set them for this paint, not as the painter happens to
        // have them; otherwise equal shadows could get different keys.
        hints = paint.isAntiAlias ? hints | QPainter::Antialiasing : hints & ~QPainter::Antialiasing;
        KeptBlurKey key = keptBlurKey(shape, toLayer, size, sigma * scale, paint.color.toQColor().rgba(), hints);
        const auto hit = std::find(keptBlurs.begin(), keptBlurs.end(), key);
        if (hit == keptBlurs.end()) {
            // A miss: the caller attaches this key to the layer it opens, and compositeLayer()
            // stores the result under it.
            keep = std::move(key);
            return false;
        }
        // Moves the hit to the end as the newest, which also makes back() the image to draw.
        std::rotate(hit, hit + 1, keptBlurs.end());
        drewAnywhere();
        Level level;
        level.layer = true;
        level.origin = r.topLeft();
        // QImage shares its pixels, so this copies no image data.
        level.image = std::make_unique<QImage>(keptBlurs.back().image);
        drawLayer(level);
        return true;
    }
    // Expects the level to be off the stack already, so that current() is the painter beneath.
    // Blur comes before the colour filter, and storing comes after both, so a kept image is ready
    // to draw.
    void compositeLayer(Level& level) {
        // The painter has to finish before the image is changed or copied.
        level.painter->end();
        // The square root of the area scale stands for the length scale: at twice the size a sigma
        // of 4 becomes 8 pixels.
        const double scale = std::sqrt(std::abs(current()->deviceTransform().determinant()));
        if (level.blurSigma > 0) blurImage(*level.image, level.blurSigma * scale, level.blurSigma * scale);
        if (level.paint.colorFilter) level.paint.colorFilter->apply(*level.image);
        if (level.keep) {
            qint64 pixels = qint64(level.image->width()) * level.image->height();
            for (const KeptBlur& k : keptBlurs)
                pixels += qint64(k.image.width()) * k.image.height();
            // Drops the oldest until there is a free place and the total, with the new image
            // counted in, fits the limit. A single image is at most half that limit, so the new
            // one always fits.
            while (!keptBlurs.empty() && (keptBlurs.size() >= kKeptBlurs || pixels > kKeptBlurPixels)) {
                pixels -= qint64(keptBlurs.front().image.width()) * keptBlurs.front().image.height();
                keptBlurs.erase(keptBlurs.begin());
            }
            keptBlurs.push_back({std::move(*level.keep), *level.image});
        }
        drawLayer(level);
    }
    // Puts a finished layer's image onto what lies under it.
    void drawLayer(Level& level) {
        QPainter* p = current();
        QImage* target = currentImage();
        const qreal dpr = p->device()->devicePixelRatioF();
        p->save();
        // The layer's pixels are in place already, so it is drawn without the current transform.
        // The clip of the painter beneath still applies.
        p->setTransform(QTransform());
        // Fades the layer as a whole: overlapping shapes inside it do not show through one
        // another.
        p->setOpacity(p->opacity() * level.paint.color.opacity());
        QImage out = *level.image;
        const BlendMode mode = level.paint.blendMode;
        if (auto q = qtMode(mode)) {
            p->setCompositionMode(*q);
        } else if (target) {
            // Qt cannot do this mode, so each layer pixel is blended with the pixel beneath it.
            // Writing through scanLine() detaches `out`, which leaves the level's image, perhaps
            // shared with the kept blurs, unchanged.
            for (int y = 0; y < out.height(); ++y) {
                const int ty = y + level.origin.y();
                // Rows and columns outside the target have nothing to blend with.
                if (ty < 0 || ty >= target->height()) continue;
                auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
                const auto* dst = reinterpret_cast<const uint32_t*>(target->constScanLine(ty));
                for (int x = 0; x < out.width(); ++x) {
                    const int tx = x + level.origin.x();
                    if (tx >= 0 && tx < target->width()) line[x] = blendPixel(mode, line[x], dst[tx]);
                }
            }
            // The pixels now contain the backdrop and must replace it; drawn over it, it would
            // count twice.
            p->setCompositionMode(QPainter::CompositionMode_Source);
        }
        out.setDevicePixelRatio(dpr);
        // The painter still applies the device's pixel ratio, so origin and image are both
        // expressed in logical units. Pixel 300 at ratio 2 is drawn at 150 and lands on 300 again.
        p->drawImage(QPointF(level.origin) / dpr, out);
        p->restore();
    }
};

Canvas::Canvas(QPainter* painter, bool boundsOnly)
    : d_(std::make_unique<Impl>()) {
    d_->base = painter;
    d_->boundsOnly = boundsOnly;
}

Canvas::~Canvas() {
    // Closes levels left open, which composites their layers and balances the saves on the
    // caller's painter. That painter therefore has to outlive the canvas.
    restoreToCount(0);
}

QPainter* Canvas::painter() const {
    // The caller may draw anything with it.
    d_->drewAnywhere();
    return d_->current();
}

// For callers who know how far they will draw: the extent stays known as long as they keep within
// `reach`, in local coordinates.
QPainter* Canvas::painterWithin(const Rect& reach) {
    d_->drew(reach.toQRectF());
    return d_->current();
}

QTransform Canvas::deviceTransform() const {
    return d_->current()->deviceTransform();
}

void Canvas::trackDrawnExtent() {
    d_->tracking = true;
    d_->extentLost = false;
    d_->extent = QRectF();
}

// Empty when nothing was drawn, but no value when tracking is off or the reach became unknown.
// Callers must not take the one for the other.
std::optional<QRectF> Canvas::drawnExtent() const {
    if (!d_->tracking || d_->extentLost) return std::nullopt;
    return d_->extent;
}

void Canvas::gatherBoundsInto(QRectF* bounds) {
    d_->measured = bounds;
}

bool Canvas::drawsOnBase() const {
    return d_->current() == d_->base;
}

bool Canvas::boundsOnly() const {
    return d_->boundsOnly;
}

void Canvas::save() {
    d_->current()->save();
    d_->stack.push_back({});
}

void Canvas::saveLayer(std::optional<Rect> bounds, const Paint& paint) {
    d_->pushLayer(bounds, paint, 0);
}

void Canvas::restore() {
    // A restore without a save is ignored.
    if (d_->stack.empty()) return;
    Impl::Level level = std::move(d_->stack.back());
    // Popped before anything else, so that current() below means the painter under this level.
    d_->stack.pop_back();
    if (level.layer)
        d_->compositeLayer(level);
    else
        d_->current()->restore();
}

// Counts from 1 with nothing saved, so two saves give 3.
int Canvas::getSaveCount() const {
    return int(d_->stack.size()) + 1;
}

void Canvas::restoreToCount(int count) {
    // The floor of 1 ends the loop for 0 and negative counts too; restore() on an empty stack
    // would not lower the count.
    while (getSaveCount() > std::max(count, 1))
        restore();
}

void Canvas::translate(double dx, double dy) {
    d_->current()->translate(dx, dy);
}
void Canvas::scale(double sx, double sy) {
    d_->current()->scale(sx, sy);
}
void Canvas::rotate(double radians) {
    d_->current()->rotate(radians * 180 / M_PI);
}
void Canvas::skew(double sx, double sy) {
    d_->current()->shear(sx, sy);
}
void Canvas::transform(const Matrix4& m) {
    // The `true` combines the matrix with the present transform instead of replacing it.
    d_->current()->setTransform(m.toQTransform(), true);
}
Matrix4 Canvas::getTransform() const {
    return Matrix4::fromQTransform(d_->current()->transform());
}

void Canvas::clipRect(const Rect& r, ClipOp op, bool doAntiAlias) {
    QPainter* p = d_->current();
    p->setRenderHint(QPainter::Antialiasing, doAntiAlias);
    if (op == ClipOp::intersect) {
        p->setClipRect(r.toQRectF(), Qt::IntersectClip);
    } else {
        QPainterPath all;
        // Qt has no clip by difference, so the rectangle is cut out of an area and that is
        // intersected. The area takes in both the present clip and `r`, so nothing visible outside
        // the hole is lost.
        all.addRect(getLocalClipBounds().expandToInclude(r).toQRectF());
        QPainterPath hole;
        hole.addRect(r.toQRectF());
        p->setClipPath(all.subtracted(hole), Qt::IntersectClip);
    }
}

void Canvas::clipRRect(const RRect& r, bool doAntiAlias) {
    // Without rounded corners the cheaper rectangular clip does the same.
    if (r.isRect()) return clipRect(r.rect, ClipOp::intersect, doAntiAlias);
    d_->current()->setRenderHint(QPainter::Antialiasing, doAntiAlias);
    d_->current()->setClipPath(rrectPath(r), Qt::IntersectClip);
}

void Canvas::clipPath(const Path& path, bool doAntiAlias) {
    d_->current()->setRenderHint(QPainter::Antialiasing, doAntiAlias);
    d_->current()->setClipPath(path.qpath(), Qt::IntersectClip);
}

Rect Canvas::getLocalClipBounds() const {
    QPainter* p = d_->current();
    if (p->hasClipping()) return Rect::fromQRectF(p->clipBoundingRect());
    const QRect dev = d_->deviceRect();
    // Without a clip the whole device counts, mapped back into local coordinates.
    return Rect::fromQRectF(p->deviceTransform().inverted().mapRect(QRectF(dev)));
}

void Canvas::drawColor(Color c, BlendMode mode) {
    drawPaint(Paint{.color = c, .blendMode = mode});
}

void Canvas::drawPaint(const Paint& paint) {
    d_->drewAnywhere();
    // Covers what the clip leaves visible. The style is forced to fill, since a stroke would paint
    // just the border of that area.
    const Rect r = getLocalClipBounds();
    QPainterPath shape;
    shape.addRect(r.toQRectF());
    Paint fill = paint;
    fill.style = PaintingStyle::fill;
    drawShape(shape, fill, r);
}

void Canvas::drawRect(const Rect& r, const Paint& paint) {
    // The hot path of every coloured box: no path, no pen.
    if (isPlainFill(paint)) return d_->fillRect(r, paint.color, paint.isAntiAlias);
    d_->drewAnywhere();
    QPainterPath shape;
    shape.addRect(r.toQRectF());
    drawShape(shape, paint, r);
}

void Canvas::fillRect(const Rect& r, Color color) {
    d_->fillRect(r, color, true);
}

void Canvas::drawRRect(const RRect& r, const Paint& paint) {
    if (r.isRect()) return drawRect(r.rect, paint);
    d_->drewAnywhere();
    // For bounds the rounded corners make no difference: the rectangle around them is the same.
    if (d_->gatherBounds(r.rect, paint)) return;
    const RRect s = r.scaledRadii();
    if (const auto radius = uniformRadius(s); radius && isPlainFill(paint)) {
        // QPainter's rounded rectangle is the same outline, built without a path object.
        QPainter* p = d_->current();
        p->setRenderHint(QPainter::Antialiasing, paint.isAntiAlias);
        p->setPen(Qt::NoPen);
        p->setBrush(paint.color.toQColor());
        p->drawRoundedRect(s.rect.toQRectF(), radius->x, radius->y, Qt::AbsoluteSize);
        return;
    }
    // The shared scratch path must be cleared before each use.
    QPainterPath& shape = d_->scratch;
    shape.clear();
    shape.setFillRule(Qt::OddEvenFill);
    addRRectTo(shape, r);
    drawShape(shape, paint, r.rect);
}

void Canvas::drawDRRect(const RRect& outer, const RRect& inner, const Paint& paint) {
    d_->drewAnywhere();
    if (d_->gatherBounds(outer.rect, paint)) return;
    // Tried first as the cheaper way; it returns false without having drawn when the ring does not
    // qualify.
    if (isPlainFill(paint) && strokeRing(outer, inner, paint)) return;
    // Even-odd filling of both outlines paints the ring without a costly boolean path operation.
    QPainterPath& shape = d_->scratch;
    shape.clear();
    shape.setFillRule(Qt::OddEvenFill);
    addRRectTo(shape, outer);
    addRRectTo(shape, inner);
    drawShape(shape, paint, outer.rect);
}

std::optional<Canvas::RingStroke> Canvas::ringAsStroke(const RRect& outer, const RRect& inner) {
    // A ring of even width whose corners are circles (or square) is the stroke of the rounded rectangle midway
    // between its edges.
    const RRect o = outer.scaledRadii(), i = inner.scaledRadii();
    // For an outer edge from 0 to 100 with radius 10 and an inner one from 2 to 98 with radius 8,
    // the width is 2 and the stroke runs from 1 to 99 with radius 9.
    const double w = i.rect.left - o.rect.left;
    // Written as a negation so that a NaN width is refused as well as zero or a negative one. The
    // other three sides must match the left one exactly.
    if (!(w > 0) || i.rect.top - o.rect.top != w || o.rect.right - i.rect.right != w ||
        o.rect.bottom - i.rect.bottom != w)
        return std::nullopt;
    const auto ro = uniformRadius(o), ri = uniformRadius(i);
    if (!ro || !ri || ro->x != ro->y || ri->x != ri->y) return std::nullopt;
    if (ro->isZero() && ri->isZero()) return RingStroke{RRect::fromRectAndRadius(o.rect.deflate(w / 2), {}), w};
    // The inner corner must be concentric with the outer one, so its radius is smaller by the
    // width, here 10 - 2 = 8. The tolerance absorbs rounding in the subtraction.
    if (ro->x < w || std::abs(ri->x - (ro->x - w)) > 1e-9) return std::nullopt;
    return RingStroke{RRect::fromRectAndRadius(o.rect.deflate(w / 2), Radius::circular(ro->x - w / 2)), w};
}

// False means that nothing was drawn, and the caller has to draw fill and ring separately. One
// outline is drawn with one antialiasing setting, so the two paints must agree on it.
bool Canvas::drawFilledRing(const RRect& outer, const RRect& inner, const Paint& fill, const Paint& ring) {
    d_->drewAnywhere();
    if (!isPlainFill(fill) || !isPlainFill(ring) || fill.isAntiAlias != ring.isAntiAlias) return false;
    const auto stroke = ringAsStroke(outer, inner);
    return stroke && drawFilledRing(outer, *stroke, fill, ring);
}

bool Canvas::drawFilledRing(const RRect& outer, const RingStroke& stroke, const Paint& fill, const Paint& ring) {
    d_->drewAnywhere();
    if (!isPlainFill(fill) || !isPlainFill(ring) || fill.isAntiAlias != ring.isAntiAlias) return false;
    const RRect& middle = stroke.middle;
    // drawRoundedRect() below takes a single pair of radii and uses them as they are, so corners
    // that differ, or that would have to be scaled down to fit, are refused.
    if (middle.isRect() || !uniformRadius(middle) || !(middle.scaledRadii() == middle)) return false;
    if (d_->boundsOnly) {
        // The middle lies inside the outer edge: the outer edge alone is what both would gather.
        d_->gatherBounds(outer.rect, ring);
        return true;
    }
    // QPainter fills and then strokes the one outline: the same pixels as a fill and a stroke drawn one by one.
    QPainter* p = d_->current();
    if (p->testRenderHint(QPainter::Antialiasing) != fill.isAntiAlias)
        p->setRenderHint(QPainter::Antialiasing, fill.isAntiAlias);
    d_->setRingPen(p, ring.color.toQColor(), stroke.width);
    p->setBrush(fill.color.toQColor());
    p->drawRoundedRect(middle.rect.toQRectF(), middle.tl.x, middle.tl.y, Qt::AbsoluteSize);
    return true;
}

bool Canvas::strokeRing(const RRect& outer, const RRect& inner, const Paint& paint) {
    // QPainter strokes a ring far cheaper than it fills two outlines. Not square ones: its thin strokes leave their
    // corner pixels partly bare.
    const auto ring = ringAsStroke(outer, inner);
    if (!ring || ring->middle.isRect()) return false;
    QPainter* p = d_->current();
    p->setRenderHint(QPainter::Antialiasing, paint.isAntiAlias);
    d_->setRingPen(p, paint.color.toQColor(), ring->width);
    // No brush, so that the inside of the ring stays unpainted.
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(ring->middle.rect.toQRectF(), ring->middle.tl.x, ring->middle.tl.y, Qt::AbsoluteSize);
    return true;
}

void Canvas::drawOval(const Rect& r, const Paint& paint) {
    d_->drewAnywhere();
    QPainterPath shape;
    shape.addEllipse(r.toQRectF());
    drawShape(shape, paint, r);
}

void Canvas::drawCircle(Offset c, double radius, const Paint& paint) {
    drawOval(Rect::fromCircle(c, radius), paint);
}

void Canvas::drawArc(const Rect& oval, double startAngle, double sweepAngle, bool useCenter, const Paint& paint) {
    d_->drewAnywhere();
    Path path;
    if (useCenter) {
        path.moveTo(oval.center().dx, oval.center().dy);
        // The path already stands at the centre, so this arc is joined to it by a straight line;
        // close() adds the second edge of the slice.
        path.arcTo(oval, startAngle, sweepAngle, false);
        path.close();
    } else {
        path.addArc(oval, startAngle, sweepAngle);
    }
    drawShape(path.qpath(), paint, oval);
}

void Canvas::drawLine(Offset a, Offset b, const Paint& paint) {
    d_->drewAnywhere();
    QPainterPath shape;
    shape.moveTo(a.toQPointF());
    shape.lineTo(b.toQPointF());
    Paint stroke = paint;
    // A line has no area to fill, whatever style the paint asks for.
    stroke.style = PaintingStyle::stroke;
    drawShape(shape, stroke, Rect::fromPoints(a, b));
}

void Canvas::drawPath(const Path& path, const Paint& paint) {
    d_->drewAnywhere();
    drawShape(path.qpath(), paint, path.getBounds());
}

void Canvas::drawImage(const QImage& image, Offset offset, const Paint& paint) {
    const QSizeF s = image.deviceIndependentSize();
    // The source is in image pixels and the target in logical units: an image of 200 by 100 pixels
    // with a ratio of 2 is drawn 100 by 50.
    drawImageRect(image, Rect::fromLTWH(0, 0, image.width(), image.height()),
                  Rect::fromLTWH(offset.dx, offset.dy, s.width(), s.height()), paint);
}

void Canvas::drawImageRect(const QImage& image, const Rect& src, const Rect& dst, const Paint& paint) {
    const bool layered = paint.maskFilter || paint.colorFilter || needsPerPixelBlend(paint.blendMode);
    if (layered) {
        // The layer's paint leaves out the opacity, because the image is drawn into the layer with
        // it; here it would apply twice.
        d_->pushLayer(dst, Paint{.blendMode = paint.blendMode, .colorFilter = paint.colorFilter},
                      paint.maskFilter ? paint.maskFilter->sigma : 0);
    }
    // A plain image reaches no further than its rectangle; a layered one went through pushLayer.
    d_->drew(dst.toQRectF());
    QPainter* p = d_->current();
    // Remembered and put back by hand, as only these two need it and a full save and restore of
    // the painter costs more.
    const auto mode = p->compositionMode();
    const double opacity = p->opacity();
    p->setRenderHint(QPainter::SmoothPixmapTransform, paint.filterQuality != FilterQuality::none);
    if (!layered) {
        // In a layer the image is drawn normally, and the blend mode waits until the layer is
        // composited.
        if (auto q = qtMode(paint.blendMode)) p->setCompositionMode(*q);
    }
    p->setOpacity(opacity * paint.color.opacity());
    // An image on as many whole device pixels as it has is blended in place: the engine's own blend of a large
    // image hands its rows to other threads, whose waking costs more than the blend.
    if (!blendImageInPlace(*p, image, src.toQRectF(), dst.toQRectF()))
        p->drawImage(dst.toQRectF(), image, src.toQRectF());
    // Resets the painter the image was drawn with, so it has to come before restore(), which ends
    // a layer's painter.
    p->setOpacity(opacity);
    p->setCompositionMode(mode);
    if (layered) restore();
}

void Canvas::drawShadow(const Path& path, Color color, double elevation, bool transparentOccluder) {
    d_->drewAnywhere();
    // Nothing to cast: an element at no height, or a colour without alpha.
    if (elevation <= 0 || color.isTransparent()) return;
    const double alpha = transparentOccluder ? 0.25 : 0.3;
    // Elevation 8 with an opaque colour gives alpha int(255 * 0.3) = 76, a blur of 4 and a shift
    // of 4 downwards.
    const Paint paint{.color = color.withAlpha(int(color.alpha() * alpha)),
                      .maskFilter = MaskFilter::blur(elevation * 0.5)};
    drawPath(path.shift({0, elevation * 0.5}), paint);
}

void Canvas::blurBackdrop(const Rect& bounds, double sigmaX, double sigmaY) {
    d_->drewAnywhere();
    QImage* target = d_->currentImage();
    // The backdrop can be read only from an image, so on another device nothing happens.
    if (!target) return;
    QPainter* p = d_->current();
    const QRect r = d_->layerRect(bounds);
    if (r.isEmpty()) return;
    const double scale = std::sqrt(std::abs(p->deviceTransform().determinant()));
    // A separate copy, since the blur needs the untouched pixels while the target is the one being
    // painted on.
    QImage region = target->copy(r);
    blurImage(region, sigmaX * scale, sigmaY * scale);
    const qreal dpr = target->devicePixelRatio();
    region.setDevicePixelRatio(dpr);
    p->save();
    p->setTransform(QTransform());
    // The blurred copy replaces the sharp pixels; drawn over them, translucent areas would show
    // both.
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->drawImage(QPointF(r.topLeft()) / dpr, region);
    p->restore();
}

QPainterPath Canvas::rrectPath(const RRect& rr) {
    QPainterPath path;
    addRRectTo(path, rr);
    return path;
}

void Canvas::addRRectTo(QPainterPath& path, const RRect& rr) {
    // Quarter ellipses as the single cubic that QPainterPath::arcTo yields for them, without its angle arithmetic.
    constexpr double k = 0.5522847498;
    // Scaled radii keep neighbouring corners from overlapping on a short side.
    const RRect s = rr.scaledRadii();
    const double l = s.rect.left, t = s.rect.top, r = s.rect.right, b = s.rect.bottom;
    // Starts where the top left corner ends and runs clockwise. A corner without radius becomes a
    // line to the corner point itself.
    path.moveTo(l + (s.tl.isZero() ? 0 : s.tl.x), t);
    if (s.tr.isZero()) {
        path.lineTo(r, t);
    } else {
        const double x = s.tr.x, y = s.tr.y;
        path.lineTo(r - x, t);
        // The control points lie k times the radius from the ends of the curve, along the edges:
        // for a radius of 10, about 5.5 pixels.
        path.cubicTo(r - x + k * x, t, r, t + y - k * y, r, t + y);
    }
    if (s.br.isZero()) {
        path.lineTo(r, b);
    } else {
        const double x = s.br.x, y = s.br.y;
        path.lineTo(r, b - y);
        path.cubicTo(r, b - y + k * y, r - x + k * x, b, r - x, b);
    }
    if (s.bl.isZero()) {
        path.lineTo(l, b);
    } else {
        const double x = s.bl.x, y = s.bl.y;
        path.lineTo(l + x, b);
        path.cubicTo(l + x - k * x, b, l, b - y + k * y, l, b - y);
    }
    if (s.tl.isZero()) {
        path.lineTo(l, t);
    } else {
        const double x = s.tl.x, y = s.tl.y;
        path.lineTo(l, t + y);
        path.cubicTo(l, t + y - k * y, l + x - k * x, t, l + x, t);
    }
    path.closeSubpath();
}

void Canvas::drawShape(const QPainterPath& shape, const Paint& paint, Rect bounds) {
    const double sigma = paint.maskFilter ? paint.maskFilter->sigma : 0;
    const bool layered = sigma > 0 || paint.colorFilter || needsPerPixelBlend(paint.blendMode);
    if (layered) {
        // Room for what reaches past the shape: three sigmas of blur and the stroke. Sigma 4 and
        // width 2 give 14 on each side.
        const double pad = 3 * sigma + paint.strokeWidth;
        // A shadow's fill: blurred once while it stays the same.
        const bool keepable = sigma > 0 && !d_->boundsOnly && paint.style == PaintingStyle::fill && !paint.shader &&
                              !paint.colorFilter && paint.blendMode == BlendMode::srcOver;
        std::optional<KeptBlurKey> keep;
        // A hit has been drawn completely. On a miss `keep` holds the key for the layer opened
        // next.
        if (keepable && d_->drawKeptBlur(shape, paint, bounds.inflate(pad), sigma, keep)) return;
        // The layer's paint takes the blend mode and filter but not the colour, which the shape
        // itself is painted with.
        d_->pushLayer(bounds.inflate(pad), Paint{.blendMode = paint.blendMode, .colorFilter = paint.colorFilter},
                      sigma);
        // Attached to the level just pushed; it stays empty for fills that are not to be kept.
        d_->stack.back().keep = std::move(keep);
    }
    QPainter* p = d_->current();
    const auto mode = p->compositionMode();
    if (!layered) {
        if (auto q = qtMode(paint.blendMode)) p->setCompositionMode(*q);
    }
    p->setRenderHint(QPainter::Antialiasing, paint.isAntiAlias);
    // The shader is fitted to the shape's own bounds, not to the padded ones, so a blur does not
    // stretch a gradient.
    const QBrush brush = paint.shader ? paint.shader->brush(bounds) : QBrush(paint.color.toQColor());
    if (paint.style == PaintingStyle::fill) {
        p->fillPath(shape, brush);
    } else {
        QPen pen(brush, paint.strokeWidth);
        // Width 0 means a hairline: a cosmetic pen stays one pixel wide at any scale.
        pen.setCosmetic(paint.strokeWidth == 0);
        pen.setCapStyle(paint.strokeCap == StrokeCap::butt    ? Qt::FlatCap
                        : paint.strokeCap == StrokeCap::round ? Qt::RoundCap
                                                              : Qt::SquareCap);
        pen.setJoinStyle(paint.strokeJoin == StrokeJoin::miter   ? Qt::MiterJoin
                         : paint.strokeJoin == StrokeJoin::round ? Qt::RoundJoin
                                                                 : Qt::BevelJoin);
        pen.setMiterLimit(paint.strokeMiterLimit);
        // Qt's own stroke of a long path costs about the square of its length.
        const bool isLong = !paint.shader && shape.elementCount() >= kLongStrokeElements;
        // strokeByCoverage() may decline by returning false, and Qt's stroke then does the work.
        if (!isLong || !strokeByCoverage(*p, shape, pen, paint.color.toQColor())) p->strokePath(shape, pen);
    }
    // Put back on the painter that was used, before restore() ends it in the layered case.
    p->setCompositionMode(mode);
    if (layered) restore();
}

} // namespace kit
