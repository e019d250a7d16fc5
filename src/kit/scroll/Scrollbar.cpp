/*
 * Draws a scrollbar thumb over a scrolling child, or on its own, and lets it be dragged. The thumb
 * is computed by thumbGeometry from scroll metrics that come from the controller's position if a
 * controller is given, else from the scroll notifications of the child. Controller changes,
 * notifications, hovering and dragging all end in refresh(), which rebuilds the thumb from the
 * current metrics. A drag on the thumb goes the other way, turning track distance into a jump of
 * the controller's position.
 */
#include "kit/scroll/Scrollbar.h"

#include "kit/scroll/Scrollable.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MouseRegion.h"

#include <algorithm>

namespace kit {

// With a viewport of 300, offsets from 0 to 600 and a track of 300, the thumb is 300 * 300 / 900 =
// 100 long and can travel 200. At offset 150 it sits at 50, and each pixel of thumb travel stands
// for 3 units of scroll. Gives nothing when there is no range to scroll or no room to draw in.
std::optional<ScrollbarGeometry> Scrollbar::thumbGeometry(const ScrollMetrics& m, double track, double minThumb) {
    const double range = m.maxScrollExtent - m.minScrollExtent;
    if (range <= 0 || track <= 0 || m.viewportDimension <= 0) return std::nullopt;
    // The minimum length is cut to the track, since std::clamp needs its lower bound not to exceed
    // the upper one.
    const double extent =
        std::clamp(track * m.viewportDimension / (m.viewportDimension + range), std::min(minThumb, track), track);
    // An offset past either end keeps the thumb within the track.
    double fraction = std::clamp((m.pixels - m.minScrollExtent) / range, 0.0, 1.0);
    if (axisDirectionIsReversed(m.axisDirection)) fraction = 1 - fraction;
    const double travel = track - extent;
    // A thumb that fills the track has no travel, and the ratio is then 0 instead of a division by
    // zero.
    return ScrollbarGeometry{fraction * travel, extent, travel > 0 ? range / travel : 0};
}

namespace {

class ScrollbarState : public StateOf<Scrollbar> {
public:
    void initState() override { listen(); }
    void didUpdateWidget(const StatefulWidget& old) override {
        if (static_cast<const Scrollbar&>(old).props.controller != widget().props.controller) {
            // The listener id belongs to the old controller, so it is removed there before
            // listen() stores a new one.
            unlisten(static_cast<const Scrollbar&>(old).props.controller.get());
            listen();
        }
    }
    void dispose() override { unlisten(widget().props.controller.get()); }

    WidgetRef build(BuildContext&) override {
        // The track length is known only at layout, so the thumb is built from the constraints.
        WidgetRef bar = make<LayoutBuilder>(
            {.builder = [this](BuildContext&, const BoxConstraints& c) { return buildThumb(c.biggest()); }});
        if (!widget().props.child) return bar;
        WidgetRef child = make<NotificationListener<ScrollNotification>>(
            {.onNotification = [this](const ScrollNotification& n) { return heard(n); },
             .child = widget().props.child});
        // The bar comes last in the stack so that it lies above the child.
        return make<Stack>({.fit = StackFit::passthrough, .children = {child, Positioned::fill(bar)}});
    }

private:
    void listen() {
        if (auto& c = widget().props.controller) listener_ = c->addListener([this] { refresh(); });
    }
    void unlisten(ScrollController* c) {
        if (c && listener_) c->removeListener(listener_);
        // 0 stands for no listener, which makes a second call harmless.
        listener_ = 0;
    }
    void refresh() {
        if (mounted()) setState();
    }
    bool heard(const ScrollNotification& n) {
        // Depth 0 is the child's own scroll view; views nested deeper must not move this thumb.
        // With a controller its position is the source, and notifications are ignored.
        if (n.depth != 0 || widget().props.controller) return false;
        metrics_ = n.metrics;
        scrolling_ = !dynamic_cast<const ScrollEndNotification*>(&n);
        refresh();
        return false;
    }

    // Without a controller this is empty until the first notification arrives, so no thumb is
    // drawn before then, even with `thumbVisibility`.
    std::optional<ScrollMetrics> metrics() const {
        if (auto& c = widget().props.controller) {
            ScrollPosition* p = c->position();
            if (!p || !p->hasContentDimensions()) return std::nullopt;
            return p->metrics();
        }
        return metrics_;
    }
    bool scrolling() const {
        if (auto& c = widget().props.controller) return c->position() && c->position()->isScrolling();
        return scrolling_;
    }

    WidgetRef buildThumb(Size size) {
        const auto& p = widget().props;
        const std::optional<ScrollMetrics> m = metrics();
        // Hovering and dragging keep the thumb up after the scrolling has ended, so it does not
        // vanish under the pointer.
        const bool shown = p.thumbVisibility || scrolling() || hovering_ || dragging_;
        if (!m || !shown) return make<SizedBox>({});
        const bool vertical = m->axis() == Axis::vertical;
        const double track = vertical ? size.height : size.width;
        const std::optional<ScrollbarGeometry> g = Scrollbar::thumbGeometry(*m, track, p.minThumbLength);
        if (!g) return make<SizedBox>({});
        const double thickness = (hovering_ || dragging_) && p.interactive ? p.hoverThickness : p.thickness;
        WidgetRef thumb = make<DecoratedBox>(
            {.decoration = BoxDecoration{.color = p.thumbColor, .borderRadius = BorderRadius::circular(p.radius)}});
        if (p.interactive) thumb = interactive(std::move(thumb), *g, vertical);
        if (vertical) {
            return make<Stack>({.children = {make<Positioned>({.top = g->thumbOffset,
                                                               .right = 0,
                                                               .width = thickness,
                                                               .height = g->thumbExtent,
                                                               .child = thumb})}});
        }
        return make<Stack>({.children = {make<Positioned>({.left = g->thumbOffset,
                                                           .bottom = 0,
                                                           .width = g->thumbExtent,
                                                           .height = thickness,
                                                           .child = thumb})}});
    }

    ScrollPosition* position() const {
        auto& c = widget().props.controller;
        return c ? c->position() : nullptr;
    }

    // Wraps the thumb alone, so the rest of the track gets no hover or drag handling from here.
    WidgetRef interactive(WidgetRef thumb, const ScrollbarGeometry& g, bool vertical) {
        const double perPixel = g.scrollPerPixel;
        auto start = [this](const DragStartDetails&) {
            dragging_ = true;
            refresh();
        };
        auto update = [this, perPixel](const DragUpdateDetails& d) {
            ScrollPosition* p = position();
            if (!p) return;
            // The thumb moves with the pointer, so the sign is opposite to that of a content drag:
            // at 3 units per pixel, 10 pixels down add 30 to the offset, or take 30 away in a
            // reversed view.
            const double sign = axisDirectionIsReversed(p->axisDirection()) ? -1 : 1;
            p->jumpTo(
                std::clamp(p->pixels() + sign * d.primaryDelta * perPixel, p->minScrollExtent(), p->maxScrollExtent()));
        };
        auto end = [this](const DragEndDetails&) {
            dragging_ = false;
            refresh();
        };
        WidgetRef detector = axisDragDetector(vertical ? Axis::vertical : Axis::horizontal,
                                              {.onStart = start, .onUpdate = update, .onEnd = end}, std::move(thumb));
        return make<MouseRegion>({.onEnter = [this](const PointerEvent&) { hover(true); },
                                  .onExit = [this](const PointerEvent&) { hover(false); },
                                  .child = std::move(detector)});
    }
    void hover(bool on) {
        hovering_ = on;
        refresh();
    }

    int listener_ = 0;
    std::optional<ScrollMetrics> metrics_{};
    bool scrolling_ = false;
    bool hovering_ = false;
    bool dragging_ = false;
};

} // namespace

std::unique_ptr<State> Scrollbar::createState() const {
    return std::make_unique<ScrollbarState>();
}

} // namespace kit
