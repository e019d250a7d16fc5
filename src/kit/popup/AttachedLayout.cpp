/*
 * Computes where a pop-up goes beside a target and offers that as a layout widget. A preferred
 * direction is split into a side and an extent; placeAttached settles the side and main-axis start
 * first, then the extent and cross-axis start, and finally clamps both into the area.
 * AttachedPosition builds a single-child layout whose delegate limits the child to the room inside
 * the safe insets, then passes the child's measured size to placeAttached.
 */
#include "kit/popup/AttachedLayout.h"

#include "kit/widgets/MediaQuery.h"

#include <algorithm>

namespace kit {

namespace {

enum class Side { top, bottom, left, right };
enum class Extent { start, center, end }; // towards left/top, centred, towards right/bottom

// Relies on PreferDirection listing its values in threes, one group per side in the order of this
// array: leftCenter is 7, so 7 / 3 = 2 picks left, and 7 % 3 = 1 picks center in extentOf.
// Reordering that enum breaks both.
Side sideOf(PreferDirection d) {
    return std::array{Side::top, Side::bottom, Side::left, Side::right}[int(d) / 3];
}

Extent extentOf(PreferDirection d) {
    return std::array{Extent::start, Extent::center, Extent::end}[int(d) % 3];
}

PreferDirection directionOf(Side s, Extent e) {
    return PreferDirection(int(s) * 3 + int(e));
}

Side opposite(Side s) {
    return std::array{Side::bottom, Side::top, Side::right, Side::left}[int(s)];
}

bool vertical(Side s) {
    return s == Side::top || s == Side::bottom;
}

// The view's start along the main axis for a side.
double mainStart(Side s, const Rect& target, Size size, double gap) {
    switch (s) {
    case Side::top:
        return target.top - gap - size.height;
    case Side::bottom:
        return target.bottom + gap;
    case Side::left:
        return target.left - gap - size.width;
    case Side::right:
        break;
    }
    return target.right + gap;
}

bool fitsMain(Side s, double start, Size size, const Rect& area) {
    switch (s) {
    case Side::top:
        return start >= area.top;
    case Side::bottom:
        return start + size.height <= area.bottom;
    case Side::left:
        return start >= area.left;
    case Side::right:
        break;
    }
    return start + size.width <= area.right;
}

// Room on a side of the target within the area.
double roomOn(Side s, const Rect& target, const Rect& area) {
    switch (s) {
    case Side::top:
        return target.top - area.top;
    case Side::bottom:
        return area.bottom - target.bottom;
    case Side::left:
        return target.left - area.left;
    case Side::right:
        break;
    }
    return area.right - target.right;
}

// The view's start along the cross axis, given the target's and the area's extent on that axis.
double crossStart(Extent e, double targetStart, double targetEnd, double length, double shift) {
    // For a target from 100 to 140 and a length of 80 without shift, start gives 60 (right edges
    // meet), center gives 80 and end gives 100 (left edges meet).
    switch (e) {
    case Extent::start:
        return targetEnd - length + shift;
    case Extent::center:
        return (targetStart + targetEnd - length) / 2 + shift;
    case Extent::end:
        break;
    }
    return targetStart + shift;
}

// The lower bound is applied last, so a view longer than the area keeps its start inside: length
// 120 in 0 to 100 gives at most -20 from the min, then 0 from the max.
double clampInto(double start, double length, double areaStart, double areaEnd) {
    return std::max(areaStart, std::min(start, areaEnd - length));
}

} // namespace

AttachedPlacement placeAttached(const Rect& target, Size size, const Rect& area, PreferDirection preferred,
                                double verticalOffset, double horizontalOffset) {
    Side side = sideOf(preferred);
    Extent extent = extentOf(preferred);

    double main = mainStart(side, target, size, verticalOffset);
    if (!fitsMain(side, main, size, area)) {
        const Side other = opposite(side);
        const double otherMain = mainStart(other, target, size, verticalOffset);
        // The opposite side wins if the view fits there, or if it has strictly more room; a tie
        // keeps the preferred side. With an area from 0 to 100, a target from 30 to 50 and a view
        // 40 high without gap, top would start at -10, so bottom is taken at 50.
        if (fitsMain(other, otherMain, size, area) || roomOn(other, target, area) > roomOn(side, target, area)) {
            side = other;
            main = otherMain;
        }
    }

    const bool v = vertical(side);
    const double tStart = v ? target.left : target.top, tEnd = v ? target.right : target.bottom;
    const double aStart = v ? area.left : area.top, aEnd = v ? area.right : area.bottom;
    const double length = v ? size.width : size.height;
    double cross = crossStart(extent, tStart, tEnd, length, horizontalOffset);
    const bool crossFits = cross >= aStart && cross + length <= aEnd;
    // A centred view has no opposite and goes straight to the clamp. A flip counts if the flipped
    // view fits completely; otherwise the preferred extent stays and is clamped.
    if (!crossFits && extent != Extent::center) {
        const Extent flipped = extent == Extent::start ? Extent::end : Extent::start;
        const double other = crossStart(flipped, tStart, tEnd, length, horizontalOffset);
        if (other >= aStart && other + length <= aEnd) {
            extent = flipped;
            cross = other;
        }
    }
    cross = clampInto(cross, length, aStart, aEnd);
    // Where neither side has room, this clamp can push the view over the target.
    main = v ? clampInto(main, size.height, area.top, area.bottom) : clampInto(main, size.width, area.left, area.right);

    const Offset at = v ? Offset{cross, main} : Offset{main, cross};
    return {directionOf(side, extent), Rect::fromOffsetSize(at, size)};
}

namespace {

class AttachedDelegate : public SingleChildLayoutDelegate {
public:
    AttachedDelegate(AttachedPosition::Props p, EdgeInsets safe)
        : props(std::move(p))
        , safe(safe) {}
    // The minimums are zero, and insets larger than the box give a maximum of zero instead of a
    // negative one.
    BoxConstraints getConstraintsForChild(const BoxConstraints& c) const override {
        const Size s = c.biggest();
        return BoxConstraints(0, std::max(0.0, s.width - safe.left - safe.right), 0,
                              std::max(0.0, s.height - safe.top - safe.bottom));
    }
    Offset getPositionForChild(Size size, Size childSize) const override {
        const Rect area = Rect::fromLTRB(safe.left, safe.top, size.width - safe.right, size.height - safe.bottom);
        return placeAttached(props.target, childSize, area, props.preferDirection, props.verticalOffset,
                             props.horizontalOffset)
            .rect.topLeft();
    }
    bool shouldRelayout(const SingleChildLayoutDelegate&) const override { return true; }

private:
    AttachedPosition::Props props;
    EdgeInsets safe;
};

} // namespace

WidgetRef AttachedPosition::build(BuildContext& context) const {
    const EdgeInsets safe = props.enableSafeArea ? MediaQuery::of(context).padding : EdgeInsets{};
    return make<CustomSingleChildLayout>(
        {.delegate = std::make_shared<const AttachedDelegate>(props, safe), .child = props.child});
}

} // namespace kit
