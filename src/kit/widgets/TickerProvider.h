#pragma once

#include "kit/animation/Ticker.h"
#include "kit/widgets/Framework.h"

#include <stdexcept>

namespace kit {

// Turns the tickers below it off (`enabled` false) or leaves them as the tickers above are: a muted ticker keeps
// time but runs no callbacks, so offstage animations cost nothing.
struct TickerModeProps {
    KeyRef key{};
    bool enabled = true;
    WidgetRef child{};
};
class TickerMode : public PropsWidget<StatelessWidget, TickerModeProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
    // False when any TickerMode above `context` is disabled; the caller hears of changes.
    static bool of(BuildContext& context);
};

// A state that makes the tickers of its animation controllers: they follow the TickerMode above it and end for good
// when the state is disposed, so a controller its owner forgot to dispose never ticks into a dead state.
// With `single`, it makes at most one live ticker. Subclasses that override didChangeDependencies or dispose call
// these too.
template <class W, bool single> class TickerProviderStateBase : public StateOf<W>, public TickerProvider {
public:
    std::unique_ptr<Ticker> createTicker(TickerCallback onTick) override {
        if (single && tickers_.liveCount() > 0)
            throw std::logic_error("a single ticker provider made a second live ticker");
        Scheduler* scheduler = this->context().scheduler();
        if (!scheduler) throw std::logic_error("a ticker provider outside a view has no scheduler");
        return std::make_unique<Ticker>(*scheduler, std::move(onTick), &tickers_);
    }
    void didChangeDependencies() override { tickers_.setMuted(!TickerMode::of(this->context())); }
    void dispose() override { tickers_.disposeAll(); }

protected:
    const TickerGroup& tickers() const { return tickers_; }

private:
    TickerGroup tickers_{};
};

template <class W> using SingleTickerProviderStateMixin = TickerProviderStateBase<W, true>;
template <class W> using TickerProviderStateMixin = TickerProviderStateBase<W, false>;

} // namespace kit
