/*
 * Keeps the last reported lifecycle state and the listeners in one registry for the whole program.
 * Reports come from direct calls or, once following has started, from Qt's application state
 * signal, translated and sent down the same path. An observer object ties one listener's
 * registration to its own lifetime.
 */
#include "kit/app/AppLifecycle.h"

#include <QtGui/QGuiApplication>

#include <map>

namespace kit {

namespace {

struct LifecycleRegistry {
    AppLifecycleState state = AppLifecycleState::resumed;
    std::map<int, AppLifecycle::Listener> listeners;
    int nextId = 1;
    bool following = false;
};

LifecycleRegistry& registry() {
    static LifecycleRegistry r;
    return r;
}

AppLifecycleState fromQt(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::resumed;
}

} // namespace

AppLifecycleState AppLifecycle::current() {
    return registry().state;
}

void AppLifecycle::report(AppLifecycleState state) {
    auto& r = registry();
    if (r.state == state) return;
    // Stored before the listeners run, so that current() already gives the new state inside them.
    r.state = state;
    // A listener may remove itself or others while it is told.
    std::vector<int> ids;
    for (const auto& [id, _] : r.listeners)
        ids.push_back(id);
    for (int id : ids) {
        // Looked up again for each id: a listener removed earlier in the round is skipped, and one
        // added meanwhile waits for the next change.
        const auto it = r.listeners.find(id);
        if (it == r.listeners.end()) continue;
        // A copy is called, because a listener that removes itself would otherwise destroy the
        // function being run.
        auto listener = it->second;
        listener(state);
    }
}

void AppLifecycle::followApplicationState() {
    auto& r = registry();
    auto* app = qGuiApp;
    // Without an application object the flag stays unset, so a later call can still connect.
    if (r.following || !app) return;
    r.following = true;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                     [](Qt::ApplicationState s) { report(fromQt(s)); });
}

int AppLifecycle::addListener(Listener listener) {
    auto& r = registry();
    const int id = r.nextId++;
    r.listeners.emplace(id, std::move(listener));
    return id;
}

void AppLifecycle::removeListener(int id) {
    registry().listeners.erase(id);
}

AppLifecycleObserver::AppLifecycleObserver(AppLifecycle::Listener listener)
    : id_(AppLifecycle::addListener(std::move(listener))) {}

AppLifecycleObserver::~AppLifecycleObserver() {
    AppLifecycle::removeListener(id_);
}

} // namespace kit
