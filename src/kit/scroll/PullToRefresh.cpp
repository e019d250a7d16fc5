/*
 * Wraps a scroll view so that pulling it past its start begins a refresh and reaching its end
 * begins a load. Scroll notifications drive the pull state in the widget's state object, while the
 * flags that say a refresh or load is running live in the controller, which the state writes
 * directly and the owner clears through the finish calls. A change in either place rebuilds the
 * view, and the build picks header, footer and gap from both. A refresh asked for in code and one
 * started by a pull take the same path.
 */
#include "kit/scroll/PullToRefresh.h"

#include "kit/widgets/Basic.h"
#include "kit/widgets/Layout.h"

namespace kit {

// Does nothing unless a view is attached: the state sets start_ in initState and clears it in
// dispose.
void RefreshController::callRefresh() {
    if (start_) start_();
}

void RefreshController::finishRefresh() {
    if (!refreshing_) return;
    refreshing_ = false;
    // A refreshed list may have more pages again, so loading at the end is allowed once more.
    noMore_ = false;
    notifyListeners();
}

void RefreshController::finishLoad(bool noMore) {
    loading_ = false;
    noMore_ = noMore;
    notifyListeners();
}

namespace {

// Three balls, the default look of both indicators.
WidgetRef balls(BuildContext&, RefreshMode mode, double extent) {
    // The overlay is built even when nothing is pulled, with an extent of 0, and must then take no
    // room.
    if (extent <= 0) return make<SizedBox>({});
    // The balls are translucent while pulling and opaque otherwise, so the change shows that
    // letting go will refresh.
    const Color color(mode == RefreshMode::pulling ? 0x61000000 : 0xFF2196F3);
    WidgetList children;
    for (int i = 0; i < 3; ++i) {
        if (i) children.push_back(make<SizedBox>({.width = 6}));
        children.push_back(make<SizedBox>(
            {.width = 8,
             .height = 8,
             .child = make<DecoratedBox>({.decoration = BoxDecoration{.color = color, .shape = BoxShape::circle}})}));
    }
    return make<SizedBox>(
        {.height = extent,
         .child =
             make<Center>({.child = make<Row>({.mainAxisSize = MainAxisSize::min, .children = std::move(children)})})});
}

} // namespace

class PullToRefreshState : public StateOf<PullToRefresh> {
public:
    void initState() override {
        controller_ = widget().props.controller ? widget().props.controller : std::make_shared<RefreshController>();
        controller_->start_ = [this] { startRefresh(); };
        listener_ = controller_->addListener([this] {
            if (mounted()) setState();
        });
        scroll_ =
            widget().props.scroll.controller ? widget().props.scroll.controller : std::make_shared<ScrollController>();
    }
    void dispose() override {
        controller_->removeListener(listener_);
        // start_ captures this state, and a controller passed in by the owner can outlive it.
        controller_->start_ = nullptr;
    }

    WidgetRef build(BuildContext& context) override {
        const auto& p = widget().props;
        ScrollViewProps scroll = p.scroll;
        scroll.controller = scroll_;
        // The pull is measured as distance past the start, so the view must be able to move there
        // even when its content is too short to scroll.
        static const ScrollPhysicsRef overscroll =
            std::make_shared<const BouncingScrollPhysics>(std::make_shared<const AlwaysScrollableScrollPhysics>());
        scroll.physics = scroll.physics ? overscroll->applyTo(scroll.physics) : overscroll;
        const PullToRefresh::IndicatorBuilder header = p.header ? p.header : balls;
        const PullToRefresh::IndicatorBuilder footer = p.footer ? p.footer : balls;

        WidgetList slivers;
        if (controller_->refreshing())
            slivers.push_back(
                make<SliverToBoxAdapter>({.child = header(context, RefreshMode::processing, p.triggerOffset)}));
        if (p.slivers.empty() && p.emptyWidget) {
            slivers.push_back(make<SliverFillRemaining>({.hasScrollBody = false, .child = p.emptyWidget}));
        } else {
            slivers.insert(slivers.end(), p.slivers.begin(), p.slivers.end());
        }
        if (p.onLoad && (controller_->loading() || controller_->noMore())) {
            slivers.push_back(make<SliverToBoxAdapter>(
                {.child = footer(context, controller_->loading() ? RefreshMode::processing : RefreshMode::idle,
                                 p.triggerOffset)}));
        }
        WidgetRef view = make<NotificationListener<ScrollNotification>>(
            {.onNotification = [this](const ScrollNotification& n) { return heard(n); },
             .child = make<CustomScrollView>({.scroll = scroll, .slivers = std::move(slivers)})});
        // The gap pulled open above the content. The stack keeps both layers always, so that the view below (and
        // the drag running in it) stays.
        const double gap = controller_->refreshing() ? 0 : pulled_;
        WidgetRef overlay =
            make<Positioned>({.left = 0, .top = 0, .right = 0, .height = gap, .child = header(context, mode_, gap)});
        return make<Stack>({.children = {std::move(view), std::move(overlay)}});
    }

private:
    bool heard(const ScrollNotification& n) {
        // Scrolling inside nested scroll views must not pull or load this one.
        if (n.depth != 0) return false;
        const auto& p = widget().props;
        const double pulled = std::max(0.0, n.metrics.minScrollExtent - n.metrics.pixels);
        auto* update = dynamic_cast<const ScrollUpdateNotification*>(&n);
        if (p.onRefresh && !controller_->refreshing()) {
            // Only updates made by the user change the mode, so it keeps its value from the moment
            // of release. With an offset of 60, a pull to 72 arms, and dragging back to 40
            // disarms.
            if (update && update->byUser) mode_ = pulled >= p.triggerOffset ? RefreshMode::armed : RefreshMode::pulling;
            const bool released = (update && !update->byUser) || dynamic_cast<const ScrollEndNotification*>(&n);
            if (released && mode_ == RefreshMode::armed) {
                startRefresh();
                // startRefresh has reset pulled_ to 0; going on would store the old pull again.
                return false;
            }
            if (pulled != pulled_) {
                pulled_ = pulled;
                setState();
            }
        }
        // Content that fits the view has a maxScrollExtent of 0 and never triggers a load.
        const bool atEnd = n.metrics.maxScrollExtent > 0 && n.metrics.pixels >= n.metrics.maxScrollExtent;
        if (p.onLoad && update && atEnd && !controller_->loading() && !controller_->noMore() &&
            !controller_->refreshing()) {
            // Set before onLoad runs, so that further updates at the end start no second load and
            // a callback that finishes at once can clear it.
            controller_->loading_ = true;
            setState();
            p.onLoad();
        }
        return false;
    }

    void startRefresh() {
        if (controller_->refreshing_ || !widget().props.onRefresh) return;
        // The flag goes up before onRefresh for the same reason: finishRefresh ignores calls while
        // it is down.
        controller_->refreshing_ = true;
        mode_ = RefreshMode::idle;
        pulled_ = 0;
        setState();
        // The header takes its place above the content, where the pull left the view.
        if (ScrollPosition* p = scroll_->position(); p && p->pixels() > 0 && !p->isDragging()) p->jumpTo(0);
        widget().props.onRefresh();
    }

    std::shared_ptr<RefreshController> controller_{};
    std::shared_ptr<ScrollController> scroll_{};
    int listener_ = 0;
    RefreshMode mode_ = RefreshMode::idle;
    double pulled_ = 0;
};

std::unique_ptr<State> PullToRefresh::createState() const {
    return std::make_unique<PullToRefreshState>();
}

} // namespace kit
