/*
 * Declares two boxes whose children are arranged by a delegate, and the interfaces of those
 * delegates. A layout delegate works during layout and addresses children by the id in their
 * parent data; a flow delegate works during paint and addresses them by index through a
 * short-lived context. Delegates are held as shared pointers to const, and a replacement is
 * compared with its predecessor to decide what must run again.
 */
#pragma once

#include "kit/rendering/RenderObject.h"

#include <QtCore/QString>

#include <map>

namespace kit {

class MultiChildLayoutParentData : public BoxParentData {
public:
    // Has to be non-empty and unique among siblings. Assigning it marks nothing dirty, so the
    // parent needs a layout afterwards.
    QString id{};
};

// Lays out children by id: performLayout calls layoutChild and positionChild for each.
class MultiChildLayoutDelegate {
public:
    virtual ~MultiChildLayoutDelegate() = default;
    // The result is clamped to the constraints. An extent that is still infinite after that is
    // reported by setSize and replaced by the minimum.
    virtual Size getSize(const BoxConstraints& constraints) const { return constraints.biggest(); }
    virtual void performLayout(Size size) const = 0;
    // Called only when both delegates have the same type, so an override may cast oldDelegate to
    // its own class.
    virtual bool shouldRelayout(const MultiChildLayoutDelegate& oldDelegate) const = 0;

    bool hasChild(const QString& id) const { return children_ && children_->count(id); }
    Size layoutChild(const QString& id, const BoxConstraints& constraints) const;
    void positionChild(const QString& id, Offset offset) const;

private:
    friend class RenderCustomMultiChildLayoutBox;
    // Borrowed from the box and set only while its performLayout runs. It is mutable because the
    // box holds the delegate as const.
    mutable const std::map<QString, RenderBox*>* children_ = nullptr;
};

class RenderCustomMultiChildLayoutBox : public RenderBoxWithChildren {
public:
    void setDelegate(std::shared_ptr<const MultiChildLayoutDelegate> d);
    void setupParentData(RenderObject* child) override;
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override { defaultPaint(context, offset); }

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override {
        return defaultHitTestChildren(result, position);
    }

private:
    std::shared_ptr<const MultiChildLayoutDelegate> delegate_;
};

class FlowPaintingContext;

// Positions children at paint time with transforms, so moving them needs no layout.
class FlowDelegate {
public:
    explicit FlowDelegate(std::shared_ptr<class Listenable> repaint = {})
        : repaint_(std::move(repaint)) {}
    virtual ~FlowDelegate() = default;
    virtual Size getSize(const BoxConstraints& constraints) const { return constraints.biggest(); }
    virtual BoxConstraints getConstraintsForChild(int, const BoxConstraints& constraints) const { return constraints; }
    virtual void paintChildren(FlowPaintingContext& context) const = 0;
    // A delegate whose getSize or getConstraintsForChild depends on its own fields has to override
    // this, or a new delegate of the same type brings no layout.
    virtual bool shouldRelayout(const FlowDelegate&) const { return false; }
    virtual bool shouldRepaint(const FlowDelegate& oldDelegate) const = 0;
    const std::shared_ptr<class Listenable>& repaint() const { return repaint_; }

private:
    std::shared_ptr<class Listenable> repaint_;
};

// Holds references into the RenderFlow and its canvas, so a delegate must not keep it beyond
// paintChildren.
class FlowPaintingContext {
public:
    Size size() const { return size_; }
    int childCount() const { return int(children_.size()); }
    Size getChildSize(int i) const;
    void paintChild(int i, const Matrix4& transform = {}, double opacity = 1);

private:
    friend class RenderFlow;
    FlowPaintingContext(PaintingContext& c, Offset o, Size s, const std::vector<RenderBox*>& ch,
                        std::vector<std::optional<Matrix4>>& transforms)
        : ctx_(c)
        , offset_(o)
        , size_(s)
        , children_(ch)
        , transforms_(transforms) {}
    PaintingContext& ctx_;
    Offset offset_;
    Size size_;
    const std::vector<RenderBox*>& children_;
    std::vector<std::optional<Matrix4>>& transforms_;
};

class RenderFlow : public RenderBoxWithChildren {
public:
    ~RenderFlow() override;
    void setDelegate(std::shared_ptr<const FlowDelegate> d);
    void setClipBehavior(Clip c);
    void attach(PipelineOwner* owner) override;
    void detach() override;
    void performLayout() override;
    void paint(PaintingContext& context, Offset offset) override;
    void applyPaintTransform(const RenderObject* child, Matrix4& transform) const override;

protected:
    Size computeDryLayout(const BoxConstraints& constraints) override;
    bool hitTestChildren(HitTestResult& result, Offset position) override;

private:
    void listen(bool on);
    std::shared_ptr<const FlowDelegate> delegate_;
    Clip clip_ = Clip::hardEdge;
    // Parallel to children_ as of the last paint; an empty entry means the child was not painted
    // then.
    std::vector<std::optional<Matrix4>> transforms_;
    // 0 stands for no registered listener, which keeps listen() from registering twice.
    int listenId_ = 0;
};

} // namespace kit
