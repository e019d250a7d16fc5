/*
 * Runs animated routes from push to pop and builds what they show. install() makes the animation
 * controller and the overlay entries, then didPush() plays the entrance or didAdd() skips it;
 * didPop() plays it backwards, and finishExit() follows once the controller is dismissed. The
 * entries' builders read the route's options and its exiting_ flag, so a change of that flag needs
 * a rebuild to show. A second animation, secondary_, is switched to the controller of the route
 * above, which lets a page move while it is being covered or uncovered. The free functions at the
 * end turn options for pages, dialogs and pop-ups into configured routes.
 */
#include "kit/navigation/Routes.h"

#include "kit/widgets/Builders.h"
#include "kit/widgets/FocusWidgets.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Transitions.h"

namespace kit {

// The base is built before options_, so it reads the settings while the parameter is still whole;
// the move comes after.
ModalRoute::ModalRoute(Options options)
    : Route(options.settings)
    , options_(std::move(options)) {}

ModalRoute::~ModalRoute() {
    // The controller is null until install() has run, so a route that was never installed has
    // nothing to dispose here.
    if (controller_) controller_->dispose();
}

ModalRoute* ModalRoute::of(BuildContext& context) {
    const ModalScope* scope = context.dependOnInheritedWidgetOfExactType<ModalScope>();
    return scope ? scope->props.route : nullptr;
}

// Compares the route alone: a page rebuilt under the same route does not disturb the widgets that
// looked it up.
bool ModalScope::updateShouldNotify(const InheritedWidget& old) const {
    return static_cast<const ModalScope&>(old).props.route != props.route;
}

void ModalRoute::install() {
    controller_ =
        AnimationController::create(navigator()->scheduler(), {.duration = options_.transitionDuration,
                                                               .reverseDuration = options_.reverseTransitionDuration});
    statusListener_ = controller_->addStatusListener([this](AnimationStatus s) { statusChanged(s); });
    // Starts from an empty list, so that installing again does not keep entries of an earlier
    // installation.
    overlayEntries_.clear();
    // The barrier goes in before the page, which puts it beneath the page in the overlay.
    if (options_.barrier)
        overlayEntries_.push_back(
            OverlayEntry::create({.builder = [this](BuildContext& c) { return buildBarrier(c); }}));
    // Kept in page_ besides the list because statusChanged(), didAdd() and changedInternalState()
    // address the page alone and not the barrier.
    page_ = OverlayEntry::create(
        {.builder = [this](BuildContext& c) { return buildPage(c); }, .maintainState = options_.maintainState});
    overlayEntries_.push_back(page_);
}

void ModalRoute::statusChanged(AnimationStatus status) {
    // Opaque only at the very end of the entrance. As soon as an exit starts the status is no
    // longer completed, so the routes below are shown again while this one moves away.
    page_->setOpaque(status == AnimationStatus::completed && options_.opaque);
    if (status == AnimationStatus::completed || status == AnimationStatus::dismissed) {
        // The list is taken out before it is run: a callback that calls afterEntrance() again then
        // adds to the empty member and not to the vector being looped over.
        auto waiting = std::move(afterEntrance_);
        afterEntrance_.clear();
        for (auto& done : waiting)
            done();
    }
    // Without exiting_, a controller that merely stands at its start would end a route nobody
    // popped.
    if (status == AnimationStatus::dismissed && exiting_) finishExit();
}

// Runs the callback at once when nothing is moving, also before install(). Otherwise it waits for
// statusChanged(), which releases it on completed and on dismissed alike, so a route popped
// halfway through its entrance still lets its waiters go.
void ModalRoute::afterEntrance(std::function<void()> done) {
    if (!controller_ || !controller_->isAnimating())
        done();
    else
        afterEntrance_.push_back(std::move(done));
}

void ModalRoute::didPush() {
    controller_->forward();
    // The focus moves onto the new route once it is built (a page, a dialog).
    std::weak_ptr<Route> self = weak_from_this();
    // Holds the route weakly, since it may be gone by the time the frame is done. It must also
    // still be the current route, and a focus already inside its scope, such as one taken by a
    // text field, is left where it is.
    navigator()->scheduler().addPostFrameCallback([self](Duration) {
        auto route = std::static_pointer_cast<ModalRoute>(self.lock());
        if (route && route->isCurrent() && !route->focusScope_->hasFocus()) route->focusScope_->requestFocus();
    });
    // The callback above runs after a frame, so one is asked for here rather than left to the
    // animation.
    navigator()->scheduler().scheduleFrame();
}

void ModalRoute::didAdd() {
    controller_->setValue(controller_->upperBound());
    // Set directly, so that a route added without an entrance hides those below without depending
    // on a status change from setValue().
    page_->setOpaque(options_.opaque);
}

void ModalRoute::didPop(const RouteResult&) {
    // Must be set before reverse(): statusChanged() calls finishExit() only for a route that is
    // exiting.
    exiting_ = true;
    focusScope_->setModal(false);
    // The builders took exiting_ by value when they last ran. Rebuilding makes the barrier stop
    // dismissing, the page ignore input and the focus scope give up being modal.
    for (auto& e : overlayEntries_)
        e->markNeedsBuild();
    controller_->reverse();
    if (controller_->isDismissed()) finishExit();
}

void ModalRoute::dispose() {
    Route::dispose();
    if (controller_) controller_->dispose();
}

// Does nothing before install(), when there is no page entry yet.
void ModalRoute::changedInternalState() {
    if (page_) page_->markNeedsBuild();
}

int ModalRoute::addWillPopCallback(WillPopCallback callback) {
    // The callback is shared so that willPop() can copy the list cheaply and keep a callback alive
    // while it awaits its answer. Ids start at 1, so the 0 that WillPopScopeState begins with
    // matches no guard.
    willPop_.emplace_back(nextGuard_, std::make_shared<WillPopCallback>(std::move(callback)));
    return nextGuard_++;
}

void ModalRoute::removeWillPopCallback(int id) {
    std::erase_if(willPop_, [id](const auto& p) { return p.first == id; });
}

QCoro::Task<RoutePopDisposition> ModalRoute::willPop() {
    // Works on a copy: a guard may be added or removed while an answer is awaited, which would
    // invalidate iterators into willPop_.
    auto guards = willPop_;
    // Newest first, and the first refusal ends it. With guards 1, 2 and 3, a no from 2 means that
    // 3 and 2 were asked and 1 was not.
    for (auto it = guards.rbegin(); it != guards.rend(); ++it) {
        std::shared_ptr<WillPopCallback> guard = it->second;
        const bool allowed = co_await (*guard)();
        if (!allowed) co_return RoutePopDisposition::doNotPop;
    }
    const RoutePopDisposition disposition = co_await Route::willPop();
    co_return disposition;
}

WidgetRef ModalRoute::buildPage(BuildContext& context) {
    const AnimationRef<double> anim = controller_;
    // The context given here belongs to the overlay entry and lies above the ModalScope made
    // below. ModalRoute::of() finds this route from widgets inside the page, but not from this
    // context itself.
    WidgetRef page = options_.pageBuilder ? options_.pageBuilder(context, anim) : SizedBox::shrink();
    if (options_.transitionsBuilder) page = options_.transitionsBuilder(context, anim, page);
    // Wrapped outside the page's own transition, so the two movements add up when both animations
    // are away from rest.
    if (options_.secondaryTransitionsBuilder) page = options_.secondaryTransitionsBuilder(context, secondary_, page);
    // A page on its way out takes no more input, nor does one while the route above it comes in: a second tap on
    // what opened that route would open it again.
    const bool exiting = exiting_;
    const std::shared_ptr<SwitchableAnimation> covering = secondary_;
    // The status of the covering animation is read when the predicate is asked, so the page needs
    // no rebuild when a route starts to come in above it. The exiting flag is a fixed copy, which
    // is why didPop() marks the entries for a rebuild.
    WidgetRef guarded = make<IgnorePointer>(
        {.ignoring = false,
         .ignoringWhen = [exiting, covering] { return exiting || covering->status() == AnimationStatus::forward; },
         .child = page});
    return make<ModalScope>(
        {.route = this,
         .child = make<FocusScope>({.node = focusScope_,
                                    // Only a route with a barrier keeps the focus and the keys from what is under
                                    // it; a page of a navigator inside part of a view leaves the rest of it alone.
                                    .modal = options_.barrier && !exiting_,
                                    .child = std::move(guarded)})});
}

void ModalRoute::didChangeNext(const RouteRef& next) {
    // Follows the controller of a modal route above directly. With no route above, or one of
    // another kind, the code further down lets the last followed animation run out.
    if (auto* modal = dynamic_cast<ModalRoute*>(next.get())) {
        secondary_->setParent(modal->animation());
        return;
    }
    // The route above went: the focus comes back to what had it here.
    if (!next && isCurrent() && !focusScope_->hasFocus()) focusScope_->requestFocus();
    // The route above was popped: follow its exit to the end, then stand still.
    const AnimationRef<double> leaving = secondary_->parent();
    // Nothing is being followed, or it has already ended: detach at once, as no later dismissed
    // status may come.
    if (!leaving || leaving->isDismissed()) return secondary_->setParent(nullptr);
    std::weak_ptr<SwitchableAnimation> weak = secondary_;
    // Used for comparison only and never dereferenced, so it may outlive the animation it points
    // to.
    const Animation<double>* followed = leaving.get();
    // Another route may be pushed while the old one still leaves. The parent is then a different
    // animation, and the end of the old one must not cut it off; the comparison sees to that.
    secondaryEnd_ = leaving->addStatusListener([weak, followed](AnimationStatus s) {
        auto secondary = weak.lock();
        if (s != AnimationStatus::dismissed || !secondary || secondary->parent().get() != followed) return;
        secondary->setParent(nullptr);
    });
}

WidgetRef ModalRoute::buildBarrier(BuildContext&) {
    std::weak_ptr<Route> self = weak_from_this();
    // The route is held weakly and must be current, so a late tap on a barrier whose route is gone
    // or covered pops nothing.
    auto dismiss = [self] {
        auto route = self.lock();
        if (!route || !route->isCurrent()) return;
        (void)route->navigator()->maybePop();
    };
    const bool dismissible = options_.barrierDismissible && !exiting_;
    const std::optional<Color> color = options_.barrierColor;
    const QString label = options_.barrierLabel;
    return make<AnimatedBuilder>(
        {.animation = controller_,
         .builder = [this, dismiss, dismissible, color, label](BuildContext&, const WidgetRef&) {
             std::optional<Color> shown = color;
             // The barrier fades with the controller: a colour of opacity 0.5 is shown at 0.25
             // when the controller stands at 0.5.
             if (shown) shown = shown->withOpacity(shown->opacity() * controller_->value());
             return make<ModalBarrier>(
                 {.color = shown, .dismissible = dismissible, .semanticsLabel = label, .onDismiss = dismiss});
         }});
}

WidgetRef ModalBarrier::build(BuildContext&) const {
    WidgetRef fill = props.color ? make<ColoredBox>({.color = *props.color}) : SizedBox::expand();
    auto onDismiss = props.onDismiss;
    const bool dismissible = props.dismissible;
    // The detector is there whether or not a tap dismisses. Its opaque behaviour keeps pointers
    // from what lies beneath, and for a barrier that is not dismissible the tap simply has no
    // effect.
    return make<GestureDetector>({.behavior = HitTestBehavior::opaque,
                                  .onTap =
                                      [onDismiss, dismissible] {
                                          if (dismissible && onDismiss) onDismiss();
                                      },
                                  .child = fill});
}

namespace {

// Keeps one guard registered with the route around it, and moves that guard when the route it
// finds changes.
class WillPopScopeState : public StateOf<WillPopScope> {
public:
    void didChangeDependencies() override {
        ModalRoute* route = ModalRoute::of(context());
        // Covers both the same route as before and no route before or now; registering again would
        // leave two guards asking the same question.
        if (route == route_.lock().get()) return;
        unregister();
        if (!route) return;
        // The route may go before this guard leaves the tree.
        route_ = std::static_pointer_cast<ModalRoute>(route->shared_from_this());
        // Registers ask() and not the widget's own callback, so a rebuilt widget with another
        // onWillPop is used without registering anew. The lambda holds this state by pointer, so
        // dispose() has to unregister it.
        id_ = route->addWillPopCallback([this]() { return ask(); });
    }
    void dispose() override {
        unregister();
        if (widget().props.onDispose) widget().props.onDispose();
    }
    WidgetRef build(BuildContext&) override { return widget().props.child; }

private:
    QCoro::Task<bool> ask() {
        if (!widget().props.onWillPop) co_return true;
        // The copy lives in the coroutine, so the callback stays valid if the widget is replaced
        // while its answer is awaited.
        WillPopCallback guard = widget().props.onWillPop;
        const bool allowed = co_await guard();
        co_return allowed;
    }
    void unregister() {
        // Skipped when the route went first. Resetting route_ afterwards makes a second call
        // harmless, although id_ keeps its old value.
        if (auto r = route_.lock()) r->removeWillPopCallback(id_);
        route_.reset();
    }
    std::weak_ptr<ModalRoute> route_{};
    int id_ = 0;
};

} // namespace

std::unique_ptr<State> WillPopScope::createState() const {
    return std::make_unique<WillPopScopeState>();
}

WidgetRef FractionalSlide::build(BuildContext&) const {
    const AnimationRef<double> anim = props.animation;
    const Offset begin = props.begin, end = props.end;
    return make<AnimatedBuilder>(
        {.animation = anim,
         .builder =
             [anim, begin, end](BuildContext&, const WidgetRef& child) {
                 // Without an animation the child rests at its end position.
                 const double t = anim ? anim->value() : 1.0;
                 return make<LayoutBuilder>({.builder = [t, begin, end, child](BuildContext&, const BoxConstraints& c) {
                     const Size s = c.biggest();
                     // The size comes from the largest the constraints allow, which stands for the
                     // child's size. Sliding from 1 to 0 in a width of 400, t = 0.25 gives (1 -
                     // 0.25) * 400 = 300 pixels to the right.
                     const Offset at{(begin.dx + (end.dx - begin.dx) * t) * s.width,
                                     (begin.dy + (end.dy - begin.dy) * t) * s.height};
                     return Transform::translate(at, child);
                 }});
             },
         .child = props.child});
}

RouteTransitionsBuilder pageTransitionsBuilder(PageTransition transition) {
    switch (transition) {
    case PageTransition::slideFromRight:
        return [](BuildContext&, const AnimationRef<double>& animation, const WidgetRef& child) -> WidgetRef {
            return make<FractionalSlide>(
                {.animation = std::make_shared<CurvedAnimation>(animation, Curves::fastOutSlowIn, Curves::easeOut),
                 .begin = {1, 0},
                 .end = {0, 0},
                 .child = child});
        };
    case PageTransition::fade:
        return [](BuildContext&, const AnimationRef<double>& animation, const WidgetRef& child) -> WidgetRef {
            return make<FadeTransition>({.opacity = animation, .child = child});
        };
    case PageTransition::cupertino:
        return [](BuildContext&, const AnimationRef<double>& animation, const WidgetRef& child) -> WidgetRef {
            return make<FractionalSlide>({.animation = std::make_shared<CurvedAnimation>(
                                              animation, Curves::linearToEaseOut, Curves::easeInToLinear),
                                          .begin = {1, 0},
                                          .end = {0, 0},
                                          .child = child});
        };
    case PageTransition::none:
        break;
    }
    // An empty function, which buildPage() tests for and then leaves the page unwrapped.
    return {};
}

RouteTransitionsBuilder secondaryPageTransitionsBuilder(PageTransition transition) {
    if (transition != PageTransition::cupertino) return {};
    return [](BuildContext&, const AnimationRef<double>& above, const WidgetRef& child) -> WidgetRef {
        // Uses the same curves as the cupertino entrance, so both pages keep step. In a width of
        // 400 the lower page ends about 133 pixels to the left.
        return make<FractionalSlide>(
            {.animation = std::make_shared<CurvedAnimation>(above, Curves::linearToEaseOut, Curves::easeInToLinear),
             .begin = {0, 0},
             .end = {-1.0 / 3, 0},
             .child = child});
    };
}

std::shared_ptr<ModalRoute> makePageRoute(PageRouteOptions options) {
    WidgetBuilder builder = std::move(options.builder);
    // With no transition the duration is zero; otherwise the route would stay transparent and hold
    // back afterEntrance() callbacks for a time in which nothing moves.
    const bool animated = options.transition != PageTransition::none;
    return ModalRoute::create({
        .settings = std::move(options.settings),
        .pageBuilder = [builder](BuildContext& c, const AnimationRef<double>&) { return builder(c); },
        .transitionsBuilder = pageTransitionsBuilder(options.transition),
        .secondaryTransitionsBuilder = secondaryPageTransitionsBuilder(options.transition),
        .transitionDuration = animated ? options.transitionDuration : Duration{0},
        .opaque = true,
        .maintainState = options.maintainState,
    });
}

namespace {
// A route above the current one that leaves it visible behind a barrier.
std::shared_ptr<ModalRoute> barrierRoute(RouteSettings settings, RoutePageBuilder pageBuilder,
                                         RouteTransitionsBuilder transitions, Duration duration, bool dismissible,
                                         std::optional<Color> color, QString label) {
    // Not opaque, so statusChanged() never hides the routes below, even after the entrance.
    return ModalRoute::create({
        .settings = std::move(settings),
        .pageBuilder = std::move(pageBuilder),
        .transitionsBuilder = transitions ? std::move(transitions) : pageTransitionsBuilder(PageTransition::fade),
        .transitionDuration = duration,
        .opaque = false,
        .maintainState = true,
        .barrier = true,
        .barrierDismissible = dismissible,
        .barrierColor = color,
        .barrierLabel = std::move(label),
    });
}
} // namespace

std::shared_ptr<ModalRoute> makeDialogRoute(GeneralDialogOptions options) {
    return barrierRoute(std::move(options.routeSettings), std::move(options.pageBuilder),
                        std::move(options.transitionBuilder), options.transitionDuration, options.barrierDismissible,
                        options.barrierColor, std::move(options.barrierLabel));
}

base::Completer<RouteResult> showGeneralDialog(BuildContext& context, GeneralDialogOptions options) {
    // Looked up before the next statement moves the options away.
    NavigatorState& navigator = Navigator::of(context, options.useRootNavigator);
    return navigator.push(makeDialogRoute(std::move(options)));
}

std::shared_ptr<ModalRoute> makePopupRoute(PopupRouteOptions options) {
    WidgetBuilder builder = std::move(options.builder);
    // The empty transition makes barrierRoute() fall back to its fade.
    return barrierRoute(
        std::move(options.settings), [builder](BuildContext& c, const AnimationRef<double>&) { return builder(c); }, {},
        options.transitionDuration, options.barrierDismissible, options.barrierColor, std::move(options.barrierLabel));
}

} // namespace kit
