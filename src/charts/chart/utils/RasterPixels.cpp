#include "charts/chart/utils/RasterPixels.h"

#include "kit/painting/RasterTarget.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>

namespace charts {

QImage* rasterTarget(QPainter& painter, QRect& drawable, bool wholePixelClip) {
    QImage* image = kit::rasterImageOf(painter, drawable);
    if (!image || image->format() != QImage::Format_ARGB32_Premultiplied ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    // A clip whose pixels are not its own rectangle is left to the engine where asked.
    if (wholePixelClip && painter.hasClipping() &&
        QRectF(*kit::pixelsOfClip(painter)) != painter.deviceTransform().mapRect(painter.clipBoundingRect()))
        return nullptr;
    return image;
}

PixelImages::PixelImages(kit::Canvas& canvas)
    : canvas_(canvas)
    , toDevice_(canvas.deviceTransform()) {}

void PixelImages::draw(const SpannedImage& image, QPoint at) {
    if (!looked_) {
        looked_ = true;
        // Each image drawn in place adds its box to the canvas' drawn extent, which stays known.
        if (!canvas_.boundsOnly() && toDevice_.type() <= QTransform::TxTranslate)
            target_ = rasterTarget(*canvas_.painterWithin(kit::Rect{}), drawable_, false);
    }
    if (!target_)
        return canvas_.drawImage(image.image_, {at.x() - toDevice_.dx(), at.y() - toDevice_.dy()},
                                 kit::Paint{.filterQuality = kit::FilterQuality::none});
    // The engine rounds the image's place to whole pixels, the canvas' translation taken back out, and blends each
    // pixel over its target within the clip.
    const QRect box(at, image.image_.size());
    if (!drawable_.intersects(box)) return;
    canvas_.painterWithin(
        kit::Rect::fromLTWH(at.x() - toDevice_.dx(), at.y() - toDevice_.dy(), box.width(), box.height()));
    const bool inside = drawable_.contains(box);
    const auto stride = qsizetype(target_->bytesPerLine() / 4);
    const auto sourceStride = qsizetype(image.image_.bytesPerLine() / 4);
    // Not scanLine(): that would detach an image the painter is drawing on.
    auto* pixels = reinterpret_cast<QRgb*>(const_cast<uchar*>(target_->constBits()));
    const auto* source = reinterpret_cast<const QRgb*>(image.image_.constBits());
    for (const SpannedImage::Run& run : image.runs_) {
        const int x = at.x() + run.x, y = at.y() + run.y;
        int from = 0, to = run.length;
        if (!inside) {
            if (y < drawable_.top() || y > drawable_.bottom()) continue;
            from = std::max(0, drawable_.left() - x);
            to = std::min(to, drawable_.right() + 1 - x);
        }
        const QRgb* src = source + qsizetype(run.y) * sourceStride + run.x;
        QRgb* dst = pixels + qsizetype(y) * stride + x;
        kit::blendRowOver(src + from, dst + from, to - from);
    }
}

PixelRects::PixelRects(kit::Canvas& canvas)
    : canvas_(canvas) {}

PixelRects::~PixelRects() = default;

void PixelRects::draw(const kit::RRect& rect, const kit::Paint& paint) {
    if (!rect.isRect() || !kit::isPlainFill(paint)) return canvas_.drawRRect(rect, paint);
    if (!looked_) {
        looked_ = true;
        if (!canvas_.boundsOnly()) {
            // Whatever the rectangles reach, the clip keeps them within its bounds.
            auto filler = std::make_unique<kit::RectFiller>(*canvas_.painterWithin(canvas_.getLocalClipBounds()));
            if (filler->inPlace()) filler_ = std::move(filler);
        }
    }
    if (!filler_) return canvas_.drawRRect(rect, paint);
    filler_->fill(rect.rect.toQRectF(), paint.color.value);
}

SpannedImage::SpannedImage(QImage image)
    : image_(std::move(image)) {
    if (image_.format() != QImage::Format_ARGB32_Premultiplied) image_.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image_.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        int first = 0, end = image_.width();
        while (first < end && row[first] == 0)
            ++first;
        while (end > first && row[end - 1] == 0)
            --end;
        if (first < end) runs_.push_back({first, y, end - first});
    }
}

} // namespace charts
