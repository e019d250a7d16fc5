#pragma once
// Drawing straight into the pixels of the raster image a canvas paints on, for the small shapes a chart draws by the
// thousand, where the painter's own work per call costs more than their pixels: every pixel as the painter leaves it.

#include "kit/painting/Canvas.h"

#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QTransform>

#include <memory>
#include <vector>

class QPainter;

namespace kit {
class RectFiller;
}

namespace charts {

// The premultiplied image the painter draws straight onto, source-over at full opacity, and the device pixels it
// may draw on there: the image, or a rectangular clip within it, which the engine keeps in whole pixels. With
// `wholePixelClip`, only a clip whose edges lie on whole pixels already. None where drawing the pixels in place would
// not be what the painter draws.
QImage* rasterTarget(QPainter& painter, QRect& drawable, bool wholePixelClip);

// A premultiplied image with, for each row, the span from its first to its last pixel that is not clear: the
// pixels outside, which source-over leaves as they are, are not blended.
class SpannedImage {
public:
    SpannedImage() = default;
    explicit SpannedImage(QImage image);
    const QImage& image() const { return image_; }

private:
    friend class PixelImages;
    struct Run {
        int x = 0, y = 0, length = 0;
    };
    QImage image_{};
    std::vector<Run> runs_{};
};

// Draws premultiplied images unscaled, source-over, each with its top-left corner on a device pixel, as
// kit::Canvas::drawImage, unfiltered, draws them at that pixel less the canvas' translation. The canvas' transform
// and clip are read once, at the first image: they must stand while the images are drawn.
class PixelImages {
public:
    explicit PixelImages(kit::Canvas& canvas);
    const QTransform& deviceTransform() const { return toDevice_; }
    void draw(const SpannedImage& image, QPoint at);

private:
    kit::Canvas& canvas_;
    const QTransform toDevice_;
    bool looked_ = false;
    QImage* target_ = nullptr;
    QRect drawable_{};
};

// Draws rectangles as kit::Canvas::drawRRect draws them, plain filled ones without corners straight into the pixels
// of the raster image the canvas paints on where its painter antialiases (see kit::RectFiller), the rest through
// the canvas. The canvas' transform and clip are read at the first rectangle: they must stand while the rectangles
// are drawn.
class PixelRects {
public:
    explicit PixelRects(kit::Canvas& canvas);
    ~PixelRects();
    void draw(const kit::RRect& rect, const kit::Paint& paint);

private:
    kit::Canvas& canvas_;
    bool looked_ = false;
    std::unique_ptr<kit::RectFiller> filler_{};
};

} // namespace charts
