#include "kit/foundation/Listenable.h"

#include <algorithm>
#include <array>

namespace kit {

ChangeNotifier::~ChangeNotifier() {
    if (destroyed_) *destroyed_ = true;
}

int ChangeNotifier::addListener(Listener listener) {
    const int id = nextId_++;
    listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
}

void ChangeNotifier::removeListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

bool ChangeNotifier::hasListeners() const {
    return !listeners_.empty();
}

void ChangeNotifier::notifyListeners() {
    // A copy, so listeners may add or remove listeners (or drop the notifier's last user) while it runs. Most
    // notifiers have a listener or two: their copy stays on the stack, as each animation frame notifies thousands.
    constexpr size_t kOnStack = 4;
    const size_t count = listeners_.size();
    if (count == 0) return;
    bool destroyed = false;
    bool* const outer = destroyed_;
    if (count == 1) {
        // The usual case (an animation and the one widget it drives): no snapshot, only the listener held.
        const std::shared_ptr<Listener> fn = listeners_.front().fn;
        destroyed_ = &destroyed;
        (*fn)();
        if (destroyed) {
            if (outer) *outer = true;
            return;
        }
        destroyed_ = outer;
        return;
    }
    std::array<Entry, kOnStack> few{};
    std::vector<Entry> many{};
    const Entry* snapshot = few.data();
    if (count <= kOnStack) {
        std::copy(listeners_.begin(), listeners_.end(), few.begin());
    } else {
        many = listeners_;
        snapshot = many.data();
    }
    destroyed_ = &destroyed;
    for (size_t i = 0; i < count; ++i) {
        const Entry& e = snapshot[i];
        const bool stillThere =
            std::any_of(listeners_.begin(), listeners_.end(), [&e](const Entry& x) { return x.id == e.id; });
        if (!stillThere) continue;
        (*e.fn)();
        if (destroyed) {
            // Gone: tell an enclosing loop on this notifier, which must stop as well.
            if (outer) *outer = true;
            return;
        }
    }
    destroyed_ = outer;
}

int MergedListenable::addListener(Listener listener) {
    const int id = nextId_++;
    std::vector<int> inner;
    for (auto& p : parts_)
        inner.push_back(p ? p->addListener(listener) : 0);
    ids_.emplace_back(id, std::move(inner));
    return id;
}

void MergedListenable::removeListener(int id) {
    auto it = std::find_if(ids_.begin(), ids_.end(), [id](const auto& e) { return e.first == id; });
    if (it == ids_.end()) return;
    for (size_t i = 0; i < parts_.size(); ++i)
        if (parts_[i]) parts_[i]->removeListener(it->second[i]);
    ids_.erase(it);
}

} // namespace kit
