#pragma once

#include "kit/foundation/Blocks.h"
#include "kit/foundation/FunctionRef.h"
#include "kit/painting/Canvas.h"
#include "kit/rendering/BoxConstraints.h"
#include "kit/rendering/Events.h"

#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

namespace kit {

class RenderBox;
class RenderObject;
class PipelineOwner;

// Called for each child during a walk, and only during it.
using RenderObjectVisitor = FunctionRef<void(RenderObject*)>;

// Data a parent keeps on each child (its offset, flex factor ...).
class BoxParentData;
class FlexParentData;
class StackParentData;

class ParentData : public KeptBlocks {
public:
    virtual ~ParentData() = default;
    // Cheap downcasts: every paint and layout of a box child asks for them.
    virtual BoxParentData* asBoxParentData() { return nullptr; }
    virtual FlexParentData* asFlexParentData() { return nullptr; }
    virtual StackParentData* asStackParentData() { return nullptr; }
};

class BoxParentData : public ParentData {
public:
    BoxParentData* asBoxParentData() override { return this; }
    Offset offset{};
};

struct HitTestEntry {
    RenderObject* target = nullptr;
    Matrix4 transform{}; // global to the target's local coordinates
    Offset localPosition{};
};

// The render objects under a pointer, deepest first.
class HitTestResult {
public:
    const std::vector<HitTestEntry>& path() const { return path_; }
    void add(RenderObject* target, Offset localPosition);
    void pushTransform(const Matrix4& globalToLocalStep);
    void popTransform();
    bool contains(const RenderObject* target) const;

    // Runs `hit` with `position` moved into a child painted at `offset`.
    bool addWithPaintOffset(Offset offset, Offset position, const std::function<bool(HitTestResult&, Offset)>& hit);
    // Runs `hit` with `position` moved into a child painted through `transform` (child to parent).
    bool addWithPaintTransform(const Matrix4& transform, Offset position,
                               const std::function<bool(HitTestResult&, Offset)>& hit);

private:
    std::vector<HitTestEntry> path_{};
    std::vector<Matrix4> transforms_{};
};

// Paints render objects onto a canvas; repaint boundaries are drawn from their own cached image.
class PaintingContext {
public:
    PaintingContext(Canvas& canvas, double devicePixelRatio)
        : canvas_(canvas)
        , dpr_(devicePixelRatio) {}
    Canvas& canvas() const { return canvas_; }
    double devicePixelRatio() const { return dpr_; }

    void paintChild(RenderObject* child, Offset offset);

    using Painter = std::function<void(PaintingContext&, Offset)>;
    void pushClipRect(Offset offset, const Rect& clip, const Painter& painter, Clip behavior = Clip::hardEdge);
    void pushClipRRect(Offset offset, const RRect& clip, const Painter& painter, Clip behavior = Clip::antiAlias);
    void pushClipPath(Offset offset, const Path& clip, const Painter& painter, Clip behavior = Clip::antiAlias);
    void pushTransform(Offset offset, const Matrix4& transform, const Painter& painter);
    void pushOpacity(Offset offset, double opacity, const Painter& painter);
    void pushLayer(const Rect& bounds, const Paint& paint, const Painter& painter);

private:
    friend class RenderObject;
    void paintChildNow(RenderObject* child, Offset offset);
    void measureChild(RenderObject* child, Offset offset);
    void paintConfined(RenderObject* child, Offset offset);

    Canvas& canvas_;
    double dpr_{};
    // While measuring a boundary's bounds: what the recorder has gathered so far, in the boundary's coordinates.
    QRectF* measured_ = nullptr;
    // While repainting part of a boundary: that part, in the boundary's coordinates.
    std::optional<Rect> cull_{};
    // Where the layer's image starts, in the boundary's coordinates.
    Offset origin_{};
    // The boundary whose layer this context paints or measures.
    const RenderObject* boundary_ = nullptr;
    // While a layer paints at its box alone, unmeasured: the box of the object whose children paint now, in the
    // layer's coordinates. `escaped_` once a child may reach outside it: the rest is left out and the layer is
    // measured and painted again.
    bool confined_ = false;
    bool escaped_ = false;
    Rect confinedTo_{};
};

// The cached pixels of a repaint boundary.
struct PaintLayer {
    QImage image{};
    double devicePixelRatio = 0;
    Size size{};
    // The part of the boundary's coordinates the image covers: its box and whatever its painters draw beyond it.
    Rect bounds{};
    std::optional<Rect> damage{}; // a part to repaint in place, in the boundary's coordinates
    // The device pixels the paints since the last clear may have drawn (none known: any of them).
    std::optional<QRect> drawn{};
    // A paint at the box alone found something reaching past it: the next ones measure first.
    bool measureFirst = false;
};

// The base of every render object (boxes now, slivers later): tree links, dirty flags, layout protocol,
// painting and hit-testing hooks.
class RenderObject : public KeptBlocks {
public:
    RenderObject();
    virtual ~RenderObject();
    RenderObject(const RenderObject&) = delete;
    RenderObject& operator=(const RenderObject&) = delete;

    RenderObject* parent() const { return parent_; }
    // A cheap downcast for child management.
    virtual RenderBox* asRenderBox() { return nullptr; }
    ParentData* parentData() const { return parentData_; }
    template <class T> T* parentDataAs() const {
        if constexpr (std::is_same_v<T, BoxParentData>)
            return parentData_ ? parentData_->asBoxParentData() : nullptr;
        else if constexpr (std::is_same_v<T, FlexParentData>)
            return parentData_ ? parentData_->asFlexParentData() : nullptr;
        else if constexpr (std::is_same_v<T, StackParentData>)
            return parentData_ ? parentData_->asStackParentData() : nullptr;
        else
            return dynamic_cast<T*>(parentData_);
    }
    // Replaces the parent data with a fresh T, kept inside this object where it fits (most do).
    template <class T> T* emplaceParentData() {
        clearParentData();
        T* made = nullptr;
        if constexpr (sizeof(T) <= sizeof(parentDataStore_) && alignof(T) <= kParentDataAlign) {
            made = ::new (static_cast<void*>(parentDataStore_)) T();
            parentDataInPlace_ = true;
        } else {
            made = new T();
        }
        parentData_ = made;
        return made;
    }
    int depth() const { return depth_; }
    PipelineOwner* owner() const { return owner_; }
    bool attached() const { return owner_ != nullptr; }
    // Expires when this object is destroyed, for holders (a pressed pointer's path) that outlive one call.
    std::weak_ptr<const void> liveness() const;

    virtual void attach(PipelineOwner* owner);
    virtual void detach();
    virtual void visitChildren(RenderObjectVisitor visitor) const;
    // Gives a child the parent data type this parent uses.
    virtual void setupParentData(RenderObject* child);

    // Child management used by the element tree: `slot` is the child's index for multi-child parents.
    virtual void insertRenderChild(RenderObject* child, int slot);
    virtual void removeRenderChild(RenderObject* child, int slot);
    virtual void setRenderChildren(const std::vector<RenderObject*>& children);
    // Lets go of every child at once as this object goes too; each child then leaves the tree as its own element
    // goes. By default as setRenderChildren({}) does.
    virtual void releaseRenderChildren() { setRenderChildren({}); }
    // Said by its element as both go: children taken out from now on leave no layout to do and no counts to keep
    // in this object, which nothing lays out or paints again. Its parent, if it stays, does that work once as it
    // takes this object out.
    void setLeaving() { leaving_ = true; }

    // Layout.
    bool needsLayout() const { return needsLayout_; }
    bool isRelayoutBoundary() const { return isRelayoutBoundary_; }
    void markNeedsLayout();
    virtual bool sizedByParent() const { return false; }
    virtual void performResize() {}
    virtual void performLayout() = 0;
    void layoutWithoutResize();
    // Schedules the first layout of a root render object.
    void scheduleInitialLayout();

    // Painting.
    virtual bool isRepaintBoundary() const { return false; }
    bool needsPaint() const { return needsPaint_; }
    void markNeedsPaint();
    // For a change of this object's own painting that stays inside its box before and after: its boundary repaints
    // just that box, in place.
    void markNeedsPaintInBox();
    virtual void paint(PaintingContext& context, Offset offset);
    virtual Rect paintBounds() const = 0;
    // Maps a child's coordinates into this object's.
    virtual void applyPaintTransform(const RenderObject* child, Matrix4& transform) const;
    // The transform from this object's coordinates to `ancestor`'s (nullptr: the root's).
    Matrix4 getTransformTo(const RenderObject* ancestor) const;
    PaintLayer* layer() const { return layer_.get(); }
    // Paints a repaint boundary into its cached image (all of it, or only `damage`).
    void repaintLayer(double devicePixelRatio, std::optional<Rect> damage);
    // True where painting touches nothing but this object, its paint arguments and its children, so that a worker
    // thread may paint it while other layers paint elsewhere. A property of the type: it never changes over the
    // object's life (the parents keep count of it).
    virtual bool paintsOffThread() const { return false; }
    // True where this object and everything under it paint off the UI thread safely.
    bool subtreePaintsOffThread() const { return unsafeChildren_ == 0 && paintsOffThread(); }
    // True where this object draws nothing outside paintBounds() and paints its children, untransformed, at their
    // offsets: a layer of such objects, each child inside its parent, is its box and needs no measuring first.
    virtual bool paintsInsideBox() const { return false; }
    // This object's box together with what its painting reaches outside it (a recorded paint).
    Rect measurePaintedBounds();

    // Pointer events delivered after a hit test found this object.
    virtual void handleEvent(const PointerEvent& event, const HitTestEntry& entry);

    // Reports a layout or paint mistake of the tree; layout goes on with clamped values.
    void reportError(const QString& message) const;
    virtual QString debugName() const;

protected:
    void adoptChild(RenderObject* child);
    void dropChild(RenderObject* child);
    // Called by subclasses' layout(): updates the boundary and returns false when nothing needs doing.
    bool beginLayout(bool constraintsChanged, bool parentUsesSize, bool tightConstraints);
    void endLayout();

private:
    friend class PipelineOwner;
    friend class PaintingContext;
    void redepth(int depth);
    // Keeps the parents' counts of children that cannot paint off the UI thread as this subtree changes.
    void countUnsafeChild(int change);

    void clearParentData();
    // Paints the whole layer over `bounds` (or only `damage` of it); false, with the layer to paint again, where a
    // `confined` paint found something reaching past its box.
    bool paintLayer(double devicePixelRatio, std::optional<Rect> damage, const Rect& bounds, bool confined);

    // What layout, child changes and teardown touch comes first, close together; what painting keeps comes last.
    RenderObject* parent_ = nullptr;
    PipelineOwner* owner_ = nullptr;
    ParentData* parentData_ = nullptr;
    int depth_ = 0;
    // How many children have something in their subtree that must paint on the UI thread.
    int unsafeChildren_ = 0;
    bool needsLayout_ = true;
    bool needsPaint_ = true;
    bool isRelayoutBoundary_ = false;
    // In the owner's lists of dirty layout and paint: forgetting an object not in them costs nothing.
    bool queuedLayout_ = false;
    bool queuedPaint_ = false;
    // In the batch flushLayout is working through: forgetting it there keeps a freed object out of that walk.
    bool inLayoutBatch_ = false;
    bool parentDataInPlace_ = false;
    bool leaving_ = false;
    // Room for the parent data of boxes, flex children and list items: one allocation less per render object.
    static constexpr size_t kParentDataAlign = 16;
    alignas(kParentDataAlign) std::byte parentDataStore_[48];
    std::unique_ptr<PaintLayer> layer_{};
    const RenderObject* extentBoundary_ = nullptr; // the boundary it was measured in
    // What this object and its subtree painted at the last measure of its boundary, in the boundary's coordinates;
    // none where that is unknown.
    std::optional<Rect> paintedExtent_{};
    bool extentIn(const RenderObject* boundary) const { return paintedExtent_ && extentBoundary_ == boundary; }
    // Made on first use: most objects are never under a held pointer.
    mutable std::shared_ptr<const bool> liveness_{};
};

// Runs the dirty layout and paint work of one render tree.
class PipelineOwner {
public:
    explicit PipelineOwner(std::function<void()> requestVisualUpdate = {});
    ~PipelineOwner();

    RenderObject* rootNode() const { return root_; }
    void setRootNode(RenderObject* root);
    void requestVisualUpdate() const;
    void addDirtyLayout(RenderObject* node);
    void addDirtyPaint(RenderObject* node);
    void forget(RenderObject* node);
    bool hasDirtyLayout() const { return !dirtyLayout_.empty(); }
    bool hasDirtyPaint() const { return !dirtyPaint_.empty(); }
    void flushLayout();
    void flushPaint(double devicePixelRatio);

    const std::vector<QString>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }
    void reportError(const QString& message);

    // Counts for tests and benchmarks of incremental work.
    struct Stats {
        int layouts = 0;
        int layerRepaints = 0;
        int damagedRepaints = 0;
    };
    Stats& stats() { return stats_; }

private:
    friend class RenderObject;
    struct LayerJob;
    void paintLayers(std::vector<LayerJob>& jobs, double devicePixelRatio);
    std::function<void()> requestVisualUpdate_;
    RenderObject* root_ = nullptr;
    std::vector<RenderObject*> dirtyLayout_{};
    // The nodes flushLayout is laying out; a layout may drop others of them (a builder's new subtree).
    std::vector<RenderObject*>* layoutBatch_ = nullptr;
    std::vector<RenderObject*> dirtyPaint_{};
    // While flushPaint runs: a layout then would move what is being painted, on other threads too.
    bool painting_ = false;
    std::vector<QString> errors_{};
    // Layers painted on worker threads may report errors.
    std::mutex errorsMutex_{};
    Stats stats_{};
};

enum class TextBaseline { alphabetic, ideographic };

class BoxHitTestResult : public HitTestResult {};

// A render object in the 2-D box protocol.
class RenderBox : public RenderObject {
public:
    RenderBox* asRenderBox() override { return this; }
    Size size() const { return size_; }
    bool hasSize() const { return hasSize_; }
    const BoxConstraints& constraints() const { return constraints_; }
    void layout(const BoxConstraints& constraints, bool parentUsesSize = false);

    double getMinIntrinsicWidth(double height);
    double getMaxIntrinsicWidth(double height);
    double getMinIntrinsicHeight(double width);
    double getMaxIntrinsicHeight(double width);
    // Size this box would take under `constraints`, without laying it out.
    Size getDryLayout(const BoxConstraints& constraints);
    std::optional<double> getDistanceToBaseline(TextBaseline baseline, bool onlyReal = false);

    virtual bool hitTest(HitTestResult& result, Offset position);
    Offset globalToLocal(Offset point, const RenderObject* ancestor = nullptr) const;
    Offset localToGlobal(Offset point, const RenderObject* ancestor = nullptr) const;
    Rect paintBounds() const override { return Rect::fromOffsetSize({}, size_); }
    void setupParentData(RenderObject* child) override;
    void performResize() override;
    void performLayout() override;

protected:
    virtual double computeMinIntrinsicWidth(double height);
    virtual double computeMaxIntrinsicWidth(double height);
    virtual double computeMinIntrinsicHeight(double width);
    virtual double computeMaxIntrinsicHeight(double width);
    virtual Size computeDryLayout(const BoxConstraints& constraints);
    virtual std::optional<double> computeDistanceToActualBaseline(TextBaseline baseline);
    virtual bool hitTestSelf(Offset position);
    virtual bool hitTestChildren(HitTestResult& result, Offset position);
    // Sets the size, clamping it into the constraints and reporting a size that breaks them.
    void setSize(Size s);

    Size size_{};
    bool hasSize_ = false;
    BoxConstraints constraints_{};
};

// A box with at most one box child.
class RenderBoxWithChild : public RenderBox {
public:
    ~RenderBoxWithChild() override;
    RenderBox* child() const { return child_; }
    void setChild(RenderBox* child);
    void visitChildren(RenderObjectVisitor visitor) const override;
    void insertRenderChild(RenderObject* child, int slot) override;
    void removeRenderChild(RenderObject* child, int slot) override;
    void setRenderChildren(const std::vector<RenderObject*>& children) override;

protected:
    RenderBox* child_ = nullptr;
};

// A box with a list of box children, in paint order.
class RenderBoxWithChildren : public RenderBox {
public:
    ~RenderBoxWithChildren() override;
    const std::vector<RenderBox*>& children() const { return children_; }
    void visitChildren(RenderObjectVisitor visitor) const override;
    void insertRenderChild(RenderObject* child, int slot) override;
    void removeRenderChild(RenderObject* child, int slot) override;
    void setRenderChildren(const std::vector<RenderObject*>& children) override;
    // Only forgets them: they stay attached (with this parent) until their elements go right after, so that no walk
    // over the whole subtree comes first.
    void releaseRenderChildren() override { children_.clear(); }

protected:
    // Paints children at their parent-data offsets, in order.
    void defaultPaint(PaintingContext& context, Offset offset);
    // Hit tests children at their offsets, last painted first.
    bool defaultHitTestChildren(HitTestResult& result, Offset position);
    std::optional<double> defaultComputeDistanceToFirstActualBaseline(TextBaseline baseline);
    std::optional<double> defaultComputeDistanceToHighestActualBaseline(TextBaseline baseline);

    std::vector<RenderBox*> children_{};
};

inline Offset childOffset(const RenderObject* child) {
    auto* pd = child->parentDataAs<BoxParentData>();
    return pd ? pd->offset : Offset{};
}

} // namespace kit
