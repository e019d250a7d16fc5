#pragma once

#include "base/Async.h"
#include "kit/animation/AnimationController.h"
#include "kit/navigation/Overlay.h"

#include <any>
#include <map>
#include <stdexcept>

namespace kit {

class NavigatorState;
class Route;
using RouteRef = std::shared_ptr<Route>;
// What a route is popped with; empty for no value.
using RouteResult = std::any;

struct RouteSettings {
    QString name{};
    std::any arguments{};
};

// What a back request does with the current route.
enum class RoutePopDisposition { pop, doNotPop, bubble };

// A push of a name that no route table, generator or unknown-route handler serves.
class NavigatorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A screen of a navigator: its overlay entries and its life from push to pop.
class Route : public std::enable_shared_from_this<Route> {
public:
    explicit Route(RouteSettings settings = {})
        : settings_(std::move(settings)) {}
    virtual ~Route() = default;
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

    const RouteSettings& settings() const { return settings_; }
    NavigatorState* navigator() const { return navigator_; }
    // Completes with the value the route is popped or removed with.
    base::Completer<RouteResult> popped() const { return popped_; }
    const std::vector<OverlayEntryRef>& overlayEntries() const { return overlayEntries_; }
    // True while the route is on its navigator and not yet popped or removed.
    bool isActive() const;
    bool isCurrent() const;
    bool isFirst() const;
    // Routes that hide what is below them once their entrance is done.
    virtual bool opaque() const { return false; }

    // Asked before a back request pops the route.
    virtual QCoro::Task<RoutePopDisposition> willPop();

    // A step inside the route that the next pop takes back instead of removing the route, as an open drawer closes
    // while its page stays. `onRemove` runs when a pop takes the entry.
    int addLocalHistoryEntry(std::function<void()> onRemove);
    // Takes an entry away without running it.
    void removeLocalHistoryEntry(int id);
    bool willHandlePopInternally() const { return !localHistory_.empty(); }

protected:
    friend class NavigatorState;
    // Makes the overlay entries; the navigator inserts them.
    virtual void install() {}
    // Pushed on top: starts the entrance.
    virtual void didPush() {}
    // Put on the stack without an entrance (initial routes, replacements).
    virtual void didAdd() {}
    // Starts the exit; the route calls finishExit() when it is done.
    virtual void didPop(const RouteResult& result);
    // Taken off without an exit.
    virtual void didComplete(const RouteResult& result);
    virtual void didChangeNext(const RouteRef& next) { (void)next; }
    // Runs `done` once the entrance is over (at once for routes without one).
    virtual void afterEntrance(std::function<void()> done);
    virtual void dispose();
    // Tells the navigator that the exit is over, so that the entries go.
    void finishExit();
    std::vector<OverlayEntryRef> overlayEntries_{};

private:
    RouteSettings settings_{};
    NavigatorState* navigator_ = nullptr;
    base::Completer<RouteResult> popped_{};
    bool removed_ = false;
    std::vector<std::pair<int, std::function<void()>>> localHistory_{};
    int nextLocalEntry_ = 1;
};

// Hears every change of a navigator's stack, after the change.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(const RouteRef& route, const RouteRef& previousRoute) { (void)route, (void)previousRoute; }
    virtual void didPop(const RouteRef& route, const RouteRef& previousRoute) { (void)route, (void)previousRoute; }
    virtual void didRemove(const RouteRef& route, const RouteRef& previousRoute) { (void)route, (void)previousRoute; }
    virtual void didReplace(const RouteRef& newRoute, const RouteRef& oldRoute) { (void)newRoute, (void)oldRoute; }
    NavigatorState* navigator() const { return navigator_; }

private:
    friend class NavigatorState;
    NavigatorState* navigator_ = nullptr;
};
using NavigatorObserverRef = std::shared_ptr<NavigatorObserver>;

using RouteFactory = std::function<RouteRef(const RouteSettings&)>;
using WidgetBuilder = std::function<WidgetRef(BuildContext&)>;

// A stack of routes shown in its own overlay.
struct NavigatorProps {
    KeyRef key{};
    QString initialRoute = QStringLiteral("/");
    // Named pages, each shown in a page route; consulted before onGenerateRoute.
    std::map<QString, WidgetBuilder> routes{};
    RouteFactory onGenerateRoute{};
    RouteFactory onUnknownRoute{};
    std::vector<NavigatorObserverRef> observers{};
};
class Navigator : public PropsWidget<StatefulWidget, NavigatorProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;

    // The nearest navigator above `context` (the outermost with `rootNavigator`); null when there is none.
    static NavigatorState* maybeOf(BuildContext& context, bool rootNavigator = false);
    // As maybeOf, but a missing navigator is an error.
    static NavigatorState& of(BuildContext& context, bool rootNavigator = false);
    // The routes that a deep initial name stands for: "/", then each prefix that ends before a "/", then the name.
    static std::vector<QString> initialRouteNames(const QString& initialRoute);
};

class NavigatorState : public StateOf<Navigator> {
public:
    ~NavigatorState() override;
    void initState() override;
    void didChangeDependencies() override;
    void dispose() override;
    WidgetRef build(BuildContext& context) override;

    // Pushes and returns the result the route is popped with.
    base::Completer<RouteResult> push(const RouteRef& route);
    base::Completer<RouteResult> pushNamed(const QString& name, std::any arguments = {});
    // Pushes `route` and removes the current one, which completes with `result`.
    base::Completer<RouteResult> pushReplacement(const RouteRef& route, const RouteResult& result = {});
    base::Completer<RouteResult> pushReplacementNamed(const QString& name, std::any arguments = {},
                                                      const RouteResult& result = {});
    // Pushes `route`, then removes the routes below it down to the first for which `keep` holds.
    base::Completer<RouteResult> pushAndRemoveUntil(const RouteRef& route, const std::function<bool(Route&)>& keep);
    base::Completer<RouteResult> pushNamedAndRemoveUntil(const QString& name, const std::function<bool(Route&)>& keep,
                                                         std::any arguments = {});
    // Pops the current route with `result`; the last route stays (returns false then).
    bool pop(const RouteResult& result = {});
    void popUntil(const std::function<bool(Route&)>& predicate);
    // Takes a route out of the stack without its exit.
    void removeRoute(const RouteRef& route, const RouteResult& result = {});
    void replace(const RouteRef& oldRoute, const RouteRef& newRoute);
    bool canPop() const;
    // Asks the current route first: true when the request was dealt with here (popped or refused), false when the
    // route left it to an enclosing navigator.
    QCoro::Task<bool> maybePop(RouteResult result = {});
    // A back request of the window: the innermost navigator of the current route first, then this one.
    QCoro::Task<bool> handleBack();

    // Routes now on the stack, bottom first (not those on their way out).
    std::vector<RouteRef> routes() const;
    RouteRef currentRoute() const;
    OverlayState* overlay() const;
    Scheduler& scheduler() const;
    // The route this navigator is shown in, when it lies inside another navigator's route.
    Route* hostRoute() const { return hostRoute_; }
    NavigatorState* parentNavigator() const { return parent_; }

private:
    friend class Route;
    struct Item {
        RouteRef route;
        bool present = true;
    };
    RouteRef generate(const QString& name, std::any arguments, bool allowNull);
    void install(const RouteRef& route);
    void syncOverlay();
    void finalize(Route& route);
    RouteRef presentBelow(const Route& route) const;
    void notify(const std::function<void(NavigatorObserver&)>& call);
    int presentCount() const;
    NavigatorState* activeChild() const;

    std::vector<Item> history_{};
    std::shared_ptr<const GlobalKey<OverlayState>> overlayKey_ = GlobalKey<OverlayState>::create();
    std::vector<NavigatorObserverRef> observers_{};
    NavigatorState* parent_ = nullptr;
    Route* hostRoute_ = nullptr;
    std::vector<NavigatorState*> children_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kit
