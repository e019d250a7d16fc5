/*
 * Lays children out in a row or column and shares leftover space among those with a flex factor.
 * computeSizes measures in two passes, inflexible children first and flexible ones with what
 * remains, for both the real and the dry layout. performLayout takes its totals, records any
 * overflow and turns alignment and direction into an offset per child. Painting reads the recorded
 * overflow to decide on clipping, so it relies on the last layout. The intrinsic size queries go
 * their own way and do not use computeSizes.
 */
#include "kit/rendering/RenderFlex.h"

#include "kit/foundation/KitErrors.h"

#include <typeinfo>

namespace kit {

namespace {

const FlexParentData* flexData(const RenderBox* c) {
    return c->parentDataAs<FlexParentData>();
}
int flexOf(const RenderBox* c) {
    const FlexParentData* d = flexData(c);
    // Missing parent data and negative factors both count as inflexible, so the total of the
    // factors never shrinks.
    return d ? std::max(0, d->flex) : 0;
}

} // namespace

bool startIsTopLeft(Axis axis, TextDirection text, VerticalDirection vertical) {
    if (axis == Axis::horizontal) return text == TextDirection::ltr;
    return vertical == VerticalDirection::down;
}

void RenderFlex::setConfig(const Config& c) {
    if (config_ == c) return;
    // The old settings with only the new clip put in: if that equals c, nothing but the clip
    // changed and the sizes still hold. The list follows the declaration order of Config, and a
    // field added there has to be added here too.
    const bool paintOnly =
        Config{config_.direction,     config_.mainAxisAlignment, config_.mainAxisSize, config_.crossAxisAlignment,
               config_.textDirection, config_.verticalDirection, config_.textBaseline, c.clipBehavior} == c;
    config_ = c;
    if (paintOnly)
        markNeedsPaint();
    else
        markNeedsLayout();
}

void RenderFlex::setupParentData(RenderObject* child) {
    if (!child->parentDataAs<FlexParentData>()) child->emplaceParentData<FlexParentData>();
}

// Flexible children have to wait for the second pass, since their share is what the others leave.
// With a maximum of 300, a fixed child of 60 and factors 1 and 2, freeSpace is 240 and perFlex 80,
// so the shares are 80 and 160.
RenderFlex::Sizes RenderFlex::computeSizes(const BoxConstraints& c, bool dry, std::vector<Size>* childSizes) {
    const Axis dir = config_.direction;
    const double maxMain = dir == Axis::horizontal ? c.maxWidth : c.maxHeight;
    const double maxCross = dir == Axis::horizontal ? c.maxHeight : c.maxWidth;
    const bool canFlex = maxMain < kInfinity;
    const bool stretch = config_.crossAxisAlignment == CrossAxisAlignment::stretch;
    auto layoutChild = [&](RenderBox* child, const BoxConstraints& cc) {
        if (dry) return child->getDryLayout(cc);
        // Passing true tells the child that its size is used here, so a later change of it can
        // bring this box a new layout.
        child->layout(cc, true);
        return child->size();
    };
    auto crossConstraints = [&](double minMain, double maxMainExtent) {
        // Stretching makes the cross extent tight: with a maxCross of 50 a child gets 50 to 50
        // instead of 0 to 50.
        const double minCross = stretch ? maxCross : 0;
        return dir == Axis::horizontal ? BoxConstraints(minMain, maxMainExtent, minCross, maxCross)
                                       : BoxConstraints(minCross, maxCross, minMain, maxMainExtent);
    };

    Sizes s;
    int totalFlex = 0;
    RenderBox* lastFlex = nullptr;
    if (childSizes) childSizes->assign(children_.size(), Size{});
    for (size_t i = 0; i < children_.size(); ++i) {
        RenderBox* child = children_[i];
        const int flex = flexOf(child);
        if (flex > 0) {
            totalFlex += flex;
            lastFlex = child;
            continue;
        }
        // An infinite maxCross would become the minimum as well and ask for an infinitely large
        // child. The error is reported and the layout goes on.
        if (stretch && !std::isfinite(maxCross))
            reportError(QStringLiteral("cannot stretch children across an unbounded cross axis ") + c.toString());
        // No limit along the main axis: an inflexible child takes what it wants, and this is how
        // the children can come to overflow.
        const Size cs = layoutChild(child, crossConstraints(0, kInfinity).normalize());
        if (childSizes) (*childSizes)[i] = cs;
        s.allocated += mainOf(dir, cs);
        s.cross = std::max(s.cross, crossOf(dir, cs));
    }
    if (totalFlex > 0 && !canFlex) {
        reportError(dir == Axis::horizontal
                        ? QStringLiteral("children have non-zero flex but incoming width constraints are unbounded")
                        : QStringLiteral("children have non-zero flex but incoming height constraints are unbounded"));
    }
    // Inflexible children that already exceed the maximum leave 0 here, never a negative share.
    const double freeSpace = std::max(0.0, (canFlex ? maxMain : 0) - s.allocated);
    double allocatedFlexSpace = 0;
    if (totalFlex > 0) {
        // The last flexible child gets the remainder instead of perFlex times its factor, so that
        // rounding cannot make the shares add up to more or less than freeSpace.
        const double perFlex = canFlex ? freeSpace / totalFlex : 0;
        for (size_t i = 0; i < children_.size(); ++i) {
            RenderBox* child = children_[i];
            const int flex = flexOf(child);
            if (flex <= 0) continue;
            // Without bounds a flexible child is laid out like an inflexible one.
            const double maxExtent =
                canFlex ? (child == lastFlex ? freeSpace - allocatedFlexSpace : perFlex * flex) : kInfinity;
            // A tight child must fill its share and a loose one may take less. Without a bound
            // there is no share to fill, so the minimum stays 0.
            const double minExtent = flexData(child)->fit == FlexFit::tight && canFlex ? maxExtent : 0;
            const Size cs = layoutChild(child, crossConstraints(minExtent, maxExtent).normalize());
            if (childSizes) (*childSizes)[i] = cs;
            s.allocated += mainOf(dir, cs);
            // Counts the share, not the size taken. A loose child that uses 50 of its 80 leaves 30
            // to the main axis alignment, not to the children after it.
            if (canFlex) allocatedFlexSpace += maxExtent;
            s.cross = std::max(s.cross, crossOf(dir, cs));
        }
    }
    // Aligned baselines can need more height than the tallest child. A child 20 high with its
    // baseline at 15 and one 30 high with its baseline at 10 give above 15, below 20 and a height
    // of 35. Baselines are read from laid-out children, so a dry pass does not do this.
    if (config_.crossAxisAlignment == CrossAxisAlignment::baseline && dir == Axis::horizontal && !dry) {
        double above = 0, below = 0;
        for (RenderBox* child : children_) {
            if (auto d = child->getDistanceToBaseline(config_.textBaseline, true)) {
                above = std::max(above, *d);
                below = std::max(below, child->size().height - *d);
                s.cross = std::max(s.cross, above + below);
            }
        }
    }
    // Filling the axis needs a finite maximum; otherwise the box wraps its children. Only main and
    // cross are constrained: allocated keeps the children's true total, from which performLayout
    // finds the overflow.
    const double ideal = canFlex && config_.mainAxisSize == MainAxisSize::max ? maxMain : s.allocated;
    const Size constrained = dir == Axis::horizontal ? c.constrain({ideal, s.cross}) : c.constrain({s.cross, ideal});
    s.main = mainOf(dir, constrained);
    s.cross = crossOf(dir, constrained);
    return s;
}

Size RenderFlex::computeDryLayout(const BoxConstraints& c) {
    const Sizes s = computeSizes(c, true, nullptr);
    return config_.direction == Axis::horizontal ? Size{s.main, s.cross} : Size{s.cross, s.main};
}

void RenderFlex::performLayout() {
    const Axis dir = config_.direction;
    const Sizes s = computeSizes(constraints_, false, nullptr);
    setSize(dir == Axis::horizontal ? Size{s.main, s.cross} : Size{s.cross, s.main});
    // Read back from size_, because setSize may have clamped what it was given.
    const double actual = mainOf(dir, size_);
    const double crossSize = crossOf(dir, size_);
    const double delta = actual - s.allocated;
    overflow_ = std::max(0.0, -delta);
    // The tolerance keeps rounding errors in the sum of child sizes from being reported.
    if (overflow_ > 1e-9) {
        // Children start at the right or bottom when the direction is flipped, so they spill over
        // the opposite edge.
        const bool flip = !startIsTopLeft(dir, config_.textDirection, config_.verticalDirection);
        const QString side = dir == Axis::horizontal ? (flip ? QStringLiteral("left") : QStringLiteral("right"))
                                                     : (flip ? QStringLiteral("top") : QStringLiteral("bottom"));
        reportError(QStringLiteral("overflowed by %1 pixels on the %2").arg(messageNumber(overflow_), side));
    }
    const double remaining = std::max(0.0, delta);
    const size_t n = children_.size();
    double leading = 0, between = 0;
    // With 60 remaining and three children, spaceBetween leaves gaps of 30 and none at the ends,
    // spaceAround gaps of 20 with 10 at the ends, and spaceEvenly 15 everywhere. The tests of n
    // avoid dividing by zero; a single child under spaceBetween stays at the start.
    switch (config_.mainAxisAlignment) {
    case MainAxisAlignment::start:
        break;
    case MainAxisAlignment::end:
        leading = remaining;
        break;
    case MainAxisAlignment::center:
        leading = remaining / 2;
        break;
    case MainAxisAlignment::spaceBetween:
        between = n > 1 ? remaining / double(n - 1) : 0;
        break;
    case MainAxisAlignment::spaceAround:
        between = n > 0 ? remaining / double(n) : 0;
        leading = between / 2;
        break;
    case MainAxisAlignment::spaceEvenly:
        between = n > 0 ? remaining / double(n + 1) : 0;
        leading = between;
        break;
    }
    const bool flipMain = !startIsTopLeft(dir, config_.textDirection, config_.verticalDirection);
    const bool crossStartTopLeft = startIsTopLeft(flipAxis(dir), config_.textDirection, config_.verticalDirection);
    // The lowest baseline, counted from each child's top; the others are pushed down to meet it.
    double maxBaseline = 0;
    if (config_.crossAxisAlignment == CrossAxisAlignment::baseline)
        for (RenderBox* child : children_)
            maxBaseline = std::max(maxBaseline, child->getDistanceToBaseline(config_.textBaseline, true).value_or(0));
    // In a flipped direction pos starts at the far edge and marks where the next child ends. With
    // an extent of 300, no leading space, gaps of 10 and children of 60 and 80, the offsets are
    // 240 and 150.
    double pos = flipMain ? actual - leading : leading;
    for (RenderBox* child : children_) {
        const double childMain = mainOf(dir, child->size());
        const double childCross = crossOf(dir, child->size());
        double crossPos = 0;
        switch (config_.crossAxisAlignment) {
        case CrossAxisAlignment::start:
        case CrossAxisAlignment::end:
            // Start on a top-left axis and end on a reversed one both mean offset 0; the other two
            // pairs mean the far edge.
            crossPos = crossStartTopLeft == (config_.crossAxisAlignment == CrossAxisAlignment::start)
                           ? 0
                           : crossSize - childCross;
            break;
        case CrossAxisAlignment::center:
            crossPos = (crossSize - childCross) / 2;
            break;
        case CrossAxisAlignment::stretch:
            crossPos = 0;
            break;
        case CrossAxisAlignment::baseline:
            if (dir == Axis::horizontal) {
                // A child that has no baseline stays at the top.
                if (auto d = child->getDistanceToBaseline(config_.textBaseline, true)) crossPos = maxBaseline - *d;
            }
            break;
        }
        // Flipped, the child's own extent comes off before it is placed, since an offset names its
        // top-left corner; unflipped, it is added afterwards.
        if (flipMain) pos -= childMain;
        child->parentDataAs<BoxParentData>()->offset =
            dir == Axis::horizontal ? Offset{pos, crossPos} : Offset{crossPos, pos};
        pos = flipMain ? pos - between : pos + childMain + between;
    }
}

void RenderFlex::paint(PaintingContext& context, Offset offset) {
    // Children that fit need no clip, so the cost of one is paid only after an overflowing layout.
    if (overflow_ <= 0 || config_.clipBehavior == Clip::none) return defaultPaint(context, offset);
    context.pushClipRect(
        offset, Rect::fromOffsetSize({}, size_), [this](PaintingContext& c, Offset o) { defaultPaint(c, o); },
        config_.clipBehavior);
}

bool RenderFlex::hitTestChildren(HitTestResult& result, Offset position) {
    return defaultHitTestChildren(result, position);
}

// Along the main axis, finds the extent at which each flexible child's share covers its own need.
// Needs of 50 at flex 1 and 60 at flex 2 give 50 and 30 per unit; the larger, times 3, is 150, to
// which the inflexible children are added. Across it, splits extent as a layout would and takes
// the largest cross size.
double RenderFlex::intrinsic(Axis sizing, double extent, const std::function<double(RenderBox*, double)>& childSize) {
    const Axis dir = config_.direction;
    if (dir == sizing) {
        int totalFlex = 0;
        double inflexible = 0, maxFlexFraction = 0;
        for (RenderBox* child : children_) {
            const int flex = flexOf(child);
            totalFlex += flex;
            const double cs = childSize(child, extent);
            if (flex > 0)
                maxFlexFraction = std::max(maxFlexFraction, cs / flex);
            else
                inflexible += cs;
        }
        return maxFlexFraction * totalFlex + inflexible;
    }
    int totalFlex = 0;
    double inflexible = 0, maxCross = 0;
    for (RenderBox* child : children_) {
        const int flex = flexOf(child);
        totalFlex += flex;
        if (flex > 0) continue;
        const double mainSize =
            dir == Axis::horizontal ? child->getMaxIntrinsicWidth(kInfinity) : child->getMaxIntrinsicHeight(kInfinity);
        inflexible += mainSize;
        maxCross = std::max(maxCross, childSize(child, mainSize));
    }
    // Inflexible children wider than extent leave the flexible ones 0, not a negative extent.
    const double perFlex = totalFlex > 0 ? std::max(0.0, (extent - inflexible) / totalFlex) : 0;
    for (RenderBox* child : children_) {
        const int flex = flexOf(child);
        if (flex > 0) maxCross = std::max(maxCross, childSize(child, perFlex * flex));
    }
    return maxCross;
}

// These four wrappers differ only in the axis asked about and the query put to the children;
// intrinsic() works out whether that axis is the main or the cross one.
double RenderFlex::computeMinIntrinsicWidth(double h) {
    return intrinsic(Axis::horizontal, h, [](RenderBox* c, double e) { return c->getMinIntrinsicWidth(e); });
}
double RenderFlex::computeMaxIntrinsicWidth(double h) {
    return intrinsic(Axis::horizontal, h, [](RenderBox* c, double e) { return c->getMaxIntrinsicWidth(e); });
}
double RenderFlex::computeMinIntrinsicHeight(double w) {
    return intrinsic(Axis::vertical, w, [](RenderBox* c, double e) { return c->getMinIntrinsicHeight(e); });
}
double RenderFlex::computeMaxIntrinsicHeight(double w) {
    return intrinsic(Axis::vertical, w, [](RenderBox* c, double e) { return c->getMaxIntrinsicHeight(e); });
}

std::optional<double> RenderFlex::computeDistanceToActualBaseline(TextBaseline b) {
    // Children of a row sit side by side, so the highest baseline counts; in a column it is the
    // first child that has one.
    if (config_.direction == Axis::horizontal) return defaultComputeDistanceToHighestActualBaseline(b);
    return defaultComputeDistanceToFirstActualBaseline(b);
}

// Only the exact type vouches for its painting: a subclass may paint what a worker thread must not touch.
bool RenderFlex::paintsOffThread() const {
    // A subclass that does meet the condition has to override this to say so.
    return typeid(*this) == typeid(RenderFlex);
}
// Overflowing children are checked one by one as they paint.
bool RenderFlex::paintsInsideBox() const {
    // A child whose box sticks out sets escaped_ in paintConfined, and the layer is then measured
    // and painted again.
    return typeid(*this) == typeid(RenderFlex);
}

} // namespace kit
