/*
 * Places children one after another along a main axis and starts a new run when the next one would
 * not fit. computeRuns does the measuring for both the dry and the real layout; it yields the
 * runs, the child sizes and the total extent. performLayout then shares out the free space, first
 * between runs and then inside each run, and writes the offsets into the children's parent data.
 * It also sets overflow_, which paint uses to decide whether to clip.
 */
#include "kit/rendering/RenderWrap.h"

#include <typeinfo>

namespace kit {

namespace {

// Leading space and space between `count` items for a free space and an alignment.
std::pair<double, double> distribute(WrapAlignment a, double free, size_t count) {
    // With 60 free and 3 items, spaceBetween gives 0 and 30, spaceAround 10 and 20, spaceEvenly 15
    // and 15. The count checks avoid dividing by zero for a lone item or for none.
    switch (a) {
    case WrapAlignment::start:
        return {0, 0};
    case WrapAlignment::end:
        return {free, 0};
    case WrapAlignment::center:
        return {free / 2, 0};
    case WrapAlignment::spaceBetween:
        return {0, count > 1 ? free / double(count - 1) : 0};
    case WrapAlignment::spaceAround:
        return {count ? free / double(count) / 2 : 0, count ? free / double(count) : 0};
    case WrapAlignment::spaceEvenly:
        return {free / double(count + 1), free / double(count + 1)};
    }
    return {0, 0};
}

} // namespace

void RenderWrap::setConfig(const Config& c) {
    if (config_ == c) return;
    config_ = c;
    markNeedsLayout();
}

std::vector<RenderWrap::Run> RenderWrap::computeRuns(const BoxConstraints& c, bool dry, std::vector<Size>& sizes,
                                                     Size& extent) {
    const Axis dir = config_.direction;
    // Children are bounded only along the main axis, by the whole limit rather than by what is
    // left of the run; the cross axis is open.
    const BoxConstraints childConstraints = dir == Axis::horizontal ? BoxConstraints(0, c.maxWidth, 0, kInfinity)
                                                                    : BoxConstraints(0, kInfinity, 0, c.maxHeight);
    const double limit = dir == Axis::horizontal ? c.maxWidth : c.maxHeight;
    std::vector<Run> runs;
    Run run;
    // Sizes are kept by child index, so that performLayout can look them up through a run's first
    // index and count.
    sizes.assign(children_.size(), Size{});
    double mainExtent = 0, crossExtent = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
        RenderBox* child = children_[i];
        Size s;
        if (dry) {
            s = child->getDryLayout(childConstraints);
        } else {
            child->layout(childConstraints, true);
            s = child->size();
        }
        sizes[i] = s;
        const double m = mainOf(dir, s), x = crossOf(dir, s);
        // The first child of a run is accepted whatever its size, so one larger than the limit
        // gets a run of its own and no empty run arises. With limit 100 and spacing 10, children
        // of 50 and 40 fill a run exactly, and a following 30 starts the next.
        if (run.count > 0 && run.main + config_.spacing + m > limit) {
            mainExtent = std::max(mainExtent, run.main);
            // Tested before the push, so the first run adds no run spacing.
            crossExtent += run.cross + (runs.empty() ? 0 : config_.runSpacing);
            runs.push_back(run);
            run = Run{0, 0, i, 0};
        }
        run.main += (run.count > 0 ? config_.spacing : 0) + m;
        run.cross = std::max(run.cross, x);
        ++run.count;
    }
    // The last run is still open when the loop ends; without children there is none to add.
    if (run.count > 0) {
        mainExtent = std::max(mainExtent, run.main);
        crossExtent += run.cross + (runs.empty() ? 0 : config_.runSpacing);
        runs.push_back(run);
    }
    extent = dir == Axis::horizontal ? Size{mainExtent, crossExtent} : Size{crossExtent, mainExtent};
    return runs;
}

Size RenderWrap::computeDryLayout(const BoxConstraints& c) {
    std::vector<Size> sizes;
    Size extent;
    computeRuns(c, true, sizes, extent);
    return c.constrain(extent);
}

void RenderWrap::performLayout() {
    const Axis dir = config_.direction;
    std::vector<Size> sizes;
    Size extent;
    const std::vector<Run> runs = computeRuns(constraints_, false, sizes, extent);
    setSize(constraints_.constrain(extent));
    const double containerMain = mainOf(dir, size_), containerCross = crossOf(dir, size_);
    // Constraining may have cut the size below what the runs need.
    overflow_ = containerMain < mainOf(dir, extent) || containerCross < crossOf(dir, extent);
    // Clamped so that overflowing runs are not given negative gaps.
    const double crossFree = std::max(0.0, containerCross - crossOf(dir, extent));
    auto [runLeading, runBetween] = distribute(config_.runAlignment, crossFree, runs.size());
    // The extent already includes the run spacing, so the free space is what remains beyond it and
    // the spacing must be added back here.
    runBetween += config_.runSpacing;
    const bool flipMain = !startIsTopLeft(dir, config_.textDirection, config_.verticalDirection);
    const bool flipCross = !startIsTopLeft(flipAxis(dir), config_.textDirection, config_.verticalDirection);
    // On a flipped cross axis the runs are stacked from the far edge, and each run's extent is
    // subtracted before its children are placed.
    double crossPos = flipCross ? containerCross - runLeading : runLeading;
    for (const Run& run : runs) {
        const double mainFree = std::max(0.0, containerMain - run.main);
        auto [leading, between] = distribute(config_.alignment, mainFree, run.count);
        between += config_.spacing;
        // When flipped, the position starts at the far edge and a child's size is subtracted
        // before its offset is set. In a container of 100 with start alignment and spacing 10,
        // children of 30 and 20 land at 70 and 40.
        double mainPos = flipMain ? containerMain - leading : leading;
        if (flipCross) crossPos -= run.cross;
        for (size_t i = run.first; i < run.first + run.count; ++i) {
            const double m = mainOf(dir, sizes[i]), x = crossOf(dir, sizes[i]);
            // The child's slack within its run. Offsets count from the top left, so on a flipped
            // cross axis start takes the whole slack and end takes none.
            const double free = run.cross - x;
            double childCross = 0;
            switch (config_.crossAxisAlignment) {
            case WrapCrossAlignment::start:
                childCross = flipCross ? free : 0;
                break;
            case WrapCrossAlignment::end:
                childCross = flipCross ? 0 : free;
                break;
            case WrapCrossAlignment::center:
                childCross = free / 2;
                break;
            }
            if (flipMain) mainPos -= m;
            children_[i]->parentDataAs<BoxParentData>()->offset = dir == Axis::horizontal
                                                                      ? Offset{mainPos, crossPos + childCross}
                                                                      : Offset{crossPos + childCross, mainPos};
            mainPos = flipMain ? mainPos - between : mainPos + m + between;
        }
        crossPos = flipCross ? crossPos - runBetween : crossPos + run.cross + runBetween;
    }
}

void RenderWrap::paint(PaintingContext& context, Offset offset) {
    // Clipping is skipped when everything fits, even if a clip behavior is set.
    if (!overflow_ || config_.clipBehavior == Clip::none) return defaultPaint(context, offset);
    context.pushClipRect(
        offset, Rect::fromOffsetSize({}, size_), [this](PaintingContext& c, Offset o) { defaultPaint(c, o); },
        config_.clipBehavior);
}

bool RenderWrap::hitTestChildren(HitTestResult& result, Offset position) {
    return defaultHitTestChildren(result, position);
}

// A horizontal wrap can give each child its own run, so the widest child sets the minimum. A
// vertical one takes its width from a dry layout.
double RenderWrap::computeMinIntrinsicWidth(double) {
    if (config_.direction == Axis::vertical) return getDryLayout(BoxConstraints()).width;
    double w = 0;
    for (RenderBox* c : children_)
        w = std::max(w, c->getMinIntrinsicWidth(kInfinity));
    return w;
}

// Horizontally this is the width of a single run: children of 40, 50 and 60 with spacing 10 give
// 170.
double RenderWrap::computeMaxIntrinsicWidth(double) {
    if (config_.direction == Axis::vertical) return getDryLayout(BoxConstraints()).width;
    double w = 0;
    for (RenderBox* c : children_)
        w += c->getMaxIntrinsicWidth(kInfinity);
    // The size is unsigned, so subtracting 1 from an empty list would wrap to a huge number.
    return w + config_.spacing * double(children_.empty() ? 0 : children_.size() - 1);
}

double RenderWrap::computeMinIntrinsicHeight(double width) {
    // The height depends on how the children break into runs at this width, so a dry layout has to
    // work it out.
    if (config_.direction == Axis::horizontal) return getDryLayout(BoxConstraints(0, width, 0, kInfinity)).height;
    double h = 0;
    for (RenderBox* c : children_)
        h = std::max(h, c->getMinIntrinsicHeight(kInfinity));
    return h;
}

// The counterpart of the maximum width: a vertical wrap adds up its children and the spacing as
// one run, while a horizontal one has the same height as in the minimum case.
double RenderWrap::computeMaxIntrinsicHeight(double width) {
    if (config_.direction == Axis::horizontal) return getDryLayout(BoxConstraints(0, width, 0, kInfinity)).height;
    double h = 0;
    for (RenderBox* c : children_)
        h += c->getMaxIntrinsicHeight(kInfinity);
    return h + config_.spacing * double(children_.empty() ? 0 : children_.size() - 1);
}

// Only the exact type vouches for its painting: a subclass may paint what a worker thread must not touch.
bool RenderWrap::paintsOffThread() const {
    return typeid(*this) == typeid(RenderWrap);
}

} // namespace kit
