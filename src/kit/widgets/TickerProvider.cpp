/*
 * Hands a ticker on/off setting down the widget tree: build publishes the combined setting in an
 * inherited widget, and of reads back the nearest one.
 */
#include "kit/widgets/TickerProvider.h"

namespace kit {

namespace {

// What TickerMode hands down: its own setting combined with every one above it.
class EffectiveTickerMode : public InheritedWidget {
public:
    EffectiveTickerMode(bool enabled, WidgetRef child)
        : enabled(enabled)
        , child_(std::move(child)) {}
    const bool enabled;
    const WidgetRef& childWidget() const override { return child_; }
    bool updateShouldNotify(const InheritedWidget& old) const override {
        return static_cast<const EffectiveTickerMode&>(old).enabled != enabled;
    }

private:
    WidgetRef child_;
};

} // namespace

WidgetRef TickerMode::build(BuildContext& context) const {
    // A disabled mode skips the lookup above it, since the result is false whatever that says.
    return std::make_shared<const EffectiveTickerMode>(props.enabled && of(context), props.child);
}

bool TickerMode::of(BuildContext& context) {
    const auto* mode = context.dependOnInheritedWidgetOfExactType<EffectiveTickerMode>();
    // With no TickerMode above, tickers run.
    return !mode || mode->enabled;
}

} // namespace kit
