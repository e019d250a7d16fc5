/*
 * Shows part of a longer content through a scroll position, either a run of slivers or one box.
 * The sliver viewport hands each sliver what is left of the scroll offset, paint space and cache,
 * and repeats the pass until no sliver asks for a correction and the position accepts the content
 * range. The single-child viewport lays its box out once and merely shifts it when painting. Both
 * listen to a position they hold by raw pointer, and both work out which offset would bring a
 * descendant into view.
 */
#include "kit/scroll/RenderViewport.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The scroll offset of `rect` (viewport coordinates) at `alignment`, from the current offset.
double revealFrom(const Rect& rect, AxisDirection direction, double mainExtent, double pixels, double alignment) {
    double leading = 0, extent = 0;
    switch (direction) {
    case AxisDirection::down:
        leading = rect.top, extent = rect.height();
        break;
    case AxisDirection::up:
        // A reversed axis starts at the far edge, so the leading distance is measured from there.
        leading = mainExtent - rect.bottom, extent = rect.height();
        break;
    case AxisDirection::right:
        leading = rect.left, extent = rect.width();
        break;
    case AxisDirection::left:
        leading = mainExtent - rect.right, extent = rect.width();
        break;
    }
    // For a rect 50 long at 700 in a viewport of 600 scrolled to 100, alignment 0 gives 800, with
    // the rect at the leading edge. Alignment 1 gives 800 - 550 = 250, with its end at the
    // trailing edge.
    return pixels + leading - alignment * (mainExtent - extent);
}

// Bounds the loop in performLayout, so a position and slivers that never agree still end the
// layout, with the result of the last pass.
constexpr int kMaxLayoutPasses = 10;

} // namespace

RenderViewport::~RenderViewport() {
    // The listener captures `this`, so it has to be removed before the viewport goes away.
    setOffset(nullptr);
    for (RenderSliver* s : slivers_)
        dropChild(s);
}

void RenderViewport::setAxisDirection(AxisDirection d) {
    if (d == axisDirection_) return;
    axisDirection_ = d;
    markNeedsLayout();
}

// The old position is still called here to remove the listener, so it must live until it has been
// replaced or cleared. The handle in listener_ belongs to that old position and is used before it
// is overwritten.
void RenderViewport::setOffset(ScrollPosition* offset) {
    if (offset == offset_) return;
    if (offset_) offset_->removeListener(listener_);
    offset_ = offset;
    // Scrolling needs a layout, not just a repaint, because the slivers build and drop children
    // according to the offset.
    if (offset_) listener_ = offset_->addListener([this] { markNeedsLayout(); });
    markNeedsLayout();
}

void RenderViewport::setCacheExtent(double extent) {
    if (extent == cacheExtent_) return;
    cacheExtent_ = extent;
    markNeedsLayout();
}

void RenderViewport::setShrinkWrap(bool shrinkWrap) {
    if (shrinkWrap == shrinkWrap_) return;
    shrinkWrap_ = shrinkWrap;
    markNeedsLayout();
}

void RenderViewport::setClipBehavior(Clip clip) {
    if (clip == clip_) return;
    clip_ = clip;
    markNeedsPaint();
}

void RenderViewport::visitChildren(RenderObjectVisitor visitor) const {
    for (RenderSliver* s : slivers_)
        visitor(s);
}

void RenderViewport::insertRenderChild(RenderObject* child, int slot) {
    auto* sliver = dynamic_cast<RenderSliver*>(child);
    if (!sliver) {
        if (child) reportError(QStringLiteral("a viewport can only hold slivers, not ") + child->debugName());
        return;
    }
    // A slot outside the list is pulled to the nearest end: with three slivers, -1 inserts first
    // and 9 inserts last.
    const auto at = size_t(std::clamp(slot, 0, int(slivers_.size())));
    slivers_.insert(slivers_.begin() + long(at), sliver);
    adoptChild(sliver);
}

void RenderViewport::removeRenderChild(RenderObject* child, int) {
    auto it = std::find(slivers_.begin(), slivers_.end(), child);
    if (it == slivers_.end()) return;
    slivers_.erase(it);
    dropChild(child);
}

// Replaces the whole run of slivers; entries that are not slivers are left out. An unchanged order
// returns early and costs no layout.
void RenderViewport::setRenderChildren(const std::vector<RenderObject*>& children) {
    std::vector<RenderSliver*> next;
    for (RenderObject* c : children)
        if (auto* s = dynamic_cast<RenderSliver*>(c)) next.push_back(s);
    if (next == slivers_) return;
    // Compares against the old list, so slivers_ is replaced only after the departed slivers are
    // dropped and the new ones adopted. Those that stay are neither dropped nor adopted again.
    for (RenderSliver* old : slivers_)
        if (std::find(next.begin(), next.end(), old) == next.end()) dropChild(old);
    for (RenderSliver* s : next)
        if (s->parent() != this) adoptChild(s);
    slivers_ = std::move(next);
    markNeedsLayout();
}

void RenderViewport::setupParentData(RenderObject* child) {
    // Existing data of the right type is kept, along with the offsets in it.
    if (!child->parentDataAs<SliverParentData>()) child->emplaceParentData<SliverParentData>();
}

Size RenderViewport::computeDryLayout(const BoxConstraints& c) {
    return c.biggest();
}

// Turns a distance from the leading edge into the sliver's top left corner. For `up`, a sliver at
// 0 painting 100 in a viewport of 600 lands at 500, against the bottom, which is why the reversed
// cases need the paint extent.
Offset RenderViewport::paintOffsetFor(const RenderSliver* sliver, double layoutOffset, double mainExtent) const {
    const double extent = sliver->geometry().paintExtent;
    switch (axisDirection_) {
    case AxisDirection::down:
        return {0, layoutOffset};
    case AxisDirection::up:
        return {0, mainExtent - layoutOffset - extent};
    case AxisDirection::right:
        return {layoutOffset, 0};
    case AxisDirection::left:
        return {mainExtent - layoutOffset - extent, 0};
    }
    return {};
}

// Makes one pass over the slivers. Returns 0 when it got through them all, or the first correction
// a sliver asks for, in which case the totals are incomplete and the pass has to be repeated.
double RenderViewport::layoutSlivers(double mainExtent, double crossExtent, double& scrollExtent,
                                     double& paintedExtent) {
    const double pixels = offset_ ? offset_->pixels() : 0;
    const ScrollDirection direction = offset_ ? offset_->userScrollDirection() : ScrollDirection::idle;
    // Each sliver takes its scroll extent off this. At 500, a first sliver of 300 leaves 200 for
    // the second; if that one is 1000 long, the remainder is -800 and the third starts unscrolled.
    double scrollOffset = pixels;
    double layoutOffset = 0;
    double maxPaintOffset = 0;
    double preceding = 0;
    double cacheOrigin = std::isfinite(mainExtent) ? -cacheExtent_ : 0;
    // The cache reaches beyond both edges: a viewport of 600 with a cache extent of 250 starts
    // with 1100, from an origin of -250.
    double remainingCache = mainExtent + 2 * cacheExtent_;
    scrollExtent = 0;
    // Slivers before the offset (overscroll at the start) paint below the leading edge.
    if (pixels < 0) layoutOffset = -pixels, cacheOrigin = std::min(0.0, cacheOrigin - pixels);
    const AxisDirection cross = axis() == Axis::vertical ? AxisDirection::right : AxisDirection::down;
    for (RenderSliver* s : slivers_) {
        const double sliverScrollOffset = std::max(0.0, scrollOffset);
        // A sliver cannot cache anything before its own start. At scroll offset 100 an origin of
        // -250 becomes -100, and the other 150 comes off the remaining extent: 1100 becomes 950,
        // so the window still ends 250 past the trailing edge.
        const double correctedCacheOrigin = std::max(cacheOrigin, -sliverScrollOffset);
        const double cacheCorrection = cacheOrigin - correctedCacheOrigin;
        // The overlap tells a sliver how far earlier ones paint past the point where it begins.
        // Slivers beyond the trailing edge are laid out too, with a remaining paint extent of 0,
        // so their scroll extents still count.
        s->layout({.axisDirection = axisDirection_,
                   .userScrollDirection = direction,
                   .scrollOffset = sliverScrollOffset,
                   .precedingScrollExtent = preceding,
                   .overlap = maxPaintOffset - layoutOffset,
                   .remainingPaintExtent = std::max(0.0, mainExtent - layoutOffset),
                   .crossAxisExtent = crossExtent,
                   .crossAxisDirection = cross,
                   .viewportMainAxisExtent = mainExtent,
                   .remainingCacheExtent = std::max(0.0, remainingCache + cacheCorrection),
                   .cacheOrigin = correctedCacheOrigin},
                  true);
        const SliverGeometry& g = s->geometry();
        // The following slivers would be laid out from a position about to change, so the pass
        // stops here.
        if (g.scrollOffsetCorrection != 0) return g.scrollOffsetCorrection;
        const double effective = layoutOffset + g.paintOrigin;
        // For now dx holds the distance along the scroll axis, even when that axis is vertical.
        // performLayout turns it into a real offset once the final size is known.
        s->parentDataAs<SliverParentData>()->offset = {effective, 0};
        maxPaintOffset = std::max(effective + g.paintExtent, maxPaintOffset);
        scrollOffset -= g.scrollExtent;
        preceding += g.scrollExtent;
        layoutOffset += g.layout();
        scrollExtent += g.scrollExtent;
        if (g.cache() != 0) {
            // Takes off what the sliver used plus what was cut before its start. Continuing the
            // numbers above, a sliver caching 400 leaves 1100 - 400 - 150 = 550, and the origin
            // moves up to 0 for the next one.
            remainingCache -= g.cache() - cacheCorrection;
            cacheOrigin = std::min(correctedCacheOrigin + g.cache(), 0.0);
        }
    }
    paintedExtent = maxPaintOffset;
    return 0;
}

void RenderViewport::performLayout() {
    const bool vertical = axis() == Axis::vertical;
    const double crossExtent = vertical ? constraints_.maxWidth : constraints_.maxHeight;
    double mainExtent = vertical ? constraints_.maxHeight : constraints_.maxWidth;
    // An endless main axis gives no window to fill, so after the report the layout goes on with
    // the minimum extent.
    if (!shrinkWrap_ && !std::isfinite(mainExtent)) {
        reportError(QStringLiteral("a viewport was given unbounded height along its scroll axis; use shrinkWrap"));
        mainExtent = vertical ? constraints_.minHeight : constraints_.minWidth;
    }
    const double minMain = vertical ? constraints_.minHeight : constraints_.minWidth;
    double scrollExtent = 0, painted = 0;
    double size = mainExtent;
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        // The size is known up front unless the viewport shrink-wraps; then it follows from the
        // content, and the position hears of it after the pass.
        if (offset_ && !shrinkWrap_) offset_->applyViewportDimension(mainExtent);
        const double correction = layoutSlivers(mainExtent, crossExtent, scrollExtent, painted);
        if (correction != 0) {
            // The position moves by the amount the sliver shifted its children, and the next pass
            // starts from there.
            if (offset_) offset_->correctBy(correction);
            continue;
        }
        // When shrink-wrapping between 0 and 600, content of 300 gives a size of 300 and content
        // of 900 gives 600.
        size = shrinkWrap_ ? std::clamp(scrollExtent, minMain, mainExtent) : mainExtent;
        if (!offset_) break;
        if (shrinkWrap_) offset_->applyViewportDimension(size);
        // Content of 1500 in a viewport of 600 allows offsets from 0 to 900; content that fits
        // allows only 0. If the position answers false, another pass lays out the slivers with the
        // pixels it now has.
        if (offset_->applyContentDimensions(0, std::max(0.0, scrollExtent - size))) break;
    }
    // A position other than 0 shifts the slivers, so even short content may stick out and need the
    // clip.
    overflows_ = scrollExtent > size || (offset_ && offset_->pixels() != 0);
    setSize(vertical ? Size{crossExtent, size} : Size{size, crossExtent});
    // Physical offsets need the final size (reversed axes measure from the far end).
    const double finalMain = mainAxisExtent();
    for (RenderSliver* s : slivers_) {
        auto* pd = s->parentDataAs<SliverParentData>();
        // Reads the distance layoutSlivers left in dx and overwrites it, so this conversion may
        // run only once after each layout.
        pd->offset = paintOffsetFor(s, pd->offset.dx, finalMain);
    }
}

void RenderViewport::paint(PaintingContext& context, Offset offset) {
    auto paintSlivers = [this](PaintingContext& ctx, Offset at) {
        // Later slivers go underneath, so pinned headers stay on top of what scrolls after them.
        for (auto it = slivers_.rbegin(); it != slivers_.rend(); ++it)
            if ((*it)->geometry().visible()) ctx.paintChild(*it, at + childOffset(*it));
    };
    if (overflows_ && clip_ != Clip::none) {
        context.pushClipRect(offset, Rect::fromOffsetSize({}, size_), paintSlivers, clip_);
    } else {
        paintSlivers(context, offset);
    }
}

bool RenderViewport::hitTestChildren(HitTestResult& result, Offset position) {
    // Goes forwards because paint goes backwards: the first sliver lies on top and must be asked
    // first.
    for (RenderSliver* s : slivers_) {
        if (!s->geometry().visible()) continue;
        if (result.addWithPaintOffset(childOffset(s), position,
                                      [s](HitTestResult& r, Offset p) { return s->hitTest(r, p); }))
            return true;
    }
    return false;
}

void RenderViewport::applyPaintTransform(const RenderObject* child, Matrix4& transform) const {
    const Offset o = childOffset(child);
    transform.translate(o.dx, o.dy);
}

namespace {

// How much of the leading edge stays covered over `target` of the viewport: the pinned headers before its sliver,
// and its group's header while it lies in the group's content.
double pinnedOver(const RenderViewport& viewport, const RenderObject& target) {
    const RenderSliver* own = nullptr;
    // Climbs from the target to the sliver directly below the viewport. A target that is not
    // inside the viewport finds none, and nothing counts as covering it.
    for (const RenderObject* r = &target; r && r != &viewport; r = r->parent())
        if (r->parent() == &viewport) own = dynamic_cast<const RenderSliver*>(r);
    if (!own) return 0;
    double cover = 0;
    for (const RenderSliver* s : viewport.slivers()) {
        if (s == own) break;
        if (const auto* header = dynamic_cast<const RenderSliverPersistentHeader*>(s); header && header->pinned)
            cover += header->minExtent;
    }
    // A group's header adds to the cover only once it has a size, and not for targets inside the
    // header, which it cannot cover.
    if (const auto* group = dynamic_cast<const RenderSliverStickyHeader*>(own);
        group && group->header() && group->header()->hasSize()) {
        bool inHeader = false;
        for (const RenderObject* r = &target; r && r != own; r = r->parent())
            inHeader = inHeader || r == group->header();
        const Size header = group->header()->size();
        if (!inHeader) cover += viewport.axis() == Axis::vertical ? header.height : header.width;
    }
    return cover;
}

} // namespace

RevealedOffset RenderViewport::getOffsetToReveal(const RenderObject& target, double alignment,
                                                 std::optional<Rect> rect) const {
    const Rect local = rect.value_or(target.paintBounds());
    const Rect inViewport = target.getTransformTo(this).transformRect(local);
    const double pixels = offset_ ? offset_->pixels() : 0;
    // What stays at the leading edge over the target is no place to show it: the view begins below it.
    const double cover = std::min(pinnedOver(*this, target), mainAxisExtent());
    // The view is treated as starting below the cover. With 80 covered, a viewport of 600 at 100
    // and a target at 400, alignment 0 gives 20 + 400 = 420, which puts the target at 80, just
    // under the headers. The offset is not limited to the scroll range.
    return {revealFrom(inViewport, axisDirection_, mainAxisExtent() - cover, pixels - cover, alignment), inViewport};
}

// Adds up the scroll extents from the last layout. A sliver that is not in this viewport yields
// the total of them all.
double RenderViewport::scrollOffsetOf(const RenderSliver* sliver) const {
    double total = 0;
    for (RenderSliver* s : slivers_) {
        if (s == sliver) return total;
        total += s->geometry().scrollExtent;
    }
    return total;
}

// ---- single child ----

RenderSingleChildViewport::~RenderSingleChildViewport() {
    setOffset(nullptr);
}

void RenderSingleChildViewport::setAxisDirection(AxisDirection d) {
    if (d == axisDirection_) return;
    axisDirection_ = d;
    markNeedsLayout();
}

void RenderSingleChildViewport::setOffset(ScrollPosition* offset) {
    if (offset == offset_) return;
    if (offset_) offset_->removeListener(listener_);
    offset_ = offset;
    // A repaint is enough here: the child is laid out in full whatever the offset, and only the
    // shift in paintOffset changes.
    if (offset_) listener_ = offset_->addListener([this] { markNeedsPaint(); });
    markNeedsLayout();
}

void RenderSingleChildViewport::setClipBehavior(Clip clip) {
    if (clip == clip_) return;
    clip_ = clip;
    markNeedsPaint();
}

double RenderSingleChildViewport::computeMinIntrinsicWidth(double h) {
    return child_ ? child_->getMinIntrinsicWidth(h) : 0;
}
double RenderSingleChildViewport::computeMaxIntrinsicWidth(double h) {
    return child_ ? child_->getMaxIntrinsicWidth(h) : 0;
}
double RenderSingleChildViewport::computeMinIntrinsicHeight(double w) {
    return child_ ? child_->getMinIntrinsicHeight(w) : 0;
}
double RenderSingleChildViewport::computeMaxIntrinsicHeight(double w) {
    return child_ ? child_->getMaxIntrinsicHeight(w) : 0;
}

Size RenderSingleChildViewport::computeDryLayout(const BoxConstraints& c) {
    if (!child_) return c.smallest();
    // Constrains the child only across the scroll axis, as performLayout does, so the two agree on
    // the size.
    BoxConstraints inner = axis() == Axis::vertical ? c.widthConstraints() : c.heightConstraints();
    return c.constrain(child_->getDryLayout(inner));
}

void RenderSingleChildViewport::performLayout() {
    const bool vertical = axis() == Axis::vertical;
    if (!child_) {
        setSize(constraints_.smallest());
        // Even without a child the position is told its dimensions, which leaves 0 as the only
        // offset.
        if (offset_) {
            offset_->applyViewportDimension(vertical ? size_.height : size_.width);
            offset_->applyContentDimensions(0, 0);
        }
        return;
    }
    const BoxConstraints inner = vertical ? constraints_.widthConstraints() : constraints_.heightConstraints();
    child_->layout(inner, true);
    // Takes the child's size as far as the constraints allow: a child of 900 under a maximum of
    // 600 gives a viewport of 600 and offsets from 0 to 300.
    setSize(constraints_.constrain(child_->size()));
    if (!offset_) return;
    const double viewport = vertical ? size_.height : size_.width;
    const double content = vertical ? child_->size().height : child_->size().width;
    offset_->applyViewportDimension(viewport);
    // The answer can be ignored, since the child's layout does not depend on the offset and needs
    // no second pass.
    offset_->applyContentDimensions(0, std::max(0.0, content - viewport));
}

// The one source of the child's shift, shared by paint, hit testing and the paint transform, so
// that all three agree. For `up`, a child of 1000 in a viewport of 600 starts at -400, showing its
// bottom end, and reaches 0 at 400 pixels.
Offset RenderSingleChildViewport::paintOffset() const {
    const double pixels = offset_ ? offset_->pixels() : 0;
    if (!child_) return {};
    switch (axisDirection_) {
    case AxisDirection::down:
        return {0, -pixels};
    case AxisDirection::up:
        return {0, pixels - child_->size().height + size_.height};
    case AxisDirection::right:
        return {-pixels, 0};
    case AxisDirection::left:
        return {pixels - child_->size().width + size_.width, 0};
    }
    return {};
}

void RenderSingleChildViewport::paint(PaintingContext& context, Offset offset) {
    if (!child_) return;
    const Offset at = paintOffset();
    // A shifted child counts as overflowing even if it is smaller than the viewport, as the shift
    // may push it past an edge.
    const bool overflows =
        child_->size().width > size_.width || child_->size().height > size_.height || at.dx != 0 || at.dy != 0;
    auto paintChild = [this, at](PaintingContext& ctx, Offset o) { ctx.paintChild(child_, o + at); };
    if (overflows && clip_ != Clip::none) {
        context.pushClipRect(offset, Rect::fromOffsetSize({}, size_), paintChild, clip_);
    } else {
        paintChild(context, offset);
    }
}

bool RenderSingleChildViewport::hitTestChildren(HitTestResult& result, Offset position) {
    if (!child_) return false;
    return result.addWithPaintOffset(paintOffset(), position,
                                     [this](HitTestResult& r, Offset p) { return child_->hitTest(r, p); });
}

void RenderSingleChildViewport::applyPaintTransform(const RenderObject*, Matrix4& transform) const {
    const Offset o = paintOffset();
    transform.translate(o.dx, o.dy);
}

RevealedOffset RenderSingleChildViewport::getOffsetToReveal(const RenderObject& target, double alignment,
                                                            std::optional<Rect> rect) const {
    const Rect local = rect.value_or(target.paintBounds());
    const Rect inViewport = target.getTransformTo(this).transformRect(local);
    const double pixels = offset_ ? offset_->pixels() : 0;
    // The rect already includes the current scroll shift, so revealFrom adds the pixels back. No
    // cover is taken off, as there are no slivers here to pin a header.
    return {revealFrom(inViewport, axisDirection_, mainAxisExtent(), pixels, alignment), inViewport};
}

} // namespace kit
