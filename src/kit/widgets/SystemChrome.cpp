/*
 * Keeps one process-wide overlay style and tells listeners when it changes. The setter, the getter
 * and the listener calls all work on the same static state.
 */
#include "kit/widgets/SystemChrome.h"

#include <map>

namespace kit {

namespace {

struct SystemChromeState {
    std::optional<SystemUiOverlayStyle> latest{};
    std::map<int, std::function<void(const SystemUiOverlayStyle&)>> listeners{};
    int next = 1;
};

// A function-local static is built on first use, so callers do not depend on the initialization
// order of other globals.
SystemChromeState& systemChromeState() {
    static SystemChromeState state;
    return state;
}

} // namespace

SystemUiOverlayStyle SystemUiOverlayStyle::light() {
    return {.systemNavigationBarColor = Color(0xFF000000),
            .systemNavigationBarIconBrightness = Brightness::light,
            .statusBarBrightness = Brightness::dark,
            .statusBarIconBrightness = Brightness::light};
}

SystemUiOverlayStyle SystemUiOverlayStyle::dark() {
    return {.systemNavigationBarColor = Color(0xFF000000),
            .systemNavigationBarIconBrightness = Brightness::light,
            .statusBarBrightness = Brightness::light,
            .statusBarIconBrightness = Brightness::dark};
}

void SystemChrome::setSystemUIOverlayStyle(const SystemUiOverlayStyle& style) {
    auto& state = systemChromeState();
    if (state.latest == style) return;
    state.latest = style;
    // Iterates over a copy, so a listener may add or remove listeners without invalidating the
    // loop. The new style is stored first, so a listener that sets the same style again returns
    // early instead of recursing.
    const auto listeners = state.listeners;
    for (const auto& [id, listener] : listeners)
        listener(style);
}

std::optional<SystemUiOverlayStyle> SystemChrome::latestStyle() {
    return systemChromeState().latest;
}

int SystemChrome::addStyleListener(std::function<void(const SystemUiOverlayStyle&)> listener) {
    auto& state = systemChromeState();
    // Ids count up from 1 and are not reused after removal.
    const int id = state.next++;
    state.listeners.emplace(id, std::move(listener));
    return id;
}

void SystemChrome::removeStyleListener(int id) {
    systemChromeState().listeners.erase(id);
}

void SystemChrome::reset() {
    // Listeners stay registered. The next style set is reported even if it equals the forgotten
    // one.
    systemChromeState().latest.reset();
}

} // namespace kit
