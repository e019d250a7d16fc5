/*
 * Turns the props of the scroll widgets into a widget tree: a Scrollable supplies the
 * ScrollPosition, and its viewport builder hands that position to a viewport as the offset. List,
 * grid and custom views share buildScrollView and differ in the slivers they pass, while the
 * single-child view builds its own Scrollable around a box viewport. Lists and grids first turn an
 * item builder or a fixed child list into a delegate, then wrap the sliver in optional padding.
 */
#include "kit/scroll/ScrollView.h"

#include "kit/widgets/Basic.h"

namespace kit {

// The axis direction is resolved once here and given to both the Scrollable and the viewport,
// which must agree on which way offsets grow.
WidgetRef buildScrollView(BuildContext& context, const ScrollViewProps& p, WidgetList slivers) {
    const AxisDirection direction = axisDirectionOf(p.scrollDirection, p.reverse, Directionality::of(context));
    const double cache = p.cacheExtent.value_or(kDefaultCacheExtent);
    return make<Scrollable>(
        {.axisDirection = direction,
         .controller = p.controller,
         .physics = p.physics,
         .dragStartBehavior = p.dragStartBehavior,
         .viewportBuilder = [direction, cache, p, slivers = std::move(slivers)](BuildContext&, ScrollPosition& pos) {
             // The slivers are copied rather than moved, so the builder can run again with the
             // same list. The viewport gets a plain pointer to the position and does not own it.
             return make<Viewport>({.axisDirection = direction,
                                    .offset = &pos,
                                    .cacheExtent = cache,
                                    .shrinkWrap = p.shrinkWrap,
                                    .clipBehavior = p.clipBehavior,
                                    .slivers = slivers});
         }});
}

// A builder takes precedence: when it is set, the children are ignored. Without one the count is
// ignored, as the list has its own length.
SliverChildDelegateRef childDelegate(std::function<WidgetRef(BuildContext&, int)> builder, std::optional<int> count,
                                     const WidgetList& children, ChildWrapping wrapping) {
    if (builder) {
        return std::make_shared<const SliverChildBuilderDelegate>(
            SliverChildBuilderDelegate::Props{.builder = std::move(builder),
                                              .childCount = count,
                                              .addAutomaticKeepAlives = wrapping.addAutomaticKeepAlives,
                                              .addRepaintBoundaries = wrapping.addRepaintBoundaries});
    }
    return std::make_shared<const SliverChildListDelegate>(
        SliverChildListDelegate::Props{.children = children,
                                       .addAutomaticKeepAlives = wrapping.addAutomaticKeepAlives,
                                       .addRepaintBoundaries = wrapping.addRepaintBoundaries});
}

namespace {
WidgetRef padded(WidgetRef sliver, const std::optional<EdgeInsets>& padding) {
    // With no padding given, the sliver goes in without an extra widget around it.
    if (!padding) return sliver;
    return make<SliverPadding>({.padding = *padding, .sliver = std::move(sliver)});
}
} // namespace

WidgetRef CustomScrollView::build(BuildContext& context) const {
    return buildScrollView(context, props.scroll, props.slivers);
}

WidgetRef ListView::buildSliver() const {
    const auto& p = props;
    const ChildWrapping wrapping{p.addAutomaticKeepAlives, p.addRepaintBoundaries};
    SliverChildDelegateRef delegate = childDelegate(p.itemBuilder, p.itemCount, p.children, wrapping);
    // Separators need an item builder; with a plain child list the separator builder has no
    // effect.
    if (p.itemBuilder && p.separatorBuilder) {
        std::optional<int> count{};
        // Separators stand only between items, so 3 items make 5 children. For 0 items the formula
        // gives -1, which is raised to 0. An unset count stays unset, leaving the list open-ended.
        if (p.itemCount) count = std::max(0, *p.itemCount * 2 - 1);
        delegate =
            childDelegate([item = p.itemBuilder, separator = p.separatorBuilder](
                              BuildContext& c, int i) { return i % 2 == 0 ? item(c, i / 2) : separator(c, i / 2); },
                          count, {}, wrapping);
    }
    // The interleaved delegate passes through here too, so with an item extent set the separators
    // are children of the same fixed-extent list.
    if (p.itemExtent) return make<SliverFixedExtentList>({.itemExtent = *p.itemExtent, .delegate = delegate});
    return make<SliverList>({.delegate = delegate});
}

WidgetRef ListView::build(BuildContext& context) const {
    return buildScrollView(context, props.scroll, {padded(buildSliver(), props.padding)});
}

WidgetRef GridView::build(BuildContext& context) const {
    const auto& p = props;
    // An explicit delegate wins over the other grid settings, whose spacing, aspect ratio and
    // extents are then unused.
    SliverGridDelegateRef grid = p.gridDelegate;
    // The maximum extent counts only when no cross-axis count is given: with a count of 3 and a
    // maximum of 200, the grid has 3 tiles across.
    if (!grid && p.maxCrossAxisExtent && !p.crossAxisCount) {
        grid = std::make_shared<const SliverGridDelegateWithMaxCrossAxisExtent>(
            SliverGridDelegateWithMaxCrossAxisExtent::Props{.maxCrossAxisExtent = *p.maxCrossAxisExtent,
                                                            .mainAxisSpacing = p.mainAxisSpacing,
                                                            .crossAxisSpacing = p.crossAxisSpacing,
                                                            .childAspectRatio = p.childAspectRatio,
                                                            .mainAxisExtent = p.mainAxisExtent});
    } else if (!grid) {
        // Also the fallback when neither setting is given, which makes a grid one tile wide.
        grid = std::make_shared<const SliverGridDelegateWithFixedCrossAxisCount>(
            SliverGridDelegateWithFixedCrossAxisCount::Props{.crossAxisCount = p.crossAxisCount.value_or(1),
                                                             .mainAxisSpacing = p.mainAxisSpacing,
                                                             .crossAxisSpacing = p.crossAxisSpacing,
                                                             .childAspectRatio = p.childAspectRatio,
                                                             .mainAxisExtent = p.mainAxisExtent});
    }
    SliverChildDelegateRef delegate =
        childDelegate(p.itemBuilder, p.itemCount, p.children, {p.addAutomaticKeepAlives, p.addRepaintBoundaries});
    return buildScrollView(context, p.scroll,
                           {padded(make<SliverGrid>({.gridDelegate = grid, .delegate = delegate}), p.padding)});
}

WidgetRef SingleChildScrollView::build(BuildContext& context) const {
    const auto& p = props;
    const AxisDirection direction = axisDirectionOf(p.scrollDirection, p.reverse, Directionality::of(context));
    WidgetRef child = p.child;
    // The padding goes around the child inside the viewport, so it scrolls with the content
    // instead of shrinking the visible area.
    if (p.padding) child = make<Padding>({.padding = *p.padding, .child = std::move(child)});
    return make<Scrollable>(
        {.axisDirection = direction,
         .controller = p.controller,
         .physics = p.physics,
         .viewportBuilder = [direction, clip = p.clipBehavior, child](BuildContext&, ScrollPosition& pos) {
             return make<SingleChildViewport>(
                 {.axisDirection = direction, .offset = &pos, .clipBehavior = clip, .child = child});
         }});
}

// Creates the render object bare; its direction, offset and clipping come from updateRenderObject.
std::unique_ptr<RenderObject> SingleChildViewport::makeRenderObject() const {
    return std::make_unique<RenderSingleChildViewport>();
}

void SingleChildViewport::updateRenderObject(BuildContext&, RenderObject& r) const {
    // The cast is valid only while makeRenderObject creates this same type, so the two must change
    // together.
    auto& v = static_cast<RenderSingleChildViewport&>(r);
    v.setAxisDirection(props.axisDirection);
    // Passes on the position pointer without taking ownership, so the position must live as long
    // as the render object uses it.
    v.setOffset(props.offset);
    v.setClipBehavior(props.clipBehavior);
}

} // namespace kit
