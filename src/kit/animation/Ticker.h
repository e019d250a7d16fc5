#pragma once

#include "kit/scheduler/Scheduler.h"

#include <functional>
#include <memory>

namespace kit {

using TickerCallback = std::function<void(Duration elapsed)>;

// Calls its callback once per frame while active, with the time elapsed since the first frame after start().
// Destroying the ticker stops it for good.
class Ticker {
public:
    Ticker(Scheduler& scheduler, TickerCallback onTick);
    ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    void start();
    void stop();
    bool isActive() const;
    // A muted ticker keeps time but does not call back.
    void setMuted(bool muted);
    bool muted() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kit
