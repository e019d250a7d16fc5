/*
 * Defines the small value types used for layout and painting: colours, points, sizes, rectangles,
 * rounded rectangles, insets, alignments and transforms. They are plain data compared field by
 * field, with conversions to and from the matching Qt types for some of them. Rectangles are
 * stored as edges and are not normalised by most operations, so an empty result can have its edges
 * crossed; isEmpty recognises that state. Insets and alignments take a text direction only in
 * their directional factories and hold plain left and right values afterwards.
 */
#pragma once

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QColor>
#include <QtGui/QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace kit {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum class TextDirection { ltr, rtl };
enum class Axis { horizontal, vertical };
enum class VerticalDirection { up, down };
enum class Clip { none, hardEdge, antiAlias, antiAliasWithSaveLayer };

inline Axis flipAxis(Axis a) {
    return a == Axis::horizontal ? Axis::vertical : Axis::horizontal;
}

// 32-bit ARGB, as the toolkit writes colours: Color(0xFF2196F3).
struct Color {
    // Alpha sits in the top byte, then red, green and blue. The default 0 is fully transparent
    // black.
    uint32_t value = 0;

    constexpr Color() = default;
    // Explicit, so that a plain integer does not turn into a colour unnoticed.
    constexpr explicit Color(uint32_t argb)
        : value(argb) {}
    // Channels are masked, not clamped: 256 becomes 0 and -1 becomes 255. Callers must bring
    // values into 0..255 first.
    static constexpr Color fromARGB(int a, int r, int g, int b) {
        return Color((uint32_t(a & 0xff) << 24) | (uint32_t(r & 0xff) << 16) | (uint32_t(g & 0xff) << 8) |
                     uint32_t(b & 0xff));
    }
    // Opacity is clamped before it is scaled, so it cannot wrap in the mask of fromARGB. An
    // opacity of 0.5 gives 127.5, which rounds to alpha 128.
    static Color fromRGBO(int r, int g, int b, double opacity) {
        return fromARGB(int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255)), r, g, b);
    }
    constexpr int alpha() const { return int(value >> 24); }
    constexpr int red() const { return int((value >> 16) & 0xff); }
    constexpr int green() const { return int((value >> 8) & 0xff); }
    constexpr int blue() const { return int(value & 0xff); }
    constexpr double opacity() const { return alpha() / 255.0; }
    constexpr Color withAlpha(int a) const { return fromARGB(a, red(), green(), blue()); }
    // Replaces the present alpha and does not multiply with it: applying 0.5 twice still leaves
    // alpha 128.
    Color withOpacity(double o) const { return withAlpha(int(std::lround(std::clamp(o, 0.0, 1.0) * 255))); }
    constexpr bool isTransparent() const { return alpha() == 0; }
    // QRgb uses the same byte order, alpha first, so the value passes both ways without shuffling
    // channels.
    QColor toQColor() const { return QColor::fromRgba(value); }
    static Color fromQColor(const QColor& c) { return Color(uint32_t(c.rgba())); }
    // Blends the four channels separately and without premultiplying, so the colour of a fully
    // transparent end still shows up in the steps between.
    static Color lerp(Color a, Color b, double t);
    // Relative luminance (0 black .. 1 white) of the sRGB colour, ignoring alpha.
    double computeLuminance() const;
    constexpr bool operator==(const Color&) const = default;
};

namespace Colors {
inline constexpr Color transparent{0x00000000};
inline constexpr Color black{0xFF000000};
inline constexpr Color white{0xFFFFFFFF};
inline constexpr Color red{0xFFF44336};
inline constexpr Color green{0xFF4CAF50};
inline constexpr Color blue{0xFF2196F3};
inline constexpr Color grey{0xFF9E9E9E};
inline constexpr Color yellow{0xFFFFEB3B};
inline constexpr Color orange{0xFFFF9800};
} // namespace Colors

// Serves both as a position and as a displacement, which is why it can be added, negated and
// scaled.
struct Offset {
    double dx = 0;
    double dy = 0;

    static constexpr Offset zero() { return {}; }
    constexpr Offset operator+(Offset o) const { return {dx + o.dx, dy + o.dy}; }
    constexpr Offset operator-(Offset o) const { return {dx - o.dx, dy - o.dy}; }
    constexpr Offset operator-() const { return {-dx, -dy}; }
    constexpr Offset operator*(double s) const { return {dx * s, dy * s}; }
    constexpr Offset operator/(double s) const { return {dx / s, dy / s}; }
    Offset& operator+=(Offset o) { return *this = *this + o; }
    // hypot avoids the overflow that squaring very large components could cause.
    double distance() const { return std::hypot(dx, dy); }
    QPointF toQPointF() const { return {dx, dy}; }
    static Offset fromQPointF(QPointF p) { return {p.x(), p.y()}; }
    // Exact comparison with no tolerance, so two offsets reached by different arithmetic may
    // differ in the last bits.
    constexpr bool operator==(const Offset&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    static constexpr Size zero() { return {}; }
    static constexpr Size square(double d) { return {d, d}; }
    static constexpr Size infinite() { return {kInfinity, kInfinity}; }
    // A negative extent counts as empty too, such as the result of deflating a size by more than
    // it holds.
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    bool isFinite() const { return std::isfinite(width) && std::isfinite(height); }
    constexpr double shortestSide() const { return std::min(width, height); }
    constexpr double longestSide() const { return std::max(width, height); }
    // Left and top edges are inside, right and bottom are not, so a point on the border between
    // two adjoining boxes belongs to one of them.
    constexpr bool contains(Offset p) const { return p.dx >= 0 && p.dx < width && p.dy >= 0 && p.dy < height; }
    // The origin is the box's top-left corner; without it the centre is relative to the box
    // itself.
    constexpr Offset center(Offset origin = {}) const { return {origin.dx + width / 2, origin.dy + height / 2}; }
    constexpr Offset asOffset() const { return {width, height}; }
    constexpr Size flipped() const { return {height, width}; }
    constexpr Size operator*(double s) const { return {width * s, height * s}; }
    QSizeF toQSizeF() const { return {width, height}; }
    constexpr bool operator==(const Size&) const = default;
};

// A size's extent along an axis, and across it.
constexpr double mainOf(Axis a, Size s) {
    // For a 30 by 20 size the horizontal axis gives 30 here and 20 from crossOf; the vertical axis
    // swaps them.
    return a == Axis::horizontal ? s.width : s.height;
}
constexpr double crossOf(Axis a, Size s) {
    return a == Axis::horizontal ? s.height : s.width;
}

// Holds edges, not origin and size, so moving one edge leaves the other three in place. The edges
// are kept as given: right may be less than left, and width() is then negative.
struct Rect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr Rect fromLTRB(double l, double t, double r, double b) { return {l, t, r, b}; }
    static constexpr Rect fromLTWH(double l, double t, double w, double h) { return {l, t, l + w, t + h}; }
    static constexpr Rect fromOffsetSize(Offset o, Size s) { return fromLTWH(o.dx, o.dy, s.width, s.height); }
    static constexpr Rect fromCenter(Offset c, double w, double h) {
        return {c.dx - w / 2, c.dy - h / 2, c.dx + w / 2, c.dy + h / 2};
    }
    static constexpr Rect fromCircle(Offset c, double r) { return {c.dx - r, c.dy - r, c.dx + r, c.dy + r}; }
    // Sorts the coordinates, so any two opposite corners work in either order, and the result has
    // no negative extent.
    static constexpr Rect fromPoints(Offset a, Offset b) {
        return {std::min(a.dx, b.dx), std::min(a.dy, b.dy), std::max(a.dx, b.dx), std::max(a.dy, b.dy)};
    }
    static Rect fromQRectF(const QRectF& r) { return fromLTWH(r.x(), r.y(), r.width(), r.height()); }

    constexpr double width() const { return right - left; }
    constexpr double height() const { return bottom - top; }
    constexpr Size size() const { return {width(), height()}; }
    constexpr Offset topLeft() const { return {left, top}; }
    constexpr Offset topRight() const { return {right, top}; }
    constexpr Offset bottomLeft() const { return {left, bottom}; }
    constexpr Offset bottomRight() const { return {right, bottom}; }
    constexpr Offset center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr double shortestSide() const { return std::min(width(), height()); }
    // Crossed edges count as empty, which makes this the test to use after intersect or deflate.
    constexpr bool isEmpty() const { return left >= right || top >= bottom; }
    // Half-open like Size::contains, so an empty rectangle contains no point.
    constexpr bool contains(Offset p) const { return p.dx >= left && p.dx < right && p.dy >= top && p.dy < bottom; }
    constexpr Rect shift(Offset o) const { return {left + o.dx, top + o.dy, right + o.dx, bottom + o.dy}; }
    constexpr Rect inflate(double d) const { return {left - d, top - d, right + d, bottom + d}; }
    // Does not stop at the middle: a 10-wide rectangle deflated by 6 has width -2. RRect::deflate
    // clamps its inner rectangle for this reason.
    constexpr Rect deflate(double d) const { return inflate(-d); }
    // Rectangles that do not meet give crossed edges: 0..10 and 20..30 yield left 20 and right 10.
    // Check isEmpty before using the size.
    constexpr Rect intersect(const Rect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    // Empty rectangles are not skipped: joining a default Rect with one spanning 50..60 gives
    // 0..60, because the zero edges take part. Start an accumulation from the first real
    // rectangle.
    constexpr Rect expandToInclude(const Rect& o) const {
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    // The comparisons are strict, so rectangles that merely share an edge do not overlap.
    constexpr bool overlaps(const Rect& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    QRectF toQRectF() const { return {left, top, width(), height()}; }
    constexpr bool operator==(const Rect&) const = default;
};

struct Radius {
    double x = 0;
    double y = 0;

    static constexpr Radius circular(double r) { return {r, r}; }
    static constexpr Radius elliptical(double x, double y) { return {x, y}; }
    static constexpr Radius zero() { return {}; }
    // An ellipse needs both axes, so a corner with either one at 0 or below counts as square.
    constexpr bool isZero() const { return x <= 0 || y <= 0; }
    // Negative radii become 0, so that scaledRadii does not let them offset a neighbouring corner
    // in its sums.
    constexpr Radius clamped() const { return {std::max(0.0, x), std::max(0.0, y)}; }
    constexpr Radius operator*(double s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Radius&) const = default;
};

// A rectangle with four independently rounded corners.
struct RRect {
    Rect rect{};
    // The order runs clockwise from the top left. Brace initialisers here and in Geometry.cpp
    // depend on it, so moving a field would silently swap corners.
    Radius tl, tr, br, bl{};

    static constexpr RRect fromRectAndRadius(const Rect& r, Radius rad) { return {r, rad, rad, rad, rad}; }
    static constexpr RRect fromRectAndCorners(const Rect& r, Radius topLeft = {}, Radius topRight = {},
                                              Radius bottomRight = {}, Radius bottomLeft = {}) {
        return {r, topLeft, topRight, bottomRight, bottomLeft};
    }
    // Looks at the radii as stored, not at the scaled ones.
    constexpr bool isRect() const { return tl.isZero() && tr.isZero() && br.isZero() && bl.isZero(); }
    // Radii scaled down together so that adjacent corners never overlap.
    RRect scaledRadii() const;
    RRect deflate(double d) const;
    // Radii grow along with the box, so a square corner inflated by 5 gets a radius of 5.
    RRect inflate(double d) const { return deflate(-d); }
    RRect shift(Offset o) const { return {rect.shift(o), tl, tr, br, bl}; }
    // Tests the rounded shape, so a point in the box but beyond a corner's curve is not contained.
    bool contains(Offset p) const;
    constexpr Rect outerRect() const { return rect; }
    constexpr bool operator==(const RRect&) const = default;
};

// Distances inwards from the four sides, unlike Rect, whose fields of the same names are
// coordinates.
struct EdgeInsets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
    static constexpr EdgeInsets zero() { return {}; }
    static constexpr EdgeInsets fromLTRB(double l, double t, double r, double b) { return {l, t, r, b}; }
    // Each value is applied to both sides of its axis: symmetric(8, 4) takes 16 from the width and
    // 8 from the height.
    static constexpr EdgeInsets symmetric(double horizontal = 0, double vertical = 0) {
        return {horizontal, vertical, horizontal, vertical};
    }
    static constexpr EdgeInsets only(double l = 0, double t = 0, double r = 0, double b = 0) { return {l, t, r, b}; }
    // Start/end sides resolved by the text direction.
    static constexpr EdgeInsets directional(TextDirection d, double start, double top, double end, double bottom) {
        // With start 8 and end 16, left-to-right text gives left 8 and right 16, and right-to-left
        // gives left 16 and right 8.
        return d == TextDirection::ltr ? EdgeInsets{start, top, end, bottom} : EdgeInsets{end, top, start, bottom};
    }
    constexpr double horizontal() const { return left + right; }
    constexpr double vertical() const { return top + bottom; }
    constexpr Offset topLeft() const { return {left, top}; }
    // The smallest size that holds the insets with nothing left between them.
    constexpr Size collapsedSize() const { return {horizontal(), vertical()}; }
    constexpr Rect deflateRect(const Rect& r) const {
        // The edges may cross: insets of 8 on both sides of a 10-wide rectangle leave a width of
        // -6.
        return {r.left + left, r.top + top, r.right - right, r.bottom - bottom};
    }
    constexpr Rect inflateRect(const Rect& r) const {
        return {r.left - left, r.top - top, r.right + right, r.bottom + bottom};
    }
    // Not clamped at 0 either, so insets larger than the size give negative extents, which
    // Size::isEmpty reports.
    constexpr Size deflateSize(Size s) const { return {s.width - horizontal(), s.height - vertical()}; }
    constexpr EdgeInsets operator+(const EdgeInsets& o) const {
        return {left + o.left, top + o.top, right + o.right, bottom + o.bottom};
    }
    constexpr EdgeInsets operator*(double s) const { return {left * s, top * s, right * s, bottom * s}; }
    constexpr bool operator==(const EdgeInsets&) const = default;
};

// x and y in [-1, 1] across a box; any other value lies outside it.
struct Alignment {
    // -1 is the left or top edge, 0 the centre and 1 the right or bottom edge.
    double x = 0;
    double y = 0;

    static constexpr Alignment topLeft() { return {-1, -1}; }
    static constexpr Alignment topCenter() { return {0, -1}; }
    static constexpr Alignment topRight() { return {1, -1}; }
    static constexpr Alignment centerLeft() { return {-1, 0}; }
    static constexpr Alignment center() { return {0, 0}; }
    static constexpr Alignment centerRight() { return {1, 0}; }
    static constexpr Alignment bottomLeft() { return {-1, 1}; }
    static constexpr Alignment bottomCenter() { return {0, 1}; }
    static constexpr Alignment bottomRight() { return {1, 1}; }
    // Start/end alignment: x is mirrored under right-to-left text.
    static constexpr Alignment directional(double start, double y, TextDirection d) {
        return {d == TextDirection::ltr ? start : -start, y};
    }

    // Where a child of size `inner` goes inside a box of size `outer`.
    constexpr Offset alongOffset(Offset other) const {
        // Takes the free space, half of it plus x times half. A 40-wide child in a 100-wide box
        // has 60 free: x = -1 gives 0, x = 0 gives 30, x = 1 gives 60.
        return {other.dx / 2 + x * other.dx / 2, other.dy / 2 + y * other.dy / 2};
    }
    // A child larger than its box has negative free space and sticks out: 140 in 100, centred,
    // starts at -20.
    constexpr Offset inscribe(Size outer, Size inner) const {
        return alongOffset({outer.width - inner.width, outer.height - inner.height});
    }
    constexpr Offset withinRect(const Rect& r) const {
        // Maps -1..1 to a fraction 0..1 of the extent: x = 0.5 is three quarters of the way
        // across.
        return {r.left + (x + 1) / 2 * r.width(), r.top + (y + 1) / 2 * r.height()};
    }
    constexpr Offset alongSize(Size s) const { return {(x + 1) / 2 * s.width, (y + 1) / 2 * s.height}; }
    constexpr bool operator==(const Alignment&) const = default;
};

// A 4x4 column-major matrix; the toolkit uses it for 2-D transforms (with perspective allowed).
class Matrix4 {
public:
    // Starts as the identity, which the builders rely on when they set only the entries that
    // differ. Four values make up a column, so the translation sits at indices 12 to 14.
    std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 identity() { return {}; }
    static Matrix4 translationValues(double x, double y, double z = 0);
    static Matrix4 diagonal3Values(double x, double y, double z = 1);
    static Matrix4 rotationZ(double radians);
    static Matrix4 skew(double alpha, double beta);

    // Hides the storage order: at(0, 3), the x translation, is m[12]. Indices are not checked and
    // must lie in 0..3.
    double& at(int row, int col) { return m[size_t(col * 4 + row)]; }
    double at(int row, int col) const { return m[size_t(col * 4 + row)]; }
    Matrix4 operator*(const Matrix4& o) const;
    // This and the next two change the matrix in place and return it for chaining; the last call
    // made is the first to act on a point.
    Matrix4& translate(double x, double y, double z = 0);
    Matrix4& scale(double x, double y, double z = 1);
    Matrix4& rotateZ(double radians);
    // Exact comparison: a rotation by a full turn leaves a tiny sine behind and is not reported as
    // identity.
    bool isIdentity() const { return *this == Matrix4(); }
    // Empty when the matrix cannot be inverted, so callers must check before mapping points back.
    std::optional<Matrix4> inverted() const;
    Offset transformPoint(Offset p) const;
    // Gives the upright box around the transformed corners, which under rotation is larger than
    // the shape itself.
    Rect transformRect(const Rect& r) const;
    QTransform toQTransform() const;
    static Matrix4 fromQTransform(const QTransform& t);
    bool operator==(const Matrix4&) const = default;
};

} // namespace kit
