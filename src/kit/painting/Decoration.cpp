/*
 * Turns box and shape decorations into Canvas calls, working from back to front: shadows, then the
 * fill, then a box's image, then the border. The outline built for a rectangle is the shared
 * piece, since shadows, circular and ShapeBorder fills and the image clip all ask for it. Borders
 * are derived from that outline by moving its edge inwards by the painted side widths, so they lie
 * inside the rectangle and cover the rim of the fill. Image placement is plain size arithmetic
 * first and drawing second. Nothing is kept between calls; the Canvas carries the clip and
 * transform state, which is saved and restored around clips.
 */
#include "kit/painting/Decoration.h"

#include "kit/foundation/FunctionRef.h"

#include <QtGui/QPainter>

#include <cmath>

namespace kit {

// For elevation 4 the layers are: offset 2, blur 2.4, spread -0.6; offset 4, blur 5.6, spread 0.4;
// offset 2, blur 7.2, spread 0. Zero or negative elevation gives an empty list, so nothing is
// drawn.
std::vector<BoxShadow> shadowsForElevation(double elevation, Color color) {
    if (elevation <= 0) return {};
    // Three layers whose offset and blur grow with the elevation, as material surfaces cast them.
    const double e = elevation;
    // The alpha of `color` is replaced in each layer, so a translucent colour passed in does not
    // make the shadows fainter.
    return {
        {color.withAlpha(0x33), {0, std::round(e * 0.5)}, e * 0.6, -e * 0.15},
        {color.withAlpha(0x24), {0, e}, e * 1.4, e * 0.1},
        {color.withAlpha(0x1F), {0, std::round(e * 0.4)}, e * 1.8, 0},
    };
}

// Works out which part of the input is shown (source) and how large it appears (destination). Both
// start as the full sizes and each case changes only what it must: reducing the source crops,
// reducing the destination leaves part of the box empty. A zero or negative dimension returns
// default sizes before any division by it.
FittedSizes applyBoxFit(BoxFit fit, Size in, Size out) {
    if (in.height <= 0 || in.width <= 0 || out.height <= 0 || out.width <= 0) return {};
    Size src = in, dst = out;
    switch (fit) {
    case BoxFit::fill:
        break;
    case BoxFit::contain:
        // A box relatively wider than the input is limited by its height, otherwise by its width.
        // An input of 200x100 in a 100x100 box compares 1 with 2 and becomes 100x50.
        dst = out.width / out.height > in.width / in.height ? Size{in.width * out.height / in.height, out.height}
                                                            : Size{out.width, in.height * out.width / in.width};
        break;
    case BoxFit::cover:
        // The destination stays the whole box and the source is cut to the box's proportions:
        // 200x100 into 100x100 shows a 100x100 part of the input.
        src = out.width / out.height > in.width / in.height ? Size{in.width, in.width * out.height / out.width}
                                                            : Size{in.height * out.width / out.height, in.height};
        break;
    case BoxFit::fitWidth:
        // The full input width is always shown. A relatively wider box has too little height, so
        // the source is cropped: 200x100 into 400x100 shows 200x50. Otherwise the destination is
        // shortened instead.
        if (out.width / out.height > in.width / in.height) {
            src = {in.width, in.width * out.height / out.width};
        } else {
            dst = {out.width, in.height * out.width / in.width};
        }
        break;
    case BoxFit::fitHeight:
        // The mirror of fitWidth: the full height is shown, and the width is either left short in
        // the box or cropped from the source.
        if (out.width / out.height > in.width / in.height) {
            dst = {in.width * out.height / in.height, out.height};
        } else {
            src = {in.height * out.width / out.height, in.height};
        }
        break;
    case BoxFit::none:
        // No scaling: source and destination are the same size, so an input larger than the box is
        // cropped and a smaller one keeps its size.
        src = {std::min(in.width, out.width), std::min(in.height, out.height)};
        dst = src;
        break;
    case BoxFit::scaleDown:
        // Starts at natural size and only ever shrinks, keeping the proportions. 200x100 into
        // 100x40 becomes 80x40 in the height step, and the width step then has nothing to do. Were
        // the width still too large, shrinking it would lower the height further, so the first
        // limit still holds.
        dst = in;
        if (dst.height > out.height) dst = {dst.width * out.height / dst.height, out.height};
        if (dst.width > out.width) dst = {out.width, dst.height * out.width / dst.width};
        break;
    }
    return {src, dst};
}

void paintImage(Canvas& canvas, const Rect& rect, const QImage& image, BoxFit fit, Alignment alignment,
                FilterQuality quality, double opacity) {
    if (image.isNull() || rect.isEmpty()) return;
    // The fit is worked out in logical units, so an image of 200x100 pixels with a device pixel
    // ratio of 2 is laid out as 100x50.
    const QSizeF logical = image.deviceIndependentSize();
    const FittedSizes fs = applyBoxFit(fit, {logical.width(), logical.height()}, rect.size());
    const Offset dstAt = rect.topLeft() + alignment.inscribe(rect.size(), fs.destination);
    // The same alignment picks the cropped part of the source and the place in the box, so a
    // left-aligned cover keeps the left of the image.
    const Offset srcAt = alignment.inscribe({logical.width(), logical.height()}, fs.source);
    const double px = image.devicePixelRatio();
    // The source rectangle goes back to image pixels, undoing the division by the pixel ratio
    // above.
    const Rect src = Rect::fromLTWH(srcAt.dx * px, srcAt.dy * px, fs.source.width * px, fs.source.height * px);
    canvas.save();
    canvas.clipRect(rect);
    canvas.drawImageRect(image, src, Rect::fromOffsetSize(dstAt, fs.destination),
                         Paint{.color = Colors::black.withOpacity(opacity), .filterQuality = quality});
    canvas.restore();
}

namespace {

void paintShadows(Canvas& canvas, const std::vector<BoxShadow>& shadows, FunctionRef<Path(const Rect&)> shape,
                  const Rect& rect) {
    for (const BoxShadow& s : shadows) {
        // The outline is rebuilt for the moved and grown rectangle rather than scaled, so fixed
        // corner radii do not grow with the spread. A negative spread shrinks the shadow.
        const Rect r = rect.shift(s.offset).inflate(s.spreadRadius);
        // A zero blur radius must leave the mask filter out, giving a hard-edged shadow. Shadows
        // are drawn in list order, so later ones cover earlier ones.
        canvas.drawPath(shape(r), Paint{.color = s.color,
                                        .maskFilter = s.blurRadius > 0 ? std::optional(MaskFilter::blur(s.blurSigma()))
                                                                       : std::nullopt});
    }
}

// Four sides of unequal colour: each side is the trapezoid between the outer and inner edges, in whole pixels so
// that neighbouring sides leave no seam; a side thinner than a pixel is antialiased, since snapped to pixel centres
// it vanishes or fills a whole row by where it falls.
void paintUnevenSides(Canvas& canvas, const Rect& r, const Border& b) {
    const EdgeInsets w = b.dimensions();
    const Rect in = w.deflateRect(r);
    // The square root of the determinant is the mean scale of the transform, which turns a side's
    // width into device pixels: a width of 0.5 at scale 2 counts as one full pixel and is not
    // antialiased.
    const double scale = std::sqrt(std::abs(canvas.deviceTransform().determinant()));
    auto side = [&canvas, scale](const BorderSide& s, std::vector<Offset> pts) {
        if (s.paintedWidth() <= 0) return;
        Path p;
        p.addPolygon(pts, true);
        canvas.drawPath(p, Paint{.color = s.color, .isAntiAlias = s.paintedWidth() * scale < 1});
    };
    // The points run along the outer edge and back along the inner one, so the outline does not
    // cross itself. Neighbouring sides share the slanted line between an outer and an inner
    // corner.
    side(b.top, {r.topLeft(), r.topRight(), in.topRight(), in.topLeft()});
    side(b.right, {r.topRight(), r.bottomRight(), in.bottomRight(), in.topRight()});
    side(b.bottom, {r.bottomRight(), r.bottomLeft(), in.bottomLeft(), in.bottomRight()});
    side(b.left, {r.bottomLeft(), r.topLeft(), in.topLeft(), in.bottomLeft()});
}

// Every side that shows is of the top side's colour.
bool ofOneColour(const Border& b) {
    const Color c = b.top.color;
    const BorderSide sides[] = {b.top, b.right, b.bottom, b.left};
    // Sides without painted width are skipped, but the top's colour is the reference even when the
    // top itself is not painted. A lone red bottom side beside default `none()` sides therefore
    // gives false and takes the side-by-side route.
    return std::all_of(std::begin(sides), std::end(sides),
                       [c](const BorderSide& s) { return s.paintedWidth() == 0 || s.color == c; });
}

// Each corner loses the width of its vertical side in x and of its horizontal side in y. A top
// left radius of 8 with a left width of 3 and a top width of 10 becomes 5 by 0. Clamping at zero
// keeps thick sides from producing negative radii.
RRect innerRRect(const RRect& outer, const EdgeInsets& w) {
    const RRect s = outer.scaledRadii();
    auto shrink = [](Radius r, double dx, double dy) {
        return Radius{std::max(0.0, r.x - dx), std::max(0.0, r.y - dy)};
    };
    // RRect takes its corners clockwise, bottom right before bottom left, unlike BorderRadius.
    return {w.deflateRect(s.rect), shrink(s.tl, w.left, w.top), shrink(s.tr, w.right, w.top),
            shrink(s.br, w.right, w.bottom), shrink(s.bl, w.left, w.bottom)};
}

} // namespace

Path BoxDecoration::outerPath(const Rect& rect) const {
    Path p;
    // A circle takes its diameter from the shortest side and ignores `borderRadius`.
    if (shape == BoxShape::circle)
        p.addOval(Rect::fromCircle(rect.center(), rect.shortestSide() / 2));
    else if (borderRadius)
        p.addRRect(borderRadius->toRRect(rect));
    else
        p.addRect(rect);
    return p;
}

std::optional<Canvas::RingStroke> BoxDecoration::opaqueBorderRing(const RRect& outer) const {
    // Under an opaque border of one colour drawn as one stroke, filling to the stroke's middle line shows the same
    // and spares the outer rim that the border covers anyway.
    if (shape != BoxShape::rectangle || !border || image) return std::nullopt;
    // A translucent border would let the missing outer part of the fill show through, and an
    // unpainted side would leave it uncovered, so both rule the shortcut out.
    const Color c = border->top.color;
    const BorderSide sides[] = {border->top, border->right, border->bottom, border->left};
    if (c.alpha() != 255 || !std::all_of(std::begin(sides), std::end(sides),
                                         [c](const BorderSide& s) { return s.paintedWidth() > 0 && s.color == c; }))
        return std::nullopt;
    return Canvas::ringAsStroke(outer, innerRRect(outer, border->dimensions()));
}

bool BoxDecoration::paintsItsBox() const {
    // Shadows may reach past the box, and a circle does not fill it, so these decorations have to
    // be painted in full when bounds are gathered.
    if (!color || gradient || image || !boxShadow.empty() || backgroundBlendMode || shape != BoxShape::rectangle)
        return false;
    return !border || ofOneColour(*border);
}

// `position` is relative to the box's top left corner. The test follows the outline, so
// rounded-off corners miss, and shadows do not count.
bool BoxDecoration::hitTest(Size size, Offset position) const {
    const Rect r = Rect::fromOffsetSize({}, size);
    if (shape == BoxShape::circle) return (position - r.center()).distance() <= r.shortestSide() / 2;
    if (borderRadius) return borderRadius->toRRect(r).contains(position);
    return r.contains(position);
}

void BoxDecoration::paint(Canvas& canvas, const Rect& rect) const {
    // A plain coloured rectangle: one fill, with none of the shadow, outline and border work below.
    if (color && !gradient && !image && !border && boxShadow.empty() && !backgroundBlendMode &&
        shape == BoxShape::rectangle && (!borderRadius || borderRadius->isZero()))
        return canvas.fillRect(rect, *color);
    // Gathering bounds only, a decoration that covers just its box is that box, whatever its corners and border.
    if (canvas.boundsOnly() && canvas.drawsOnBase() && paintsItsBox()) return canvas.fillRect(rect, *color);
    auto shapeOf = [this](const Rect& r) { return outerPath(r); };
    paintShadows(canvas, boxShadow, shapeOf, rect);
    const bool plainRect = shape == BoxShape::rectangle && (!borderRadius || borderRadius->isZero());
    if (color || gradient) {
        const Paint fill{.color = color.value_or(Colors::black),
                         .blendMode = backgroundBlendMode.value_or(BlendMode::srcOver),
                         .shader = gradient};
        const RRect outer = borderRadius ? borderRadius->toRRect(rect) : RRect::fromRectAndRadius(rect, {});
        // `ring` is only set when `border` is, so reading the border's colour below needs no
        // further check.
        if (const auto ring = opaqueBorderRing(outer); ring && !gradient && !backgroundBlendMode) {
            // Nothing comes between the fill and an even border here (no image): both go out as one shape.
            if (canvas.drawFilledRing(outer, *ring, fill, Paint{.color = border->top.color})) return;
            // drawFilledRing drew nothing when it returned false. The fill now goes out alone, up
            // to the middle line, and the border code further down must still run to cover its
            // edge.
            canvas.drawRRect(ring->middle, fill);
        } else if (plainRect)
            canvas.drawRect(rect, fill);
        else if (shape == BoxShape::rectangle)
            canvas.drawRRect(borderRadius->toRRect(rect), fill);
        else
            canvas.drawPath(outerPath(rect), fill);
    }
    if (image) {
        canvas.save();
        canvas.clipPath(outerPath(rect));
        paintImage(canvas, rect, image->image, image->fit, image->alignment, image->filterQuality, image->opacity);
        canvas.restore();
    }
    if (!border) return;
    const EdgeInsets w = border->dimensions();
    if (w == EdgeInsets{}) return;
    const Color c = border->top.color;
    const bool oneColour = ofOneColour(*border);
    if (shape == BoxShape::circle) {
        // A circle takes width and colour from the top side alone. The stroke is centred on its
        // radius, hence the half width inwards: a 100x60 box with width 4 gets radius 28, so the
        // stroke spans 26 to 30 and ends where the fill does.
        const double width = border->top.paintedWidth();
        const double radius = rect.shortestSide() / 2 - width / 2;
        canvas.drawCircle(rect.center(), radius,
                          Paint{.color = c, .style = PaintingStyle::stroke, .strokeWidth = width});
    } else if (oneColour) {
        const RRect outer = borderRadius ? borderRadius->toRRect(rect) : RRect::fromRectAndRadius(rect, {});
        canvas.drawDRRect(outer, innerRRect(outer, w), Paint{.color = c});
    } else {
        canvas.save();
        // The side trapezoids have straight edges, so the clip is what rounds them at the outer
        // corners.
        if (borderRadius) canvas.clipRRect(borderRadius->toRRect(rect));
        paintUnevenSides(canvas, rect, *border);
        canvas.restore();
    }
}

// A decoration with an image equals nothing, not even its own copy, so callers see it as changed
// each time. Gradients compare by pointer: two separately made with the same colours are unequal.
bool BoxDecoration::operator==(const BoxDecoration& o) const {
    return color == o.color && !image && !o.image && border == o.border && borderRadius == o.borderRadius &&
           boxShadow == o.boxShadow && gradient == o.gradient && backgroundBlendMode == o.backgroundBlendMode &&
           shape == o.shape;
}

Path ShapeBorder::outerPath(const Rect& rect) const {
    Path p;
    switch (kind) {
    case ShapeKind::rectangle:
        p.addRect(rect);
        break;
    case ShapeKind::roundedRectangle:
        p.addRRect(borderRadius.toRRect(rect));
        break;
    case ShapeKind::circle:
        p.addOval(Rect::fromCircle(rect.center(), rect.shortestSide() / 2));
        break;
    case ShapeKind::stadium:
        // Half the shortest side makes the short ends semicircles: 100x40 gets a radius of 20.
        p.addRRect(RRect::fromRectAndRadius(rect, Radius::circular(rect.shortestSide() / 2)));
        break;
    case ShapeKind::beveledRectangle: {
        const RRect r = borderRadius.toRRect(rect).scaledRadii();
        const Rect& b = r.rect;
        // Goes clockwise from the top edge, joining by a straight cut the two points where each
        // rounded corner would begin and end.
        p.addPolygon({{b.left + r.tl.x, b.top},
                      {b.right - r.tr.x, b.top},
                      {b.right, b.top + r.tr.y},
                      {b.right, b.bottom - r.br.y},
                      {b.right - r.br.x, b.bottom},
                      {b.left + r.bl.x, b.bottom},
                      {b.left, b.bottom - r.bl.y},
                      {b.left, b.top + r.tl.y}},
                     true);
        break;
    }
    }
    return p;
}

Path ShapeBorder::innerPath(const Rect& rect) const {
    const double w = side.paintedWidth();
    ShapeBorder inner = *this;
    auto shrink = [w](Radius r) { return Radius{std::max(0.0, r.x - w), std::max(0.0, r.y - w)}; };
    // Only the kinds that read `borderRadius` need this; a circle or stadium derives its radius
    // from the deflated rectangle. A stadium 40 high with a side of 4 goes from radius 20 to 16.
    inner.borderRadius = {shrink(borderRadius.topLeft), shrink(borderRadius.topRight), shrink(borderRadius.bottomLeft),
                          shrink(borderRadius.bottomRight)};
    return inner.outerPath(rect.deflate(w));
}

void ShapeBorder::paint(Canvas& canvas, const Rect& rect) const {
    if (side.paintedWidth() <= 0) return;
    // The ring is filled as an area rather than stroked, which keeps the side inside `rect` for
    // every kind.
    const Path ring = Path::combine(PathOperation::difference, outerPath(rect), innerPath(rect));
    canvas.drawPath(ring, Paint{.color = side.color});
}

void ShapeDecoration::paint(Canvas& canvas, const Rect& rect) const {
    paintShadows(canvas, shadows, [this](const Rect& r) { return shape.outerPath(r); }, rect);
    if (color || gradient)
        canvas.drawPath(shape.outerPath(rect), Paint{.color = color.value_or(Colors::black), .shader = gradient});
    // The side comes last so that it covers the edge of the fill, which extends under it.
    shape.paint(canvas, rect);
}

bool ShapeDecoration::hitTest(Size size, Offset position) const {
    return shape.outerPath(Rect::fromOffsetSize({}, size)).contains(position);
}

bool ShapeDecoration::operator==(const ShapeDecoration& o) const {
    return color == o.color && gradient == o.gradient && shadows == o.shadows && shape == o.shape;
}

} // namespace kit
