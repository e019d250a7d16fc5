/*
 * Shows a short message in an overlay entry near its child and takes it down again. Pointer events
 * on the child start or cancel two timers, one to show and one to hide, whose callbacks go through
 * the same show and hide methods that can be called directly. Showing measures the child against
 * the overlay and inserts an entry built from copies of the props and theme of that moment; the
 * layout delegate then picks the side with room. Whether the tip is up is asked of the entry
 * itself, so the entry stays held after its removal until the next show replaces it.
 */
#include "kit/material/Tooltip.h"

#include "kit/material/Menus.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLongPress{500};
// A short grace after the pointer leaves: coming back within it keeps the tip up, because entering
// cancels the hide timer.
constexpr milliseconds kHoverExitDelay{100};

// Centres the tooltip under (or over) its target and keeps it inside the overlay.
class TooltipLayout final : public SingleChildLayoutDelegate {
public:
    TooltipLayout(Rect target, double offset, bool below)
        : target_(target)
        , offset_(offset)
        , below_(below) {}
    BoxConstraints getConstraintsForChild(const BoxConstraints& c) const override { return c.loosen(); }
    Offset getPositionForChild(Size size, Size child) const override {
        const Offset c = target_.center();
        const bool fitsBelow = c.dy + offset_ + child.height <= size.height;
        const bool fitsAbove = c.dy - offset_ - child.height >= 0;
        // The preferred side wins if the tip fits there or fits on neither side. With a target
        // centre at 580, offset 24, tip height 32 and overlay height 600, below would end at 636,
        // so the tip goes above, at 524.
        const bool below = below_ ? (fitsBelow || !fitsAbove) : !(fitsAbove || !fitsBelow);
        const double y = below ? c.dy + offset_ : c.dy - offset_ - child.height;
        // The inner max keeps the upper bound from falling under 0 when the tip is wider than the
        // overlay, since std::clamp needs ordered bounds. A centre at 20 with a tip 100 wide gives
        // -30, which becomes 0.
        const double x = std::clamp(c.dx - child.width / 2, 0.0, std::max(0.0, size.width - child.width));
        return {x, y};
    }
    bool shouldRelayout(const SingleChildLayoutDelegate& o) const override {
        auto* d = dynamic_cast<const TooltipLayout*>(&o);
        return !d || d->target_ != target_ || d->offset_ != offset_ || d->below_ != below_;
    }

private:
    Rect target_{};
    double offset_ = 0;
    bool below_ = true;
};

} // namespace

void TooltipState::dispose() {
    // Both timer callbacks hold this state, and the entry lives in the overlay rather than in this
    // subtree, so all three are ended here.
    showTimer_.cancel();
    hideTimer_.cancel();
    if (entry_) entry_->remove();
}

bool TooltipState::ensureTooltipVisible() {
    showTimer_.cancel();
    hideTimer_.cancel();
    if (isShowing()) return true;
    OverlayState* overlay = Overlay::maybeOf(context());
    if (!overlay || widget().props.message.isEmpty()) return false;
    const Rect box = globalBoxOf(context());
    const Rect origin = globalBoxOf(overlay->context());
    // The layout works in the overlay's coordinates: a child at (300, 200) in an overlay that
    // starts at (100, 50) gets a target at (200, 150).
    const Rect target = box.shift(-origin.topLeft());
    const ThemeData theme = Theme::of(context());
    const Tooltip::Props p = widget().props;
    // Everything is captured by value, so a tip that is up keeps the message, look and position it
    // was shown with.
    entry_ = OverlayEntry::create({.builder = [p, target, theme](BuildContext&) {
        const bool desktop = theme.platform == TargetPlatform::linux || theme.platform == TargetPlatform::windows ||
                             theme.platform == TargetPlatform::macOS;
        const BoxDecoration look =
            p.decoration.value_or(BoxDecoration{.color = Color(0xE6616161), .borderRadius = BorderRadius::circular(4)});
        const TextStyle style =
            theme.textTheme.bodyMedium.merge(TextStyle{.color = Colors::white, .fontSize = desktop ? 12.0 : 14.0})
                .merge(p.textStyle);
        WidgetRef tip = make<Container>({
            .constraints = BoxConstraints{0, kInfinity, p.height.value_or(desktop ? 24.0 : 32.0), kInfinity},
            .margin = p.margin,
            .padding = p.padding.value_or(desktop ? EdgeInsets::symmetric(8, 4) : EdgeInsets::symmetric(16, 4)),
            .decoration = Decoration{look},
            // Centred in the tip's height, without growing to the room the overlay leaves.
            .child = make<Center>(
                {.widthFactor = 1.0, .heightFactor = 1.0, .child = make<Text>({.data = p.message, .style = style})}),
        });
        // The tip takes no pointer events, so lying over the page it does not get in the way of
        // what is under it.
        return make<IgnorePointer>(
            {.child = make<CustomSingleChildLayout>(
                 {.delegate = std::make_shared<TooltipLayout>(target, p.verticalOffset, p.preferBelow),
                  .child = tip})});
    }});
    overlay->insert(entry_);
    return true;
}

void TooltipState::hide() {
    showTimer_.cancel();
    hideTimer_.cancel();
    if (entry_) entry_->remove();
}

WidgetRef TooltipState::build(BuildContext&) {
    const auto& p = widget().props;
    auto hideLater = [this](milliseconds after) {
        hideTimer_ = base::currentClock().singleShot(after, [this] {
            if (mounted()) hide();
        });
    };
    Listener::Props touch{.behavior = HitTestBehavior::translucent};
    if (p.triggerMode == TooltipTriggerMode::longPress) {
        touch.onPointerDown = [this](const PointerEvent& e) {
            if (e.kind == PointerDeviceKind::mouse) return;
            showTimer_ = base::currentClock().singleShot(kLongPress, [this] {
                if (mounted()) ensureTooltipVisible();
            });
        };
    } else if (p.triggerMode == TooltipTriggerMode::tap) {
        touch.onPointerDown = [this](const PointerEvent&) { pressed_ = true; };
    }
    // A mouse press on the child takes the tip away at once, so that it never covers what the press opens (a
    // menu below the child).
    touch.onPointerDown = [this, down = std::move(touch.onPointerDown)](const PointerEvent& e) {
        // This runs before the trigger's own handler because hide cancels both timers; the other
        // way round it would drop what that handler had just started. In manual mode there is no
        // such handler.
        if (e.kind == PointerDeviceKind::mouse) hide();
        if (down) down(e);
    };
    touch.onPointerUp = [this, hideLater](const PointerEvent&) {
        // Only the tap mode sets this flag, so in the other modes a release never opens the tip.
        const bool tapped = pressed_;
        pressed_ = false;
        // A finger lifted before the 500 ms are over ends the pending long press.
        showTimer_.cancel();
        if (tapped) ensureTooltipVisible();
        if (isShowing()) hideLater(widget().props.showDuration);
    };
    touch.onPointerCancel = [this](const PointerEvent&) {
        pressed_ = false;
        showTimer_.cancel();
    };
    touch.child = p.child ? p.child : SizedBox::shrink();
    return make<MouseRegion>({
        .onEnter =
            [this](const PointerEvent&) {
                hideTimer_.cancel();
                showTimer_ = base::currentClock().singleShot(widget().props.waitDuration, [this] {
                    if (mounted()) ensureTooltipVisible();
                });
            },
        .onExit =
            [this, hideLater](const PointerEvent&) {
                showTimer_.cancel();
                if (isShowing()) hideLater(kHoverExitDelay);
            },
        .opaque = false,
        .child = make<Listener>(std::move(touch)),
    });
}

std::unique_ptr<State> Tooltip::createState() const {
    return std::make_unique<TooltipState>();
}

} // namespace kit
