#include "engine/ComponentStatus.h"

#include "base/Clock.h"

#include <algorithm>

struct ComponentStatusController::State {
    std::vector<std::weak_ptr<Listener>> listeners;
    bool pending = false;

    void prune() {
        std::erase_if(listeners, [](const std::weak_ptr<Listener>& l) { return l.expired(); });
    }
    void deliver() {
        pending = false;
        prune();
        // A listener may subscribe or drop others while it runs: deliver to the ones registered now.
        const auto now = listeners;
        for (const auto& weak : now)
            if (auto l = weak.lock()) (*l)(ComponentStatus::build);
    }
};

// The stream is made by its first listener: most components are never listened to or are built once.
ComponentStatusController::ComponentStatusController() = default;

ComponentStatusController::~ComponentStatusController() = default;

ComponentStatusController::Subscription ComponentStatusController::listen(Listener listener) {
    auto sub = std::make_shared<Listener>(std::move(listener));
    if (!state_) state_ = std::make_shared<State>();
    state_->prune();
    state_->listeners.push_back(sub);
    return sub;
}

void ComponentStatusController::add(ComponentStatus) {
    if (!state_ || state_->pending || !hasListener()) return;
    state_->pending = true;
    std::weak_ptr<State> weak = state_;
    base::currentClock().post([weak] {
        if (auto s = weak.lock()) s->deliver();
    });
}

bool ComponentStatusController::hasListener() const {
    return state_ && std::any_of(state_->listeners.begin(), state_->listeners.end(),
                                 [](const std::weak_ptr<Listener>& l) { return !l.expired(); });
}
