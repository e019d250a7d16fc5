/*
 * Records QPainter calls instead of rasterising them: the device hands its engine to the painter,
 * the engine appends a PaintOp for each path, text item or image, and a test reads the list
 * through ops(). Polygons and rectangles are turned into paths first, so drawPath alone decides
 * between stroke and fill. The list grows over all painters opened on one device, since nothing
 * clears it.
 */
#pragma once
// A paint device that keeps what is drawn on it as a list of operations, so that a painter's output can be
// checked shape by shape instead of pixel by pixel.

#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <vector>

namespace chartstest {

// The colour is the pen's for strokes and glyphs, the brush's for fills and invalid for images;
// only strokes carry a width and only glyphs a text.
struct PaintOp {
    enum Kind { fill, stroke, glyphs, image } kind = fill;
    QRectF bounds{}; // in device coordinates
    QColor color{};
    double strokeWidth = 0;
    QString text{};
};

class RecordingPaintEngine : public QPaintEngine {
public:
    // AllFeatures keeps QPainter from emulating or transforming shapes beforehand, so they arrive
    // in logical coordinates and must be mapped with combinedTransform before they are stored.
    RecordingPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}
    std::vector<PaintOp> ops{};

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is cached here, because the draw methods ask painter() for pen, brush and transform
    // at the moment of drawing.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    // A path yields one op: with a pen set it is a stroke and the brush goes unrecorded, so a
    // shape given both does not count as a fill. The bounds are those of the geometry, without the
    // pen's width.
    void drawPath(const QPainterPath& path) override {
        const QRectF bounds = painter()->combinedTransform().map(path).boundingRect();
        const QPen pen = painter()->pen();
        if (pen.style() != Qt::NoPen)
            ops.push_back({PaintOp::stroke, bounds, pen.color(), pen.widthF(), {}});
        else
            ops.push_back({PaintOp::fill, bounds, painter()->brush().color(), 0, {}});
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        if (mode != PolylineMode) path.closeSubpath();
        drawPath(path);
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            path.addRect(rects[i]);
            drawPath(path);
        }
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QRectF box(p, QSizeF(item.width(), item.ascent() + item.descent()));
        ops.push_back(
            {PaintOp::glyphs, painter()->combinedTransform().mapRect(box), painter()->pen().color(), 0, item.text()});
    }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override {
        ops.push_back({PaintOp::image, painter()->combinedTransform().mapRect(r), {}, 0, {}});
    }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        ops.push_back({PaintOp::image, painter()->combinedTransform().mapRect(r), {}, 0, {}});
    }
};

inline std::vector<PaintOp> opsOf(const std::vector<PaintOp>& ops, PaintOp::Kind kind) {
    std::vector<PaintOp> out;
    for (const PaintOp& op : ops)
        if (op.kind == kind) out.push_back(op);
    return out;
}

class RecordingPaintDevice : public QPaintDevice {
public:
    explicit RecordingPaintDevice(QSize size = {800, 600})
        : size_(size) {}
    ~RecordingPaintDevice() override = default;
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<PaintOp>& ops() const { return engine_.ops; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this value by the same scale, which gives a ratio of 1.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        default:
            return 0;
        }
    }

private:
    QSize size_;
    // Mutable because paintEngine() is const yet must give the painter a non-const engine.
    mutable RecordingPaintEngine engine_{};
};

} // namespace chartstest
