#include "kit/rendering/RenderObject.h"

#include <QtCore/QScopedValueRollback>
#include <QtCore/QThreadPool>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QTextItem>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>

namespace kit {

void HitTestResult::add(RenderObject* target, Offset localPosition) {
    path_.push_back({target, transforms_.empty() ? Matrix4() : transforms_.back(), localPosition});
}

void HitTestResult::pushTransform(const Matrix4& step) {
    transforms_.push_back(transforms_.empty() ? step : step * transforms_.back());
}

void HitTestResult::popTransform() {
    if (!transforms_.empty()) transforms_.pop_back();
}

bool HitTestResult::contains(const RenderObject* target) const {
    return std::any_of(path_.begin(), path_.end(), [target](const HitTestEntry& e) { return e.target == target; });
}

bool HitTestResult::addWithPaintOffset(Offset offset, Offset position,
                                       const std::function<bool(HitTestResult&, Offset)>& hit) {
    pushTransform(Matrix4::translationValues(-offset.dx, -offset.dy));
    const bool r = hit(*this, position - offset);
    popTransform();
    return r;
}

bool HitTestResult::addWithPaintTransform(const Matrix4& transform, Offset position,
                                          const std::function<bool(HitTestResult&, Offset)>& hit) {
    const auto inverse = transform.inverted();
    if (!inverse) return false; // a collapsed transform shows nothing to hit
    pushTransform(*inverse);
    const bool r = hit(*this, inverse->transformPoint(position));
    popTransform();
    return r;
}

namespace {

// Whether `inner` lies wholly inside `outer`, edges meeting or not.
bool encloses(const Rect& outer, const Rect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Draws a layer's image at `at`, only the pixels its paints since the last clear drew where those are known and
// fall on whole device pixels: the rest is clear, which source-over leaves as it is, and a full-size layer of a
// few bars or of nothing cost a frame the whole image's memory traffic.
void compositeLayer(Canvas& canvas, const PaintLayer& layer, Offset at) {
    if (layer.drawn) {
        if (layer.drawn->isEmpty()) return;
        const QTransform toDevice = canvas.deviceTransform();
        const double dpr = layer.devicePixelRatio;
        if (toDevice.type() <= QTransform::TxScale && toDevice.m11() == dpr && toDevice.m22() == dpr) {
            const QPointF origin = toDevice.map(QPointF(at.dx, at.dy));
            const QRect part = *layer.drawn;
            const Rect local =
                Rect::fromLTWH(at.dx + part.x() / dpr, at.dy + part.y() / dpr, part.width() / dpr, part.height() / dpr);
            // Exactly, not as QRectF compares: the part must land on the very pixels it has in the whole image.
            const QRectF device = toDevice.mapRect(local.toQRectF());
            if (origin.x() == std::floor(origin.x()) && origin.y() == std::floor(origin.y()) &&
                device.x() == origin.x() + part.x() && device.y() == origin.y() + part.y() &&
                device.width() == part.width() && device.height() == part.height())
                return canvas.drawImageRect(layer.image, Rect::fromQRectF(QRectF(part)), local, Paint{});
        }
    }
    canvas.drawImage(layer.image, at, Paint{});
}

} // namespace

void PaintingContext::paintChild(RenderObject* child, Offset offset) {
    if (!child) return;
    // A part repainted in place skips what, as last measured, lies wholly outside it.
    if (cull_ && !child->needsPaint_ && child->extentIn(boundary_) && !child->paintedExtent_->overlaps(*cull_)) return;
    if (measured_) return measureChild(child, offset);
    if (confined_) return paintConfined(child, offset);
    paintChildNow(child, offset);
}

void PaintingContext::paintConfined(RenderObject* child, Offset offset) {
    if (escaped_) return;
    const Rect box = child->paintBounds().shift(offset);
    if (!child->paintsInsideBox() || !encloses(confinedTo_, box)) {
        escaped_ = true;
        return;
    }
    // All it paints lies in its box, which is what measuring would have found.
    child->paintedExtent_ = box.shift(origin_);
    child->extentBoundary_ = boundary_;
    const Rect parentBox = std::exchange(confinedTo_, box);
    paintChildNow(child, offset);
    confinedTo_ = parentBox;
}

void PaintingContext::paintChildNow(RenderObject* child, Offset offset) {
    // Painting reads the size and offsets that layout sets: a child painted before its layout paints stale boxes.
    Q_ASSERT_X(!child->needsLayout_, "PaintingContext", "a render object painted before its layout");
    if (!child->isRepaintBoundary()) {
        child->needsPaint_ = false;
        child->paint(*this, offset);
        return;
    }
    const PaintLayer* layer = child->layer();
    // Measuring needs only a painted layer's bounds, whatever its pixel ratio or pending damage.
    const bool stale = !measured_ && (layer && (layer->devicePixelRatio != dpr_ || layer->damage));
    if (child->needsPaint() || !layer || stale) child->repaintLayer(dpr_, std::nullopt);
    const Rect shown = child->layer()->bounds.shift(offset);
    if (confined_) {
        // Its layer may hold the pixel past its box, as this one does, and no more.
        if (!encloses(confinedTo_.inflate(1), shown)) {
            escaped_ = true;
            return;
        }
    }
    if (measured_)
        canvas_.drawImage(child->layer()->image, shown.topLeft(), Paint{});
    else
        compositeLayer(canvas_, *child->layer(), shown.topLeft());
    if (!measured_ && canvas_.drawsOnBase()) {
        const QRectF device = canvas_.deviceTransform().mapRect(shown.toQRectF());
        child->paintedExtent_ =
            Rect::fromLTRB(device.left() / dpr_, device.top() / dpr_, device.right() / dpr_, device.bottom() / dpr_)
                .shift(origin_);
        child->extentBoundary_ = boundary_;
    }
}

namespace {

// QRectF's union, without a call for the common case of an empty side.
QRectF unite(const QRectF& a, const QRectF& b) {
    if (b.isNull()) return a;
    if (a.isNull()) return b;
    return a | b;
}

// QTransform::mapRect, worked out in place for the translations that measuring meets almost always.
QRectF mapRect(const QTransform& t, const QRectF& r) {
    return t.type() <= QTransform::TxTranslate ? r.translated(t.dx(), t.dy()) : t.mapRect(r);
}

} // namespace

void PaintingContext::measureChild(RenderObject* child, Offset offset) {
    // Only what goes straight to the recorder is in the boundary's coordinates; inside an offscreen layer the
    // child's extent stays unknown.
    QPainter* recorder = canvas_.painter();
    const bool direct = canvas_.drawsOnBase();
    const QRectF before = *measured_;
    *measured_ = QRectF();
    paintChildNow(child, offset);
    const QRectF drawn = *measured_;
    *measured_ = unite(before, drawn);
    if (!direct) {
        child->paintedExtent_.reset();
        return;
    }
    const QRectF box = mapRect(recorder->deviceTransform(), child->paintBounds().shift(offset).toQRectF());
    child->paintedExtent_ = Rect::fromQRectF(unite(drawn, box));
    child->extentBoundary_ = boundary_;
}

void PaintingContext::pushClipRect(Offset offset, const Rect& clip, const Painter& painter, Clip behavior) {
    if (behavior == Clip::none) return painter(*this, offset);
    canvas_.save();
    canvas_.clipRect(clip.shift(offset), ClipOp::intersect, behavior != Clip::hardEdge);
    if (behavior == Clip::antiAliasWithSaveLayer) canvas_.saveLayer(clip.shift(offset), Paint{});
    painter(*this, offset);
    if (behavior == Clip::antiAliasWithSaveLayer) canvas_.restore();
    canvas_.restore();
}

void PaintingContext::pushClipRRect(Offset offset, const RRect& clip, const Painter& painter, Clip behavior) {
    if (behavior == Clip::none) return painter(*this, offset);
    canvas_.save();
    canvas_.clipRRect(clip.shift(offset), behavior != Clip::hardEdge);
    if (behavior == Clip::antiAliasWithSaveLayer) canvas_.saveLayer(clip.rect.shift(offset), Paint{});
    painter(*this, offset);
    if (behavior == Clip::antiAliasWithSaveLayer) canvas_.restore();
    canvas_.restore();
}

void PaintingContext::pushClipPath(Offset offset, const Path& clip, const Painter& painter, Clip behavior) {
    if (behavior == Clip::none) return painter(*this, offset);
    canvas_.save();
    canvas_.clipPath(clip.shift(offset), behavior != Clip::hardEdge);
    if (behavior == Clip::antiAliasWithSaveLayer) canvas_.saveLayer(clip.getBounds().shift(offset), Paint{});
    painter(*this, offset);
    if (behavior == Clip::antiAliasWithSaveLayer) canvas_.restore();
    canvas_.restore();
}

void PaintingContext::pushTransform(Offset offset, const Matrix4& transform, const Painter& painter) {
    canvas_.save();
    canvas_.translate(offset.dx, offset.dy);
    canvas_.transform(transform);
    painter(*this, {});
    canvas_.restore();
}

void PaintingContext::pushOpacity(Offset offset, double opacity, const Painter& painter) {
    if (opacity >= 1) return painter(*this, offset);
    if (opacity <= 0) return;
    canvas_.saveLayer(std::nullopt, Paint{.color = Colors::black.withOpacity(opacity)});
    painter(*this, offset);
    canvas_.restore();
}

void PaintingContext::pushLayer(const Rect& bounds, const Paint& paint, const Painter& painter) {
    canvas_.saveLayer(bounds, paint);
    painter(*this, {});
    canvas_.restore();
}

RenderObject::RenderObject() = default;

RenderObject::~RenderObject() {
    if (owner_) owner_->forget(this);
    clearParentData();
}

void RenderObject::clearParentData() {
    if (parentDataInPlace_)
        parentData_->~ParentData();
    else
        delete parentData_;
    parentData_ = nullptr;
    parentDataInPlace_ = false;
}

std::weak_ptr<const void> RenderObject::liveness() const {
    if (!liveness_) liveness_ = std::make_shared<const bool>(true);
    return liveness_;
}

void RenderObject::attach(PipelineOwner* owner) {
    owner_ = owner;
    // Work marked while detached is queued now that there is an owner.
    if (needsLayout_ && isRelayoutBoundary_) owner_->addDirtyLayout(this);
    if (needsPaint_ && isRepaintBoundary()) owner_->addDirtyPaint(this);
    visitChildren([owner](RenderObject* c) { c->attach(owner); });
}

void RenderObject::detach() {
    if (owner_) owner_->forget(this);
    owner_ = nullptr;
    visitChildren([](RenderObject* c) { c->detach(); });
}

void RenderObject::visitChildren(RenderObjectVisitor) const {}

void RenderObject::setupParentData(RenderObject* child) {
    if (!child->parentData_) child->emplaceParentData<ParentData>();
}

void RenderObject::insertRenderChild(RenderObject*, int) {}
void RenderObject::removeRenderChild(RenderObject*, int) {}
void RenderObject::setRenderChildren(const std::vector<RenderObject*>&) {}

void RenderObject::redepth(int depth) {
    depth_ = depth;
    visitChildren([depth](RenderObject* c) { c->redepth(depth + 1); });
}

void RenderObject::countUnsafeChild(int change) {
    const bool wasSafe = subtreePaintsOffThread();
    unsafeChildren_ += change;
    if (parent_ && wasSafe != subtreePaintsOffThread()) parent_->countUnsafeChild(wasSafe ? 1 : -1);
}

void RenderObject::adoptChild(RenderObject* child) {
    setupParentData(child);
    child->parent_ = this;
    if (!child->subtreePaintsOffThread()) countUnsafeChild(1);
    child->redepth(depth_ + 1);
    if (owner_) child->attach(owner_);
    // A child's own dirty marks stop at it when it is a boundary; its new parent must lay it out.
    child->isRelayoutBoundary_ = false;
    markNeedsLayout();
}

void RenderObject::dropChild(RenderObject* child) {
    if (!leaving_ && !child->subtreePaintsOffThread()) countUnsafeChild(-1);
    child->parent_ = nullptr;
    if (child->attached()) child->detach();
    if (!leaving_) markNeedsLayout();
}

void RenderObject::markNeedsLayout() {
    if (needsLayout_) return;
    needsLayout_ = true;
    if (!isRelayoutBoundary_ && parent_) {
        parent_->markNeedsLayout();
    } else if (owner_) {
        owner_->addDirtyLayout(this);
        owner_->requestVisualUpdate();
    }
}

void RenderObject::scheduleInitialLayout() {
    isRelayoutBoundary_ = true;
    needsLayout_ = true;
    if (owner_) owner_->addDirtyLayout(this);
}

bool RenderObject::beginLayout(bool constraintsChanged, bool parentUsesSize, bool tight) {
    Q_ASSERT_X(!owner_ || !owner_->painting_, "RenderObject", "a layout while the pipeline paints");
    isRelayoutBoundary_ = !parentUsesSize || sizedByParent() || tight || !parent_;
    if (!needsLayout_ && !constraintsChanged) return false;
    if (owner_) ++owner_->stats_.layouts;
    return true;
}

void RenderObject::endLayout() {
    needsLayout_ = false;
    markNeedsPaint();
}

void RenderObject::layoutWithoutResize() {
    if (owner_) ++owner_->stats_.layouts;
    performLayout();
    endLayout();
}

void RenderObject::markNeedsPaint() {
    if (needsPaint_) return;
    needsPaint_ = true;
    if (isRepaintBoundary()) {
        if (owner_) {
            owner_->addDirtyPaint(this);
            owner_->requestVisualUpdate();
        }
    } else if (parent_) {
        parent_->markNeedsPaint();
    }
}

void RenderObject::markNeedsPaintInBox() {
    if (needsPaint_) return;
    RenderObject* boundary = parent_;
    while (boundary && !boundary->isRepaintBoundary())
        boundary = boundary->parent_;
    PaintLayer* layer = boundary ? boundary->layer() : nullptr;
    if (isRepaintBoundary() || !owner_ || !layer || boundary->needsPaint_ || !extentIn(boundary))
        return markNeedsPaint();
    // A pixel more on each side: antialiased edges reach into the pixels the box's edges cross.
    const Rect box = getTransformTo(boundary).transformRect(paintBounds()).inflate(1);
    const bool queued = layer->damage.has_value();
    layer->damage = queued ? layer->damage->expandToInclude(box) : box;
    if (!queued) {
        owner_->addDirtyPaint(boundary);
        owner_->requestVisualUpdate();
    }
}

void RenderObject::paint(PaintingContext&, Offset) {}

void RenderObject::applyPaintTransform(const RenderObject* child, Matrix4& transform) const {
    const Offset o = childOffset(child);
    if (o.dx != 0 || o.dy != 0) transform = Matrix4::translationValues(o.dx, o.dy) * transform;
}

Matrix4 RenderObject::getTransformTo(const RenderObject* ancestor) const {
    Matrix4 t;
    for (const RenderObject* node = this; node != ancestor && node->parent_; node = node->parent_)
        node->parent_->applyPaintTransform(node, t);
    return t;
}

namespace {

// How far past its box a boundary's layer reaches for painters that draw outside it.
constexpr double kMaxLayerOverflow = 2048;

// A paint engine that draws nothing and keeps the bounds of what would be drawn, inside the clip. Offscreen layers
// (opacity, blends) collapse on its one-pixel device, so only what is painted directly counts.
class PaintedBoundsEngine final : public QPaintEngine {
public:
    PaintedBoundsEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}
    QRectF bounds{};
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { add(r, false); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { add(r, false); }
    void drawTiledPixmap(const QRectF& r, const QPixmap&, const QPointF&) override { add(r, false); }
    void drawPath(const QPainterPath& path) override { add(path.controlPointRect(), true); }
    void drawEllipse(const QRectF& r) override { add(r, true); }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i)
            add(rects[i], true);
    }
    void drawLines(const QLineF* lines, int count) override {
        for (int i = 0; i < count; ++i)
            add(QRectF(lines[i].p1(), lines[i].p2()).normalized(), true);
    }
    void drawPoints(const QPointF* points, int count) override {
        for (int i = 0; i < count; ++i)
            add(QRectF(points[i], QSizeF(0, 0)), true);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << points[i];
        add(polygon.boundingRect(), true);
    }
    void drawTextItem(const QPointF& at, const QTextItem& text) override {
        add(QRectF(at.x(), at.y() - text.ascent(), text.width(), text.ascent() + text.descent()), false);
    }

private:
    void add(QRectF r, bool stroked) {
        QPainter* p = painter();
        if (stroked && p->pen().style() != Qt::NoPen) {
            const double w = std::max(1.0, p->pen().widthF());
            r.adjust(-w, -w, w, w);
        }
        QRectF device = p->deviceTransform().mapRect(r);
        if (p->hasClipping()) device &= p->deviceTransform().mapRect(p->clipBoundingRect());
        if (!device.isEmpty()) bounds |= device;
    }
};

class PaintedBoundsDevice final : public QPaintDevice {
public:
    PaintedBoundsEngine engine{};
    QPaintEngine* paintEngine() const override { return const_cast<PaintedBoundsEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmNumColors:
            return INT_MAX;
        default:
            return 1;
        }
    }
};

// Pixel buffers of layer images, kept for the next layers of about their size: layers come and go with pages and
// list items, and a buffer handed back to the heap makes the allocator sweep its small free chunks (or return the
// pages, for the next layer to fault in again).
class LayerBuffers {
public:
    // Never destroyed: images may be freed after static destruction has begun.
    static LayerBuffers& instance() {
        static auto* buffers = new LayerBuffers;
        return *buffers;
    }

    QImage image(QSize pixels) {
        const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
        Buffer* buffer = take(size_t(bytesPerLine) * size_t(pixels.height()));
        return QImage(buffer->pixels(), pixels.width(), pixels.height(), bytesPerLine,
                      QImage::Format_ARGB32_Premultiplied, &LayerBuffers::release, buffer);
    }

private:
    static constexpr size_t kSpareBudget = size_t(64) << 20;
    static constexpr size_t kAlign = 64;
    // A buffer's size sits in front of its pixels.
    struct alignas(kAlign) Buffer {
        size_t capacity;
        uchar* pixels() { return reinterpret_cast<uchar*>(this + 1); }
    };

    Buffer* take(size_t bytes) {
        {
            const std::lock_guard lock(mutex_);
            // The smallest spare that fits without wasting more than a quarter.
            auto best = spare_.end();
            for (auto it = spare_.begin(); it != spare_.end(); ++it)
                if ((*it)->capacity >= bytes && (*it)->capacity <= bytes + bytes / 4 + 4096 &&
                    (best == spare_.end() || (*it)->capacity < (*best)->capacity))
                    best = it;
            if (best != spare_.end()) {
                Buffer* found = *best;
                *best = spare_.back();
                spare_.pop_back();
                spareBytes_ -= found->capacity;
                return found;
            }
        }
        const size_t capacity = (std::max<size_t>(bytes, 1) + 4095) & ~size_t(4095);
        auto* buffer = static_cast<Buffer*>(::operator new(sizeof(Buffer) + capacity, std::align_val_t(kAlign)));
        buffer->capacity = capacity;
        return buffer;
    }

    static void release(void* info) {
        auto* buffer = static_cast<Buffer*>(info);
        LayerBuffers& self = instance();
        {
            const std::lock_guard lock(self.mutex_);
            if (self.spareBytes_ + buffer->capacity <= kSpareBudget) {
                self.spare_.push_back(buffer);
                self.spareBytes_ += buffer->capacity;
                return;
            }
        }
        ::operator delete(buffer, std::align_val_t(kAlign));
    }

    std::mutex mutex_{};
    std::vector<Buffer*> spare_{};
    size_t spareBytes_ = 0;
};

// Clears what the last paint drew, the rest of the image being transparent still; all of it where that is unknown.
void clearDrawn(PaintLayer& layer) {
    if (!layer.drawn) return layer.image.fill(Qt::transparent);
    const QRect r = *layer.drawn & layer.image.rect();
    if (r.isEmpty()) return;
    uchar* const bits = layer.image.bits();
    const qsizetype stride = layer.image.bytesPerLine();
    const size_t rowBytes = size_t(r.width()) * 4;
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(bits + y * stride + qsizetype(r.left()) * 4, 0, rowBytes);
}

} // namespace

Rect RenderObject::measurePaintedBounds() {
    const Rect box = paintBounds();
    // The root covers its view; anything past that is never seen.
    if (!parent_) return box;
    PaintedBoundsDevice device;
    {
        QPainter recorder(&device);
        Canvas canvas(&recorder, true);
        canvas.gatherBoundsInto(&device.engine.bounds);
        PaintingContext context(canvas, 1);
        context.measured_ = &device.engine.bounds;
        context.boundary_ = this;
        paint(context, Offset{});
    }
    const QRectF painted = device.engine.bounds;
    if (painted.isEmpty()) return box;
    const Rect drawn = Rect::fromLTRB(std::floor(painted.left()) - 1, std::floor(painted.top()) - 1,
                                      std::ceil(painted.right()) + 1, std::ceil(painted.bottom()) + 1);
    const Rect limit = box.inflate(kMaxLayerOverflow);
    const Rect all = box.expandToInclude(drawn);
    return Rect::fromLTRB(std::max(all.left, limit.left), std::max(all.top, limit.top),
                          std::min(all.right, limit.right), std::min(all.bottom, limit.bottom));
}

void RenderObject::repaintLayer(double dpr, std::optional<Rect> damage) {
    if (!layer_) layer_ = std::make_unique<PaintLayer>();
    PaintLayer& layer = *layer_;
    // A damaged part is repainted in place, inside the bounds measured at the last full paint.
    if (damage && layer.image.size().isValid()) {
        paintLayer(dpr, damage, layer.bounds, false);
        return;
    }
    // A layer whose objects all paint inside their boxes, each box inside its parent's, covers its box and the
    // pixel past it that measuring allows for antialiased edges: it is painted without measuring first, and
    // measured and painted again only where something reached further. Not at a fractional pixel ratio, where
    // that pixel is no whole device pixel and would move what the layer holds off the grid measuring keeps.
    const bool wholePixels = dpr == std::floor(dpr);
    if (!layer.measureFirst && wholePixels && paintsInsideBox() &&
        paintLayer(dpr, std::nullopt, paintBounds().inflate(1), true))
        return;
    paintLayer(dpr, std::nullopt, measurePaintedBounds(), false);
}

bool RenderObject::paintLayer(double dpr, std::optional<Rect> damage, const Rect& bounds, bool confined) {
    PaintLayer& layer = *layer_;
    const Size size = bounds.size();
    const QSize pixels(std::max(1, int(std::ceil(size.width * dpr))), std::max(1, int(std::ceil(size.height * dpr))));
    if (layer.image.size() != pixels || layer.devicePixelRatio != dpr) {
        layer.image = LayerBuffers::instance().image(pixels);
        layer.image.setDevicePixelRatio(dpr);
        layer.drawn.reset();
        damage.reset();
    }
    layer.devicePixelRatio = dpr;
    layer.size = size;
    layer.bounds = bounds;
    layer.damage.reset();
    QPainter painter(&layer.image);
    if (damage) {
        // Whole device pixels: every pixel the part touches is cleared and painted again as a whole.
        const QRect pixelsHit = QRectF(damage->shift(Offset{} - bounds.topLeft()).toQRectF().topLeft() * dpr,
                                       damage->size().toQSizeF() * dpr)
                                    .toAlignedRect();
        const QRectF local(QPointF(pixelsHit.topLeft()) / dpr, QSizeF(pixelsHit.size()) / dpr);
        damage = Rect::fromQRectF(local).shift(bounds.topLeft());
        painter.setClipRect(local);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(local, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        clearDrawn(layer);
    }
    Canvas canvas(&painter);
    // Known only where the last paint's extent was and this one's is: a part repainted in place leaves the rest.
    const bool extentKnown = !damage || layer.drawn;
    if (extentKnown) canvas.trackDrawnExtent();
    PaintingContext context(canvas, dpr);
    context.origin_ = bounds.topLeft();
    context.cull_ = damage;
    context.boundary_ = this;
    context.confined_ = confined;
    context.confinedTo_ = paintBounds().shift(Offset{} - bounds.topLeft());
    needsPaint_ = false;
    paint(context, Offset{} - bounds.topLeft());
    if (context.escaped_) {
        // What it drew is cleared and painted again as a whole.
        layer.drawn.reset();
        layer.measureFirst = true;
        return false;
    }
    if (owner_) {
        int& count = damage ? owner_->stats_.damagedRepaints : owner_->stats_.layerRepaints;
        std::atomic_ref<int>(count).fetch_add(1, std::memory_order_relaxed);
    }
    const std::optional<QRectF> drawn = extentKnown ? canvas.drawnExtent() : std::nullopt;
    if (!drawn) {
        layer.drawn.reset();
    } else if (!drawn->isEmpty()) {
        // Antialiased edges reach a pixel past the rectangles drawn.
        const QRect pixelsDrawn = drawn->toAlignedRect().adjusted(-1, -1, 1, 1) & layer.image.rect();
        layer.drawn = damage && layer.drawn ? layer.drawn->united(pixelsDrawn) : pixelsDrawn;
    } else if (!damage) {
        layer.drawn = QRect();
    }
    return true;
}

void RenderObject::handleEvent(const PointerEvent&, const HitTestEntry&) {}

void RenderObject::reportError(const QString& message) const {
    const QString text = debugName() + QStringLiteral(": ") + message;
    for (const RenderObject* node = this; node; node = node->parent_)
        if (node->owner_) return node->owner_->reportError(text);
    qWarning("%s", qPrintable(text));
}

QString RenderObject::debugName() const {
    QString name = QString::fromLatin1(typeid(*this).name());
    // Strip the mangling digits that GCC puts before nested names, leaving a readable class name.
    const qsizetype at = name.lastIndexOf(QStringLiteral("Render"));
    if (at >= 0) name = name.mid(at);
    while (!name.isEmpty() && !name.back().isLetterOrNumber())
        name.chop(1);
    if (!name.isEmpty() && name.back() == u'E') name.chop(1);
    return name;
}

PipelineOwner::PipelineOwner(std::function<void()> requestVisualUpdate)
    : requestVisualUpdate_(std::move(requestVisualUpdate)) {}

PipelineOwner::~PipelineOwner() = default;

void PipelineOwner::setRootNode(RenderObject* root) {
    if (root_ == root) return;
    if (root_) root_->detach();
    root_ = root;
    if (root_) {
        root_->attach(this);
        root_->scheduleInitialLayout();
        requestVisualUpdate();
    }
}

void PipelineOwner::requestVisualUpdate() const {
    if (requestVisualUpdate_) requestVisualUpdate_();
}

void PipelineOwner::addDirtyLayout(RenderObject* node) {
    if (node->queuedLayout_) return;
    node->queuedLayout_ = true;
    dirtyLayout_.push_back(node);
}
void PipelineOwner::addDirtyPaint(RenderObject* node) {
    if (node->queuedPaint_) return;
    node->queuedPaint_ = true;
    dirtyPaint_.push_back(node);
}

void PipelineOwner::forget(RenderObject* node) {
    if (node->queuedLayout_) std::erase(dirtyLayout_, node);
    if (node->queuedPaint_) std::erase(dirtyPaint_, node);
    if (node->inLayoutBatch_ && layoutBatch_)
        std::replace(layoutBatch_->begin(), layoutBatch_->end(), node, static_cast<RenderObject*>(nullptr));
    node->queuedLayout_ = node->queuedPaint_ = node->inLayoutBatch_ = false;
}

void PipelineOwner::reportError(const QString& message) {
    const std::lock_guard lock(errorsMutex_);
    if (std::find(errors_.begin(), errors_.end(), message) == errors_.end()) {
        qWarning("%s", qPrintable(message));
        errors_.push_back(message);
    }
}

void PipelineOwner::flushLayout() {
    while (!dirtyLayout_.empty()) {
        std::vector<RenderObject*> dirty;
        dirty.swap(dirtyLayout_);
        for (RenderObject* node : dirty) {
            node->queuedLayout_ = false;
            node->inLayoutBatch_ = true;
        }
        std::sort(dirty.begin(), dirty.end(), [](RenderObject* a, RenderObject* b) { return a->depth_ < b->depth_; });
        std::vector<RenderObject*>* outer = std::exchange(layoutBatch_, &dirty);
        for (RenderObject* node : dirty) {
            // Dropped by the layout of one before it.
            if (!node) continue;
            node->inLayoutBatch_ = false;
            if (node->needsLayout_ && node->owner_ == this && node->isRelayoutBoundary_) node->layoutWithoutResize();
        }
        layoutBatch_ = outer;
    }
}

struct PipelineOwner::LayerJob {
    RenderObject* node;
    std::optional<Rect> damage; // none: the whole layer
    Rect oldBounds;
};

namespace {

// Paints layers besides the UI thread; its own pool, so that no long task of another part waits in front of a frame.
QThreadPool& layerPool() {
    static QThreadPool pool;
    return pool;
}

// Layers of one depth, each taken by whichever thread comes first. A helper that starts once all are taken leaves
// at once, touching none of them; the batch outlives the frame for such late helpers.
struct LayerBatch {
    std::vector<std::pair<RenderObject*, std::optional<Rect>>> layers{};
    double dpr = 1;
    std::atomic<size_t> next{0};
    std::atomic<size_t> unfinished{0};

    void work() {
        for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < layers.size();) {
            layers[i].first->repaintLayer(dpr, layers[i].second);
            if (unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) unfinished.notify_all();
        }
    }
};

} // namespace

void PipelineOwner::paintLayers(std::vector<LayerJob>& jobs, double dpr) {
    if (jobs.size() < 2) {
        for (LayerJob& job : jobs)
            job.node->repaintLayer(dpr, job.damage);
        return;
    }
    auto batch = std::make_shared<LayerBatch>();
    batch->dpr = dpr;
    std::vector<LayerJob*> own;
    for (LayerJob& job : jobs) {
        if (job.node->subtreePaintsOffThread())
            batch->layers.emplace_back(job.node, job.damage);
        else
            own.push_back(&job);
    }
    // This thread paints too: a helper fewer than the pool's threads keeps the painters to one a processor.
    const int helpers = std::min(int(batch->layers.size()) - 1, layerPool().maxThreadCount() - 1);
    if (helpers <= 0) {
        for (LayerJob& job : jobs)
            job.node->repaintLayer(dpr, job.damage);
        return;
    }
    batch->unfinished.store(batch->layers.size(), std::memory_order_relaxed);
    for (int h = 0; h < helpers; ++h)
        layerPool().start([batch] { batch->work(); });
    // Layers that must paint on this thread go while the helpers paint the others; then this thread takes what no
    // helper has taken yet, and waits only for layers still being painted.
    for (LayerJob* job : own)
        job->node->repaintLayer(dpr, job->damage);
    batch->work();
    for (size_t left; (left = batch->unfinished.load(std::memory_order_acquire)) != 0;)
        batch->unfinished.wait(left, std::memory_order_acquire);
}

void PipelineOwner::flushPaint(double dpr) {
    // Deepest boundaries first, so a repainted boundary's new pixels are ready when its ancestors redraw the
    // part it covers. The boundaries of one depth never hold one another: they paint side by side.
    auto deeper = [](RenderObject* a, RenderObject* b) { return a->depth_ < b->depth_; };
    Q_ASSERT_X(dirtyLayout_.empty(), "PipelineOwner", "paint flushed before the layout it depends on");
    const QScopedValueRollback painting(painting_, true);
    std::vector<RenderObject*> queue;
    queue.swap(dirtyPaint_);
    for (RenderObject* node : queue)
        node->queuedPaint_ = false;
    std::make_heap(queue.begin(), queue.end(), deeper);
    std::vector<RenderObject*> level;
    std::vector<LayerJob> jobs;
    while (!queue.empty()) {
        const int depth = queue.front()->depth_;
        level.clear();
        while (!queue.empty() && queue.front()->depth_ == depth) {
            std::pop_heap(queue.begin(), queue.end(), deeper);
            level.push_back(queue.back());
            queue.pop_back();
        }
        std::sort(level.begin(), level.end());
        level.erase(std::unique(level.begin(), level.end()), level.end());
        jobs.clear();
        for (RenderObject* node : level) {
            if (node->owner_ != this || !node->isRepaintBoundary()) continue;
            PaintLayer* layer = node->layer();
            const bool full = node->needsPaint_ || !layer || layer->devicePixelRatio != dpr;
            if (!full && !layer->damage) continue;
            jobs.push_back({node, full ? std::nullopt : layer->damage, layer ? layer->bounds : Rect{}});
        }
        paintLayers(jobs, dpr);
        for (const LayerJob& job : jobs) {
            // Tell the nearest boundary above which part of it shows this one.
            RenderObject* above = job.node->parent_;
            while (above && !above->isRepaintBoundary())
                above = above->parent_;
            if (!above || above->needsPaint_) continue;
            // A part repainted in place changes only that part; a whole repaint may have moved the layer's edges.
            const Rect& bounds = job.node->layer()->bounds;
            // (widened to whole device pixels).
            const Rect covered = job.damage                ? job.damage->inflate(1)
                                 : job.oldBounds.isEmpty() ? bounds
                                                           : bounds.expandToInclude(job.oldBounds);
            Rect damage = job.node->getTransformTo(above).transformRect(covered);
            PaintLayer* aboveLayer = above->layer();
            if (!aboveLayer) continue;
            const bool queued = aboveLayer->damage.has_value();
            aboveLayer->damage = queued ? aboveLayer->damage->expandToInclude(damage) : damage;
            if (!queued) {
                queue.push_back(above);
                std::push_heap(queue.begin(), queue.end(), deeper);
            }
        }
    }
}

void RenderBox::layout(const BoxConstraints& c, bool parentUsesSize) {
    const bool normal = c.isNormalized();
    if (!normal) reportError(QStringLiteral("constraints are not normalized: ") + c.toString());
    const BoxConstraints normalized = normal ? c : c.normalize();
    const bool changed = !hasSize_ || !(normalized == constraints_);
    if (!beginLayout(changed, parentUsesSize, normalized.isTight())) return;
    constraints_ = normalized;
    if (sizedByParent()) performResize();
    performLayout();
    endLayout();
}

void RenderBox::setSize(Size s) {
    // Most sizes already fit: nothing to clamp or report.
    if (std::isfinite(s.width) && std::isfinite(s.height) && constraints_.isSatisfiedBy(s)) {
        size_ = s;
        hasSize_ = true;
        return;
    }
    if (!std::isfinite(s.width) || !std::isfinite(s.height)) {
        reportError(QStringLiteral("was given an infinite size under ") + constraints_.toString());
    }
    Size clamped = constraints_.constrain(s);
    if (!std::isfinite(clamped.width)) clamped.width = std::isfinite(constraints_.minWidth) ? constraints_.minWidth : 0;
    if (!std::isfinite(clamped.height))
        clamped.height = std::isfinite(constraints_.minHeight) ? constraints_.minHeight : 0;
    size_ = clamped;
    hasSize_ = true;
}

void RenderBox::performResize() {
    setSize(computeDryLayout(constraints_));
}
void RenderBox::performLayout() {
    if (!sizedByParent()) setSize(computeDryLayout(constraints_));
}

double RenderBox::getMinIntrinsicWidth(double height) {
    return std::max(0.0, computeMinIntrinsicWidth(height));
}
double RenderBox::getMaxIntrinsicWidth(double height) {
    return std::max(0.0, computeMaxIntrinsicWidth(height));
}
double RenderBox::getMinIntrinsicHeight(double width) {
    return std::max(0.0, computeMinIntrinsicHeight(width));
}
double RenderBox::getMaxIntrinsicHeight(double width) {
    return std::max(0.0, computeMaxIntrinsicHeight(width));
}
Size RenderBox::getDryLayout(const BoxConstraints& c) {
    return computeDryLayout(c.normalize());
}

std::optional<double> RenderBox::getDistanceToBaseline(TextBaseline baseline, bool onlyReal) {
    const auto d = computeDistanceToActualBaseline(baseline);
    if (d || onlyReal) return d;
    return size_.height;
}

double RenderBox::computeMinIntrinsicWidth(double) {
    return 0;
}
double RenderBox::computeMaxIntrinsicWidth(double) {
    return 0;
}
double RenderBox::computeMinIntrinsicHeight(double) {
    return 0;
}
double RenderBox::computeMaxIntrinsicHeight(double) {
    return 0;
}
Size RenderBox::computeDryLayout(const BoxConstraints& c) {
    return c.smallest();
}
std::optional<double> RenderBox::computeDistanceToActualBaseline(TextBaseline) {
    return std::nullopt;
}
bool RenderBox::hitTestSelf(Offset) {
    return false;
}
bool RenderBox::hitTestChildren(HitTestResult&, Offset) {
    return false;
}

bool RenderBox::hitTest(HitTestResult& result, Offset position) {
    if (!size_.contains(position)) return false;
    if (hitTestChildren(result, position) || hitTestSelf(position)) {
        result.add(this, position);
        return true;
    }
    return false;
}

Offset RenderBox::localToGlobal(Offset point, const RenderObject* ancestor) const {
    return getTransformTo(ancestor).transformPoint(point);
}

Offset RenderBox::globalToLocal(Offset point, const RenderObject* ancestor) const {
    const auto inverse = getTransformTo(ancestor).inverted();
    return inverse ? inverse->transformPoint(point) : Offset{};
}

void RenderBox::setupParentData(RenderObject* child) {
    if (!child->parentDataAs<BoxParentData>()) child->emplaceParentData<BoxParentData>();
}

RenderBoxWithChild::~RenderBoxWithChild() = default;

void RenderBoxWithChild::setChild(RenderBox* child) {
    if (child_ == child) return;
    if (child_) dropChild(child_);
    child_ = child;
    if (child_) adoptChild(child_);
}

void RenderBoxWithChild::visitChildren(RenderObjectVisitor visitor) const {
    if (child_) visitor(child_);
}

void RenderBoxWithChild::insertRenderChild(RenderObject* child, int) {
    auto* box = child ? child->asRenderBox() : nullptr;
    if (!box && child) reportError(QStringLiteral("a box can only hold a box child, not ") + child->debugName());
    setChild(box);
}

void RenderBoxWithChild::removeRenderChild(RenderObject* child, int) {
    if (child_ == child) setChild(nullptr);
}

void RenderBoxWithChild::setRenderChildren(const std::vector<RenderObject*>& children) {
    insertRenderChild(children.empty() ? nullptr : children.front(), 0);
}

RenderBoxWithChildren::~RenderBoxWithChildren() = default;

void RenderBoxWithChildren::visitChildren(RenderObjectVisitor visitor) const {
    for (RenderBox* c : children_)
        if (c) visitor(c);
}

void RenderBoxWithChildren::insertRenderChild(RenderObject* child, int slot) {
    auto* box = child ? child->asRenderBox() : nullptr;
    if (!box) {
        if (child) reportError(QStringLiteral("a box can only hold box children, not ") + child->debugName());
        return;
    }
    const auto at = size_t(std::max(0, slot));
    if (at < children_.size() && !children_[at])
        children_[at] = box;
    else
        children_.insert(children_.begin() + std::ptrdiff_t(std::min(at, children_.size())), box);
    adoptChild(box);
}

void RenderBoxWithChildren::removeRenderChild(RenderObject* child, int slot) {
    // The slot is the child's place unless others moved; only that place is closed, so that a parent dropping its
    // children one by one does not sweep the whole list for each.
    const auto at = size_t(std::max(0, slot));
    auto it = at < children_.size() && children_[at] == child ? children_.begin() + std::ptrdiff_t(at)
                                                              : std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    children_.erase(it);
    dropChild(child);
}

void RenderBoxWithChildren::setRenderChildren(const std::vector<RenderObject*>& children) {
    std::vector<RenderBox*> next;
    next.reserve(children.size());
    for (RenderObject* c : children)
        if (auto* box = c ? c->asRenderBox() : nullptr) next.push_back(box);
    if (next == children_) return;
    for (RenderBox* old : children_)
        if (old && std::find(next.begin(), next.end(), old) == next.end()) dropChild(old);
    for (RenderBox* c : next)
        if (c->parent() != this) adoptChild(c);
    children_ = std::move(next);
    markNeedsLayout();
}

void RenderBoxWithChildren::defaultPaint(PaintingContext& context, Offset offset) {
    for (RenderBox* c : children_)
        if (c) context.paintChild(c, offset + childOffset(c));
}

bool RenderBoxWithChildren::defaultHitTestChildren(HitTestResult& result, Offset position) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        RenderBox* c = *it;
        if (!c) continue;
        const bool hit = result.addWithPaintOffset(childOffset(c), position,
                                                   [c](HitTestResult& r, Offset p) { return c->hitTest(r, p); });
        if (hit) return true;
    }
    return false;
}

std::optional<double> RenderBoxWithChildren::defaultComputeDistanceToFirstActualBaseline(TextBaseline baseline) {
    for (RenderBox* c : children_) {
        if (!c) continue;
        if (auto d = c->getDistanceToBaseline(baseline, true)) return *d + childOffset(c).dy;
    }
    return std::nullopt;
}

std::optional<double> RenderBoxWithChildren::defaultComputeDistanceToHighestActualBaseline(TextBaseline baseline) {
    std::optional<double> best;
    for (RenderBox* c : children_) {
        if (!c) continue;
        if (auto d = c->getDistanceToBaseline(baseline, true)) {
            const double v = *d + childOffset(c).dy;
            best = best ? std::min(*best, v) : v;
        }
    }
    return best;
}

} // namespace kit
