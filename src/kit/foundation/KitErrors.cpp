/*
 * Hands a reported error to the registered listeners, or to Qt's log when there are none, and
 * turns exceptions and numbers into message text.
 */
#include "kit/foundation/KitErrors.h"

#include "base/Uncaught.h"

#include <cmath>
#include <map>

namespace kit {

namespace {

struct KitErrorListeners {
    std::map<int, std::function<void(const KitErrorDetails&)>> listeners{};
    int next = 1;
};

// Built on first use, so static initialisers elsewhere can already add listeners.
KitErrorListeners& kitErrorListeners() {
    static KitErrorListeners state;
    return state;
}

} // namespace

int KitErrors::addListener(std::function<void(const KitErrorDetails&)> listener) {
    auto& state = kitErrorListeners();
    // Ids only count up, so an old id does not remove a later listener, and the map runs listeners
    // in the order added.
    const int id = state.next++;
    state.listeners.emplace(id, std::move(listener));
    return id;
}

void KitErrors::removeListener(int id) {
    kitErrorListeners().listeners.erase(id);
}

void KitErrors::report(const KitErrorDetails& details) {
    // A copy: a listener may remove itself or add another while it runs.
    const auto listeners = kitErrorListeners().listeners;
    if (listeners.empty()) {
        qWarning("%s: %s", qPrintable(details.context), qPrintable(details.message));
        return;
    }
    // A listener removed during this loop still gets this report; one added waits for the next.
    for (const auto& [id, listener] : listeners)
        listener(details);
}

QString KitErrors::describe(std::exception_ptr error) {
    return error ? base::describeError(error) : QStringLiteral("unknown error");
}

QString messageNumber(double value, int decimals) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("infinity") : QStringLiteral("-infinity");
    // With decimals 1, 1234.5 gives "1234.5"; 2.5e9 gives "2.5e+09", ignoring decimals.
    if (std::abs(value) < 1e9) return QString::number(value, 'f', decimals);
    return QString::number(value, 'g', 6);
}

} // namespace kit
