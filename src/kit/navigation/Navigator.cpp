/*
 * Keeps a stack of routes for each navigator and shows their overlay entries in one Overlay. A
 * history item is either present or on its way out: popping or replacing clears the flag at once,
 * while the item and its entries stay until the route calls finishExit(), which leads to
 * finalize(). Questions such as currentRoute() and routes() see present items alone, but the
 * overlay is fed from the whole history. Stack changes run route hooks first, then observers, then
 * complete the route's result. Back requests go down to the navigator nested in the current route
 * and come back up when it leaves them.
 */
#include "kit/navigation/Navigator.h"

#include "kit/navigation/Routes.h"

#include <algorithm>

namespace kit {

// Compares by identity with the present routes, so a route still playing its exit answers false
// although navigator_ is still set.
bool Route::isActive() const {
    if (!navigator_) return false;
    const auto present = navigator_->routes();
    return std::any_of(present.begin(), present.end(), [this](const RouteRef& r) { return r.get() == this; });
}

bool Route::isCurrent() const {
    return navigator_ && navigator_->currentRoute().get() == this;
}

bool Route::isFirst() const {
    if (!navigator_) return false;
    const auto present = navigator_->routes();
    return !present.empty() && present.front().get() == this;
}

// The condition groups as (internal step or not first) ? pop : bubble. A first route with a local
// history entry therefore answers pop, and a first route without one leaves the request to an
// enclosing navigator.
QCoro::Task<RoutePopDisposition> Route::willPop() {
    co_return willHandlePopInternally() || !isFirst() ? RoutePopDisposition::pop : RoutePopDisposition::bubble;
}

// Ids count up from 1 and are not reused, so an id kept after a pop has taken its entry cannot hit
// a later entry.
int Route::addLocalHistoryEntry(std::function<void()> onRemove) {
    localHistory_.emplace_back(nextLocalEntry_, std::move(onRemove));
    return nextLocalEntry_++;
}

void Route::removeLocalHistoryEntry(int id) {
    std::erase_if(localHistory_, [id](const auto& e) { return e.first == id; });
}

// Without an exit to play, the route is finalized inside this call: by the time pop() notifies
// observers, it has left the history and navigator() is null.
void Route::didPop(const RouteResult&) {
    finishExit();
}

void Route::didComplete(const RouteResult&) {}

// An override must call `done` at some point, because replaced and removed routes stay in the
// history and overlay until it runs.
void Route::afterEntrance(std::function<void()> done) {
    done();
}

void Route::dispose() {
    for (auto& e : overlayEntries_)
        e->remove();
}

// finalize() clears navigator_, so a second call does nothing.
void Route::finishExit() {
    if (navigator_) navigator_->finalize(*this);
}

std::unique_ptr<State> Navigator::createState() const {
    return std::make_unique<NavigatorState>();
}

NavigatorState* Navigator::maybeOf(BuildContext& context, bool rootNavigator) {
    // The navigator's own context finds the navigator itself.
    auto* element = dynamic_cast<Element*>(&context);
    NavigatorState* own = element ? dynamic_cast<NavigatorState*>(element->stateBase()) : nullptr;
    if (rootNavigator) {
        // The context's own navigator is the fallback here, used when no navigator lies above it.
        NavigatorState* root = context.findRootAncestorStateOfType<NavigatorState>();
        return root ? root : own;
    }
    return own ? own : context.findAncestorStateOfType<NavigatorState>();
}

NavigatorState& Navigator::of(BuildContext& context, bool rootNavigator) {
    NavigatorState* n = maybeOf(context, rootNavigator);
    if (!n) throw NavigatorError("no navigator above this context");
    return *n;
}

// "/a/b" is split into "a" and "b" and gives "/", "/a", "/a/b". A name without a leading slash, or
// "/" alone, comes back as the single name.
std::vector<QString> Navigator::initialRouteNames(const QString& initialRoute) {
    if (!initialRoute.startsWith(u'/') || initialRoute.size() == 1) return {initialRoute};
    std::vector<QString> names{QStringLiteral("/")};
    QString name;
    for (const QString& part : initialRoute.mid(1).split(u'/')) {
        name += u'/' + part;
        names.push_back(name);
    }
    return names;
}

// Coroutines hold their own reference to the flag, so they can still read it after this object is
// gone.
NavigatorState::~NavigatorState() {
    *alive_ = false;
}

void NavigatorState::initState() {
    observers_ = widget().props.observers;
    for (auto& o : observers_)
        o->navigator_ = this;
    const QString initial = widget().props.initialRoute.isEmpty() ? QStringLiteral("/") : widget().props.initialRoute;
    const auto names = Navigator::initialRouteNames(initial);
    std::vector<RouteRef> routes;
    try {
        // Null is allowed here, so a prefix that no route serves is skipped: with "/a" unknown,
        // "/a/b" still yields "/" and "/a/b".
        for (const QString& name : names)
            if (RouteRef r = generate(name, {}, true)) routes.push_back(r);
        // When the deepest name did not produce the top route, the whole chain is dropped for "/"
        // alone, rather than stopping halfway. The test goes by the name in the route's settings,
        // so a factory that returns another name there also ends up here.
        if (names.size() > 1 && (routes.empty() || routes.back()->settings().name != names.back()))
            routes = {generate(QStringLiteral("/"), {}, false)};
        else if (routes.empty())
            routes = {generate(initial, {}, false)};
    } catch (const NavigatorError& e) {
        // The navigator then starts with an empty history, and currentRoute() is null until
        // something is pushed.
        context().owner()->reportError(QString::fromUtf8(e.what()));
        routes.clear();
    }
    // No overlay sync is needed here: build() passes the entries of these routes as the overlay's
    // initial ones.
    for (const RouteRef& r : routes) {
        RouteRef previous = currentRoute();
        install(r);
        history_.push_back({r});
        r->didAdd();
        notify([&](NavigatorObserver& o) { o.didPush(r, previous); });
    }
}

void NavigatorState::didChangeDependencies() {
    NavigatorState* parent = context().findAncestorStateOfType<NavigatorState>();
    // Refreshed before the early return, since the host route is looked up separately from the
    // parent navigator and activeChild() relies on it.
    hostRoute_ = ModalRoute::of(context());
    if (parent == parent_) return;
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

// Detaches everything before completing results, so code that resumes on a result finds routes
// without a navigator and an empty history. Links to parent and children are raw pointers and must
// be cut on both sides, or the survivor would be left with a dangling one.
void NavigatorState::dispose() {
    *alive_ = false;
    if (parent_) std::erase(parent_->children_, this);
    for (NavigatorState* child : children_)
        child->parent_ = nullptr;
    children_.clear();
    // The loops below work on a local list, so a route hook that reaches back into the navigator
    // cannot disturb them.
    auto items = std::move(history_);
    history_.clear();
    for (auto& item : items) {
        item.route->dispose();
        item.route->navigator_ = nullptr;
    }
    for (auto& o : observers_)
        o->navigator_ = nullptr;
    // Routes still open are removed with no value, as a removed route is: whoever waits for one goes on and ends,
    // and lets go of the route, instead of waiting for ever in a frame that holds it.
    for (auto& item : items)
        item.route->popped_.complete(RouteResult{});
}

// The overlay reads these entries once, in its initState(); later stack changes reach it through
// syncOverlay().
WidgetRef NavigatorState::build(BuildContext&) {
    std::vector<OverlayEntryRef> entries;
    for (const auto& item : history_)
        entries.insert(entries.end(), item.route->overlayEntries().begin(), item.route->overlayEntries().end());
    return make<Overlay>({.key = overlayKey_, .initialEntries = entries});
}

// The named table wins over onGenerateRoute, which is not asked when the table has the name.
// onUnknownRoute is tried when both gave nothing and null is not allowed; if that fails too, it
// throws.
RouteRef NavigatorState::generate(const QString& name, std::any arguments, bool allowNull) {
    RouteSettings settings{name, std::move(arguments)};
    RouteRef route;
    const auto& props = widget().props;
    if (auto it = props.routes.find(name); it != props.routes.end())
        route = makePageRoute({.settings = settings, .builder = it->second});
    else if (props.onGenerateRoute)
        route = props.onGenerateRoute(settings);
    if (!route && !allowNull && props.onUnknownRoute) route = props.onUnknownRoute(settings);
    if (!route && !allowNull) throw NavigatorError("no route named " + name.toStdString());
    return route;
}

void NavigatorState::install(const RouteRef& route) {
    // Set before the hook so that a route can reach its navigator while it makes its entries.
    route->navigator_ = this;
    route->install();
}

// Passes the entries of routes on their way out as well, so they keep their place during the exit.
// Entries that others inserted into the overlay end up above all of these.
void NavigatorState::syncOverlay() {
    OverlayState* o = overlay();
    // Before the overlay exists there is nothing to reorder; build() will hand it the entries.
    if (!o) return;
    std::vector<OverlayEntryRef> entries;
    for (const auto& item : history_)
        entries.insert(entries.end(), item.route->overlayEntries().begin(), item.route->overlayEntries().end());
    o->rearrange(entries);
}

// Ends a route's stay: its item goes, its entries leave the overlay and its navigator link is cut.
// The route must be owned by a shared_ptr.
void NavigatorState::finalize(Route& route) {
    // The history may hold the last reference, and without this one the erase could destroy the
    // route before dispose() runs on it.
    RouteRef keep = route.shared_from_this();
    std::erase_if(history_, [&route](const Item& i) { return i.route.get() == &route; });
    route.dispose();
    route.navigator_ = nullptr;
}

// The route itself need not be present, only in the history. Gives null when nothing present lies
// below it or when it is not found.
RouteRef NavigatorState::presentBelow(const Route& route) const {
    RouteRef below;
    for (const auto& item : history_) {
        if (item.route.get() == &route) return below;
        if (item.present) below = item.route;
    }
    return {};
}

void NavigatorState::notify(const std::function<void(NavigatorObserver&)>& call) {
    // Iterating over a copy keeps the list and its observers alive whatever a call does to the
    // navigator.
    const auto observers = observers_;
    for (const auto& o : observers)
        call(*o);
}

int NavigatorState::presentCount() const {
    return int(std::count_if(history_.begin(), history_.end(), [](const Item& i) { return i.present; }));
}

std::vector<RouteRef> NavigatorState::routes() const {
    std::vector<RouteRef> present;
    for (const auto& item : history_)
        if (item.present) present.push_back(item.route);
    return present;
}

RouteRef NavigatorState::currentRoute() const {
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
        if (it->present) return it->route;
    return {};
}

OverlayState* NavigatorState::overlay() const {
    return overlayKey_->currentState();
}

Scheduler& NavigatorState::scheduler() const {
    return *context().scheduler();
}

// Mirrors the two ways pop() can succeed: a lone route still counts as poppable while it has a
// local history entry.
bool NavigatorState::canPop() const {
    const RouteRef route = currentRoute();
    return presentCount() > 1 || (route && route->willHandlePopInternally());
}

// The previous route is read before the new one joins the history. install() makes the entries,
// syncOverlay() shows them, and only then does didPush() start the entrance.
base::Completer<RouteResult> NavigatorState::push(const RouteRef& route) {
    RouteRef previous = currentRoute();
    install(route);
    history_.push_back({route});
    syncOverlay();
    route->didPush();
    if (previous) previous->didChangeNext(route);
    notify([&](NavigatorObserver& o) { o.didPush(route, previous); });
    return route->popped();
}

base::Completer<RouteResult> NavigatorState::pushNamed(const QString& name, std::any arguments) {
    // An unserved name throws in generate(), before the stack is touched.
    return push(generate(name, std::move(arguments), false));
}

// The old route completes at once but stays in the overlay under the new one until the entrance is
// over. With A, B and a replacement C, the present routes become A, C while the history is A, B,
// C; B goes when C's entrance ends. On an empty stack this is a plain push and `result` is unused.
base::Completer<RouteResult> NavigatorState::pushReplacement(const RouteRef& route, const RouteResult& result) {
    RouteRef old = currentRoute();
    if (!old) return push(route);
    install(route);
    history_.push_back({route});
    syncOverlay();
    route->didPush();
    for (auto& item : history_)
        if (item.route == old) item.present = false;
    old->didComplete(result);
    notify([&](NavigatorObserver& o) { o.didReplace(route, old); });
    old->popped_.complete(result);
    // A weak reference, so the waiting callback neither keeps the old route alive nor touches it
    // if it has gone earlier.
    std::weak_ptr<Route> gone = old;
    route->afterEntrance([gone] {
        if (auto r = gone.lock()) r->finishExit();
    });
    return route->popped();
}

base::Completer<RouteResult> NavigatorState::pushReplacementNamed(const QString& name, std::any arguments,
                                                                  const RouteResult& result) {
    return pushReplacement(generate(name, std::move(arguments), false), result);
}

// Walks down from the top and stops at the first route that `keep` accepts. Pushing D on A, B, C
// and keeping A removes C, then B, and reports them with B and A below. With an empty `keep`,
// every route under the new one goes.
base::Completer<RouteResult> NavigatorState::pushAndRemoveUntil(const RouteRef& route,
                                                                const std::function<bool(Route&)>& keep) {
    auto popped = push(route);
    std::vector<RouteRef> removed;
    for (const RouteRef& r : routes()) // bottom first
        if (r != route) removed.push_back(r);
    std::reverse(removed.begin(), removed.end());
    for (const RouteRef& r : removed) {
        if (keep && keep(*r)) break;
        RouteRef below = presentBelow(*r);
        for (auto& item : history_)
            if (item.route == r) item.present = false;
        r->didComplete({});
        notify([&](NavigatorObserver& o) { o.didRemove(r, below); });
        r->popped_.complete(RouteResult{});
        std::weak_ptr<Route> gone = r;
        route->afterEntrance([gone] {
            if (auto g = gone.lock()) g->finishExit();
        });
    }
    return popped;
}

base::Completer<RouteResult> NavigatorState::pushNamedAndRemoveUntil(const QString& name,
                                                                     const std::function<bool(Route&)>& keep,
                                                                     std::any arguments) {
    return pushAndRemoveUntil(generate(name, std::move(arguments), false), keep);
}

bool NavigatorState::pop(const RouteResult& result) {
    RouteRef route = currentRoute();
    if (route && route->willHandlePopInternally()) {
        // The route takes the step back itself and stays, also when it is the last one.
        const auto onRemove = std::move(route->localHistory_.back().second);
        // The entry is dropped before its callback runs, so a callback that pops again or adds an
        // entry sees the list without it. `result` is not used on this path.
        route->localHistory_.pop_back();
        if (onRemove) onRemove();
        return true;
    }
    if (!route || presentCount() <= 1) return false;
    // Cleared before didPop(), which may finalize the route at once, and before `top` is read, so
    // that `top` is the route being uncovered.
    for (auto& item : history_)
        if (item.route == route) item.present = false;
    RouteRef top = currentRoute();
    route->didPop(result);
    if (top) top->didChangeNext({});
    notify([&](NavigatorObserver& o) { o.didPop(route, top); });
    route->popped_.complete(result);
    return true;
}

void NavigatorState::popUntil(const std::function<bool(Route&)>& predicate) {
    // Ends also when pop() returns false, so the last route stays even if the predicate never
    // holds. A pop that only takes back a local step leaves the same route on top, and it is
    // tested again.
    for (RouteRef r = currentRoute(); r && !predicate(*r) && pop(); r = currentRoute()) {
    }
}

void NavigatorState::removeRoute(const RouteRef& route, const RouteResult& result) {
    auto it = std::find_if(history_.begin(), history_.end(),
                           [&route](const Item& i) { return i.route == route && i.present; });
    // A route already popped or removed is ignored, so its result is not completed a second time
    // here.
    if (it == history_.end()) return;
    RouteRef below = presentBelow(*route);
    it->present = false;
    route->didComplete(result);
    notify([&](NavigatorObserver& o) { o.didRemove(route, below); });
    route->popped_.complete(result);
    finalize(*route);
    syncOverlay();
}

// The new route takes the old one's place wherever it is in the stack: replacing B by X in A, B, C
// gives A, X, C. Neither an exit nor an entrance is played.
void NavigatorState::replace(const RouteRef& oldRoute, const RouteRef& newRoute) {
    auto it = std::find_if(history_.begin(), history_.end(),
                           [&oldRoute](const Item& i) { return i.route == oldRoute && i.present; });
    if (it == history_.end()) return;
    it->present = false;
    install(newRoute);
    // Inserting may move the items and invalidate `it`, so the old item's flag had to be cleared
    // first.
    history_.insert(it + 1, Item{newRoute});
    newRoute->didAdd();
    oldRoute->didComplete({});
    notify([&](NavigatorObserver& o) { o.didReplace(newRoute, oldRoute); });
    oldRoute->popped_.complete(RouteResult{});
    finalize(*oldRoute);
    syncOverlay();
}

QCoro::Task<bool> NavigatorState::maybePop(RouteResult result) {
    RouteRef route = currentRoute();
    if (!route) co_return false;
    // willPop() may suspend for long enough that the navigator is disposed. The copied flag lives
    // in the coroutine frame and tells whether members may still be used.
    std::shared_ptr<bool> alive = alive_;
    const RoutePopDisposition disposition = co_await route->willPop();
    if (!*alive) co_return true;
    if (disposition == RoutePopDisposition::bubble) co_return false;
    // The stack may have changed during the wait, so the route is popped only if it is still on
    // top. Otherwise the request counts as handled, as it does for doNotPop.
    if (disposition == RoutePopDisposition::pop && route->isCurrent()) pop(result);
    co_return true;
}

// Searches from the back, so of several navigators in the current route the one attached last is
// chosen.
NavigatorState* NavigatorState::activeChild() const {
    RouteRef current = currentRoute();
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
        if ((*it)->hostRoute_ == current.get()) return *it;
    return nullptr;
}

QCoro::Task<bool> NavigatorState::handleBack() {
    std::shared_ptr<bool> alive = alive_;
    if (NavigatorState* child = activeChild()) {
        const bool handled = co_await child->handleBack();
        // If the child left the request, this navigator goes on with it: a nested navigator at its
        // first route bubbles, and the route that hosts it may then be popped here. If this state
        // was disposed meanwhile, the request ends as handled.
        if (handled || !*alive) co_return true;
    }
    // A dialog or sheet whose barrier ignores taps closes only by its own controls: the request is taken and it stays.
    if (const auto* modal = dynamic_cast<const ModalRoute*>(currentRoute().get());
        modal && modal->options().barrier && !modal->options().barrierDismissible)
        co_return true;
    const bool handled = co_await maybePop();
    co_return handled;
}

} // namespace kit
