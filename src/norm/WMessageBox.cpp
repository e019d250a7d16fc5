/*
 * Shows a dialog over a translucent dark layer and keeps its buttons locked until their seconds
 * run out. The state turns the props into a remaining time per label at start; a one-second timer
 * counts these down, and each tick asks for a rebuild that reads the new values. The timer is
 * stopped once the longest wait is over, or on dispose.
 */
#include "norm/WMessageBox.h"

#include "base/Clock.h"
#include "kit/material/Dialogs.h"
#include "kit/material/Material.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Text.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

class WMessageBoxState : public StateOf<WMessageBox> {
public:
    void initState() override {
        const auto& p = widget().props;
        const std::vector<int> seconds = p.disabledTime.value_or(std::vector<int>(std::size_t(p.action.size()), 0));
        // A list shorter than the labels leaves the rest active.
        for (qsizetype i = 0; i < p.action.size(); ++i) {
            const int s = std::size_t(i) < seconds.size() ? seconds[std::size_t(i)] : 0;
            // Keyed by label, so buttons with equal labels share one count, the last one given.
            disabled_[p.action[i]] = s;
            countdown_ = std::max(countdown_, s);
        }
        // With labels A, B, C and times {3, 0} the counts are 3, 0, 0 and countdown_ is 3, so the
        // timer ticks three times. With no wait at all, no timer is started.
        if (countdown_ > 0)
            timer_ =
                base::currentClock().periodic(std::chrono::seconds(1), [this](const base::TimerHandle&) { tick(); });
    }
    // The timer's callback captures this, so it must not run once the state is gone.
    void dispose() override { timer_.cancel(); }

    WidgetRef build(BuildContext&) override {
        const auto& p = widget().props;
        WidgetList buttons;
        bool focusGiven = false;
        for (const QString& label : p.action) {
            const int left = disabled_[label];
            // Copied into the closure below, which then does not depend on these props staying
            // alive.
            const auto pressed = p.onPressed;
            // The first button that can be pressed takes the focus when the box opens: Enter answers at once.
            const bool first = left < 1 && !std::exchange(focusGiven, true);
            buttons.push_back(make<TextButton>(
                {.autofocus = first,
                 .onPressed = left < 1 ? std::function<void()>([pressed, label] {
                     if (pressed) pressed(label);
                 })
                                       : std::function<void()>(),
                 .child = make<Text>({.data = left < 1 ? label : label + u"("_s + QString::number(left) + u")"_s})}));
        }
        return make<Material>(
            {.type = MaterialType::transparency,
             .child = make<ColoredBox>(
                 {.color = Color(0x61000000),
                  .child =
                      make<Center>({.child = make<AlertDialog>({.title = make<Text>({.data = p.title}),
                                                                .content = make<Text>({.data = p.message}),
                                                                .actions = std::move(buttons),
                                                                .actionsPadding = EdgeInsets::only(0, 0, 0, 10)})})})});
    }

private:
    void tick() {
        setState([this] {
            --countdown_;
            for (auto& [label, left] : disabled_)
                if (left > 0) --left;
        });
        // countdown_ began as the largest count, so at zero no button is still waiting.
        if (countdown_ <= 0) timer_.cancel();
    }

    std::map<QString, int> disabled_{};
    int countdown_ = 0;
    base::ScopedTimer timer_{};
};

} // namespace

std::unique_ptr<State> WMessageBox::createState() const {
    return std::make_unique<WMessageBoxState>();
}
