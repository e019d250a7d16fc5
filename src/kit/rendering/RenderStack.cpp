/*
 * Lays children on top of one another. Layout goes in two steps: the children with no edge or size
 * set in their parent data decide the stack's own size, then the positioned ones are laid out
 * against that size. Offsets go into each child's StackParentData, and overflow_ records whether a
 * child sticks out, which painting reads to decide on a clip. RenderIndexedStack inherits this
 * layout but narrows painting and hit testing to one child.
 */
#include "kit/rendering/RenderStack.h"

#include <typeinfo>

namespace kit {

namespace {

// Callers dereference the result directly, so a child must have gone through setupParentData
// first.
StackParentData* stackData(const RenderBox* c) {
    return c->parentDataAs<StackParentData>();
}

// On each axis two opposite edges win over an explicit size: in a stack 200 wide, left 20 and
// right 30 give a tight width of 150. An axis with neither pair nor size keeps the default
// constraints.
BoxConstraints positionedConstraints(const StackParentData& d, Size size) {
    BoxConstraints c;
    // Edges that together exceed the stack would give a negative span, which is raised to 0.
    auto tightAxis = [](double& min, double& max, double v) { min = max = std::max(0.0, v); };
    if (d.left && d.right)
        tightAxis(c.minWidth, c.maxWidth, size.width - *d.right - *d.left);
    else if (d.width)
        tightAxis(c.minWidth, c.maxWidth, *d.width);
    if (d.top && d.bottom)
        tightAxis(c.minHeight, c.maxHeight, size.height - *d.bottom - *d.top);
    else if (d.height)
        tightAxis(c.minHeight, c.maxHeight, *d.height);
    return c;
}

} // namespace

void RenderStack::setConfig(Alignment alignment, StackFit fit, Clip clip) {
    if (!(alignment_ == alignment) || fit_ != fit) {
        alignment_ = alignment;
        fit_ = fit;
        markNeedsLayout();
    }
    // The clip has no part in layout and overflow_ still holds from the last one, so a repaint is
    // enough.
    if (clip_ != clip) {
        clip_ = clip;
        markNeedsPaint();
    }
}

// Data that already has the right type is kept, so edges set on the child survive.
void RenderStack::setupParentData(RenderObject* child) {
    if (!child->parentDataAs<StackParentData>()) child->emplaceParentData<StackParentData>();
}

// The dry pass only asks children for sizes. The real pass lays out the unpositioned ones, which
// is why performLayout reads their sizes without laying them out again.
Size RenderStack::sizeFor(const BoxConstraints& c, bool dry) {
    BoxConstraints inner;
    switch (fit_) {
    case StackFit::loose:
        inner = c.loosen();
        break;
    case StackFit::expand:
        inner = BoxConstraints::tight(c.biggest());
        break;
    case StackFit::passthrough:
        inner = c;
        break;
    }
    bool any = false;
    double w = c.minWidth, h = c.minHeight;
    for (RenderBox* child : children_) {
        // A positioned child is constrained by the finished size, so it has no say in it.
        if (stackData(child)->isPositioned()) continue;
        any = true;
        Size s;
        if (dry) {
            s = child->getDryLayout(inner);
        } else {
            child->layout(inner, true);
            s = child->size();
        }
        w = std::max(w, s.width);
        h = std::max(h, s.height);
    }
    if (any) return {w, h};
    // An empty stack gets here too. The biggest size would be infinite on an unbounded axis, so
    // the smallest is used instead.
    if (!c.hasBoundedWidth() || !c.hasBoundedHeight()) {
        reportError(QStringLiteral("has only positioned children and unbounded constraints ") + c.toString());
        return c.smallest();
    }
    return c.biggest();
}

Size RenderStack::computeDryLayout(const BoxConstraints& c) {
    return c.constrain(sizeFor(c, true));
}

void RenderStack::performLayout() {
    setSize(sizeFor(constraints_, false));
    overflow_ = false;
    for (RenderBox* child : children_) {
        StackParentData* d = stackData(child);
        if (!d->isPositioned()) {
            d->offset = alignment_.inscribe(size_, child->size());
        } else {
            child->layout(positionedConstraints(*d, size_), true);
            const Size cs = child->size();
            const Offset aligned = alignment_.inscribe(size_, cs);
            // Left wins over right, and an axis with no edge falls back to the alignment. With
            // right 10, a child 50 wide in a stack 200 wide lands at x = 140.
            const double x = d->left ? *d->left : d->right ? size_.width - *d->right - cs.width : aligned.dx;
            const double y = d->top ? *d->top : d->bottom ? size_.height - *d->bottom - cs.height : aligned.dy;
            d->offset = {x, y};
        }
        const Offset o = d->offset;
        // A child that exactly touches an edge does not count as overflowing.
        if (o.dx < 0 || o.dy < 0 || o.dx + child->size().width > size_.width ||
            o.dy + child->size().height > size_.height)
            overflow_ = true;
    }
}

void RenderStack::paintStack(PaintingContext& context, Offset offset) {
    defaultPaint(context, offset);
}

void RenderStack::paint(PaintingContext& context, Offset offset) {
    if (clip_ == Clip::none || !overflow_) return paintStack(context, offset);
    // The callback goes through the virtual paintStack, so a subclass's own painting is clipped as
    // well.
    context.pushClipRect(
        offset, Rect::fromOffsetSize({}, size_), [this](PaintingContext& c, Offset o) { paintStack(c, o); }, clip_);
}

bool RenderStack::hitTestChildren(HitTestResult& result, Offset position) {
    return defaultHitTestChildren(result, position);
}

// Gives 0 when there is no unpositioned child.
double RenderStack::maxOfUnpositioned(const std::function<double(RenderBox*)>& f) const {
    double m = 0;
    for (RenderBox* child : children_)
        if (!stackData(child)->isPositioned()) m = std::max(m, f(child));
    return m;
}

double RenderStack::computeMinIntrinsicWidth(double h) {
    return maxOfUnpositioned([h](RenderBox* c) { return c->getMinIntrinsicWidth(h); });
}
double RenderStack::computeMaxIntrinsicWidth(double h) {
    return maxOfUnpositioned([h](RenderBox* c) { return c->getMaxIntrinsicWidth(h); });
}
double RenderStack::computeMinIntrinsicHeight(double w) {
    return maxOfUnpositioned([w](RenderBox* c) { return c->getMinIntrinsicHeight(w); });
}
double RenderStack::computeMaxIntrinsicHeight(double w) {
    return maxOfUnpositioned([w](RenderBox* c) { return c->getMaxIntrinsicHeight(w); });
}

std::optional<double> RenderStack::computeDistanceToActualBaseline(TextBaseline b) {
    return defaultComputeDistanceToHighestActualBaseline(b);
}

void RenderIndexedStack::setIndex(std::optional<int> index) {
    if (index_ == index) return;
    index_ = index;
    // Layout covers the hidden children too, so switching the index moves nothing and only needs a
    // repaint.
    markNeedsPaint();
}

// Null for an unset or out-of-range index; then nothing is painted and no child is hit.
RenderBox* RenderIndexedStack::shown() const {
    if (!index_ || *index_ < 0 || size_t(*index_) >= children_.size()) return nullptr;
    return children_[size_t(*index_)];
}

void RenderIndexedStack::paintStack(PaintingContext& context, Offset offset) {
    if (RenderBox* c = shown()) context.paintChild(c, offset + childOffset(c));
}

bool RenderIndexedStack::hitTestChildren(HitTestResult& result, Offset position) {
    RenderBox* c = shown();
    if (!c) return false;
    return result.addWithPaintOffset(childOffset(c), position,
                                     [c](HitTestResult& r, Offset p) { return c->hitTest(r, p); });
}

// Only the exact type vouches for its painting: a subclass may paint what a worker thread must not touch.
bool RenderStack::paintsOffThread() const {
    // RenderIndexedStack inherits this and therefore answers false.
    return typeid(*this) == typeid(RenderStack);
}

} // namespace kit
