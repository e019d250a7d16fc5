/*
 * Arranges children through delegate objects, in two ways. One box lends its delegate a map from
 * id to child while it lays out, and the delegate sizes and places children through that map. The
 * other lays its children out at offset zero and has its delegate paint them under transforms.
 * Those transforms are kept per child and read back by hit testing and coordinate conversion, so a
 * child of that box can be hit only after a paint has recorded one for it.
 */
#include "kit/rendering/RenderCustomLayout.h"
#include "kit/foundation/TypeOf.h"

#include "kit/foundation/Listenable.h"

namespace kit {

// Outside the box's performLayout the map is null, and an unknown id is not in it; both give a
// zero size. The null test comes first, so the placeholder iterator is never compared.
Size MultiChildLayoutDelegate::layoutChild(const QString& id, const BoxConstraints& c) const {
    auto it = children_ ? children_->find(id) : decltype(children_->end()){};
    if (!children_ || it == children_->end()) return {};
    it->second->layout(c, true);
    return it->second->size();
}

void MultiChildLayoutDelegate::positionChild(const QString& id, Offset offset) const {
    if (!children_) return;
    if (auto it = children_->find(id); it != children_->end())
        it->second->parentDataAs<BoxParentData>()->offset = offset;
}

void RenderCustomMultiChildLayoutBox::setDelegate(std::shared_ptr<const MultiChildLayoutDelegate> d) {
    // Worked out before the move, while the old delegate is still there to compare with. A missing
    // delegate on either side, or one of another type, forces a layout without asking
    // shouldRelayout.
    const bool relayout = !delegate_ || !d || typeOf(*delegate_) != typeOf(*d) || d->shouldRelayout(*delegate_);
    delegate_ = std::move(d);
    if (relayout) markNeedsLayout();
}

void RenderCustomMultiChildLayoutBox::setupParentData(RenderObject* child) {
    // performLayout reads the id through this type without a null check, so other parent data is
    // replaced.
    if (!child->parentDataAs<MultiChildLayoutParentData>()) child->emplaceParentData<MultiChildLayoutParentData>();
}

Size RenderCustomMultiChildLayoutBox::computeDryLayout(const BoxConstraints& c) {
    return c.constrain(delegate_ ? delegate_->getSize(c) : c.biggest());
}

void RenderCustomMultiChildLayoutBox::performLayout() {
    // The size comes first and from the constraints alone: the delegate is handed size_ and cannot
    // make it depend on the children.
    setSize(computeDryLayout(constraints_));
    if (!delegate_) return;
    std::map<QString, RenderBox*> byId;
    for (RenderBox* c : children_) {
        const QString& id = c->parentDataAs<MultiChildLayoutParentData>()->id;
        // The first child to claim an id keeps it. A later duplicate, or a child with an empty id,
        // is reported and left out of the map, out of the delegate's reach.
        if (id.isEmpty() || byId.count(id)) {
            reportError(QStringLiteral("every child needs its own LayoutId; this one has \"%1\"").arg(id));
            continue;
        }
        byId[id] = c;
    }
    delegate_->children_ = &byId;
    delegate_->performLayout(size_);
    // byId dies with this call, so the pointer to it must not stay behind.
    delegate_->children_ = nullptr;
}

Size FlowPaintingContext::getChildSize(int i) const {
    return i >= 0 && size_t(i) < children_.size() ? children_[size_t(i)]->size() : Size{};
}

void FlowPaintingContext::paintChild(int i, const Matrix4& transform, double opacity) {
    if (i < 0 || size_t(i) >= children_.size()) return;
    RenderBox* child = children_[size_t(i)];
    // Stored even when the opacity is 0 and nothing is drawn, so such a child can still be hit.
    // Painting one index twice keeps the later transform.
    transforms_[size_t(i)] = transform;
    ctx_.pushOpacity(offset_, opacity, [&](PaintingContext& c, Offset o) {
        c.pushTransform(o, transform, [child](PaintingContext& cc, Offset oo) { cc.paintChild(child, oo); });
    });
}

RenderFlow::~RenderFlow() {
    // The listener captures this and must not outlive it.
    listen(false);
}

void RenderFlow::setDelegate(std::shared_ptr<const FlowDelegate> d) {
    const bool sameType = delegate_ && d && typeOf(*delegate_) == typeOf(*d);
    const bool relayout = !sameType || d->shouldRelayout(*delegate_);
    const bool repaint = !sameType || d->shouldRepaint(*delegate_);
    const bool relisten = attached();
    // The old listener is removed through the old delegate, so this has to happen before the move.
    if (relisten) listen(false);
    delegate_ = std::move(d);
    if (relisten) listen(true);
    if (relayout) markNeedsLayout();
    if (repaint) markNeedsPaint();
}

void RenderFlow::setClipBehavior(Clip c) {
    if (clip_ == c) return;
    clip_ = c;
    markNeedsPaint();
}

void RenderFlow::listen(bool on) {
    if (!delegate_ || !delegate_->repaint()) return;
    if (on && !listenId_) listenId_ = delegate_->repaint()->addListener([this] { markNeedsPaint(); });
    if (!on && listenId_) {
        delegate_->repaint()->removeListener(listenId_);
        listenId_ = 0;
    }
}

void RenderFlow::attach(PipelineOwner* owner) {
    RenderBoxWithChildren::attach(owner);
    listen(true);
}

void RenderFlow::detach() {
    listen(false);
    RenderBoxWithChildren::detach();
}

Size RenderFlow::computeDryLayout(const BoxConstraints& c) {
    return c.constrain(delegate_ ? delegate_->getSize(c) : c.biggest());
}

void RenderFlow::performLayout() {
    setSize(computeDryLayout(constraints_));
    for (size_t i = 0; i < children_.size(); ++i) {
        const BoxConstraints cc = delegate_ ? delegate_->getConstraintsForChild(int(i), constraints_) : constraints_;
        children_[i]->layout(cc, true);
        children_[i]->parentDataAs<BoxParentData>()->offset = {};
    }
}

void RenderFlow::paint(PaintingContext& context, Offset offset) {
    // Every paint starts with no child marked as painted; one that the delegate skips stays empty
    // and takes no hits.
    transforms_.assign(children_.size(), std::nullopt);
    if (!delegate_) return;
    auto run = [this](PaintingContext& c, Offset o) {
        FlowPaintingContext flow(c, o, size_, children_, transforms_);
        delegate_->paintChildren(flow);
    };
    context.pushClipRect(offset, Rect::fromOffsetSize({}, size_), run, clip_);
}

void RenderFlow::applyPaintTransform(const RenderObject* child, Matrix4& transform) const {
    // A child with no recorded transform leaves the matrix unchanged.
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i] == child && i < transforms_.size() && transforms_[i]) transform = *transforms_[i] * transform;
}

bool RenderFlow::hitTestChildren(HitTestResult& result, Offset position) {
    for (size_t i = children_.size(); i-- > 0;) {
        if (i >= transforms_.size() || !transforms_[i]) continue; // not painted, not hit
        RenderBox* child = children_[i];
        if (result.addWithPaintTransform(*transforms_[i], position,
                                         [child](HitTestResult& r, Offset p) { return child->hitTest(r, p); }))
            return true;
    }
    return false;
}

} // namespace kit
