/*
 * Lays out, paints and hit tests the pieces of a scroll view. A parent passes constraints to
 * layout, performLayout turns them into geometry, and painting and hit testing later read that
 * geometry and the child offsets stored with it. Slivers that wrap another sliver shift the
 * constraints by the room they take themselves, then add that room back to the child's answer.
 * Positions are worked out from the leading edge and turned into physical offsets last, so the
 * geometry has to be set before children are placed.
 */
#include "kit/scroll/RenderSliver.h"

#include <algorithm>
#include <cmath>

namespace kit {

BoxConstraints SliverConstraints::asBoxConstraints(double minExtent, double maxExtent) const {
    if (axis() == Axis::vertical) return {crossAxisExtent, crossAxisExtent, minExtent, maxExtent};
    return {minExtent, maxExtent, crossAxisExtent, crossAxisExtent};
}

void RenderSliver::layout(const SliverConstraints& c, bool parentUsesSize) {
    // hasConstraints_ makes the first layout count as a change even when the constraints equal the
    // default ones.
    const bool changed = !hasConstraints_ || !(c == constraints_);
    if (!beginLayout(changed, parentUsesSize, false)) return;
    // Stored before performLayout, which reads the constraints from the member.
    constraints_ = c;
    hasConstraints_ = true;
    performLayout();
    endLayout();
}

// Clamps both ends to the visible window and measures what is left. With a scroll offset of 30 and
// 100 of room the window is 30 to 130, so the range 0 to 50 gives 20. The remaining extent must
// not be negative, as std::clamp needs ordered bounds.
double RenderSliver::calculatePaintOffset(const SliverConstraints& c, double from, double to) {
    const double a = c.scrollOffset;
    const double b = c.scrollOffset + c.remainingPaintExtent;
    return std::clamp(std::clamp(to, a, b) - std::clamp(from, a, b), 0.0, c.remainingPaintExtent);
}

double RenderSliver::calculateCacheOffset(const SliverConstraints& c, double from, double to) {
    // cacheOrigin is zero or negative, so the window opens before the visible part. With a scroll
    // offset of 300 and an origin of -250 it starts at 50, and the range 0 to 100 counts for 50.
    const double a = c.scrollOffset + c.cacheOrigin;
    const double b = c.scrollOffset + c.remainingCacheExtent;
    return std::clamp(std::clamp(to, a, b) - std::clamp(from, a, b), 0.0, c.remainingCacheExtent);
}

Rect RenderSliver::paintBounds() const {
    if (constraints_.axis() == Axis::vertical)
        return Rect::fromLTWH(0, 0, constraints_.crossAxisExtent, geometry_.paintExtent);
    return Rect::fromLTWH(0, 0, geometry_.paintExtent, constraints_.crossAxisExtent);
}

void RenderSliver::setupParentData(RenderObject* child) {
    // Data of the right type is kept, so the offsets and index already in it survive.
    if (!child->parentDataAs<SliverParentData>()) child->emplaceParentData<SliverParentData>();
}

bool RenderSliver::hitTest(HitTestResult& result, Offset position) {
    const double main = constraints_.axis() == Axis::vertical ? position.dy : position.dx;
    const double cross = constraints_.axis() == Axis::vertical ? position.dx : position.dy;
    double lead = main;
    // In a reversed direction the leading edge is the far side: with 100 painted, a main position
    // of 10 lies 90 from the leading edge.
    if (axisDirectionIsReversed(constraints_.axisDirection)) lead = geometry_.paintExtent - main;
    if (lead < 0 || lead >= geometry_.hitTest() || cross < 0 || cross >= constraints_.crossAxisExtent) return false;
    // The sliver adds itself after a child was hit, so empty room in it takes no hits and the
    // result lists the child first.
    if (hitTestChildren(result, position)) {
        result.add(this, position);
        return true;
    }
    return false;
}

bool RenderSliver::hitTestChildren(HitTestResult& result, Offset position) {
    bool hit = false;
    std::vector<RenderObject*> kids;
    visitChildren([&kids](RenderObject* c) { kids.push_back(c); });
    // Goes against the visiting order, which is the paint order, so the child painted on top is
    // asked first, and stops at the first hit.
    for (auto it = kids.rbegin(); it != kids.rend() && !hit; ++it) {
        RenderObject* c = *it;
        auto* pd = c->parentDataAs<SliverParentData>();
        // Kept-alive children are still visited but are not painted, so they must not be hit
        // either.
        if (pd && pd->keptAlive) continue;
        hit = result.addWithPaintOffset(childOffset(c), position, [c](HitTestResult& r, Offset p) {
            if (auto* box = dynamic_cast<RenderBox*>(c)) return box->hitTest(r, p);
            if (auto* sliver = dynamic_cast<RenderSliver*>(c))
                return sliver->geometry().visible() && sliver->hitTest(r, p);
            return false;
        });
    }
    return hit;
}

double RenderSliver::childScrollOffset(const RenderObject* child) const {
    auto* pd = child->parentDataAs<SliverParentData>();
    return pd ? pd->layoutOffset : 0;
}

void RenderSliver::applyPaintTransform(const RenderObject* child, Matrix4& transform) const {
    const Offset o = childOffset(child);
    transform.translate(o.dx, o.dy);
}

void RenderSliver::paint(PaintingContext& context, Offset offset) {
    if (!geometry_.visible()) return;
    visitChildren([&](RenderObject* c) {
        auto* pd = c->parentDataAs<SliverParentData>();
        if (pd && pd->keptAlive) return;
        // A sliver child that paints nothing is skipped here, as it is in hit testing.
        if (auto* s = dynamic_cast<RenderSliver*>(c); s && !s->geometry().visible()) return;
        context.paintChild(c, offset + childOffset(c));
    });
}

Offset RenderSliver::physicalOffset(double main, double cross, double mainExtent) const {
    switch (constraints_.axisDirection) {
    case AxisDirection::down:
        return {cross, main};
    case AxisDirection::up:
        return {cross, geometry_.paintExtent - main - mainExtent};
    case AxisDirection::right:
        return {main, cross};
    case AxisDirection::left:
        return {geometry_.paintExtent - main - mainExtent, cross};
    }
    return {};
}

double RenderSliver::extentOf(const RenderBox& box) const {
    return constraints_.axis() == Axis::vertical ? box.size().height : box.size().width;
}

double RenderSliver::crossExtentOf(const RenderBox& box) const {
    return constraints_.axis() == Axis::vertical ? box.size().width : box.size().height;
}

// ---- one box ----

RenderSliverSingleBoxAdapter::~RenderSliverSingleBoxAdapter() {
    if (child_) dropChild(child_);
}

void RenderSliverSingleBoxAdapter::setChild(RenderBox* child) {
    if (child_ == child) return;
    if (child_) dropChild(child_);
    child_ = child;
    if (child_) adoptChild(child_);
}

void RenderSliverSingleBoxAdapter::visitChildren(RenderObjectVisitor visitor) const {
    if (child_) visitor(child_);
}

// The slot is ignored, since there is one place. A child of the wrong type is reported and leaves
// the sliver empty; the box held before is dropped in that case too.
void RenderSliverSingleBoxAdapter::insertRenderChild(RenderObject* child, int) {
    auto* box = dynamic_cast<RenderBox*>(child);
    if (!box && child) reportError(QStringLiteral("a box sliver can only hold a box child, not ") + child->debugName());
    setChild(box);
}

void RenderSliverSingleBoxAdapter::removeRenderChild(RenderObject* child, int) {
    // Removing a child that has already been replaced must not drop its successor.
    if (child == child_) setChild(nullptr);
}

void RenderSliverSingleBoxAdapter::setRenderChildren(const std::vector<RenderObject*>& children) {
    setChild(children.empty() ? nullptr : dynamic_cast<RenderBox*>(children.front()));
}

double RenderSliverSingleBoxAdapter::childScrollOffset(const RenderObject*) const {
    return 0;
}

// Call this after geometry_ is set, because physicalOffset depends on the painted extent. A
// negative position puts the start of the child before the leading edge.
void RenderSliverSingleBoxAdapter::placeChild(double mainPosition) {
    if (!child_) return;
    auto* pd = child_->parentDataAs<SliverParentData>();
    pd->offset = physicalOffset(mainPosition, 0, extentOf(*child_));
}

void RenderSliverToBoxAdapter::performLayout() {
    const SliverConstraints& c = constraints_;
    if (!child_) {
        geometry_ = {};
        return;
    }
    // The parent uses the size, since the child's extent decides the geometry below.
    child_->layout(c.asBoxConstraints(), true);
    const double extent = extentOf(*child_);
    const double painted = calculatePaintOffset(c, 0, extent);
    geometry_ = {.scrollExtent = extent,
                 .paintExtent = painted,
                 .maxPaintExtent = extent,
                 .hitTestExtent = painted,
                 .hasVisualOverflow = extent > c.remainingPaintExtent || c.scrollOffset > 0,
                 .cacheExtent = calculateCacheOffset(c, 0, extent)};
    // The child moves back by the scrolled part: a box 200 long scrolled by 50 in a roomy viewport
    // paints 150 and sits at -50.
    placeChild(-c.scrollOffset);
}

void RenderSliverFillRemaining::performLayout() {
    const SliverConstraints& c = constraints_;
    // Takes the viewport minus what comes before in scroll terms: 600 with 200 before it leaves
    // 400, and nothing once the earlier slivers fill the viewport.
    double extent = std::max(0.0, c.viewportMainAxisExtent - c.precedingScrollExtent);
    // A scrolling body also fills the room freed when earlier slivers scroll off: with 150 of
    // those 200 gone, 550 remain and it becomes 550 long.
    if (hasScrollBody) extent = std::max(extent, c.remainingPaintExtent);
    if (child_) {
        // A scrolling body gets a fixed extent. Other children get it as a minimum with no upper
        // limit, so a longer child can grow and lengthen the sliver.
        child_->layout(c.asBoxConstraints(extent, hasScrollBody ? extent : kInfinity), true);
        extent = std::max(extent, extentOf(*child_));
    }
    const double painted = calculatePaintOffset(c, 0, extent);
    geometry_ = {.scrollExtent = extent,
                 .paintExtent = painted,
                 .maxPaintExtent = painted,
                 .hitTestExtent = painted,
                 .hasVisualOverflow = extent > c.remainingPaintExtent || c.scrollOffset > 0,
                 .cacheExtent = calculateCacheOffset(c, 0, extent)};
    placeChild(-c.scrollOffset);
}

// ---- one sliver ----

RenderSliverWithSliverChild::~RenderSliverWithSliverChild() {
    if (child_) dropChild(child_);
}

void RenderSliverWithSliverChild::setChild(RenderSliver* child) {
    if (child_ == child) return;
    if (child_) dropChild(child_);
    child_ = child;
    if (child_) adoptChild(child_);
}

void RenderSliverWithSliverChild::visitChildren(RenderObjectVisitor visitor) const {
    if (child_) visitor(child_);
}

// Works as in the box adapter: a child of the wrong type is reported and the place ends up empty.
void RenderSliverWithSliverChild::insertRenderChild(RenderObject* child, int) {
    auto* s = dynamic_cast<RenderSliver*>(child);
    if (!s && child) reportError(QStringLiteral("expects a sliver child, not ") + child->debugName());
    setChild(s);
}

void RenderSliverWithSliverChild::removeRenderChild(RenderObject* child, int) {
    if (child == child_) setChild(nullptr);
}

void RenderSliverWithSliverChild::setRenderChildren(const std::vector<RenderObject*>& children) {
    setChild(children.empty() ? nullptr : dynamic_cast<RenderSliver*>(children.front()));
}

// The padding met first in the scroll direction, so an upward axis starts with the bottom padding.
double RenderSliverPadding::before() const {
    switch (constraints_.axisDirection) {
    case AxisDirection::down:
        return padding.top;
    case AxisDirection::up:
        return padding.bottom;
    case AxisDirection::right:
        return padding.left;
    case AxisDirection::left:
        return padding.right;
    }
    return 0;
}

double RenderSliverPadding::after() const {
    // Whatever the axis has beyond the leading side, which spares a second switch over the
    // directions.
    return (constraints_.axis() == Axis::vertical ? padding.vertical() : padding.horizontal()) - before();
}

double RenderSliverPadding::childScrollOffset(const RenderObject*) const {
    return before();
}

void RenderSliverPadding::performLayout() {
    const SliverConstraints& c = constraints_;
    const double lead = before(), trail = after(), total = lead + trail;
    const double crossPadding = c.axis() == Axis::vertical ? padding.horizontal() : padding.vertical();
    const double crossStart = c.axis() == Axis::vertical ? padding.left : padding.top;
    if (!child_) {
        const double painted = calculatePaintOffset(c, 0, total);
        geometry_ = {.scrollExtent = total,
                     .paintExtent = painted,
                     .maxPaintExtent = total,
                     .cacheExtent = calculateCacheOffset(c, 0, total)};
        return;
    }
    const double beforePaint = calculatePaintOffset(c, 0, lead);
    SliverConstraints inner = c;
    // The child starts scrolling once the leading padding has gone. With a lead of 20, an offset
    // of 5 gives the child 0 and leaves 15 of padding painted; an offset of 50 gives it 30.
    inner.scrollOffset = std::max(0.0, c.scrollOffset - lead);
    // Shortens the reach back by the padding, so the cached stretch does not start before the
    // child's own zero. An offset of 50 with an origin of -50 and a lead of 20 becomes 30 and -30.
    inner.cacheOrigin = std::min(0.0, c.cacheOrigin + lead);
    inner.overlap = 0;
    inner.remainingPaintExtent = c.remainingPaintExtent - beforePaint;
    inner.remainingCacheExtent = c.remainingCacheExtent - calculateCacheOffset(c, 0, lead);
    inner.crossAxisExtent = std::max(0.0, c.crossAxisExtent - crossPadding);
    inner.precedingScrollExtent = lead + c.precedingScrollExtent;
    child_->layout(inner, true);
    const SliverGeometry& g = child_->geometry();
    // A correction means this layout will be done again, so it goes up alone and the child is not
    // placed.
    if (g.scrollOffsetCorrection != 0) {
        geometry_ = {.scrollOffsetCorrection = g.scrollOffsetCorrection};
        return;
    }
    // The trailing padding lies behind the child's whole scroll extent, so its visible part can be
    // measured only after the child is laid out.
    const double afterPaint = calculatePaintOffset(c, lead + g.scrollExtent, total + g.scrollExtent);
    const double paddingPaint = beforePaint + afterPaint;
    const double beforeCache = calculateCacheOffset(c, 0, lead);
    const double afterCache = calculateCacheOffset(c, lead + g.scrollExtent, total + g.scrollExtent);
    // A child may paint beyond its layout extent and over the trailing padding, so the larger
    // reach counts. With 15 painted before, a child painting 60 but taking 40, and 30 after, the
    // result is 85.
    const double paintExtent =
        std::min(beforePaint + std::max(g.paintExtent, g.layout() + afterPaint), c.remainingPaintExtent);
    geometry_ = {.scrollExtent = total + g.scrollExtent,
                 .paintExtent = paintExtent,
                 .layoutExtent = std::min(paddingPaint + g.layout(), paintExtent),
                 .maxPaintExtent = total + g.maxPaintExtent,
                 .hitTestExtent = std::max(paddingPaint + g.paintExtent, beforePaint + g.hitTest()),
                 .hasVisualOverflow = g.hasVisualOverflow,
                 .cacheExtent = std::min(beforeCache + afterCache + g.cache(), c.remainingCacheExtent)};
    // Uses the child's painted extent as its length, which is what keeps it in place in reversed
    // directions.
    child_->parentDataAs<SliverParentData>()->offset = physicalOffset(beforePaint, crossStart, g.paintExtent);
}

// ---- persistent header ----

void RenderSliverPersistentHeader::layoutChild(double shrink, bool overlaps) {
    // Stored before the check for a child, since performLayout falls back on it when there is
    // none.
    shrinkOffset_ = shrink;
    // The callback may replace the child, so child_ is looked at after it.
    if (buildChild) buildChild(shrink, overlaps);
    if (!child_) return;
    // Shrinks with scrolling but stops at the minimum: from 200 with a minimum of 56, a shrink of
    // 150 gives 56.
    const double extent = std::max(minExtent, maxExtent - shrink);
    child_->layout(constraints_.asBoxConstraints(extent, extent), true);
}

void RenderSliverPersistentHeader::performLayout() {
    const SliverConstraints& c = constraints_;
    // Keeps the extent valid when maxExtent was set below minExtent.
    const double maxE = std::max(minExtent, maxExtent);
    double effective = c.scrollOffset;
    if (floating) {
        // Scrolling back towards the start brings the header in at once, wherever the content stands.
        if (lastScrollOffset_ && (c.scrollOffset < *lastScrollOffset_ || effectiveScrollOffset_ < maxE)) {
            // Positive when the view moved back towards the start since the last layout.
            double delta = *lastScrollOffset_ - c.scrollOffset;
            if (c.userScrollDirection == ScrollDirection::forward) {
                // Forgets how far past the header the content stands, so it appears at once. For a
                // 200 header going from 1000 to 990, the effective offset drops to 200 and then to
                // 190, which shows 10.
                effectiveScrollOffset_ = std::min(effectiveScrollOffset_, maxE);
            } else if (delta > 0) {
                // A move back that the user did not make leaves a hidden header hidden.
                delta = 0;
            }
            // The real offset is the upper bound, so the header is fully out when the content is
            // back at its start.
            effectiveScrollOffset_ = std::clamp(effectiveScrollOffset_ - delta, 0.0, c.scrollOffset);
        } else {
            // On the first layout, or while a hidden header scrolls further away, the effective
            // offset simply follows the real one.
            effectiveScrollOffset_ = c.scrollOffset;
        }
        effective = effectiveScrollOffset_;
        lastScrollOffset_ = c.scrollOffset;
    }
    // Room covered by slivers before this one cannot be used for painting.
    const double remaining = std::max(0.0, c.remainingPaintExtent - c.overlap);
    // Content lies under the header once it has scrolled further than the header can shrink, which
    // is 144 for a header going from 200 to 56.
    layoutChild(std::min(effective, maxE), c.overlap > 0 || c.scrollOffset > maxE - minExtent);
    const double childExtent = child_ ? extentOf(*child_) : std::max(minExtent, maxE - shrinkOffset_);
    // Uses the real offset, not the effective one: a header floating back in paints over the
    // content without pushing it. At offset 990 it paints 10 and takes 0.
    const double layoutExtent = std::clamp(maxE - c.scrollOffset, 0.0, remaining);
    double paintExtent = 0;
    double origin = 0;
    double childPosition = 0;
    if (pinned) {
        paintExtent = std::min(childExtent, remaining);
        // When also floating, it grows back from its minimum as the effective offset falls, within
        // the room left.
        if (floating) paintExtent = std::clamp(maxE - effective, std::min(minExtent, remaining), remaining);
        // Starts below whatever already covers the leading edge, so pinned headers stack up.
        origin = c.overlap;
        childPosition = std::min(0.0, paintExtent - childExtent);
    } else {
        paintExtent = std::clamp(maxE - effective, 0.0, remaining);
        // Slides the header in by its trailing edge: with 10 painted of a child 56 long it sits at
        // -46.
        childPosition = std::min(0.0, paintExtent - childExtent);
    }
    geometry_ = {.scrollExtent = maxE,
                 .paintExtent = paintExtent,
                 .paintOrigin = origin,
                 .layoutExtent = std::min(layoutExtent, paintExtent),
                 .maxPaintExtent = maxE,
                 .hasVisualOverflow = true,
                 .cacheExtent = layoutExtent > 0 ? -c.cacheOrigin + layoutExtent : layoutExtent};
    placeChild(childPosition);
}

// ---- sticky group ----

RenderSliverStickyHeader::~RenderSliverStickyHeader() {
    if (header_) dropChild(header_);
    if (content_) dropChild(content_);
}

// The header comes last, in line with the paint order, in which it lies on top.
void RenderSliverStickyHeader::visitChildren(RenderObjectVisitor visitor) const {
    if (content_) visitor(content_);
    if (header_) visitor(header_);
}

void RenderSliverStickyHeader::insertRenderChild(RenderObject* child, int slot) {
    // Slot 0 is the header and any other slot the content. A child of the wrong type leaves its
    // place empty.
    if (slot == 0) {
        if (header_) dropChild(header_);
        header_ = dynamic_cast<RenderBox*>(child);
        if (header_) adoptChild(header_);
    } else {
        if (content_) dropChild(content_);
        content_ = dynamic_cast<RenderSliver*>(child);
        if (content_) adoptChild(content_);
    }
}

// The child is found by its pointer, not by its slot, so one that has already been replaced is
// ignored.
void RenderSliverStickyHeader::removeRenderChild(RenderObject* child, int) {
    if (child == header_) {
        dropChild(header_);
        header_ = nullptr;
    } else if (child == content_) {
        dropChild(content_);
        content_ = nullptr;
    }
}

void RenderSliverStickyHeader::setRenderChildren(const std::vector<RenderObject*>& children) {
    for (size_t i = 0; i < children.size() && i < 2; ++i)
        insertRenderChild(children[i], int(i));
}

double RenderSliverStickyHeader::childScrollOffset(const RenderObject* child) const {
    return child == content_ ? headerExtent_ : 0;
}

void RenderSliverStickyHeader::performLayout() {
    const SliverConstraints& c = constraints_;
    // Without a header the content must start at 0, and childScrollOffset reads this value too.
    headerExtent_ = 0;
    if (header_) {
        header_->layout(c.asBoxConstraints(), true);
        headerExtent_ = extentOf(*header_);
    }
    const double headerPaint = calculatePaintOffset(c, 0, headerExtent_);
    SliverGeometry content{};
    if (content_) {
        SliverConstraints inner = c;
        // Takes the header's room off the constraints, as the padding sliver does with its leading
        // side. In scroll terms the header leaves like any box, although it is painted as staying.
        inner.scrollOffset = std::max(0.0, c.scrollOffset - headerExtent_);
        inner.cacheOrigin = std::min(0.0, c.cacheOrigin + headerExtent_);
        inner.overlap = 0;
        inner.remainingPaintExtent = std::max(0.0, c.remainingPaintExtent - headerPaint);
        inner.remainingCacheExtent = std::max(0.0, c.remainingCacheExtent - calculateCacheOffset(c, 0, headerExtent_));
        inner.precedingScrollExtent = c.precedingScrollExtent + headerExtent_;
        content_->layout(inner, true);
        content = content_->geometry();
        // The group will be laid out again, so neither child is placed now.
        if (content.scrollOffsetCorrection != 0) {
            geometry_ = {.scrollOffsetCorrection = content.scrollOffsetCorrection};
            return;
        }
    }
    const double total = headerExtent_ + content.scrollExtent;
    const double paintExtent = std::min(headerPaint + content.paintExtent, c.remainingPaintExtent);
    // The header keeps to the leading edge until the group's end pushes it out.
    const double visibleGroup = std::max(0.0, total - c.scrollOffset);
    // The part of the header still on screen. It sets a lower bound for the paint extent, which
    // also decides visibility and hit testing, while the layout extent stays without it.
    const double headerShown = std::min(headerExtent_, std::min(visibleGroup, c.remainingPaintExtent));
    geometry_ = {.scrollExtent = total,
                 .paintExtent = std::max(paintExtent, headerShown),
                 .layoutExtent = paintExtent,
                 .maxPaintExtent = headerExtent_ + content.maxPaintExtent,
                 .hasVisualOverflow = true,
                 .cacheExtent =
                     std::min(calculateCacheOffset(c, 0, headerExtent_) + content.cache(), c.remainingCacheExtent)};
    // The content follows the visible remainder of the header's own range. With a header of 40
    // scrolled by 10 it starts at 30, so its first 10 lie beneath the header, which still covers 0
    // to 40.
    if (content_)
        content_->parentDataAs<SliverParentData>()->offset = physicalOffset(headerPaint, 0, content.paintExtent);
    if (header_) {
        // Stays at 0 until less than the header's length is left of the group. With 440 in total,
        // a header of 40 and an offset of 420, 20 remain and the header moves to -20.
        const double position = std::min(0.0, visibleGroup - headerExtent_);
        header_->parentDataAs<SliverParentData>()->offset = physicalOffset(position, 0, headerExtent_);
    }
}

void RenderSliverStickyHeader::paint(PaintingContext& context, Offset offset) {
    if (!geometry_.visible()) return;
    // The content is painted first so that the header covers what passes under it.
    if (content_ && content_->geometry().visible()) context.paintChild(content_, offset + childOffset(content_));
    if (header_) context.paintChild(header_, offset + childOffset(header_));
}

bool RenderSliverStickyHeader::hitTestChildren(HitTestResult& result, Offset position) {
    // The header is asked first, the reverse of painting, so it takes the hits where the two
    // overlap.
    if (header_ && result.addWithPaintOffset(childOffset(header_), position,
                                             [this](HitTestResult& r, Offset p) { return header_->hitTest(r, p); }))
        return true;
    return content_ && content_->geometry().visible() &&
           result.addWithPaintOffset(childOffset(content_), position,
                                     [this](HitTestResult& r, Offset p) { return content_->hitTest(r, p); });
}

} // namespace kit
