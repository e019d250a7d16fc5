/*
 * Lays out slivers whose box children are built by index as the cache window reaches them.
 * Laid-out children sit in children_, sorted by index, and released ones that ask to be kept wait
 * in keptAlive_. obtainChild and releaseChild move children in and out of these two, calling the
 * child manager, which hands new boxes back through insertRenderChild. The list finds its window
 * by measuring neighbours from the first child it still holds, while the grid computes index
 * ranges from a fixed row stride. Paint and hit testing read the positions set at the end of
 * layout.
 */
#include "kit/scroll/RenderSliverList.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// The parent data is dereferenced unchecked, so a child must already carry SliverParentData when
// it gets here.
SliverParentData& data(const RenderBox* child) {
    return *child->parentDataAs<SliverParentData>();
}
} // namespace

RenderSliverMultiBoxAdaptor::~RenderSliverMultiBoxAdaptor() {
    // A child is in either children_ or keptAlive_, so both have to be emptied to drop them all.
    for (RenderBox* c : children_)
        dropChild(c);
    for (auto& [index, c] : keptAlive_)
        dropChild(c);
}

int RenderSliverMultiBoxAdaptor::indexOf(const RenderBox* child) const {
    return data(child).index;
}

// The binary search relies on children_ staying sorted by index. Children waiting in keptAlive_
// are not found here.
RenderBox* RenderSliverMultiBoxAdaptor::childAt(int index) const {
    auto it = std::lower_bound(children_.begin(), children_.end(), index,
                               [](const RenderBox* c, int i) { return data(c).index < i; });
    return (it != children_.end() && data(*it).index == index) ? *it : nullptr;
}

void RenderSliverMultiBoxAdaptor::reindexChildren(const std::vector<std::pair<RenderBox*, int>>& moves) {
    std::map<int, double> offsets;
    // Offsets are saved under the old indices before any index changes, because afterwards a child
    // no longer tells which offset belonged to which index.
    for (const RenderBox* c : children_)
        offsets[data(c).index] = data(c).layoutOffset;
    for (const auto& [child, index] : moves)
        data(child).index = index;
    std::sort(children_.begin(), children_.end(),
              [](const RenderBox* a, const RenderBox* b) { return data(a).index < data(b).index; });
    // The offset stays with the index, not the child. If A, B, C hold 3, 4, 5 at offsets 0, 50,
    // 120 and A moves to 5, B to 3, C to 4, the order becomes B, C, A at 0, 50, 120. An index that
    // no child held before would read as offset 0.
    for (RenderBox* c : children_)
        data(c).layoutOffset = offsets[data(c).index];
    markNeedsLayout();
}

void RenderSliverMultiBoxAdaptor::visitChildren(RenderObjectVisitor visitor) const {
    for (RenderBox* c : children_)
        visitor(c);
    for (auto& [index, c] : keptAlive_)
        visitor(c);
}

void RenderSliverMultiBoxAdaptor::insertRenderChild(RenderObject* child, int slot) {
    auto* box = dynamic_cast<RenderBox*>(child);
    if (!box) {
        if (child) reportError(QStringLiteral("a list sliver can only hold box children, not ") + child->debugName());
        return;
    }
    adoptChild(box);
    data(box).index = slot;
    data(box).keptAlive = false;
    // Inserting at the lower bound keeps the order childAt depends on: with 2, 3 and 6 present,
    // slot 4 goes in front of 6.
    auto it = std::lower_bound(children_.begin(), children_.end(), slot,
                               [](const RenderBox* c, int i) { return data(c).index < i; });
    children_.insert(it, box);
}

// The slot is ignored and the child is found by pointer, first among the laid-out children, then
// among the kept-alive ones. A child in neither is left alone, so dropChild never runs on a
// stranger.
void RenderSliverMultiBoxAdaptor::removeRenderChild(RenderObject* child, int) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
    } else {
        auto kept = std::find_if(keptAlive_.begin(), keptAlive_.end(), [child](auto& e) { return e.second == child; });
        if (kept == keptAlive_.end()) return;
        keptAlive_.erase(kept);
    }
    dropChild(child);
}

// Only adds: a child's place in the vector becomes its index, while null entries and children that
// already belong here are skipped.
void RenderSliverMultiBoxAdaptor::setRenderChildren(const std::vector<RenderObject*>& children) {
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] && children[i]->parent() != this) insertRenderChild(children[i], int(i));
}

// Looks in the cheapest place first: the laid-out children, then the kept-alive ones, and only
// then asks the manager to build. Whatever the source, the child ends up in children_ at its
// sorted place.
RenderBox* RenderSliverMultiBoxAdaptor::obtainChild(int index) {
    if (index < 0) return nullptr;
    if (RenderBox* c = childAt(index)) return c;
    if (auto kept = keptAlive_.find(index); kept != keptAlive_.end()) {
        RenderBox* c = kept->second;
        keptAlive_.erase(kept);
        data(c).keptAlive = false;
        auto it = std::lower_bound(children_.begin(), children_.end(), index,
                                   [](const RenderBox* b, int i) { return data(b).index < i; });
        children_.insert(it, c);
        return c;
    }
    // Without a manager the known count is 0, so nothing is built. An unknown count lets the
    // request through, and createChild decides whether the list has ended.
    if (const auto count = knownCount(); count && index >= *count) return nullptr;
    if (!manager_ || !manager_->createChild(index)) return nullptr;
    // createChild only reports success; the box itself arrives through insertRenderChild, so it is
    // looked up again by index.
    return childAt(index);
}

// keepAlive is the child's wish and keptAlive records that it is waiting. A kept child leaves
// children_ but is not dropped, so obtainChild can bring it back without building it again.
void RenderSliverMultiBoxAdaptor::releaseChild(RenderBox* child) {
    SliverParentData& pd = data(child);
    if (pd.keepAlive) {
        std::erase(children_, child);
        pd.keptAlive = true;
        keptAlive_[pd.index] = child;
        return;
    }
    // The layout loops release the front or back child until a condition on children_ changes, so
    // the manager has to take the child out of children_ before this call returns.
    if (manager_) manager_->removeChild(child);
}

void RenderSliverMultiBoxAdaptor::placeChildren() {
    for (RenderBox* c : children_) {
        SliverParentData& pd = data(c);
        // Layout offsets count from the start of the sliver, physical ones from its visible part:
        // at scroll offset 450 a child at 500 sits 50 in, and one at 400 sits at -50, before the
        // edge.
        pd.offset = physicalOffset(pd.layoutOffset - constraints_.scrollOffset, pd.crossAxisOffset, extentOf(*c));
    }
}

void RenderSliverMultiBoxAdaptor::paint(PaintingContext& context, Offset offset) {
    if (!geometry_.visible()) return;
    for (RenderBox* c : children_)
        context.paintChild(c, offset + childOffset(c));
}

bool RenderSliverMultiBoxAdaptor::hitTestChildren(HitTestResult& result, Offset position) {
    // Runs against the paint order, so where children overlap the one painted last, on top, is
    // asked first.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        RenderBox* c = *it;
        if (result.addWithPaintOffset(childOffset(c), position,
                                      [c](HitTestResult& r, Offset p) { return c->hitTest(r, p); }))
            return true;
    }
    return false;
}

// ---- list ----

void RenderSliverList::performLayout() {
    const SliverConstraints& c = constraints_;
    // The cache origin is zero or negative and widens the window backwards. Scroll offset 600,
    // origin -250 and remaining cache extent 1100 give a window from 350 to 1450.
    const double scrollOffset = c.scrollOffset + c.cacheOrigin;
    const double targetEnd = scrollOffset + c.remainingCacheExtent;
    const BoxConstraints childConstraints = c.asBoxConstraints();

    if (!layoutKept(childConstraints)) {
        geometry_ = {};
        return;
    }
    buildBackwards(childConstraints, scrollOffset, targetEnd);
    // After a correction geometry_ holds nothing but the shift, and the viewport lays out again
    // from the moved position, so building forwards or placing children now would be wasted.
    if (correctsLeadingOffsets()) return;
    bool reachedEnd = buildForwards(childConstraints, scrollOffset, targetEnd);
    // One child is kept even when it lies outside the window: front() and back() stay valid below,
    // and its offset is the anchor from which the next layout measures.
    while (children_.size() > 1 && endOf(children_.front()) <= scrollOffset)
        releaseChild(children_.front());
    while (children_.size() > 1 && data(children_.back()).layoutOffset > targetEnd)
        releaseChild(children_.back());
    // buildForwards also stops when the window is full, without asking for another child. If the
    // last one built is the list's last, say index 9 of 10, the end is known all the same and no
    // estimate is needed.
    if (const auto count = knownCount(); count && data(children_.back()).index >= *count - 1) reachedEnd = true;

    const double endOffset = endOf(children_.back());
    const double estimated = reachedEnd ? endOffset : estimatedExtent(endOffset);
    const double from = data(children_.front()).layoutOffset;
    const double paintExtent = calculatePaintOffset(c, from, endOffset);
    geometry_ = {.scrollExtent = estimated,
                 .paintExtent = paintExtent,
                 .maxPaintExtent = estimated,
                 .hasVisualOverflow = endOffset > c.scrollOffset + c.remainingPaintExtent || c.scrollOffset > 0,
                 .cacheExtent = calculateCacheOffset(c, from, endOffset)};
    placeChildren();
}

double RenderSliverList::endOf(const RenderBox* b) const {
    return data(b).layoutOffset + extentOf(*b);
}

// Lay out what is kept, in order, each after the one before; an empty list starts with its first child.
// False if there is none.
bool RenderSliverList::layoutKept(const BoxConstraints& childConstraints) {
    if (children_.empty()) {
        RenderBox* first = obtainChild(0);
        if (!first) return false;
        first->layout(childConstraints, true);
        data(first).layoutOffset = 0;
    }
    // The first kept child is measured again but keeps its offset from the last layout; the others
    // are positioned from it.
    children_.front()->layout(childConstraints, true);
    for (size_t i = 1; i < children_.size(); ++i) {
        children_[i]->layout(childConstraints, true);
        // Earlier extents may have changed, so each offset is derived afresh, in order: after a
        // first child at 300 that is now 50 long, the second starts at 350 wherever it was before.
        data(children_[i]).layoutOffset = endOf(children_[i - 1]);
    }
    return true;
}

// Children before the first kept one, built backwards while the window starts earlier.
void RenderSliverList::buildBackwards(const BoxConstraints& childConstraints, double scrollOffset, double targetEnd) {
    while (data(children_.front()).layoutOffset > scrollOffset && data(children_.front()).index > 0) {
        RenderBox* first = children_.front();
        RenderBox* earlier = obtainChild(data(first).index - 1);
        if (!earlier) break;
        earlier->layout(childConstraints, true);
        // Works back from the known child: one at 300 preceded by a child of 80 puts the earlier
        // one at 220. The result can miss 0 at index 0, which correctsLeadingOffsets settles.
        data(earlier).layoutOffset = data(first).layoutOffset - extentOf(*earlier);
        // Trimming the far end on the way keeps a long backward move from holding every child it
        // passes.
        while (children_.size() > 1 && data(children_.back()).layoutOffset > targetEnd)
            releaseChild(children_.back());
    }
}

// The estimates of offsets before the first child were wrong: shift the content and let the viewport correct.
// True if it had to.
bool RenderSliverList::correctsLeadingOffsets() {
    const RenderBox* first = children_.front();
    const double firstOffset = data(first).layoutOffset;
    // Index 0 must lie at offset 0 and no child may lie before 0. With index 0 at -30 the shift is
    // 30: the children move by 30 and the viewport moves its position by the same amount, so the
    // content stays put on screen.
    if (!((data(first).index == 0 && firstOffset != 0) || firstOffset < 0)) return false;
    const double shift = -firstOffset;
    for (RenderBox* b : children_)
        data(b).layoutOffset += shift;
    geometry_ = {.scrollOffsetCorrection = shift};
    return true;
}

// Children after the last, built while the window reaches further; those wholly before it are let go.
// True if the list ended on the way.
bool RenderSliverList::buildForwards(const BoxConstraints& childConstraints, double scrollOffset, double targetEnd) {
    while (endOf(children_.back()) < targetEnd) {
        RenderBox* last = children_.back();
        RenderBox* next = obtainChild(data(last).index + 1);
        if (!next) return true;
        next->layout(childConstraints, true);
        // Must come before the trimming below, which may release `last`.
        data(next).layoutOffset = endOf(last);
        // The new child is exempt, as the next round measures from it.
        while (children_.size() > 1 && endOf(children_.front()) <= scrollOffset && children_.front() != next)
            releaseChild(children_.front());
    }
    return false;
}

// The whole list's extent, from the average of the children built, when its end was not reached.
double RenderSliverList::estimatedExtent(double endOffset) const {
    const auto count = knownCount();
    const int built = data(children_.back()).index - data(children_.front()).index + 1;
    // Children 4 to 8 spanning 200 to 450 average 50. With a count of 20, 11 remain after index 8,
    // so the estimate is 450 + 550 = 1000. With no known count the extent is infinite, leaving the
    // scroll range open.
    const double average = (endOffset - data(children_.front()).layoutOffset) / std::max(1, built);
    return count ? endOffset + average * (*count - 1 - data(children_.back()).index) : kInfinity;
}

// ---- grids ----

namespace {
SliverGridGeometry gridFor(const SliverConstraints& c, int count, double mainSpacing, double crossSpacing,
                           double aspect, std::optional<double> mainExtent) {
    count = std::max(1, count);
    // Spacing lies only between tiles, so three tiles have two gaps: 400 across with spacing 8
    // leaves 384, or 128 each. Gaps wider than the sliver give tiles of zero width, not negative.
    const double usable = std::max(0.0, c.crossAxisExtent - crossSpacing * (count - 1));
    const double cross = usable / count;
    // An explicit main extent wins over the aspect ratio: a cross extent of 128 at ratio 2 gives
    // 64. A ratio of zero or less falls back to a square.
    const double main = mainExtent.value_or(aspect > 0 ? cross / aspect : cross);
    return {.crossAxisCount = count,
            .mainAxisStride = main + mainSpacing,
            .crossAxisStride = cross + crossSpacing,
            .childMainAxisExtent = main,
            .childCrossAxisExtent = cross,
            .reverseCrossAxis = axisDirectionIsReversed(c.crossAxisDirection)};
}
} // namespace

SliverGridGeometry SliverGridDelegateWithFixedCrossAxisCount::layout(const SliverConstraints& c) const {
    return gridFor(c, props.crossAxisCount, props.mainAxisSpacing, props.crossAxisSpacing, props.childAspectRatio,
                   props.mainAxisExtent);
}

SliverGridGeometry SliverGridDelegateWithMaxCrossAxisExtent::layout(const SliverConstraints& c) const {
    const double stride = props.maxCrossAxisExtent + props.crossAxisSpacing;
    // One spacing is added because n tiles have n - 1 gaps. For 400 across, a maximum of 150 and
    // spacing 10, 410 / 160 rounds up to 3 tiles, which gridFor then narrows to about 126.7 each.
    const int count = stride > 0 ? int(std::ceil((c.crossAxisExtent + props.crossAxisSpacing) / stride)) : 1;
    return gridFor(c, count, props.mainAxisSpacing, props.crossAxisSpacing, props.childAspectRatio,
                   props.mainAxisExtent);
}

SliverGridGeometry RenderSliverGrid::gridGeometry() const {
    if (gridDelegate) return gridDelegate->layout(constraints_);
    // Without a delegate the grid is a single column of square tiles with no gaps.
    return gridFor(constraints_, 1, 0, 0, 1, {});
}

SliverGridGeometry RenderSliverFixedExtentList::gridGeometry() const {
    return {.crossAxisCount = 1,
            .mainAxisStride = itemExtent,
            .crossAxisStride = constraints_.crossAxisExtent,
            .childMainAxisExtent = itemExtent,
            .childCrossAxisExtent = constraints_.crossAxisExtent};
}

SliverGridGeometry RenderSliverFillViewport::gridGeometry() const {
    const double extent = constraints_.viewportMainAxisExtent * viewportFraction;
    return {.crossAxisCount = 1,
            .mainAxisStride = extent,
            .crossAxisStride = constraints_.crossAxisExtent,
            .childMainAxisExtent = extent,
            .childCrossAxisExtent = constraints_.crossAxisExtent};
}

double RenderSliverFillViewport::mainAxisPadding() const {
    if (!padEnds) return 0;
    // Pages at 0.8 of a 300 viewport leave 60, so 30 at each end. A fraction above 1 would make
    // this negative, hence the floor at zero.
    return std::max(0.0, constraints_.viewportMainAxisExtent * (1 - viewportFraction) / 2);
}

void RenderSliverGrid::performLayout() {
    const SliverConstraints& c = constraints_;
    const SliverGridGeometry g = gridGeometry();
    const double pad = mainAxisPadding();
    // The window is measured from the first row, so the padding comes off here and is added back
    // to each tile's layout offset.
    const double scrollOffset = c.scrollOffset + c.cacheOrigin - pad;
    const double targetEnd = scrollOffset + c.remainingCacheExtent;
    const int perRow = g.crossAxisCount;
    // The floor keeps the divisions below defined when the stride is zero, as with an item extent
    // of 0.
    const double stride = std::max(g.mainAxisStride, 1e-9);
    // Whole rows are taken: a window from 350 to 1450 with stride 100 and 3 per row starts at row
    // 3, index 9, and ends at index 15 * 3 - 1 = 44. An endless window runs until the children do.
    const int firstIndex = std::max(0, int(std::floor(scrollOffset / stride))) * perRow;
    int lastIndex = std::isfinite(targetEnd) ? (int(std::ceil(targetEnd / stride)) * perRow - 1) : INT32_MAX;
    const auto count = knownCount();
    if (count) lastIndex = std::min(lastIndex, *count - 1);

    // Let go of the tiles outside the window, then build what it lacks.
    while (!children_.empty() && data(children_.front()).index < firstIndex)
        releaseChild(children_.front());
    // Unlike the list, the grid may let go of all its children, since offsets come from the index
    // and need no anchor.
    while (!children_.empty() && data(children_.back()).index > lastIndex)
        releaseChild(children_.back());
    const BoxConstraints tile = c.axis() == Axis::vertical
                                    ? BoxConstraints::tight({g.childCrossAxisExtent, g.childMainAxisExtent})
                                    : BoxConstraints::tight({g.childMainAxisExtent, g.childCrossAxisExtent});
    int reachedCount = count.value_or(-1);
    for (int i = firstIndex; i <= lastIndex; ++i) {
        RenderBox* child = obtainChild(i);
        if (!child) {
            // The first index without a child is taken as the count, which makes the extent below
            // exact.
            reachedCount = i;
            break;
        }
        child->layout(tile, false);
        const int col = i % perRow;
        SliverParentData& pd = data(child);
        pd.layoutOffset = pad + (i / perRow) * g.mainAxisStride;
        // A reversed cross axis counts columns from the far side: at 400 across, with tiles of 128
        // and stride 136, column 0 starts at 272 and column 2 at 0.
        pd.crossAxisOffset = g.reverseCrossAxis ? c.crossAxisExtent - col * g.crossAxisStride - g.childCrossAxisExtent
                                                : col * g.crossAxisStride;
    }
    const int rows = [&] {
        // Rounds up so that a partly filled row counts: 10 children at 3 per row make 4 rows.
        if (reachedCount >= 0) return (reachedCount + perRow - 1) / perRow;
        return -1;
    }();
    double extent = 0;
    if (rows >= 0) {
        // The stride includes a gap that the last row does not have: 4 rows of 64 with spacing 10
        // take 4 * 74 - 10 = 286. With no rows the result would be negative, so it is held at 0
        // before the padding is added.
        extent = std::max(0.0, rows * g.mainAxisStride - (g.mainAxisStride - g.childMainAxisExtent)) + 2 * pad;
    } else if (!children_.empty()) {
        extent = kInfinity;
    }
    const double leading = children_.empty() ? 0 : data(children_.front()).layoutOffset;
    const double trailing =
        children_.empty() ? 0 : std::min(extent, data(children_.back()).layoutOffset + g.childMainAxisExtent);
    const double paintExtent = calculatePaintOffset(c, leading, trailing);
    geometry_ = {.scrollExtent = extent,
                 .paintExtent = paintExtent,
                 .maxPaintExtent = extent,
                 .hasVisualOverflow = extent > c.scrollOffset + c.remainingPaintExtent || c.scrollOffset > 0,
                 .cacheExtent = calculateCacheOffset(c, leading, trailing)};
    placeChildren();
}

} // namespace kit
