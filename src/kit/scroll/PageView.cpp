/*
 * Provides a scroll view that thinks in pages, made of a controller, a position and the widget's
 * state. The controller turns page requests into pixel targets, and PagePosition converts between
 * pixels and pages using the current page extent. Because that extent depends on the viewport, a
 * page is held as a page until the viewport size arrives, and again across a resize. The state
 * builds the scrollable and reports page changes from its update notifications.
 */
#include "kit/scroll/PageView.h"

#include "kit/widgets/Basic.h"

#include <cmath>

namespace kit {

// ---- controller and position ----

double PageController::page() const {
    // Without an attached PagePosition this is the initial page, even if a page was kept by
    // detach.
    if (auto* p = dynamic_cast<PagePosition*>(position())) return p->page();
    return initialPage_;
}

void PageController::jumpToPage(int page) {
    // Loops over a copy, so views attached or detached during a jump do not disturb the iteration.
    for (ScrollPosition* p : std::vector(positions()))
        if (auto* pp = dynamic_cast<PagePosition*>(p)) pp->jumpTo(pp->pixelsForPage(page));
}

void PageController::animateToPage(int page, Duration duration, CurveRef curve) {
    for (ScrollPosition* p : std::vector(positions()))
        if (auto* pp = dynamic_cast<PagePosition*>(p)) pp->animateTo(pp->pixelsForPage(page), duration, curve);
}

void PageController::nextPage(Duration duration, CurveRef curve) {
    // Counts from the nearest page: at 1.6 the rounding gives 2, so the target is 3, while
    // previousPage goes to 1. The result is not limited to the existing pages here.
    animateToPage(int(std::round(page())) + 1, duration, std::move(curve));
}

void PageController::previousPage(Duration duration, CurveRef curve) {
    animateToPage(int(std::round(page())) - 1, duration, std::move(curve));
}

std::unique_ptr<ScrollPosition> PageController::createScrollPosition(ScrollPhysicsRef physics, ScrollContext* context) {
    // A kept page, not a kept offset: the new view may be of another size.
    return std::make_unique<PagePosition>(std::move(physics), context, keptPage_.value_or(initialPage_),
                                          viewportFraction_);
}

void PageController::detach(ScrollPosition* position) {
    // Read before the base class lets go of the position. With keepScrollOffset off, the next view
    // starts from the initial page or from one kept earlier.
    if (auto* p = dynamic_cast<PagePosition*>(position); p && keepScrollOffset()) keptPage_ = p->page();
    ScrollController::detach(position);
}

// Pixels start at 0 because no page extent is known yet; pendingPage_ carries the wanted page
// until applyViewportDimension places it.
PagePosition::PagePosition(ScrollPhysicsRef physics, ScrollContext* context, double initialPage,
                           double viewportFraction)
    : ScrollPosition(std::move(physics), context, 0)
    , viewportFraction_(viewportFraction)
    , pendingPage_(initialPage) {}

ScrollMetrics PagePosition::metrics() const {
    ScrollMetrics m = ScrollPosition::metrics();
    m.viewportFraction = viewportFraction_;
    return m;
}

double PagePosition::page() const {
    // A pending page takes precedence, as pixels do not stand for it yet. Otherwise 600 pixels at
    // an extent of 400 give 1.5, and a zero extent gives 0 instead of a division by zero.
    if (pendingPage_) return *pendingPage_;
    const double extent = pageExtent();
    return extent > 0 ? pixels() / extent : 0;
}

bool PagePosition::applyViewportDimension(double viewport) {
    // Must be read before the base class takes the new size. At 800 pixels, an extent growing from
    // 400 to 800 would turn page 2 into page 1; pixels are corrected to 1600 instead.
    const double before = page();
    const bool changed = ScrollPosition::applyViewportDimension(viewport);
    if (changed || pendingPage_) {
        pendingPage_.reset();
        correctPixels(pixelsForPage(before));
    }
    return changed;
}

// ---- view ----

namespace {

class PageViewState : public StateOf<PageView> {
public:
    WidgetRef build(BuildContext& context) override {
        const auto& p = widget().props;
        // Kept in the state, so the position in the pages survives rebuilds when the widget brings
        // no controller.
        if (!p.controller && !ownController_) ownController_ = std::make_shared<PageController>();
        std::shared_ptr<PageController> controller = p.controller ? p.controller : ownController_;
        ScrollPhysicsRef physics = p.physics;
        if (p.pageSnapping) {
            static const ScrollPhysicsRef paging = std::make_shared<const PageScrollPhysics>();
            physics = physics ? paging->applyTo(physics) : paging;
        }
        SliverChildDelegateRef delegate = childDelegate(p.itemBuilder, p.itemCount, p.children);
        const double fraction = controller->viewportFraction();
        const AxisDirection direction = axisDirectionOf(p.scrollDirection, p.reverse, Directionality::of(context));
        // The viewport builder captures its values by copy, since it can run after this build has
        // returned and its locals are gone.
        WidgetRef scrollable =
            make<Scrollable>({.axisDirection = direction,
                              .controller = controller,
                              .physics = physics,
                              .viewportBuilder = [direction, fraction, delegate, implicit = p.allowImplicitScrolling,
                                                  padEnds = p.padEnds](BuildContext&, ScrollPosition& position) {
                                  return make<Viewport>(
                                      {.axisDirection = direction,
                                       .offset = &position,
                                       // Neighbouring pages are built only when asked to be.
                                       .cacheExtent = implicit ? kDefaultCacheExtent : 0,
                                       .slivers = {make<SliverFillViewport>(
                                           {.viewportFraction = fraction, .padEnds = padEnds, .delegate = delegate})}});
                              }});
        return make<NotificationListener<ScrollUpdateNotification>>(
            {.onNotification =
                 [this, controller](const ScrollUpdateNotification& n) {
                     if (n.depth == 0 && widget().props.onPageChanged) {
                         // Rounding reports the change halfway, not at rest: going from page 0 to
                         // 1, the callback fires once the page reaches 0.5.
                         const int page = int(std::round(controller->page()));
                         if (page != lastPage_) {
                             // Stored before the call, so an update caused by the callback itself
                             // does not report the same page twice.
                             lastPage_ = page;
                             widget().props.onPageChanged(page);
                         }
                     }
                     return false;
                 },
             .child = std::move(scrollable)});
    }

    void initState() override {
        const auto& c = widget().props.controller;
        // Starts at the controller's initial page, so a first small scroll around that page
        // reports no change.
        lastPage_ = c ? c->initialPage() : 0;
    }

private:
    std::shared_ptr<PageController> ownController_{};
    int lastPage_ = 0;
};

} // namespace

std::unique_ptr<State> PageView::createState() const {
    return std::make_unique<PageViewState>();
}

} // namespace kit
