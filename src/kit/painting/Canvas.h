#pragma once

#include "kit/painting/Geometry.h"

#include <QtGui/QBrush>
#include <QtGui/QImage>
#include <QtGui/QPainterPath>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace kit {

// The toolkit's 29 blend modes, in its order.
enum class BlendMode {
    clear,
    src,
    dst,
    srcOver,
    dstOver,
    srcIn,
    dstIn,
    srcOut,
    dstOut,
    srcATop,
    dstATop,
    xor_,
    plus,
    modulate,
    screen,
    overlay,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    hardLight,
    softLight,
    difference,
    exclusion,
    multiply,
    hue,
    saturation,
    color,
    luminosity
};
// True where QPainter has no composition mode of its own and the canvas blends pixel by pixel.
bool needsPerPixelBlend(BlendMode mode);
// Blends one premultiplied ARGB pixel onto another.
uint32_t blendPixel(BlendMode mode, uint32_t src, uint32_t dst);

enum class PaintingStyle { fill, stroke };
enum class StrokeCap { butt, round, square };
enum class StrokeJoin { miter, round, bevel };
enum class FilterQuality { none, low, medium, high };
enum class TileMode { clamp, repeated, mirror, decal };
enum class ClipOp { intersect, difference };
enum class PathFillType { nonZero, evenOdd };
enum class PathOperation { difference, intersect, union_, xor_, reverseDifference };

// A colour filter: a colour blended with a mode, or a 5x4 matrix over RGBA (the last column in 0..255).
struct ColorFilter {
    std::optional<Color> color{};
    BlendMode mode = BlendMode::srcIn;
    std::optional<std::array<double, 20>> matrix{};

    static ColorFilter modeFilter(Color c, BlendMode m) { return {c, m, std::nullopt}; }
    static ColorFilter matrixFilter(const std::array<double, 20>& m) { return {std::nullopt, BlendMode::srcOver, m}; }
    // Applies the filter in place to a premultiplied ARGB32 image.
    void apply(QImage& image) const;
    bool operator==(const ColorFilter&) const = default;
};

// Gaussian blur in device pixels, done as three box passes.
void blurImage(QImage& image, double sigmaX, double sigmaY);
// Forgets the blurred fills (shadows) that this thread's canvases keep to draw again.
void clearKeptBlurs();
// The toolkit's mapping from a shadow's blur radius to a Gaussian sigma.
inline double convertRadiusToSigma(double radius) {
    return radius > 0 ? radius * 0.57735 + 0.5 : 0;
}

class Gradient {
public:
    std::vector<Color> colors{};
    std::vector<double> stops{};
    TileMode tileMode = TileMode::clamp;

    virtual ~Gradient() = default;
    virtual QBrush brush(const Rect& bounds) const = 0;

protected:
    Gradient(std::vector<Color> c, std::vector<double> s, TileMode t)
        : colors(std::move(c))
        , stops(std::move(s))
        , tileMode(t) {}
    void fillStops(QGradient& g) const;
};

class LinearGradient : public Gradient {
public:
    struct Props {
        Alignment begin = Alignment::centerLeft();
        Alignment end = Alignment::centerRight();
        std::vector<Color> colors{};
        std::vector<double> stops{};
        TileMode tileMode = TileMode::clamp;
    };
    explicit LinearGradient(Props p);
    Alignment begin, end{};
    QBrush brush(const Rect& bounds) const override;
};

class RadialGradient : public Gradient {
public:
    struct Props {
        Alignment center = Alignment::center();
        double radius = 0.5; // a fraction of the shortest side
        std::vector<Color> colors{};
        std::vector<double> stops{};
        TileMode tileMode = TileMode::clamp;
        std::optional<Alignment> focal{};
        double focalRadius = 0;
    };
    explicit RadialGradient(Props p);
    Alignment center{};
    double radius{};
    std::optional<Alignment> focal{};
    double focalRadius{};
    QBrush brush(const Rect& bounds) const override;
};

class SweepGradient : public Gradient {
public:
    struct Props {
        Alignment center = Alignment::center();
        double startAngle = 0;
        double endAngle = 2 * M_PI;
        std::vector<Color> colors{};
        std::vector<double> stops{};
        TileMode tileMode = TileMode::clamp;
    };
    explicit SweepGradient(Props p);
    Alignment center{};
    double startAngle, endAngle{};
    QBrush brush(const Rect& bounds) const override;
};

using GradientRef = std::shared_ptr<const Gradient>;
template <class G> GradientRef makeGradient(typename G::Props p) {
    return std::make_shared<const G>(std::move(p));
}

struct MaskFilter {
    double sigma = 0; // normal blur
    static MaskFilter blur(double sigma) { return {sigma}; }
    bool operator==(const MaskFilter&) const = default;
};

struct Paint {
    Color color = Colors::black;
    PaintingStyle style = PaintingStyle::fill;
    double strokeWidth = 0;
    StrokeCap strokeCap = StrokeCap::butt;
    StrokeJoin strokeJoin = StrokeJoin::miter;
    double strokeMiterLimit = 4;
    bool isAntiAlias = true;
    BlendMode blendMode = BlendMode::srcOver;
    GradientRef shader{};
    std::optional<MaskFilter> maskFilter{};
    std::optional<ColorFilter> colorFilter{};
    FilterQuality filterQuality = FilterQuality::low;
    bool operator==(const Paint&) const = default;
};

class Path {
public:
    PathFillType fillType = PathFillType::nonZero;

    void moveTo(double x, double y) { p_.moveTo(x, y); }
    void relativeMoveTo(double dx, double dy) { p_.moveTo(p_.currentPosition() + QPointF(dx, dy)); }
    void lineTo(double x, double y) { p_.lineTo(x, y); }
    void relativeLineTo(double dx, double dy) { p_.lineTo(p_.currentPosition() + QPointF(dx, dy)); }
    void quadraticBezierTo(double x1, double y1, double x2, double y2) { p_.quadTo(x1, y1, x2, y2); }
    void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
        p_.cubicTo(x1, y1, x2, y2, x3, y3);
    }
    // Angles in radians, clockwise from the positive x axis as the screen shows them.
    void arcTo(const Rect& oval, double startAngle, double sweepAngle, bool forceMoveTo);
    void addArc(const Rect& oval, double startAngle, double sweepAngle);
    void addRect(const Rect& r) { p_.addRect(r.toQRectF()); }
    void addOval(const Rect& r) { p_.addEllipse(r.toQRectF()); }
    void addRRect(const RRect& r);
    void addPolygon(const std::vector<Offset>& points, bool close);
    void addPath(const Path& other, Offset offset = {});
    void close() { p_.closeSubpath(); }
    void reset() { p_.clear(); }
    bool contains(Offset p) const;
    Rect getBounds() const { return Rect::fromQRectF(p_.boundingRect()); }
    Path shift(Offset o) const;
    Path transform(const Matrix4& m) const;
    static Path combine(PathOperation op, const Path& a, const Path& b);
    QPainterPath qpath() const;

private:
    QPainterPath p_{};
};

// A fill that QPainter's own shapes draw as they are: one colour, no shader, filter or blend of ours.
bool isPlainFill(const Paint& paint);

// Drawing commands over a QPainter. Layers (opacity, colour filters, blend modes Qt lacks, blurs) are painted
// into an offscreen image in device pixels and composited on restore.
class Canvas {
public:
    // The painter's device should be a premultiplied ARGB32 QImage for per-pixel blends and backdrop blur;
    // on other devices those fall back to plain source-over.
    // `boundsOnly`: the painter only gathers the bounds of what is drawn, so filled boxes go to it as their
    // rectangles, without building their outlines.
    explicit Canvas(QPainter* painter, bool boundsOnly = false);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The painter to draw with directly (text does); the drawn extent is then unknown.
    QPainter* painter() const;
    // The painter, for drawing directly within `reach` (local coordinates) alone: the drawn extent grows by it
    // rather than being lost.
    QPainter* painterWithin(const Rect& reach);
    QTransform deviceTransform() const;
    // From now on, gather the device bounds of what is drawn on the base painter: drawnExtent() gives them, or
    // none once something was drawn whose reach the canvas does not know (anything but plain filled rectangles
    // and plain images, or drawing through painter()).
    void trackDrawnExtent();
    std::optional<QRectF> drawnExtent() const;
    // False while an offscreen layer is open: painter() then draws into the layer's image.
    bool drawsOnBase() const;
    // Whether the canvas only gathers the bounds of what is drawn: a costly painter may then draw just the boxes
    // it stays within.
    bool boundsOnly() const;
    // For a bounds-only canvas: plain filled boxes drawn on the base painter add their device rectangles (inside
    // the clip) to `bounds` straight away, as the painter's bounds-gathering engine would.
    void gatherBoundsInto(QRectF* bounds);
    void save();
    void saveLayer(std::optional<Rect> bounds, const Paint& paint);
    void restore();
    int getSaveCount() const;
    void restoreToCount(int count);

    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double radians);
    void skew(double sx, double sy);
    void transform(const Matrix4& m);
    Matrix4 getTransform() const;

    void clipRect(const Rect& r, ClipOp op = ClipOp::intersect, bool doAntiAlias = true);
    void clipRRect(const RRect& r, bool doAntiAlias = true);
    void clipPath(const Path& p, bool doAntiAlias = true);
    // The clip's bounds in the current local coordinates.
    Rect getLocalClipBounds() const;

    void drawColor(Color c, BlendMode mode);
    void drawPaint(const Paint& paint);
    void drawRect(const Rect& r, const Paint& paint);
    // As drawRect with a plain fill of `color`: the coloured box, drawn for most boxes of a page.
    void fillRect(const Rect& r, Color color);
    void drawRRect(const RRect& r, const Paint& paint);
    void drawDRRect(const RRect& outer, const RRect& inner, const Paint& paint);
    // Fills the middle of the ring between `outer` and `inner` with `fill` and paints the ring with `ring`, where
    // the ring is one even stroke around rounded corners: both from one outline. False, drawing nothing, elsewhere.
    bool drawFilledRing(const RRect& outer, const RRect& inner, const Paint& fill, const Paint& ring);
    void drawOval(const Rect& r, const Paint& paint);
    void drawCircle(Offset c, double radius, const Paint& paint);
    void drawArc(const Rect& oval, double startAngle, double sweepAngle, bool useCenter, const Paint& paint);
    void drawLine(Offset a, Offset b, const Paint& paint);
    void drawPath(const Path& path, const Paint& paint);
    void drawImage(const QImage& image, Offset offset, const Paint& paint);
    void drawImageRect(const QImage& image, const Rect& src, const Rect& dst, const Paint& paint);
    // A material shadow under `path` for the given elevation.
    void drawShadow(const Path& path, Color color, double elevation, bool transparentOccluder);
    // Blurs what is already painted under `bounds` (clipped to the current clip).
    void blurBackdrop(const Rect& bounds, double sigmaX, double sigmaY);

    // A ring between two rounded rectangles that is one stroke of `width` along `middle`, where it is one.
    struct RingStroke {
        RRect middle;
        double width = 0;
    };
    static std::optional<RingStroke> ringAsStroke(const RRect& outer, const RRect& inner);
    // As drawFilledRing above, with the ring between `outer` and its inner edge already found to be `stroke`.
    bool drawFilledRing(const RRect& outer, const RingStroke& stroke, const Paint& fill, const Paint& ring);

    static QPainterPath rrectPath(const RRect& r);
    // Appends the outline of `r` to `path` as a closed subpath.
    static void addRRectTo(QPainterPath& path, const RRect& r);

private:
    struct Impl;
    void drawShape(const QPainterPath& shape, const Paint& paint, Rect bounds);
    // Draws the ring between two rounded rectangles as one stroke where its shape allows; false where not.
    bool strokeRing(const RRect& outer, const RRect& inner, const Paint& paint);
    std::unique_ptr<Impl> d_{};
};

} // namespace kit
