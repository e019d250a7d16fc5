/*
 * Follows the scroll notifications of its child and turns a pull past the top into a refresh.
 * scrolled() collects the pull in drag_, pulled() converts it to a share of the arming distance,
 * and that share drives both the mode and the controller that places the spinner. A release when
 * armed, or a call to show(), leads to startRefresh(), which hands the caller a `done` callback;
 * dismiss() then slides the spinner away and returns to idle.
 */
#include "kit/material/RefreshIndicator.h"

#include "kit/animation/AnimationController.h"
#include "kit/material/Material.h"
#include "kit/material/Progress.h"
#include "kit/scroll/ScrollNotification.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/SemanticsWidgets.h"

namespace kit {

namespace {

constexpr double kRefreshSpinnerSize = 40;
constexpr std::chrono::milliseconds kRefreshSnap{150};

// A pull moves between drag and armed as it crosses the arming distance. A refresh goes on to done
// and then idle; a pull let go too early stays in drag while the spinner leaves.
enum class PullMode { idle, drag, armed, refresh, done };

} // namespace

class RefreshIndicatorState : public StateOf<RefreshIndicator> {
public:
    void initState() override {
        shown_ = AnimationController::create(*context().scheduler(), {.duration = kRefreshSnap});
        shown_->addListener([this] { setState(); });
    }
    // The flag is shared with callbacks that may outlive this object, and they test it before they
    // touch `this`.
    void dispose() override {
        *alive_ = false;
        shown_->dispose();
    }

    WidgetRef build(BuildContext& context) override {
        const auto& p = widget().props;
        WidgetList layers{make<NotificationListener<ScrollNotification>>(
            {.onNotification = [this](const ScrollNotification& n) { return scrolled(n); }, .child = p.child})};
        if (mode_ != PullMode::idle) layers.push_back(spinner(context));
        return make<Stack>({.children = std::move(layers)});
    }

    void show() {
        // While a refresh runs or its spinner is leaving, a second request is dropped.
        if (mode_ != PullMode::idle && mode_ != PullMode::drag && mode_ != PullMode::armed) return;
        startRefresh();
    }

private:
    WidgetRef spinner(BuildContext& context) {
        const auto& p = widget().props;
        const ThemeData& theme = Theme::of(context);
        const double t = shown_->value();
        // With the defaults this runs from -40, just above the edge, through 0 at t = 0.5 to 40 at
        // t = 1.
        const double top = p.edgeOffset - kRefreshSpinnerSize + (p.displacement + kRefreshSpinnerSize) * t;
        const bool turning = mode_ == PullMode::refresh || mode_ == PullMode::done;
        std::optional<double> value{};
        // During a pull the arc shows progress up to three quarters of the ring; with no value set
        // the indicator animates by itself.
        if (!turning) value = std::min(progress_, 1.0) * 0.75;
        WidgetRef disc = make<Center>(
            {.child = make<Opacity>(
                 {.opacity = mode_ == PullMode::drag ? std::clamp(progress_, 0.3, 1.0) : 1.0,
                  .child = make<Material>(
                      {.type = MaterialType::circle,
                       .elevation = 2,
                       .color = p.backgroundColor.value_or(theme.canvasColor),
                       .child = make<SizedBox>(
                           {.width = kRefreshSpinnerSize,
                            .height = kRefreshSpinnerSize,
                            .child = make<Padding>({.padding = EdgeInsets::all(10),
                                                    .child = make<CircularProgressIndicator>(
                                                        {.key = valueKey(QStringLiteral("refresh-spinner")),
                                                         .value = value,
                                                         .color = p.color.value_or(theme.primaryColor),
                                                         .strokeWidth = p.strokeWidth,
                                                         .semanticsLabel = p.semanticsLabel})})})})})});
        if (p.semanticsValue) disc = make<Semantics>({.properties = {.value = p.semanticsValue}, .child = disc});
        return make<Positioned>({.left = 0, .top = top, .right = 0, .child = std::move(disc)});
    }

    bool scrolled(const ScrollNotification& n) {
        if (n.depth != 0 || n.metrics.axis() != Axis::vertical) return false;
        const ScrollMetrics& m = n.metrics;
        if (auto* start = dynamic_cast<const ScrollStartNotification*>(&n)) {
            (void)start;
            // Only a scroll that starts at the top can pull. One that starts further down and
            // reaches the top leaves the mode idle, so its later updates are ignored.
            if (mode_ == PullMode::idle && m.pixels <= m.minScrollExtent) setMode(PullMode::drag, 0);
        } else if (auto* update = dynamic_cast<const ScrollUpdateNotification*>(&n)) {
            if (mode_ != PullMode::drag && mode_ != PullMode::armed) return false;
            // A bouncing view springs back on its own once let go: the release is the moment to refresh.
            if (mode_ == PullMode::armed && !update->byUser) {
                startRefresh();
                return false;
            }
            if (m.pixels < m.minScrollExtent)
                drag_ = m.minScrollExtent - m.pixels; // a bouncing view pulls past its top
            else if (update->scrollDelta > 0)
                drag_ -= update->scrollDelta;
            pulled(m);
        } else if (auto* over = dynamic_cast<const OverscrollNotification*>(&n)) {
            if ((mode_ == PullMode::drag || mode_ == PullMode::armed) && over->overscroll < 0) {
                // Overscroll at the top is negative, so this adds to the pull: -30 makes drag_ 30,
                // and scrolling back by 10 leaves 20.
                drag_ -= over->overscroll;
                pulled(m);
            }
        } else if (dynamic_cast<const ScrollEndNotification*>(&n)) {
            // If an update has already started the refresh, the mode matches neither branch and
            // the end changes nothing.
            if (mode_ == PullMode::armed)
                startRefresh();
            else if (mode_ == PullMode::drag)
                dismiss();
        }
        return false;
    }
    void pulled(const ScrollMetrics& m) {
        // A view 600 high arms at 150, so a pull of 75 gives 0.5. The floor of 1 avoids dividing
        // by zero in a view without height.
        const double armAt = std::max(1.0, m.viewportDimension * RefreshIndicator::kDragExtentShare);
        progress_ = std::max(0.0, drag_) / armAt;
        shown_->setValue(std::min(progress_, 1.0));
        setMode(progress_ >= 1 ? PullMode::armed : PullMode::drag, drag_);
    }
    void setMode(PullMode mode, double drag) {
        // Stored before the early return, since the distance changes even when the mode does not.
        drag_ = drag;
        if (mode == mode_) return;
        setState([&] { mode_ = mode; });
    }
    void startRefresh() {
        // Set before onRefresh is called, so that a `done` called straight away finds the refresh
        // running and can end it.
        setMode(PullMode::refresh, drag_);
        shown_->animateTo(1);
        auto alive = alive_;
        const int run = ++run_;
        auto done = [this, alive, run] {
            // A repeated `done` fails the mode test, and one left over from an earlier refresh
            // fails the run test even if a newer refresh is under way.
            if (*alive && run == run_ && mode_ == PullMode::refresh) dismiss();
        };
        if (widget().props.onRefresh)
            widget().props.onRefresh(done);
        else
            done();
    }
    void dismiss() {
        setMode(mode_ == PullMode::refresh ? PullMode::done : PullMode::drag, 0);
        auto alive = alive_;
        // The mode becomes idle only once the slide is over, because build() drops the spinner in
        // that mode. progress_ is kept until then so that the arc does not shrink on its way out.
        shown_->animateTo(0).whenComplete([this, alive] {
            if (!*alive) return;
            progress_ = 0;
            setMode(PullMode::idle, 0);
        });
    }

    std::shared_ptr<AnimationController> shown_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    PullMode mode_ = PullMode::idle;
    double drag_ = 0;
    double progress_ = 0;
    int run_ = 0;
};

std::unique_ptr<State> RefreshIndicator::createState() const {
    return std::make_unique<RefreshIndicatorState>();
}

void showRefreshIndicator(RefreshIndicatorState& state) {
    state.show();
}

} // namespace kit
