#pragma once
// The status stream that drives a component's view. Delivery is asynchronous and coalesced: any number of pushes
// in one turn of the event loop reach each listener once, after the current synchronous work.
#include <functional>
#include <memory>
#include <vector>

enum class ComponentStatus { build };

class ComponentStatusController {
public:
    using Listener = std::function<void(ComponentStatus)>;
    // Keeps the listener registered for as long as it is held.
    using Subscription = std::shared_ptr<Listener>;

    ComponentStatusController();
    ComponentStatusController(const ComponentStatusController&) = delete;
    ComponentStatusController& operator=(const ComponentStatusController&) = delete;
    ~ComponentStatusController();

    [[nodiscard]] Subscription listen(Listener listener);
    // Dropped when nobody listens: the next view starts from the current properties anyway.
    void add(ComponentStatus status);
    bool hasListener() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
