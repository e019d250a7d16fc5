#pragma once

// A short message shown over the page next to its child: on hover after a wait, and on a long press or a tap.

#include "kit/material/Theme.h"
#include "kit/navigation/Overlay.h"

#include "base/Clock.h"

#include <chrono>

namespace kit {

enum class TooltipTriggerMode { manual, longPress, tap };

struct TooltipProps {
    KeyRef key{};
    QString message{};
    std::optional<double> height{};
    std::optional<EdgeInsets> padding{};
    std::optional<EdgeInsets> margin{};
    double verticalOffset = 24;
    bool preferBelow = true;
    std::optional<BoxDecoration> decoration{};
    std::optional<TextStyle> textStyle{};
    std::chrono::milliseconds waitDuration{0};
    std::chrono::milliseconds showDuration{1500};
    TooltipTriggerMode triggerMode = TooltipTriggerMode::longPress;
    WidgetRef child{};
};
class Tooltip : public PropsWidget<StatefulWidget, TooltipProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

class TooltipState : public StateOf<Tooltip> {
public:
    void dispose() override;
    WidgetRef build(BuildContext& context) override;
    bool isShowing() const { return entry_ && entry_->inserted(); }
    // Shows the message now; false when there is no overlay to show it in.
    bool ensureTooltipVisible();
    void hide();

private:
    OverlayEntryRef entry_{};
    base::ScopedTimer showTimer_{};
    base::ScopedTimer hideTimer_{};
    bool pressed_ = false;
};

} // namespace kit
