/*
 * Describes how boxes and shapes look as plain values: sides, corner radii, shadows, images and
 * the two decorations that combine them. A decoration holds no size; the rectangle is handed in
 * when it is painted and the size when it is hit-tested, so one value can serve many boxes.
 * BoxDecoration has optional parts and four separate sides, while ShapeDecoration delegates its
 * outline and its single side to a ShapeBorder. Side widths also feed the insets that layout can
 * reserve for the border.
 */
#pragma once

#include "kit/painting/Canvas.h"

#include <optional>
#include <vector>

namespace kit {

enum class BorderStyle { none, solid };
enum class BoxShape { rectangle, circle };
enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };

struct BorderSide {
    Color color = Colors::black;
    double width = 1;
    BorderStyle style = BorderStyle::solid;

    static constexpr BorderSide none() { return {Colors::black, 0, BorderStyle::none}; }
    // Drawing and insets go by this rather than `width`, so a side of style none takes no room
    // whatever its width says. Equality still compares the raw fields: a solid side of width 0
    // differs from `none()` though neither shows.
    double paintedWidth() const { return style == BorderStyle::none ? 0 : width; }
    bool operator==(const BorderSide&) const = default;
};

// Four sides that may differ in width and colour.
struct Border {
    BorderSide top = BorderSide::none();
    BorderSide right = BorderSide::none();
    BorderSide bottom = BorderSide::none();
    BorderSide left = BorderSide::none();

    static Border all(Color color = Colors::black, double width = 1, BorderStyle style = BorderStyle::solid) {
        const BorderSide s{color, width, style};
        return {s, s, s, s};
    }
    static Border fromBorderSide(const BorderSide& s) { return {s, s, s, s}; }
    // `vertical` is used for the left and right sides, `horizontal` for the top and bottom.
    static Border symmetric(const BorderSide& vertical, const BorderSide& horizontal) {
        return {horizontal, vertical, horizontal, vertical};
    }
    EdgeInsets dimensions() const {
        // EdgeInsets are given as left, top, right, bottom, while the members here run clockwise
        // from the top.
        return {left.paintedWidth(), top.paintedWidth(), right.paintedWidth(), bottom.paintedWidth()};
    }
    bool isUniform() const { return top == right && right == bottom && bottom == left; }
    bool operator==(const Border&) const = default;
};

struct BorderRadius {
    // Both bottom corners run left to right here, which positional initialisers such as `vertical`
    // and `horizontal` depend on. RRect wants the bottom right first, so `toRRect` swaps the two.
    Radius topLeft, topRight, bottomLeft, bottomRight{};

    static constexpr BorderRadius all(Radius r) { return {r, r, r, r}; }
    static constexpr BorderRadius circular(double r) { return all(Radius::circular(r)); }
    static constexpr BorderRadius zero() { return {}; }
    static constexpr BorderRadius only(Radius topLeft = {}, Radius topRight = {}, Radius bottomLeft = {},
                                       Radius bottomRight = {}) {
        return {topLeft, topRight, bottomLeft, bottomRight};
    }
    static constexpr BorderRadius vertical(Radius top = {}, Radius bottom = {}) { return {top, top, bottom, bottom}; }
    static constexpr BorderRadius horizontal(Radius left = {}, Radius right = {}) { return {left, right, left, right}; }
    RRect toRRect(const Rect& r) const {
        return RRect::fromRectAndCorners(r, topLeft, topRight, bottomRight, bottomLeft);
    }
    bool isZero() const { return topLeft.isZero() && topRight.isZero() && bottomLeft.isZero() && bottomRight.isZero(); }
    bool operator==(const BorderRadius&) const = default;
};

struct BoxShadow {
    Color color = Color(0xFF000000);
    Offset offset{};
    double blurRadius = 0;
    // Grows the outline on every side before the blur; negative values shrink it.
    double spreadRadius = 0;

    // A radius of 10 gives a sigma of about 6.27, and 0 gives 0, which means no blur.
    double blurSigma() const { return convertRadiusToSigma(blurRadius); }
    bool operator==(const BoxShadow&) const = default;
};

// The shadows of the material elevations (umbra, penumbra, ambient), for surfaces that have an elevation.
std::vector<BoxShadow> shadowsForElevation(double elevation, Color color = Colors::black);

struct DecorationImage {
    QImage image{};
    // By default an image is reduced to fit but never enlarged.
    BoxFit fit = BoxFit::scaleDown;
    Alignment alignment = Alignment::center();
    FilterQuality filterQuality = FilterQuality::low;
    double opacity = 1;
};

// `source` is the size of the part taken from the input, in the input's units; `destination` is
// the size it takes up in the output. Neither says where: the alignment decides that.
struct FittedSizes {
    Size source{};
    Size destination{};
};
FittedSizes applyBoxFit(BoxFit fit, Size input, Size output);
// Paints `image` into `rect` with the given fit and alignment, clipped to `rect`.
void paintImage(Canvas& canvas, const Rect& rect, const QImage& image, BoxFit fit, Alignment alignment,
                FilterQuality quality = FilterQuality::low, double opacity = 1);

struct BoxDecoration {
    std::optional<Color> color{};
    std::optional<DecorationImage> image{};
    // Painted inside the box and over the fill and image. A circle uses only its top side.
    std::optional<Border> border{};
    // Has no effect when `shape` is a circle.
    std::optional<BorderRadius> borderRadius{};
    std::vector<BoxShadow> boxShadow{};
    GradientRef gradient{};
    // When set, the fill is blended with what is already on the canvas by this mode; the image and
    // border are not affected.
    std::optional<BlendMode> backgroundBlendMode{};
    BoxShape shape = BoxShape::rectangle;

    // The room the border takes up inside the box, zero without one.
    EdgeInsets padding() const { return border ? border->dimensions() : EdgeInsets{}; }
    // The outline the decoration fills and clips to.
    Path outerPath(const Rect& rect) const;
    bool hitTest(Size size, Offset position) const;
    void paint(Canvas& canvas, const Rect& rect) const;
    bool operator==(const BoxDecoration& o) const;

private:
    // The border as one even stroke, where it is opaque, of one colour and nothing comes between it and the fill.
    std::optional<Canvas::RingStroke> opaqueBorderRing(const RRect& outer) const;
    // Whether what the decoration paints covers exactly its box (a fill of one colour, a border of one colour).
    bool paintsItsBox() const;
};

enum class ShapeKind { rectangle, roundedRectangle, circle, stadium, beveledRectangle };

// The outline of a ShapeDecoration (and of material surfaces): a shape and its side.
struct ShapeBorder {
    ShapeKind kind = ShapeKind::rectangle;
    BorderSide side = BorderSide::none();
    // Read by the rounded and beveled rectangles only; for the latter it gives the size of the
    // corner cuts.
    BorderRadius borderRadius{};

    static ShapeBorder rounded(BorderRadius r, BorderSide side = BorderSide::none()) {
        return {ShapeKind::roundedRectangle, side, r};
    }
    static ShapeBorder circle(BorderSide side = BorderSide::none()) { return {ShapeKind::circle, side, {}}; }
    static ShapeBorder stadium(BorderSide side = BorderSide::none()) { return {ShapeKind::stadium, side, {}}; }
    Path outerPath(const Rect& rect) const;
    // The outline moved inwards by the painted width of the side; `paint` fills the area between
    // it and `outerPath`.
    Path innerPath(const Rect& rect) const;
    void paint(Canvas& canvas, const Rect& rect) const;
    EdgeInsets dimensions() const { return EdgeInsets::all(side.paintedWidth()); }
    bool operator==(const ShapeBorder&) const = default;
};

struct ShapeDecoration {
    std::optional<Color> color{};
    // Takes the place of `color` as the fill when set; with neither, only the shadows and the side
    // are drawn.
    GradientRef gradient{};
    std::vector<BoxShadow> shadows{};
    ShapeBorder shape{};

    void paint(Canvas& canvas, const Rect& rect) const;
    // Tests the outer outline, so a point on the side counts as a hit and one on a shadow outside
    // it does not.
    bool hitTest(Size size, Offset position) const;
    bool operator==(const ShapeDecoration& o) const;
};

} // namespace kit
