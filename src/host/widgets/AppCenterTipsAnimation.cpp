/*
 * Shows an icon in a small box and, when played, lets the child widgets fly in from a half circle
 * above it. playAnimation() runs the controller from kUpperBound back to 0; each tick calls
 * setState, and build passes the value to a FlowAnimatedCircle, which uses it as the radius and
 * derives the opacity from it. A shared key slot names the newest view, through which callers
 * reach the state to play.
 */
#include "host/widgets/AppCenterTipsAnimation.h"

#include "component/staticConst/Icons.h"
#include "kit/animation/AnimationController.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/Layout.h"

#include <numbers>

using namespace kit;

namespace {

constexpr double kBox = 24;
constexpr double kArea = 2000;
constexpr double kFullyShownAt = 50;

} // namespace

namespace {
std::shared_ptr<const GlobalKey<AppCenterTipsAnimationState>>& newestTipsKey() {
    static auto key = GlobalKey<AppCenterTipsAnimationState>::create();
    return key;
}
// Each view handed out takes a key of its own and makes it the one that plays: the home being left may still show
// its view while the next home builds its own.
const std::shared_ptr<const GlobalKey<AppCenterTipsAnimationState>>& freshTipsKey() {
    newestTipsKey() = GlobalKey<AppCenterTipsAnimationState>::create();
    return newestTipsKey();
}
} // namespace

// Ask for the key each time it is needed: constructing another AppCenterTipsAnimation replaces
// what this reference shows, and the earlier view is then no longer reached through it.
const std::shared_ptr<const GlobalKey<AppCenterTipsAnimationState>>& kAppCenterTipsAnimationState() {
    return newestTipsKey();
}

AppCenterTipsAnimation::AppCenterTipsAnimation(WidgetList children)
    : StatefulWidget(freshTipsKey())
    , children(std::move(children)) {}

std::unique_ptr<State> AppCenterTipsAnimation::createState() const {
    return std::make_unique<AppCenterTipsAnimationState>();
}

void AppCenterTipsAnimationState::initState() {
    controller_ =
        AnimationController::create(*this, {.duration = kDuration, .lowerBound = 0, .upperBound = kUpperBound});
    listener_ = controller_->addListener([this] {
        if (mounted()) setState();
    });
}

// The listener goes while the controller still exists, and the controller before the base class
// that it was created on. After this playAnimation() does nothing and value() gives 0.
void AppCenterTipsAnimationState::dispose() {
    controller_->removeListener(listener_);
    controller_.reset();
    TickerProviderStateBase::dispose();
}

void AppCenterTipsAnimationState::playAnimation() {
    if (controller_) controller_->reverse(kUpperBound);
}

double AppCenterTipsAnimationState::value() const {
    return controller_ ? controller_->value() : 0;
}

WidgetRef AppCenterTipsAnimationState::build(BuildContext&) {
    const double v = controller_->value();
    WidgetList flying;
    for (const auto& child : widget().children)
        flying.push_back(make<RepaintBoundary>({.child = child}));
    static const IconData widgetsIcon = iconDataFromJson(base::Value(QStringLiteral("widgets"))).value_or(IconData());
    WidgetRef icon = make<Icon>({.icon = widgetsIcon});
    // One full turn over the whole run: at half of kUpperBound the icon stands upside down.
    if (controller_->status() != AnimationStatus::dismissed)
        icon = Transform::rotate(2 * std::numbers::pi * v / kUpperBound, icon);
    return make<SizedBox>(
        {.width = kBox,
         .height = kBox,
         .child = make<OverflowBox>(
             {.minWidth = kArea,
              .maxWidth = kArea,
              .minHeight = kArea,
              .maxHeight = kArea,
              .child = make<Stack>(
                  {.alignment = Alignment::center(),
                   .fit = StackFit::expand,
                   .clipBehavior = Clip::none,
                   .children = {make<Flow>({.delegate = std::make_shared<FlowAnimatedCircle>(v, kUpperBound),
                                            .clipBehavior = Clip::none,
                                            .children = std::move(flying)}),
                                make<Center>({.child = icon})}})})});
}

FlowAnimatedCircle::Placement FlowAnimatedCircle::placement(int i, int n, double value, double upperBound) {
    // Dividing by n + 1 keeps children off the horizontal: three of them sit at 45, 90 and 135
    // degrees. The sine is negated below because y grows downwards, so a single child at value 100
    // is drawn 100 above the centre.
    const double theta = i * std::numbers::pi / (n + 1);
    // With an upper bound of 250, opacity is 0 at 250, 0.5 at 150, 1 at 50 and 0.5 at 25, so
    // children fade in on approach and out near the icon. The upper bound must be greater than
    // kFullyShownAt.
    const double opacity =
        value < kFullyShownAt ? value / kFullyShownAt : 1 - (value - kFullyShownAt) / (upperBound - kFullyShownAt);
    return {{value * std::cos(theta), -value * std::sin(theta)}, std::clamp(opacity, 0.0, 1.0)};
}

void FlowAnimatedCircle::paintChildren(FlowPaintingContext& context) const {
    if (value == 0) return;
    const int n = context.childCount();
    // Counting from 1 gives the first child an angle above 0; paintChild takes indexes from 0,
    // hence i - 1.
    for (int i = 1; i <= n; ++i) {
        const auto p = placement(i, n, value, upperBound);
        context.paintChild(i - 1, Matrix4::translationValues(p.offset.dx, p.offset.dy), p.opacity);
    }
}

bool FlowAnimatedCircle::shouldRepaint(const FlowDelegate& oldDelegate) const {
    const auto* old = dynamic_cast<const FlowAnimatedCircle*>(&oldDelegate);
    return !old || old->value != value || old->upperBound != upperBound;
}
