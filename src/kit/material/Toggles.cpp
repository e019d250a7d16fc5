/*
 * Draws checkboxes, switches and radio buttons and turns taps into change reports. Each control
 * resolves its colours from its own settings first and the theme second, captures them in a paint
 * function, and hands that to buildToggleable, which adds the ink, the tap and the semantics. A
 * missing callback is what makes a checkbox or switch disabled. The controls don't change their
 * own value: they report the wanted one, and the owner rebuilds them with it. Only the switch
 * keeps state, an animated thumb position that drags move too.
 */
#include "kit/material/Toggles.h"

#include "kit/animation/AnimationController.h"
#include "kit/animation/Tween.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/SemanticsWidgets.h"

namespace kit {

// Side of the square that checkboxes and radios occupy, and the height of a switch. The marks are
// painted at a fixed size around the centre, so this changes the room around them and not their
// look.
double toggleExtent(MaterialTapTargetSize size) {
    return size == MaterialTapTargetSize::padded ? 48 : 40;
}

// Takes the props by value so that the semantics and the paint function can be moved out. Whether
// the control is enabled follows from `onTap` alone and overwrites any `enabled` the caller put in
// the semantics.
WidgetRef buildToggleable(ToggleableProps p) {
    const bool enabled = bool(p.onTap);
    SemanticsProperties semantics = std::move(p.semantics);
    semantics.enabled = enabled;
    WidgetRef control = make<InkResponse>({
        .radius = p.splashRadius,
        .focusColor = p.focusColor,
        .hoverColor = p.hoverColor,
        .highlightColor = Colors::transparent,
        .splashColor = p.overlayColor,
        .autofocus = p.autofocus,
        .onTap = enabled ? p.onTap : std::function<void()>{},
        .child = make<CustomPaint>({.size = p.size, .painter = std::make_shared<FunctionPainter>(std::move(p.paint))}),
    });
    return make<MergeSemantics>({.child = make<Semantics>({.properties = std::move(semantics), .child = control})});
}

// The value a tap asks for. With tristate the cycle is false, true, null, false; without it, false
// and true alternate. Null leads to false in both cases. Note that `!value` tests for null, not
// for false.
std::optional<bool> Checkbox::next(std::optional<bool> value, bool tristate) {
    if (!value) return false;
    if (*value) return tristate ? std::nullopt : std::optional<bool>(false);
    return true;
}

WidgetRef Checkbox::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    const bool enabled = bool(props.onChanged);
    const std::optional<bool> value = props.value;
    const Color active = enabled ? props.activeColor.value_or(theme.toggleableActiveColor) : theme.disabledColor;
    // A given side keeps its colour when the checkbox is disabled; only the theme's border colours
    // change with `enabled`.
    const Color border = props.side ? props.side->color : (enabled ? theme.unselectedWidgetColor : theme.disabledColor);
    const double borderWidth = props.side ? props.side->width : 2;
    const Color check = props.checkColor.value_or(Colors::white);
    const BorderRadius radius = props.borderRadius.value_or(BorderRadius::circular(1));
    const double extent = toggleExtent(props.materialTapTargetSize.value_or(theme.materialTapTargetSize));

    // Captures by value, because painting happens after build has returned and its locals are
    // gone.
    auto paint = [=](Canvas& canvas, Size size) {
        const Rect box = Rect::fromCenter(size.center(), kWidth, kWidth);
        if (value == std::optional<bool>(false)) {
            // A stroke is centred on its outline, so the box shrinks by half the width to keep the
            // border inside it: a width of 2 deflates by 1, and the outer edge meets the edge of
            // the filled box.
            const Rect inner = box.deflate(borderWidth / 2);
            canvas.drawRRect(radius.toRRect(inner),
                             Paint{.color = border, .style = PaintingStyle::stroke, .strokeWidth = borderWidth});
            return;
        }
        // True and null share the filled box; they differ in the mark on it, a tick or a dash.
        canvas.drawRRect(radius.toRRect(box), Paint{.color = active});
        const Paint stroke{.color = check, .style = PaintingStyle::stroke, .strokeWidth = 2};
        if (!value) {
            canvas.drawLine({box.left + 4, box.center().dy}, {box.right - 4, box.center().dy}, stroke);
            return;
        }
        // The tick's points are fractions of kWidth, so it scales with the box; the dash above has
        // fixed insets of 4.
        Path mark;
        mark.moveTo(box.left + kWidth * 0.15, box.top + kWidth * 0.45);
        mark.lineTo(box.left + kWidth * 0.4, box.top + kWidth * 0.7);
        mark.lineTo(box.left + kWidth * 0.85, box.top + kWidth * 0.25);
        canvas.drawPath(mark, stroke);
    };
    std::function<void()> tap{};
    // The copied props keep the callback and the value of this build together, whatever happens to
    // the widget. Two taps before a rebuild therefore report the same value.
    if (enabled) tap = [p = props] { p.onChanged(next(p.value, p.tristate)); };
    // Semantics has no third state here: null is given as not checked.
    return buildToggleable({
        .size = Size::square(extent),
        .splashRadius = props.splashRadius.value_or(20),
        .focusColor = props.focusColor,
        .hoverColor = props.hoverColor,
        .overlayColor = props.overlayColor.value_or(active.withAlpha(0x1F)),
        .mouseCursor = props.mouseCursor,
        .autofocus = props.autofocus,
        .onTap = std::move(tap),
        .paint = std::move(paint),
        .semantics = {.checked = value.value_or(false)},
    });
}

namespace {

// The thumb, 20 across, is larger than the track is high, so it sticks out by 3 above and below
// and by 3 at either end. A width of 59 leaves 13 on each side of the track.
constexpr double kTrackWidth = 33, kTrackHeight = 14, kThumbRadius = 10, kSwitchWidth = 59;

// Keeps the thumb position, 0 for off and 1 for on. The widget's value stays the owner's; the
// position follows it, except during a drag, when it follows the finger.
class SwitchState : public StateOf<Switch> {
public:
    void initState() override {
        // Starts at the end that matches the value, so a switch that is first shown on doesn't
        // slide there.
        position_ = AnimationController::create(*context().scheduler(), {.duration = std::chrono::milliseconds(200),
                                                                         .value = widget().props.value ? 1.0 : 0.0});
        // The paint function captures the position as a plain number, so every change of it needs
        // a rebuild to show.
        position_->addListener([this] { setState(); });
    }
    void didUpdateWidget(const StatefulWidget& oldWidget) override {
        // During a drag a new value must not pull the thumb from the finger. A rebuild with the
        // same value leaves the animation alone.
        if (dragging_ || static_cast<const Switch&>(oldWidget).props.value == widget().props.value) return;
        if (widget().props.value)
            position_->forward();
        else
            position_->reverse();
    }
    void dispose() override { position_->dispose(); }

    WidgetRef build(BuildContext& context) override {
        const ThemeData& theme = Theme::of(context);
        const auto& p = widget().props;
        const bool enabled = bool(p.onChanged);
        const SwitchThemeData& st = theme.switchTheme;
        const Color activeThumb =
            enabled ? p.activeColor.value_or(st.thumbColor.value_or(theme.toggleableActiveColor)) : Color(0xFFBDBDBD);
        // An unset track colour is derived from the thumb's at about half opacity, so activeThumb
        // has to be resolved first.
        const Color activeTrack = enabled
                                      ? p.activeTrackColor.value_or(st.trackColor.value_or(activeThumb.withAlpha(0x80)))
                                      : Color(0x1F000000);
        const Color inactiveThumb =
            enabled ? p.inactiveThumbColor.value_or(st.inactiveThumbColor.value_or(Color(0xFFFAFAFA)))
                    : Color(0xFFBDBDBD);
        const Color inactiveTrack =
            enabled ? p.inactiveTrackColor.value_or(st.inactiveTrackColor.value_or(Color(0x52000000)))
                    : Color(0x1F000000);
        // The curve shapes only what is drawn; drag updates and the halfway test work on the raw
        // position.
        const double t = Curves::easeIn->transform(position_->value());
        const double extent = toggleExtent(p.materialTapTargetSize.value_or(theme.materialTapTargetSize));

        auto paint = [=](Canvas& canvas, Size size) {
            const Offset c = size.center();
            const Rect track = Rect::fromCenter(c, kTrackWidth, kTrackHeight);
            canvas.drawRRect(RRect::fromRectAndRadius(track, Radius::circular(kTrackHeight / 2)),
                             Paint{.color = lerpValue(inactiveTrack, activeTrack, t)});
            // The thumb's centre runs between the centres of the track's round ends: 33 - 14 = 19
            // of travel, from 7 to 26 from the left edge.
            const double travel = kTrackWidth - kTrackHeight;
            const Offset thumb{track.left + kTrackHeight / 2 + travel * t, c.dy};
            Path circle;
            circle.addOval(Rect::fromCircle(thumb, kThumbRadius));
            canvas.drawShadow(circle, Colors::black, 1, false);
            canvas.drawCircle(thumb, kThumbRadius, Paint{.color = lerpValue(inactiveThumb, activeThumb, t)});
        };
        std::function<void()> tap{};
        // Reads the widget at tap time, so it negates the current value. The thumb doesn't move
        // here; didUpdateWidget starts it once the owner passes the new value.
        if (enabled) tap = [this] { widget().props.onChanged(!widget().props.value); };
        WidgetRef control = buildToggleable({
            .size = Size{kSwitchWidth, extent},
            .splashRadius = p.splashRadius.value_or(20),
            .focusColor = p.focusColor,
            .hoverColor = p.hoverColor,
            .overlayColor = (p.value ? activeThumb : Colors::black).withAlpha(0x1F),
            .mouseCursor = p.mouseCursor,
            .autofocus = p.autofocus,
            .onTap = std::move(tap),
            .paint = std::move(paint),
            .semantics = {.toggled = p.value},
        });
        if (!enabled) return control;
        return make<GestureDetector>({
            .onHorizontalDragStart =
                [this](const DragStartDetails&) {
                    dragging_ = true;
                    moved_ = false;
                },
            .onHorizontalDragUpdate =
                [this](const DragUpdateDetails& d) {
                    // Stays true once the finger has moved, even if it comes back to where it
                    // began.
                    moved_ = moved_ || d.primaryDelta != 0;
                    // Scales pixels to the 0 to 1 range: 9.5 pixels to the right add 9.5 / 19 =
                    // 0.5.
                    position_->setValue(position_->value() + d.primaryDelta / (kTrackWidth - kTrackHeight));
                },
            .onHorizontalDragEnd =
                [this](const DragEndDetails&) {
                    // Cleared before onChanged is called, or didUpdateWidget would ignore a value
                    // that comes back while it runs.
                    dragging_ = false;
                    // A press that never moved is the tap's to handle.
                    if (!moved_) return;
                    // Settles at the nearer end, with the exact middle counting as on.
                    const bool on = position_->value() >= 0.5;
                    if (on)
                        position_->forward();
                    else
                        position_->reverse();
                    // A drag that ends on the side it started from settles without a report.
                    if (on != widget().props.value) widget().props.onChanged(on);
                },
            .child = control,
        });
    }

private:
    std::shared_ptr<AnimationController> position_{};
    bool dragging_ = false;
    bool moved_ = false;
};

} // namespace

std::unique_ptr<State> Switch::createState() const {
    return std::make_unique<SwitchState>();
}

// `enabled` picks the colours only; tapping and semantics depend on `onTap`, so callers must keep
// the two in agreement.
WidgetRef buildRadio(BuildContext& context, bool selected, bool enabled, const RadioLook& look,
                     std::function<void()> onTap) {
    const ThemeData& theme = Theme::of(context);
    const Color active = enabled ? look.activeColor.value_or(theme.toggleableActiveColor) : theme.disabledColor;
    const Color idle = enabled ? theme.unselectedWidgetColor : theme.disabledColor;
    const Color color = selected ? active : idle;
    const double extent = toggleExtent(look.materialTapTargetSize.value_or(theme.materialTapTargetSize));
    return buildToggleable({
        .size = Size::square(extent),
        .splashRadius = look.splashRadius.value_or(20),
        .focusColor = look.focusColor,
        .hoverColor = look.hoverColor,
        .overlayColor = look.overlayColor.value_or(active.withAlpha(0x1F)),
        .mouseCursor = look.mouseCursor,
        .autofocus = look.autofocus,
        .onTap = std::move(onTap),
        .paint =
            [color, selected](Canvas& canvas, Size size) {
                const Offset c = size.center();
                // The ring covers radii 6 to 8, which leaves a gap of 1.5 around the dot of radius
                // 4.5.
                canvas.drawCircle(c, 7, Paint{.color = color, .style = PaintingStyle::stroke, .strokeWidth = 2});
                if (selected) canvas.drawCircle(c, 4.5, Paint{.color = color});
            },
        .semantics = {.checked = selected},
    });
}

} // namespace kit
