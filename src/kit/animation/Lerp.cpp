/*
 * Blends colours, borders, shadows, decorations, matrices and text styles between two states at
 * position t. Numbers are interpolated, while things with no middle, such as images, gradients or
 * font families, switch from a to b at the halfway point. Larger types are blended field by field
 * through the smaller functions, and lists and matrices have their own schemes. Most code here
 * leaves t unclamped, so an overshooting curve can push it outside 0 to 1, and the alpha and font
 * weight steps clamp their results for that reason.
 */
#include "kit/animation/Lerp.h"

#include "kit/animation/Tween.h"
#include "kit/text/TextStyle.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kit {

namespace {

// At exactly 0.5 the answer is already b. The result refers to one of the arguments, so callers
// copy it before those go away.
template <class T> const T& pick(const T& a, const T& b, double t) {
    return t < 0.5 ? a : b;
}

// Both absent stays absent; one absent takes the other's value.
std::optional<double> mixOptional(const std::optional<double>& a, const std::optional<double>& b, double t) {
    if (!a && !b) return std::nullopt;
    return lerpValue(a.value_or(*b), b.value_or(*a), t);
}

// An alpha of 200 with factor 0.25 becomes 50. The clamp matters when t overshoots, since the
// factor may then be negative or above 1.
Color scaleAlpha(Color c, double factor) {
    return c.withAlpha(std::clamp(int(std::lround(c.alpha() * factor)), 0, 255));
}

Radius mixRadius(Radius a, Radius b, double t) {
    return {lerpValue(a.x, b.x, t), lerpValue(a.y, b.y, t)};
}

BorderRadius mixBorderRadius(const BorderRadius& a, const BorderRadius& b, double t) {
    return {mixRadius(a.topLeft, b.topLeft, t), mixRadius(a.topRight, b.topRight, t),
            mixRadius(a.bottomLeft, b.bottomLeft, t), mixRadius(a.bottomRight, b.bottomRight, t)};
}

BoxShadow scaleShadow(const BoxShadow& s, double factor) {
    return {s.color, {s.offset.dx * factor, s.offset.dy * factor}, s.blurRadius * factor, s.spreadRadius * factor};
}

Shadow mixShadow(const Shadow& a, const Shadow& b, double t) {
    return {Color::lerp(a.color, b.color, t),
            {lerpValue(a.offset.dx, b.offset.dx, t), lerpValue(a.offset.dy, b.offset.dy, t)},
            lerpValue(a.blurRadius, b.blurRadius, t)};
}

Shadow scaleTextShadow(const Shadow& s, double factor) {
    return {s.color, {s.offset.dx * factor, s.offset.dy * factor}, s.blurRadius * factor};
}

// Pairs entries by index and scales the unpaired tail of the longer list, down for a and up for b.
// With one entry in a, three in b and t = 0.25, the first is a blend and the other two are b's at
// a quarter. The result has the longer length for any t, so a tail from a is still present at t =
// 1, scaled to zero.
template <class S, class Mix, class Scale>
std::vector<S> mixList(const std::vector<S>& a, const std::vector<S>& b, double t, Mix mixOne, Scale scaleOne) {
    std::vector<S> out;
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        out.push_back(mixOne(a[i], b[i], t));
    for (std::size_t i = common; i < a.size(); ++i)
        out.push_back(scaleOne(a[i], 1.0 - t));
    for (std::size_t i = common; i < b.size(); ++i)
        out.push_back(scaleOne(b[i], t));
    return out;
}

// Defaults to the identity rotation. compose() expects unit length.
struct Quaternion {
    double x = 0, y = 0, z = 0, w = 1;
};

// Translation, rotation and scale of a matrix. Shear and perspective have no place here, so a
// matrix that contains them does not come back unchanged from decompose() and compose().
struct Decomposed {
    std::array<double, 3> translation{};
    std::array<double, 3> scale{1, 1, 1};
    Quaternion rotation{};
};

// Expects a pure rotation, with the scale already divided out. Each branch derives one component
// from the diagonal, and s is four times that component; choosing one that is clearly not zero
// keeps the divisions stable. A 90 degree turn about z has trace 1, so s is about 2.83 and z and w
// are both about 0.707. A half turn about z has trace -1 and takes the last branch with s = 4,
// giving z = 1 and w = 0.
Quaternion quaternionFromRotation(const std::array<std::array<double, 3>, 3>& r) {
    const double trace = r[0][0] + r[1][1] + r[2][2];
    Quaternion q;
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;
        q = {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, 0.25 * s};
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) * 2;
        q = {0.25 * s, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
    } else if (r[1][1] > r[2][2]) {
        const double s = std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]) * 2;
        q = {(r[0][1] + r[1][0]) / s, 0.25 * s, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
    } else {
        const double s = std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]) * 2;
        q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, 0.25 * s, (r[1][0] - r[0][1]) / s};
    }
    return q;
}

Decomposed decompose(const Matrix4& m) {
    Decomposed d;
    for (int i = 0; i < 3; ++i)
        d.translation[size_t(i)] = m.at(i, 3);
    // The length of each column is the scale along that axis, and lengths carry no sign.
    for (int c = 0; c < 3; ++c)
        d.scale[size_t(c)] = std::hypot(m.at(0, c), m.at(1, c), m.at(2, c));
    const double det = m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(2, 1) * m.at(1, 2)) -
                       m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(2, 0) * m.at(1, 2)) +
                       m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(2, 0) * m.at(1, 1));
    // A negative determinant means a mirrored matrix, which no quaternion can express, so the flip
    // is booked on x whichever axis it came from. A scale of (2, -3, 1) becomes (-2, 3, 1) with a
    // half turn about z, which composes to the same matrix.
    if (det < 0) d.scale[0] = -d.scale[0];
    std::array<std::array<double, 3>, 3> r{};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) {
            const double s = d.scale[size_t(c)];
            // A column collapsed to zero has no direction left, so the matching identity column
            // stands in and nothing is divided by zero.
            r[size_t(row)][size_t(c)] = s != 0 ? m.at(row, c) / s : (row == c ? 1 : 0);
        }
    d.rotation = quaternionFromRotation(r);
    return d;
}

// The reverse of decompose(): scale first, then rotation, then translation. Multiplying column c
// by its scale is what applies the scale before the rotation.
Matrix4 compose(const Decomposed& d) {
    const auto [x, y, z, w] = d.rotation;
    const std::array<std::array<double, 3>, 3> r{{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                                                  {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                                                  {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
    Matrix4 m;
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c)
            m.at(row, c) = r[size_t(row)][size_t(c)] * d.scale[size_t(c)];
        m.at(row, 3) = d.translation[size_t(row)];
    }
    return m;
}

} // namespace

// With one side absent, the other keeps its colour and only its alpha fades, so no foreign tint
// mixes in on the way. Absent on both sides stays absent.
std::optional<Color> lerpColor(const std::optional<Color>& a, const std::optional<Color>& b, double t) {
    if (a && b) return Color::lerp(*a, *b, t);
    if (b) return scaleAlpha(*b, t);
    if (a) return scaleAlpha(*a, 1.0 - t);
    return std::nullopt;
}

// Equal styles keep their style, so two sides without a line stay that way. With different styles
// the result is solid for any t, and the side without a line contributes only its width and a
// transparent colour.
BorderSide lerpBorderSide(const BorderSide& a, const BorderSide& b, double t) {
    if (a.style == b.style) return {Color::lerp(a.color, b.color, t), lerpValue(a.width, b.width, t), a.style};
    // A side without a line blends as a transparent one of its width.
    const Color from = a.style == BorderStyle::none ? a.color.withAlpha(0) : a.color;
    const Color to = b.style == BorderStyle::none ? b.color.withAlpha(0) : b.color;
    return {Color::lerp(from, to, t), lerpValue(a.width, b.width, t), BorderStyle::solid};
}

Border lerpBorder(const Border& a, const Border& b, double t) {
    return {lerpBorderSide(a.top, b.top, t), lerpBorderSide(a.right, b.right, t), lerpBorderSide(a.bottom, b.bottom, t),
            lerpBorderSide(a.left, b.left, t)};
}

BoxShadow lerpBoxShadow(const BoxShadow& a, const BoxShadow& b, double t) {
    return {Color::lerp(a.color, b.color, t),
            {lerpValue(a.offset.dx, b.offset.dx, t), lerpValue(a.offset.dy, b.offset.dy, t)},
            lerpValue(a.blurRadius, b.blurRadius, t),
            lerpValue(a.spreadRadius, b.spreadRadius, t)};
}

// Unpaired shadows grow or shrink through scaleShadow() instead of appearing at once.
std::vector<BoxShadow> lerpBoxShadows(const std::vector<BoxShadow>& a, const std::vector<BoxShadow>& b, double t) {
    return mixList(a, b, t, lerpBoxShadow, scaleShadow);
}

namespace {

// Only a colour, blend mode or shape: the usual animated fill, which needs none of the list and border work.
bool isPlainBoxFill(const BoxDecoration& d) {
    // Has to name each field that blendPlainBoxFill() leaves out. A decoration using a field
    // missing from this test would lose it on the short path.
    return !d.image && !d.border && !d.borderRadius && d.boxShadow.empty() && !d.gradient;
}

// Writes three fields only, so out must be freshly constructed. These fields must be blended as in
// lerpBoxDecoration(), or a box would look different depending on the path taken.
void blendPlainBoxFill(const BoxDecoration& a, const BoxDecoration& b, double t, BoxDecoration& out) {
    out.color = lerpColor(a.color, b.color, t);
    out.backgroundBlendMode = pick(a.backgroundBlendMode, b.backgroundBlendMode, t);
    out.shape = pick(a.shape, b.shape, t);
}

} // namespace

BoxDecoration lerpBoxDecoration(const BoxDecoration& a, const BoxDecoration& b, double t) {
    if (isPlainBoxFill(a) && isPlainBoxFill(b)) {
        BoxDecoration out;
        blendPlainBoxFill(a, b, t, out);
        return out;
    }
    BoxDecoration out;
    out.color = lerpColor(a.color, b.color, t);
    out.image = pick(a.image, b.image, t);
    // A border on one side only blends with a default one; with none on either side the field
    // stays unset, so the result does not gain a border.
    if (a.border || b.border) out.border = lerpBorder(a.border.value_or(Border{}), b.border.value_or(Border{}), t);
    if (a.borderRadius || b.borderRadius)
        out.borderRadius =
            mixBorderRadius(a.borderRadius.value_or(BorderRadius{}), b.borderRadius.value_or(BorderRadius{}), t);
    out.boxShadow = lerpBoxShadows(a.boxShadow, b.boxShadow, t);
    out.gradient = pick(a.gradient, b.gradient, t);
    out.backgroundBlendMode = pick(a.backgroundBlendMode, b.backgroundBlendMode, t);
    out.shape = pick(a.shape, b.shape, t);
    return out;
}

// Rectangles and rounded rectangles blend into each other, and other shapes blend only with their
// own kind. Any other pair switches as a whole at the halfway point, side and radius included.
ShapeBorder lerpShapeBorder(const ShapeBorder& a, const ShapeBorder& b, double t) {
    const auto rectangular = [](ShapeKind k) { return k == ShapeKind::rectangle || k == ShapeKind::roundedRectangle; };
    if (a.kind != b.kind && !(rectangular(a.kind) && rectangular(b.kind))) return pick(a, b, t);
    // A plain rectangle is a rounded one with square corners.
    const ShapeKind kind = a.kind == b.kind ? a.kind : ShapeKind::roundedRectangle;
    // The radius stored in a plain rectangle is ignored, whatever it holds, so it cannot leak into
    // the blend.
    const BorderRadius ra = a.kind == ShapeKind::rectangle ? BorderRadius{} : a.borderRadius;
    const BorderRadius rb = b.kind == ShapeKind::rectangle ? BorderRadius{} : b.borderRadius;
    return {kind, lerpBorderSide(a.side, b.side, t), mixBorderRadius(ra, rb, t)};
}

ShapeDecoration lerpShapeDecoration(const ShapeDecoration& a, const ShapeDecoration& b, double t) {
    ShapeDecoration out;
    out.color = lerpColor(a.color, b.color, t);
    out.gradient = pick(a.gradient, b.gradient, t);
    out.shadows = lerpBoxShadows(a.shadows, b.shadows, t);
    out.shape = lerpShapeBorder(a.shape, b.shape, t);
    return out;
}

// Two box or two shape decorations are blended field by field; a mix of the two kinds cannot be
// and switches at the halfway point.
Decoration lerpDecoration(const Decoration& a, const Decoration& b, double t) {
    if (const auto* boxA = std::get_if<BoxDecoration>(&a))
        if (const auto* boxB = std::get_if<BoxDecoration>(&b)) return lerpBoxDecoration(*boxA, *boxB, t);
    if (const auto* shapeA = std::get_if<ShapeDecoration>(&a))
        if (const auto* shapeB = std::get_if<ShapeDecoration>(&b)) return lerpShapeDecoration(*shapeA, *shapeB, t);
    return pick(a, b, t);
}

// Unlike lerpColor(), nothing fades when one side is absent: the result is b for any t, so a
// missing b gives no decoration from the start.
std::optional<Decoration> lerpDecoration(const std::optional<Decoration>& a, const std::optional<Decoration>& b,
                                         double t) {
    // The returns share this one variable, which lets the compiler build it directly in the
    // caller's storage.
    std::optional<Decoration> out;
    if (!a || !b) {
        out = b;
        return out;
    }
    const auto* boxA = std::get_if<BoxDecoration>(&*a);
    const auto* boxB = std::get_if<BoxDecoration>(&*b);
    if (boxA && boxB && isPlainBoxFill(*boxA) && isPlainBoxFill(*boxB)) {
        // Built where it is returned, not moved there: every animated box blends one of these each frame.
        blendPlainBoxFill(*boxA, *boxB, t, std::get<BoxDecoration>(out.emplace(std::in_place_type<BoxDecoration>)));
        return out;
    }
    // Both values are present here, so this calls the overload for plain decorations, not this
    // function again.
    out.emplace(lerpDecoration(*a, *b, t));
    return out;
}

// Blends the parts rather than the matrix entries, because averaging the entries of two rotations
// shrinks the result: halfway between no turn and a half turn about z, the x and y axes would
// collapse to zero.
Matrix4 lerpMatrix(const Matrix4& a, const Matrix4& b, double t) {
    const Decomposed da = decompose(a), db = decompose(b);
    Decomposed out;
    for (std::size_t i = 0; i < 3; ++i) {
        out.translation[i] = lerpValue(da.translation[i], db.translation[i], t);
        out.scale[i] = lerpValue(da.scale[i], db.scale[i], t);
    }
    Quaternion qa = da.rotation;
    const Quaternion& qb = db.rotation;
    // q and -q are one rotation: take the one nearer the target so the turn goes the short way.
    if (qa.x * qb.x + qa.y * qb.y + qa.z * qb.z + qa.w * qb.w < 0) qa = {-qa.x, -qa.y, -qa.z, -qa.w};
    Quaternion q{lerpValue(qa.x, qb.x, t), lerpValue(qa.y, qb.y, t), lerpValue(qa.z, qb.z, t),
                 lerpValue(qa.w, qb.w, t)};
    // Mixing two unit quaternions gives a shorter one, and compose() would turn that into a
    // distorted rotation. From no turn to 90 degrees about z at t = 0.5, the mix is z = 0.354 and
    // w = 0.854 with length 0.924; divided out, it is 0.383 and 0.924, a turn of 45 degrees.
    const double len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len > 0) q = {q.x / len, q.y / len, q.z / len, q.w / len};
    out.rotation = q;
    return compose(out);
}

TextStyle lerpTextStyle(const TextStyle& a, const TextStyle& b, double t) {
    TextStyle out;
    // Taken from the target at once, whatever t is.
    out.inherit = b.inherit;
    out.color = lerpColor(a.color, b.color, t);
    out.backgroundColor = lerpColor(a.backgroundColor, b.backgroundColor, t);
    out.fontSize = mixOptional(a.fontSize, b.fontSize, t);
    if (a.fontWeight || b.fontWeight) {
        // Weights are blended as steps 0 to 8 and turned back into hundreds, so the result is a
        // whole hundred from 100 to 900. From 300 to 700 the steps are 2 and 6, and t = 0.5 gives
        // step 4, which is 500. A side without a weight counts as normal.
        const int from = a.fontWeight.value_or(FontWeight::normal()).index();
        const int to = b.fontWeight.value_or(FontWeight::normal()).index();
        out.fontWeight = FontWeight{(std::clamp(int(std::lround(lerpValue(from, to, t))), 0, 8) + 1) * 100};
    }
    // An unset field counts as a value of its own here, so a property set on one side only appears
    // or vanishes at the halfway point.
    out.fontStyle = pick(a.fontStyle, b.fontStyle, t);
    out.letterSpacing = mixOptional(a.letterSpacing, b.letterSpacing, t);
    out.wordSpacing = mixOptional(a.wordSpacing, b.wordSpacing, t);
    out.textBaseline = pick(a.textBaseline, b.textBaseline, t);
    out.height = mixOptional(a.height, b.height, t);
    out.fontFamily = pick(a.fontFamily, b.fontFamily, t);
    out.fontFamilyFallback = pick(a.fontFamilyFallback, b.fontFamilyFallback, t);
    out.decoration = pick(a.decoration, b.decoration, t);
    out.decorationColor = lerpColor(a.decorationColor, b.decorationColor, t);
    out.decorationStyle = pick(a.decorationStyle, b.decorationStyle, t);
    out.decorationThickness = mixOptional(a.decorationThickness, b.decorationThickness, t);
    // A missing list is treated as empty, so the other side's shadows grow in or shrink away; with
    // both missing the field stays unset.
    if (a.shadows || b.shadows)
        out.shadows = mixList(a.shadows.value_or(std::vector<Shadow>{}), b.shadows.value_or(std::vector<Shadow>{}), t,
                              mixShadow, scaleTextShadow);
    return out;
}

} // namespace kit
