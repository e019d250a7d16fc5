/*
 * A draggable scrollbar kept in step with a scroll controller in both directions. Scrolling
 * notifies the listener, which turns pixels into a thumb offset and rebuilds; dragging moves the
 * thumb offset first and then jumps the scroll position to match. Both conversions rely on the
 * free track length, which the layout builder stores on each layout, so the thumb's geometry has
 * to be laid out before they mean anything.
 */
#include "norm/ScrollbarNorm.h"

#include "base/Clock.h"
#include "kit/scroll/ScrollController.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Builders.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/ImplicitAnimations.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MouseRegion.h"

#include <algorithm>
#include <cmath>

using namespace kit;

// The thumb takes the share of the track that the viewport takes of the content, if the track is
// as long as the viewport: track 400 and extent 600 give 400 * 400 / 1000 = 160, leaving 240 free.
// The minimum length applies to long content, but the track caps it, so the free part is not
// negative.
ScrollbarNorm::Thumb ScrollbarNorm::thumbFor(double track, double extent) {
    const double length = std::min(std::max(track * track / (track + extent), kMinThumb), track);
    return {length, track - length};
}

// Scrolled 300 of 600 with 240 free, the thumb sits at 120. Overscroll beyond either end is
// clamped to that end.
double ScrollbarNorm::offsetForPixels(double pixels, double extent, double freeTrack) {
    if (freeTrack <= 0 || extent <= 0) return 0;
    return std::clamp(pixels * freeTrack / extent, 0.0, freeTrack);
}

// The inverse of offsetForPixels: 120 * 600 / 240 = 300. No value means the thumb has no room to
// move, so the caller must not scroll.
std::optional<double> ScrollbarNorm::pixelsForOffset(double thumbOffset, double extent, double freeTrack) {
    if (freeTrack <= 0 || extent == 0) return std::nullopt;
    return thumbOffset * extent / freeTrack;
}

std::unique_ptr<State> ScrollbarNorm::createState() const {
    return std::make_unique<ScrollbarNormState>();
}

namespace {

// The one position the bar can follow: attached alone, with known extents.
ScrollPosition* scrollbarNormPosition(const std::shared_ptr<ScrollController>& controller) {
    // With several attached positions there is no single one to show, so the bar treats that like
    // having none.
    if (!controller || controller->positions().size() != 1) return nullptr;
    ScrollPosition* position = controller->position();
    return position->hasContentDimensions() ? position : nullptr;
}

bool scrollsVertically(const ScrollPosition& position) {
    const AxisDirection d = position.axisDirection();
    return d == AxisDirection::up || d == AxisDirection::down;
}

} // namespace

void ScrollbarNormState::initState() {
    listen();
    // The scroll view lays out after this bar's first build: show up once it has.
    base::currentClock().post([this, alive = alive_] {
        if (*alive) refresh();
    });
}

void ScrollbarNormState::didUpdateWidget(const StatefulWidget&) {
    // The same controller keeps its subscription across rebuilds; only a different one moves the
    // listener.
    if (listened_ != widget().props.controller.get()) {
        unlisten();
        listen();
    }
}

// Clearing the flag disarms the refresh posted by initState if it is still waiting. The listener
// captures this state too, so it has to be removed here.
void ScrollbarNormState::dispose() {
    *alive_ = false;
    unlisten();
}

void ScrollbarNormState::listen() {
    listened_ = widget().props.controller.get();
    if (listened_) listener_ = listened_->addListener([this] { follow(); });
}

void ScrollbarNormState::unlisten() {
    if (listened_ && listener_) listened_->removeListener(listener_);
    listened_ = nullptr;
    listener_ = 0;
}

// Uses the free track of the last layout; the rebuild that follows clamps the offset to the new
// one.
void ScrollbarNormState::follow() {
    ScrollPosition* position = scrollbarNormPosition(widget().props.controller);
    if (!position) return;
    thumbOffset_ = ScrollbarNorm::offsetForPixels(position->pixels(), position->maxScrollExtent(), freeTrack_);
    refresh();
}

void ScrollbarNormState::refresh() {
    if (*alive_ && mounted()) setState();
}

void ScrollbarNormState::dragBy(double delta) {
    ScrollPosition* position = scrollbarNormPosition(widget().props.controller);
    if (!position) return;
    // The delta is in track units. With 240 free and an extent of 600, dragging by 10 scrolls by
    // 25 pixels.
    thumbOffset_ = std::clamp(thumbOffset_ + delta, 0.0, freeTrack_);
    if (auto pixels = ScrollbarNorm::pixelsForOffset(thumbOffset_, position->maxScrollExtent(), freeTrack_))
        position->jumpTo(*pixels);
    refresh();
}

void ScrollbarNormState::setActive(bool on) {
    active_ = on;
    refresh();
}

WidgetRef ScrollbarNormState::build(BuildContext&) {
    ScrollPosition* position = scrollbarNormPosition(widget().props.controller);
    // Content that fits its viewport gets no bar.
    if (!position || position->maxScrollExtent() == 0) return SizedBox::shrink();
    const bool vertical = scrollsVertically(*position);
    return make<LayoutBuilder>({.builder = [this, vertical](BuildContext&, const BoxConstraints& constraints) {
        // Looked up again because this builder runs during layout, later than the build around it,
        // and the position may have changed since.
        ScrollPosition* pos = scrollbarNormPosition(widget().props.controller);
        if (!pos) return SizedBox::shrink();
        const auto& p = widget().props;
        double track = vertical ? constraints.maxHeight : constraints.maxWidth;
        // An unbounded track falls back to the length of the viewport.
        if (!std::isfinite(track)) track = pos->viewportDimension();
        const ScrollbarNorm::Thumb thumb = ScrollbarNorm::thumbFor(track, pos->maxScrollExtent());
        freeTrack_ = thumb.freeTrack;
        // A resize can shorten the free track, so the stored offset is brought back into range
        // before it places the thumb; NaN starts again at 0.
        thumbOffset_ = std::clamp(std::isnan(thumbOffset_) ? 0.0 : thumbOffset_, 0.0, freeTrack_);

        WidgetRef thumbBox =
            make<AnimatedContainer>({.width = vertical ? p.thickness : thumb.length,
                                     .height = vertical ? thumb.length : p.thickness,
                                     .decoration = BoxDecoration{.color = active_ ? p.color : p.color.withOpacity(0.2),
                                                                 .borderRadius = BorderRadius::circular(5)},
                                     .duration = std::chrono::milliseconds(200)});
        GestureDetector::Props gestures{.behavior = HitTestBehavior::opaque};
        auto onUpdate = [this, vertical](const DragUpdateDetails& d) { dragBy(vertical ? d.delta.dy : d.delta.dx); };
        // Only the drag along the scroll axis is handled, which leaves the other direction to
        // other recognizers.
        if (vertical)
            gestures.onVerticalDragUpdate = onUpdate;
        else
            gestures.onHorizontalDragUpdate = onUpdate;
        gestures.child = make<MouseRegion>({.onEnter = [this](const PointerEvent&) { setActive(true); },
                                            .onExit = [this](const PointerEvent&) { setActive(false); },
                                            .child = std::move(thumbBox)});
        WidgetRef positioned = make<Positioned>({.left = vertical ? std::optional<double>(0) : thumbOffset_,
                                                 .top = vertical ? std::optional<double>(thumbOffset_) : 0,
                                                 .child = make<GestureDetector>(std::move(gestures))});
        // The box spans the whole track, so the thumb's offset is measured from the start of the
        // track.
        return make<SizedBox>({.width = vertical ? p.thickness : track,
                               .height = vertical ? track : p.thickness,
                               .child = make<Stack>({.clipBehavior = Clip::none, .children = {positioned}})});
    }});
}
