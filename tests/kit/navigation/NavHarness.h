/*
 * Gives the navigation tests an offscreen window with one navigator in it, plain keyed pages to
 * put there, and ways to look at the outcome. A test calls show() on a scene first, then drives
 * the navigator and pumps the host, and finally compares the stack, the observer's log or the
 * pages found by key. Route results are read by running a small coroutine that awaits the route's
 * completer.
 */
#pragma once

#include "kit/host/OffscreenHost.h"
#include "kit/navigation/Routes.h"
#include "kit/widgets/GestureDetector.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace navtest {

using namespace kit;
using namespace std::chrono_literals;

// A null route reads "-", so the first push onto an empty stack is logged as "push /<--".
inline std::string nameOf(const RouteRef& r) {
    return r ? r->settings().name.toStdString() : std::string("-");
}

// Writes every stack change as "push a<-b", newest last.
class RecordingObserver : public NavigatorObserver {
public:
    // Includes the pushes of the initial routes; a test that wants only its own steps clears it
    // after show().
    std::vector<std::string> log;
    void didPush(const RouteRef& r, const RouteRef& p) override {
        log.push_back("push " + nameOf(r) + "<-" + nameOf(p));
    }
    void didPop(const RouteRef& r, const RouteRef& p) override { log.push_back("pop " + nameOf(r) + "->" + nameOf(p)); }
    // The slash only separates the two names: removing /a from above / gives "remove /a//".
    void didRemove(const RouteRef& r, const RouteRef& p) override {
        log.push_back("remove " + nameOf(r) + "/" + nameOf(p));
    }
    // The new route comes first in the parameters but last in the entry: /b taking the place of /a
    // gives "replace /a=>/b".
    void didReplace(const RouteRef& n, const RouteRef& o) override {
        log.push_back("replace " + nameOf(o) + "=>" + nameOf(n));
    }
};

// A full-size page that carries its name as key.
inline WidgetRef page(const QString& name, Color color = Colors::blue) {
    return make<ColoredBox>({.key = valueKey(name), .color = color});
}

// A route for a name, without a transition unless one is asked for.
inline RouteRef pageRoute(RouteSettings settings, PageTransition t = PageTransition::none) {
    // Copied first, because settings is moved from before the builder captures the name.
    const QString name = settings.name;
    return makePageRoute(
        {.settings = std::move(settings), .builder = [name](BuildContext&) { return page(name); }, .transition = t});
}
inline RouteRef pageRoute(const QString& name, PageTransition t = PageTransition::none) {
    return pageRoute(RouteSettings{.name = name}, t);
}

// The host is declared before the gestures, which are constructed from its binding; members are
// initialized in that order.
struct NavScene {
    OffscreenHost host{{200, 300}};
    ViewGestures gestures{host.binding()};
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
    std::shared_ptr<const GlobalKey<NavigatorState>> key = GlobalKey<NavigatorState>::create();

    void show(Navigator::Props props) {
        props.key = key;
        props.observers.push_back(observer);
        // Props without a generator get one that makes a page for any name except those starting
        // with "/missing", which stand for unknown routes.
        if (!props.onGenerateRoute)
            props.onGenerateRoute = [](const RouteSettings& s) -> RouteRef {
                if (s.name.startsWith(u"/missing")) return {};
                return pageRoute(s);
            };
        host.setRoot(make<GestureArenaScope>({.arena = &gestures.arena(), .child = make<Navigator>(std::move(props))}));
        host.pump();
    }
    // Valid only after show() has mounted the navigator, as the state is dereferenced unchecked.
    NavigatorState& nav() { return *key->currentState(); }
    std::vector<std::string> stack() {
        std::vector<std::string> names;
        for (const auto& r : nav().routes())
            names.push_back(nameOf(r));
        return names;
    }
    // Built and on stage (not kept offstage below an opaque page).
    bool shows(const QString& name) {
        Element* e = host.findElement(valueKey(name));
        bool onstage = e != nullptr;
        if (e)
            e->visitAncestorElements([&onstage](Element& a) {
                // One offstage ancestor is enough to hide the page, and the false returned then
                // ends the walk.
                if (auto* o = dynamic_cast<const Offstage*>(&a.widget()); o && o->props.offstage) onstage = false;
                return onstage;
            });
        return onstage;
    }
    // Also true for a page kept offstage, unlike shows().
    bool built(const QString& name) { return host.findElement(valueKey(name)) != nullptr; }
};

// Awaits the completer itself: its task() helper trips a compiler fault that frees its state twice.
inline QCoro::Task<RouteResult> awaitResult(base::Completer<RouteResult> c) {
    RouteResult r = co_await c;
    co_return r;
}

// The route must have completed already. A route that ended with no value gives T{}, so 0 from an
// int result can also mean no value; a value of another type makes any_cast throw.
template <class T> T resultOf(const base::Completer<RouteResult>& c) {
    EXPECT_TRUE(c.isCompleted());
    RouteResult r = testing_support::runTask(awaitResult(c));
    return r.has_value() ? std::any_cast<T>(r) : T{};
}

} // namespace navtest
