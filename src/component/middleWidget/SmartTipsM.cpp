/*
 * Draws a help icon or a given child and opens an arrow bubble from it by tap, key or pointer. A
 * trigger runs show(), which marks the bubble as open, highlights the icon and returns the
 * operation that closes it; the pointer's exit calls the stored operation if there is one. The
 * bubble's close callback and the timer can run after the view is gone, so they reach the common
 * state through weak pointers and find no rebuild function once dispose() has run.
 */
#include "component/middleWidget/SmartTipsM.h"

#include "base/Clock.h"
#include "engine/view/Bubble.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/Text.h"

namespace {

constexpr char32_t kHelpOutlineGlyph = 0xE8FD;
const kit::Color kIdleGrey(0x8A000000);
const kit::Color kOpenBlue(0xFF2196F3);

struct SmartTipsShared {
    // Either 0 or 1: show() refuses to open while it is not 0, and closing never takes it below 0.
    int open = 0;
    bool highlighted = false;
    std::function<void()> cancel;
    // Empty once the view is gone.
    std::function<void()> rebuild;
    base::ScopedTimer greyAgain;
};

class SmartTipsState final : public kit::StateOf<SmartTipsM> {
public:
    void initState() override {
        shared_->rebuild = [this] {
            if (mounted()) setState();
        };
    }
    void dispose() override {
        // The function captures `this`, so it has to be emptied before the state goes; the shared
        // block itself may be held longer by a callback.
        shared_->rebuild = nullptr;
        shared_->greyAgain = {};
    }

    kit::WidgetRef build(kit::BuildContext& context) override {
        const auto& p = widget().props;
        kit::WidgetRef shown = p.child ? p.child : SmartTipsM::helpIcon(shared_->highlighted ? kOpenBlue : kIdleGrey);
        // Kept as a pointer because the trigger fires after build() has returned.
        kit::BuildContext* ctx = &context;
        auto trigger = [this, ctx] { shared_->cancel = show(*ctx); };
        // The keyboard opens the tip with Enter or Space whether a tap or the cursor opens it for the mouse.
        if (p.tapShow == true)
            shown = kit::make<kit::TapTarget>({.onActivate = trigger, .child = shown});
        else if (p.cursorEntersShow == true)
            shown = kit::make<kit::TapFocus>({.onActivate = trigger, .child = shown});
        // Comparing with true makes an unset option count as off. With both options on, the tap
        // target sits inside the mouse region, and either way in leads to the same trigger.
        if (p.cursorEntersShow == true)
            shown = kit::make<kit::MouseRegion>({.onEnter = [trigger](const kit::PointerEvent&) { trigger(); },
                                                 .onExit =
                                                     [s = shared_](const kit::PointerEvent&) {
                                                         if (s->cancel) s->cancel();
                                                     },
                                                 .opaque = true,
                                                 .child = shown});
        return shown;
    }

private:
    // One bubble at a time: a trigger while one is open yields no close operation.
    std::function<void()> show(kit::BuildContext& context) {
        const auto& p = widget().props;
        if (shared_->open != 0) return {};
        ++shared_->open;
        // A child from the caller takes no colour from here, so the highlight, its rebuild and the
        // later return to grey are skipped for it.
        const bool recolours = !p.child;
        if (recolours) {
            shared_->highlighted = true;
            shared_->rebuild();
        }
        if (p.onShowStateChange) p.onShowStateChange(true);
        // Content and text are copied out, so the bubble's builder does not depend on the widget's
        // props.
        kit::WidgetRef content = p.showChild;
        const QString text = p.text.value_or(QString());
        std::weak_ptr<SmartTipsShared> weak = shared_;
        return Bubble::showArrowBubble(
            [content, text](const Bubble::CloseFunc&) {
                return content ? content : kit::make<kit::Text>({.data = text});
            },
            context,
            {.backgroundColor = p.backgroundColor.value_or(kit::Color(0xFFD4EAF4)),
             .enableSafeArea = false,
             .horizontalOffset = p.horizontalOffset.value_or(0),
             .verticalOffset = p.verticalOffset.value_or(0),
             .onClose =
                 [weak, recolours, changed = p.onShowStateChange] {
                     if (auto s = weak.lock()) {
                         if (s->open > 0) --s->open;
                         // The icon turns grey a millisecond later and not at once. If another
                         // bubble opens within that time, `open` is 1 again and the timer leaves
                         // the highlight alone, so the icon does not flicker.
                         if (recolours)
                             s->greyAgain = base::currentClock().singleShot(std::chrono::milliseconds(1), [weak] {
                                 auto again = weak.lock();
                                 if (!again || again->open > 0) return;
                                 again->highlighted = false;
                                 if (again->rebuild) again->rebuild();
                             });
                     }
                     // Outside the weak-pointer test, so the caller hears of the closing even when
                     // the view's state no longer exists.
                     if (changed) changed(false);
                 },
             .preferDirection = p.showDirection});
    }

    std::shared_ptr<SmartTipsShared> shared_ = std::make_shared<SmartTipsShared>();
};

} // namespace

std::unique_ptr<kit::State> SmartTipsM::createState() const {
    return std::make_unique<SmartTipsState>();
}

kit::WidgetRef SmartTipsM::helpIcon(kit::Color color) {
    return kit::make<kit::Icon>({.icon = kit::IconData::material(kHelpOutlineGlyph), .size = 18, .color = color});
}
