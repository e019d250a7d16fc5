/*
 * Draws a transformed child either directly or, once a filter quality is set, by way of an image.
 * In the second case the transform goes onto the canvas first, the child is painted untransformed
 * into an image at the device pixel ratio, and that image is resampled through the transform.
 */
#include "kit/widgets/FilteredTransform.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>
#include <typeinfo>

namespace kit {

namespace {

// Shadows and other paint a little beyond the child's box belong to the image too.
constexpr double kOverhang = 16;

// What `paint` draws around `bounds`, at the context's pixel ratio, drawn through the canvas's current transform
// and resampled at `quality`; what the clip hides is left out of the image.
void paintAsImage(PaintingContext& context, const Rect& bounds, FilterQuality quality,
                  const PaintingContext::Painter& paint) {
    Canvas& canvas = context.canvas();
    const double ratio = context.devicePixelRatio();
    const Rect area = bounds.inflate(kOverhang).intersect(canvas.getLocalClipBounds());
    if (area.isEmpty()) return;
    // Rounding outwards keeps partly covered edge pixels: at ratio 1.5, an area from 10.3 to 20.3
    // spans pixels 15.45 to 30.45 and gets an image from 15 to 31.
    const int left = int(std::floor(area.left * ratio)), top = int(std::floor(area.top * ratio));
    const int right = int(std::ceil(area.right * ratio)), bottom = int(std::ceil(area.bottom * ratio));
    QImage image(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is read below.
        QPainter painter(&image);
        Canvas imageCanvas(&painter);
        // Maps x to x * ratio - left, so 10.3 in the example lands at 0.45.
        imageCanvas.translate(-left, -top);
        imageCanvas.scale(ratio, ratio);
        PaintingContext inner(imageCanvas, ratio);
        paint(inner, {});
    }
    // Dividing the rounded edges by the ratio, not reusing `area`, keeps one image pixel at
    // exactly 1 / ratio units and avoids a slight stretch.
    canvas.drawImageRect(image, Rect::fromLTWH(0, 0, image.width(), image.height()),
                         Rect::fromLTRB(left / ratio, top / ratio, right / ratio, bottom / ratio),
                         Paint{.filterQuality = quality});
}

} // namespace

bool RenderFilteredTransform::paintsOffThread() const {
    // Exact type match: a subclass gets false here, even though it inherits this method.
    return typeid(*this) == typeid(RenderFilteredTransform);
}

void RenderFilteredTransform::setFilterQuality(std::optional<FilterQuality> quality) {
    if (filterQuality_ == quality) return;
    filterQuality_ = quality;
    markNeedsPaint();
}

void RenderFilteredTransform::paint(PaintingContext& context, Offset offset) {
    if (!filterQuality_) return RenderTransform::paint(context, offset);
    if (!child_) return;
    const Matrix4 t = effectiveTransform();
    // A transform without an inverse, such as a scale by zero, flattens the child to nothing
    // visible.
    if (!t.inverted()) return;
    Canvas& canvas = context.canvas();
    canvas.save();
    canvas.translate(offset.dx, offset.dy);
    canvas.transform(t);
    // Calls the proxy's paint, as RenderTransform::paint would apply the transform a second time.
    paintAsImage(context, Rect::fromOffsetSize({}, size_), *filterQuality_,
                 [this](PaintingContext& c, Offset o) { RenderProxyBox::paint(c, o); });
    canvas.restore();
}

void FilteredTransform::updateRenderObject(BuildContext&, RenderObject& r) const {
    auto& box = static_cast<RenderFilteredTransform&>(r);
    box.setTransform(props.transform, props.origin, props.alignment, props.transformHitTests);
    box.setFilterQuality(props.filterQuality);
}

} // namespace kit
