/*
 * Implements the heavier work behind the geometry types: colour blending and luminance,
 * rounded-rectangle corners, and 4x4 transform arithmetic. Hit-testing a rounded rectangle goes
 * through scaledRadii, so it sees corners already shrunk to fit the box. The matrix builders start
 * from the identity that a default Matrix4 holds, and a product applies its right-hand matrix to a
 * point first. Rectangles are transformed through their four corners, and the QTransform
 * conversions leave out the z row and column.
 */
#include "kit/painting/Geometry.h"

namespace kit {

double Color::computeLuminance() const {
    // Undoes the sRGB transfer curve, since the weights below hold only for linear light. Channel
    // 10 gives c = 0.0392 and takes the straight segment, about 0.0030.
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red()) + 0.7152 * linear(green()) + 0.0722 * linear(blue());
}

namespace {

// std::lround (halves away from zero) for channel values, inline: the library call costs more than the blend, and
// an animation frame blends thousands of colours.
int roundChannel(double x) {
    // Rounds the magnitude and restores the sign afterwards: -2.5 becomes 2.5, then 3, then -3.
    const double magnitude = std::fabs(x);
    long long whole = static_cast<long long>(magnitude);
    if (magnitude - double(whole) >= 0.5) ++whole;
    return int(x < 0 ? -whole : whole);
}

} // namespace

// Expects t in 0..1: fromARGB keeps the low 8 bits, so going from 0 to 200 at t = 2 gives 400,
// stored as 144.
Color Color::lerp(Color a, Color b, double t) {
    // Equal channels (most often alpha) need no rounding.
    auto mix = [t](int x, int y) { return x == y ? x : roundChannel(x + (y - x) * t); };
    return fromARGB(mix(a.alpha(), b.alpha()), mix(a.red(), b.red()), mix(a.green(), b.green()),
                    mix(a.blue(), b.blue()));
}

RRect RRect::scaledRadii() const {
    RRect r{rect, tl.clamped(), tr.clamped(), br.clamped(), bl.clamped()};
    double scale = 1;
    // One scale serves all corners and both axes, so the tightest side decides and corner shapes
    // keep their proportions. Two 80-wide radii on a 100-wide top give 100 / 160 = 0.625, or 50
    // each.
    auto limit = [&scale](double sum, double side) {
        if (sum > side && sum > 0) scale = std::min(scale, side / sum);
    };
    limit(r.tl.x + r.tr.x, rect.width());
    limit(r.bl.x + r.br.x, rect.width());
    limit(r.tl.y + r.bl.y, rect.height());
    limit(r.tr.y + r.br.y, rect.height());
    if (scale < 1) {
        r.tl = r.tl * scale;
        r.tr = r.tr * scale;
        r.br = r.br * scale;
        r.bl = r.bl * scale;
    }
    return r;
}

RRect RRect::deflate(double d) const {
    auto shrink = [d](Radius r) { return Radius{std::max(0.0, r.x - d), std::max(0.0, r.y - d)}; };
    Rect inner = rect.deflate(d);
    // Deflating past the middle would cross the edges. A 10-wide box from 0 deflated by 8 gets
    // left 8 and right 2, and right is then raised to 8, leaving zero width.
    inner.right = std::max(inner.left, inner.right);
    inner.bottom = std::max(inner.top, inner.bottom);
    return {inner, shrink(tl), shrink(tr), shrink(br), shrink(bl)};
}

bool RRect::contains(Offset p) const {
    if (!rect.contains(p)) return false;
    const RRect s = scaledRadii();
    // Measures p against the corner's ellipse in units of its radii. With radius 10 at the origin,
    // (1, 1) gives 0.81 + 0.81 = 1.62 and lies outside; (5, 5) gives 0.5 and lies inside.
    auto outside = [&p](double cx, double cy, Radius r) {
        if (r.isZero()) return false;
        const double nx = (p.dx - cx) / r.x, ny = (p.dy - cy) / r.y;
        return nx * nx + ny * ny > 1;
    };
    const Rect& b = rect;
    if (p.dx < b.left + s.tl.x && p.dy < b.top + s.tl.y) return !outside(b.left + s.tl.x, b.top + s.tl.y, s.tl);
    if (p.dx > b.right - s.tr.x && p.dy < b.top + s.tr.y) return !outside(b.right - s.tr.x, b.top + s.tr.y, s.tr);
    if (p.dx > b.right - s.br.x && p.dy > b.bottom - s.br.y) return !outside(b.right - s.br.x, b.bottom - s.br.y, s.br);
    if (p.dx < b.left + s.bl.x && p.dy > b.bottom - s.bl.y) return !outside(b.left + s.bl.x, b.bottom - s.bl.y, s.bl);
    return true;
}

Matrix4 Matrix4::translationValues(double x, double y, double z) {
    Matrix4 r;
    r.at(0, 3) = x;
    r.at(1, 3) = y;
    r.at(2, 3) = z;
    return r;
}

Matrix4 Matrix4::diagonal3Values(double x, double y, double z) {
    Matrix4 r;
    r.at(0, 0) = x;
    r.at(1, 1) = y;
    r.at(2, 2) = z;
    return r;
}

Matrix4 Matrix4::rotationZ(double radians) {
    Matrix4 r;
    const double c = std::cos(radians), s = std::sin(radians);
    r.at(0, 0) = c;
    // A positive angle turns +x towards +y, which looks clockwise where y points down.
    r.at(0, 1) = -s;
    r.at(1, 0) = s;
    r.at(1, 1) = c;
    return r;
}

Matrix4 Matrix4::skew(double alpha, double beta) {
    Matrix4 r;
    r.at(0, 1) = std::tan(alpha);
    r.at(1, 0) = std::tan(beta);
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += at(row, k) * o.at(k, col);
            r.at(row, col) = sum;
        }
    return r;
}

// The new step is multiplied on the right, so it acts on points before the earlier ones:
// translate(10, 0) then scale(2, 2) sends (1, 1) to (12, 2).
Matrix4& Matrix4::translate(double x, double y, double z) {
    return *this = *this * translationValues(x, y, z);
}
Matrix4& Matrix4::scale(double x, double y, double z) {
    return *this = *this * diagonal3Values(x, y, z);
}
Matrix4& Matrix4::rotateZ(double radians) {
    return *this = *this * rotationZ(radians);
}

std::optional<Matrix4> Matrix4::inverted() const {
    // Gauss-Jordan on a copy; 2-D use keeps this well conditioned.
    Matrix4 a = *this, inv;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest entry as pivot avoids dividing by a zero or tiny diagonal value.
        for (int row = col + 1; row < 4; ++row)
            if (std::abs(a.at(row, col)) > std::abs(a.at(pivot, col))) pivot = row;
        // No usable pivot means the matrix is singular, as after scaling an axis by 0.
        if (std::abs(a.at(pivot, col)) < 1e-12) return std::nullopt;
        for (int k = 0; k < 4; ++k) {
            std::swap(a.at(col, k), a.at(pivot, k));
            std::swap(inv.at(col, k), inv.at(pivot, k));
        }
        // Copied because the loop overwrites this diagonal entry while still dividing by it; f
        // below is copied for the same reason.
        const double d = a.at(col, col);
        for (int k = 0; k < 4; ++k) {
            a.at(col, k) /= d;
            inv.at(col, k) /= d;
        }
        for (int row = 0; row < 4; ++row) {
            if (row == col) continue;
            const double f = a.at(row, col);
            if (f == 0) continue;
            for (int k = 0; k < 4; ++k) {
                a.at(row, k) -= f * a.at(col, k);
                inv.at(row, k) -= f * inv.at(col, k);
            }
        }
    }
    return inv;
}

Offset Matrix4::transformPoint(Offset p) const {
    const double x = at(0, 0) * p.dx + at(0, 1) * p.dy + at(0, 3);
    const double y = at(1, 0) * p.dx + at(1, 1) * p.dy + at(1, 3);
    // The point is taken at z = 0. Without perspective w is 1, and a w of 0 skips the division.
    const double w = at(3, 0) * p.dx + at(3, 1) * p.dy + at(3, 3);
    return w == 1 || w == 0 ? Offset{x, y} : Offset{x / w, y / w};
}

Rect Matrix4::transformRect(const Rect& r) const {
    const Offset a = transformPoint(r.topLeft()), b = transformPoint(r.topRight());
    const Offset c = transformPoint(r.bottomLeft()), d = transformPoint(r.bottomRight());
    return {std::min({a.dx, b.dx, c.dx, d.dx}), std::min({a.dy, b.dy, c.dy, d.dy}), std::max({a.dx, b.dx, c.dx, d.dx}),
            std::max({a.dy, b.dy, c.dy, d.dy})};
}

QTransform Matrix4::toQTransform() const {
    // QTransform multiplies row vectors, so the matrix is passed transposed, with translation in
    // its last row.
    return QTransform(at(0, 0), at(1, 0), at(3, 0), at(0, 1), at(1, 1), at(3, 1), at(0, 3), at(1, 3), at(3, 3));
}

Matrix4 Matrix4::fromQTransform(const QTransform& t) {
    Matrix4 r;
    r.at(0, 0) = t.m11();
    r.at(1, 0) = t.m12();
    r.at(3, 0) = t.m13();
    r.at(0, 1) = t.m21();
    r.at(1, 1) = t.m22();
    r.at(3, 1) = t.m23();
    r.at(0, 3) = t.m31();
    r.at(1, 3) = t.m32();
    r.at(3, 3) = t.m33();
    return r;
}

} // namespace kit
