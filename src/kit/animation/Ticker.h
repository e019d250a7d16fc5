#pragma once

#include "kit/scheduler/Scheduler.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class TickerGroup;

using TickerCallback = std::function<void(Duration elapsed)>;

// Calls its callback once per frame while active, with the time elapsed since the first frame after start().
// Destroying the ticker stops it for good.
class Ticker {
public:
    // A ticker made for a group follows the group's muting and ends with it.
    Ticker(Scheduler& scheduler, TickerCallback onTick, TickerGroup* group = nullptr);
    ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    void start();
    void stop();
    bool isActive() const;
    // A muted ticker keeps time but does not call back.
    void setMuted(bool muted);
    bool muted() const;
    // True once its group has ended it: it never starts again.
    bool isDisposed() const;

private:
    friend class TickerGroup;
    struct State;
    std::shared_ptr<State> state_;
};

// The tickers one owner made; the owner mutes them together and ends them all when it goes.
class TickerGroup {
public:
    TickerGroup() = default;
    ~TickerGroup();
    TickerGroup(const TickerGroup&) = delete;
    TickerGroup& operator=(const TickerGroup&) = delete;

    void setMuted(bool muted);
    bool muted() const { return muted_; }
    // Stops every ticker of the group for good.
    void disposeAll();
    bool isDisposed() const { return disposed_; }
    // How many of its tickers are still alive.
    int liveCount() const;

private:
    friend class Ticker;
    void add(const std::shared_ptr<Ticker::State>& state);

    std::vector<std::weak_ptr<Ticker::State>> tickers_{};
    bool muted_ = false;
    bool disposed_ = false;
};

// Makes the tickers that drive animations, e.g. for a controller owned by a widget's state.
class TickerProvider {
public:
    virtual ~TickerProvider() = default;
    virtual std::unique_ptr<Ticker> createTicker(TickerCallback onTick) = 0;
};

} // namespace kit
