/*
 * Assembles the look of material buttons from layers of style and builds their widget trees. The
 * kind's default style lies at the bottom, the theme's style for that kind goes over it and the
 * caller's over both. The button state then resolves the result against its pressed, hovered and
 * focused flags, which the ink well reports back, and a changed flag rebuilds the button. The
 * floating button takes the same route by turning its props into a caller style, while the icon
 * button builds its own ink reaction and shares just the semantics wrapper.
 */
#include "kit/material/Buttons.h"

#include "kit/material/Tooltip.h"
#include "kit/widgets/SemanticsWidgets.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

// Tests whether a property is set at all, not what it would return, so a property from the first
// style hides the second's for every state.
template <class T>
MaterialStateProperty<T> orElse(const MaterialStateProperty<T>& a, const MaterialStateProperty<T>& b) {
    return a ? a : b;
}
template <class T> std::optional<T> orElse(const std::optional<T>& a, const std::optional<T>& b) {
    return a ? a : b;
}

// Picks a colour by state: disabled, then pressed, hovered and focused, then the plain one.
MaterialStateProperty<Color> byState(Color normal, std::optional<Color> disabled, std::optional<Color> pressed = {},
                                     std::optional<Color> hovered = {}, std::optional<Color> focused = {}) {
    // The colours are captured by value because the property is called after the arguments are
    // gone. A pressed, hovered or focused state without its own colour falls through to the next
    // test: pressed and hovered with a hover colour alone gives the hover colour.
    return [=](const MaterialStates& s) {
        if (s.disabled) return disabled.value_or(normal);
        if (s.pressed && pressed) return *pressed;
        if (s.hovered && hovered) return *hovered;
        if (s.focused && focused) return *focused;
        return normal;
    };
}

MaterialStateProperty<double> elevations(double normal, double disabled, double pressed, double hovered,
                                         double focused) {
    return [=](const MaterialStates& s) {
        if (s.disabled) return disabled;
        if (s.pressed) return pressed;
        if (s.hovered) return hovered;
        if (s.focused) return focused;
        return normal;
    };
}

} // namespace

ButtonStyle ButtonStyle::merge(const ButtonStyle& f) const {
    // This style wins wherever it has a value. A field is taken whole, so a text style that sets
    // just a letter spacing replaces the fallback's text style with all its other attributes.
    return {
        .backgroundColor = orElse(backgroundColor, f.backgroundColor),
        .foregroundColor = orElse(foregroundColor, f.foregroundColor),
        .overlayColor = orElse(overlayColor, f.overlayColor),
        .shadowColor = orElse(shadowColor, f.shadowColor),
        .elevation = orElse(elevation, f.elevation),
        .textStyle = orElse(textStyle, f.textStyle),
        .padding = orElse(padding, f.padding),
        .minimumSize = orElse(minimumSize, f.minimumSize),
        .side = orElse(side, f.side),
        .shape = orElse(shape, f.shape),
        .alignment = orElse(alignment, f.alignment),
        .tapTargetSize = orElse(tapTargetSize, f.tapTargetSize),
        .mouseCursor = orElse(mouseCursor, f.mouseCursor),
    };
}

ButtonStyle ButtonLook::toStyle() const {
    ButtonStyle s{.textStyle = textStyle,
                  .padding = padding,
                  .minimumSize = minimumSize,
                  .side = side,
                  .shape = shape,
                  .alignment = alignment,
                  .tapTargetSize = tapTargetSize,
                  .mouseCursor = mouseCursor};
    // One colour of the pair is enough to create the property. As merge takes a property whole,
    // the kind's default then shows in no state, and a missing plain colour becomes transparent
    // here, or black for the foreground below.
    if (backgroundColor || disabledBackgroundColor)
        s.backgroundColor = byState(backgroundColor.value_or(Colors::transparent), disabledBackgroundColor);
    if (foregroundColor || disabledForegroundColor)
        s.foregroundColor = byState(foregroundColor.value_or(Colors::black), disabledForegroundColor);
    if (highlightColor || splashColor || hoverColor || focusColor)
        s.overlayColor = byState(Colors::transparent, Colors::transparent, splashColor ? splashColor : highlightColor,
                                 hoverColor, focusColor);
    if (shadowColor) s.shadowColor = allStates(*shadowColor);
    // Any one elevation creates the property, and the states left out take the base, or 0 without
    // one: a look with just a hover elevation of 8 rises from 0 to 8 under the pointer.
    if (elevation || focusElevation || hoverElevation || highlightElevation || disabledElevation) {
        const double e = elevation.value_or(0);
        s.elevation = elevations(e, disabledElevation.value_or(e), highlightElevation.value_or(e),
                                 hoverElevation.value_or(e), focusElevation.value_or(e));
    }
    return s;
}

// Has to fill the fields that ButtonState::build reads without a check; the side may stay unset,
// as build tests for it. Padding and the background, foreground, overlay and elevation properties
// come from the switch, so a new kind needs a case that sets all five.
ButtonStyle ButtonStyleButton::defaultStyleOf(ButtonKind kind, const ThemeData& theme) {
    const ColorScheme& cs = theme.colorScheme;
    const Color disabledFg = cs.onSurface.withOpacity(0.38);
    ButtonStyle s{
        .shadowColor = allStates(theme.shadowColor),
        .textStyle = theme.textTheme.labelLarge,
        .minimumSize = Size{64, 36},
        .shape = ShapeBorder::rounded(BorderRadius::circular(4)),
        .alignment = Alignment::center(),
        .tapTargetSize = theme.materialTapTargetSize,
        .mouseCursor = MouseCursor::system(Qt::PointingHandCursor),
    };
    switch (kind) {
    case ButtonKind::elevated:
        s.backgroundColor = byState(cs.primary, cs.onSurface.withOpacity(0.12));
        s.foregroundColor = byState(cs.onPrimary, disabledFg);
        s.overlayColor = byState(Colors::transparent, Colors::transparent, cs.onPrimary.withOpacity(0.24),
                                 cs.onPrimary.withOpacity(0.08), cs.onPrimary.withOpacity(0.24));
        s.elevation = elevations(2, 0, 8, 4, 4);
        s.padding = EdgeInsets::symmetric(16, 0);
        break;
    case ButtonKind::text:
    case ButtonKind::outlined:
        s.backgroundColor = allStates(Colors::transparent);
        s.foregroundColor = byState(cs.primary, disabledFg);
        s.overlayColor = byState(Colors::transparent, Colors::transparent, cs.primary.withOpacity(0.12),
                                 cs.primary.withOpacity(0.04), cs.primary.withOpacity(0.12));
        s.elevation = allStates(0.0);
        s.padding = kind == ButtonKind::text ? EdgeInsets::all(8) : EdgeInsets::symmetric(16, 0);
        if (kind == ButtonKind::outlined) s.side = BorderSide{cs.onSurface.withOpacity(0.12), 1};
        break;
    case ButtonKind::floating:
        s.backgroundColor = allStates(cs.secondary);
        s.foregroundColor = allStates(cs.onSecondary);
        s.overlayColor = byState(Colors::transparent, Colors::transparent, cs.onSecondary.withOpacity(0.24),
                                 cs.onSecondary.withOpacity(0.08), cs.onSecondary.withOpacity(0.24));
        s.elevation = elevations(6, 6, 12, 8, 6);
        s.padding = EdgeInsets::zero();
        s.minimumSize = Size{56, 56};
        s.shape = ShapeBorder::circle();
        s.textStyle = theme.textTheme.labelLarge.merge(TextStyle{.letterSpacing = 1.2});
        // Keeps build from adding a tap-target wrapper, which it would otherwise do under a padded
        // theme for a mini button, whose minimum height of 40 is below 48.
        s.tapTargetSize = MaterialTapTargetSize::shrinkWrap;
        break;
    }
    return s;
}

namespace {

// A button as assistive technology sees it: one node, its content read as its label, pressed by a tap action.
WidgetRef buttonSemantics(WidgetRef button, bool enabled, std::function<void()> onTap,
                          std::function<void()> onLongPress, std::optional<QString> label = {}) {
    return make<MergeSemantics>({.child = make<Semantics>({.properties = {.label = std::move(label),
                                                                          .button = true,
                                                                          .enabled = enabled,
                                                                          .onTap = std::move(onTap),
                                                                          .onLongPress = std::move(onLongPress)},
                                                           .child = std::move(button)})});
}

// The theme's style for buttons of a kind, if it sets one.
const ButtonStyle* themeStyleOf(ButtonKind kind, const ThemeData& theme) {
    switch (kind) {
    case ButtonKind::elevated:
        return theme.elevatedButtonTheme.style.get();
    case ButtonKind::text:
        return theme.textButtonTheme.style.get();
    case ButtonKind::outlined:
        return theme.outlinedButtonTheme.style.get();
    case ButtonKind::floating:
        return nullptr;
    }
    return nullptr;
}

// Grows a button to the tap-target size without loosening its constraints (a button told to fill a width keeps
// filling it), centres it, and sends taps that land in the margin to the button's centre.
class RenderButtonTapTarget : public RenderShiftedBox {
public:
    Size minSize{0, 48};

    void performLayout() override {
        if (!child_) {
            setSize(constraints_.constrain(minSize));
            return;
        }
        // The child gets the parent's constraints unchanged; the box is then sized from the child,
        // and the child centred last, once both sizes are known. Under loose constraints a button
        // of 100 by 36 gives a box of 100 by 48, with 6 pixels above and below.
        child_->layout(constraints_, true);
        setSize(grown(child_->size()));
        alignChild(Alignment::center());
    }

protected:
    Size computeDryLayout(const BoxConstraints& c) override {
        // Must agree with performLayout, but has to use the constraints it is handed, since
        // constraints_ belongs to the last real layout. Hence grownBy and not grown.
        return child_ ? c.constrain(grownBy(child_->getDryLayout(c))) : c.constrain(minSize);
    }
    double computeMinIntrinsicWidth(double h) override {
        return std::max(child_ ? child_->getMinIntrinsicWidth(h) : 0.0, minSize.width);
    }
    double computeMaxIntrinsicWidth(double h) override {
        return std::max(child_ ? child_->getMaxIntrinsicWidth(h) : 0.0, minSize.width);
    }
    double computeMinIntrinsicHeight(double w) override {
        return std::max(child_ ? child_->getMinIntrinsicHeight(w) : 0.0, minSize.height);
    }
    double computeMaxIntrinsicHeight(double w) override {
        return std::max(child_ ? child_->getMaxIntrinsicHeight(w) : 0.0, minSize.height);
    }
    bool hitTestChildren(HitTestResult& result, Offset position) override {
        // The child's own area comes first. A miss is tried again at the child's centre, in the
        // child's own coordinates and so without its offset: (50, 18) for a child of 100 by 36.
        if (RenderShiftedBox::hitTestChildren(result, position)) return true;
        if (!child_) return false;
        const Offset centre{child_->size().width / 2, child_->size().height / 2};
        return child_->hitTest(result, centre);
    }

private:
    Size grownBy(Size s) const { return {std::max(s.width, minSize.width), std::max(s.height, minSize.height)}; }
    // The constraints are applied last and win over the minimum: with a maximum height of 40 the
    // box is 40 high, not 48.
    Size grown(Size s) const { return constraints_.constrain(grownBy(s)); }
};

struct ButtonTapTargetProps {
    KeyRef key{};
    WidgetRef child{};
};
class ButtonTapTarget : public PropsWidget<SingleChildBoxWidget<RenderButtonTapTarget>, ButtonTapTargetProps> {
public:
    using PropsWidget::PropsWidget;
};

class ButtonState : public StateOf<ButtonStyleButton> {
public:
    WidgetRef build(BuildContext& context) override {
        const auto& p = widget().props;
        const ThemeData& theme = Theme::of(context);
        // The receiver of merge wins, so the order matters: the theme's style is merged over the
        // defaults first, then the caller's over that result.
        ButtonStyle defaults = ButtonStyleButton::defaultStyleOf(p.kind, theme);
        if (const ButtonStyle* themed = themeStyleOf(p.kind, theme)) defaults = themed->merge(defaults);
        const ButtonStyle style = p.style ? p.style->merge(defaults) : defaults;
        // Works on a copy, so states_ keeps what the ink well reported last for when the button is
        // enabled again. The flags are cleared because a caller's property need not test disabled
        // first, as byState does.
        MaterialStates states = states_;
        states.disabled = !widget().enabled();
        if (states.disabled) states.pressed = states.hovered = states.focused = false;

        const Color fg = style.foregroundColor(states);
        const Color bg = style.backgroundColor(states);
        // Asks the style for one state's ink colour by setting that flag on top of the current
        // ones. The style's own order of states still applies: while the button is pressed, a
        // default style answers with the pressed colour for focus and hover too.
        const auto overlay = [&style, states](auto set) {
            MaterialStates s = states;
            set(s);
            return style.overlayColor(s);
        };
        ShapeBorder shape = *style.shape;
        if (style.side) shape.side = *style.side;
        const Size minSize = *style.minimumSize;
        const EdgeInsets padding = *style.padding;

        WidgetRef content = make<Padding>({
            .padding = padding,
            .child = make<Align>(
                {.widthFactor = 1.0,
                 .heightFactor = 1.0,
                 .alignment = *style.alignment,
                 .child = make<IconTheme>({.data = {.color = fg}, .child = p.child ? p.child : SizedBox::shrink()})}),
        });
        // The minimum is set outside the material, so the painted surface itself grows to it and
        // not just the space around it. Surface and ink are given the same shape, so both follow
        // one outline.
        WidgetRef button = make<ConstrainedBox>({
            .constraints = BoxConstraints{minSize.width, kInfinity, minSize.height, kInfinity},
            .child = make<Material>({
                .type = MaterialType::button,
                .elevation = style.elevation(states),
                .color = bg,
                .shadowColor = style.shadowColor(states),
                .textStyle = style.textStyle->merge(TextStyle{.color = fg}),
                .shape = shape,
                .clipBehavior = p.clipBehavior,
                .child = make<InkWell>({
                    .customBorder = shape,
                    .focusColor = overlay([](MaterialStates& s) { s.focused = true; }),
                    .hoverColor = overlay([](MaterialStates& s) { s.hovered = true; }),
                    .highlightColor = Colors::transparent,
                    .splashColor = overlay([](MaterialStates& s) { s.pressed = true; }),
                    .autofocus = p.autofocus,
                    .onTap = p.onPressed,
                    .onLongPress = p.onLongPress,
                    .onHighlightChanged = [this](bool v) { update(&MaterialStates::pressed, v); },
                    .onHover = [this](bool v) { update(&MaterialStates::hovered, v); },
                    .onFocusChange = [this](bool v) { update(&MaterialStates::focused, v); },
                    .child = content,
                }),
            }),
        });
        // Tests the style's minimum height, not the height after layout: the default 36 qualifies,
        // a caller's 48 does not. The wrapper goes around the constrained box, so the area that
        // takes taps grows while the surface keeps its size.
        if (*style.tapTargetSize == MaterialTapTargetSize::padded && minSize.height < 48)
            button = make<ButtonTapTarget>({.child = button});
        return buttonSemantics(button, widget().enabled(), p.onPressed, p.onLongPress);
    }

private:
    void update(bool MaterialStates::* field, bool value) {
        if (states_.*field == value) return;
        setState([&] { states_.*field = value; });
    }
    // Keeps pressed, hovered and focused between builds. The disabled flag is not kept here; each
    // build works it out from the callbacks.
    MaterialStates states_{};
};

} // namespace

std::unique_ptr<State> ButtonStyleButton::createState() const {
    return std::make_unique<ButtonState>();
}

WidgetRef iconAndLabel(WidgetRef icon, WidgetRef label, double gap) {
    return make<Row>(
        {.mainAxisSize = MainAxisSize::min,
         .children = {std::move(icon), make<SizedBox>({.width = gap}), make<Flexible>({.child = std::move(label)})}});
}

WidgetRef IconButton::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    const bool enabled = bool(props.onPressed);
    // value_or evaluates its argument even when a colour is given, so for an enabled button the
    // surrounding icon theme must hold a colour. A disabled button does not read it.
    const Color color = enabled ? props.color.value_or(*IconTheme::of(context).color)
                                : props.disabledColor.value_or(theme.disabledColor);
    // The caller's constraints replace this minimum altogether and may go below it. By default a
    // 24-pixel icon with 8 pixels of padding makes 40, which is raised to 48.
    const BoxConstraints box = props.constraints.value_or(BoxConstraints{48, kInfinity, 48, kInfinity});
    WidgetRef content = make<ConstrainedBox>({
        .constraints = box,
        .child = make<Padding>({
            .padding = props.padding,
            .child = make<SizedBox>({
                .width = props.iconSize,
                .height = props.iconSize,
                .child = make<Align>({
                    .alignment = props.alignment,
                    .child = make<IconTheme>({.data = {.size = props.iconSize, .color = color},
                                              .child = props.icon ? props.icon : SizedBox::shrink()}),
                }),
            }),
        }),
    });
    // The floor of 35 holds until icon size and the smaller padding sum together exceed 50. The
    // defaults give (24 + 16) * 0.7 = 28 and so stay at 35; an icon of 48 gives 64 * 0.7 = 44.8.
    const double radius = props.splashRadius.value_or(
        std::max(35.0, (props.iconSize + std::min(props.padding.horizontal(), props.padding.vertical())) * 0.7));
    WidgetRef button = make<InkResponse>({
        .radius = radius,
        .focusColor = props.focusColor,
        .hoverColor = props.hoverColor,
        .highlightColor = props.highlightColor,
        .splashColor = props.splashColor,
        .enableFeedback = props.enableFeedback,
        .autofocus = props.autofocus,
        .onTap = props.onPressed,
        .child = content,
    });
    button = buttonSemantics(button, bool(props.onPressed), props.onPressed, {}, props.tooltip);
    if (props.tooltip) return make<Tooltip>({.message = *props.tooltip, .child = button});
    return button;
}

WidgetRef FloatingActionButton::extended(Props p, WidgetRef label, WidgetRef icon) {
    // Replaces any child already in the props. The padding is put around the content here because
    // the floating kind's default padding is zero.
    p.isExtended = true;
    p.child = icon ? make<Padding>({.padding = EdgeInsets::only(12, 0, 20, 0), .child = iconAndLabel(icon, label, 8)})
                   : make<Padding>({.padding = EdgeInsets::symmetric(20, 0), .child = label});
    return make<FloatingActionButton>(std::move(p));
}

WidgetRef FloatingActionButton::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    const ColorScheme& cs = theme.colorScheme;
    const Color fg = props.foregroundColor.value_or(cs.onSecondary);
    const double size = props.mini ? 40 : 56;
    const double elevation = props.elevation.value_or(6);
    // As a caller style this outranks the floating defaults, which still supply what is not set
    // here, such as the text style, padding and tap-target size. No disabled colours are given, so
    // a disabled button keeps its background and foreground.
    ButtonStyle style =
        ButtonLook{
            .backgroundColor = props.backgroundColor.value_or(cs.secondary),
            .foregroundColor = fg,
            .focusColor = props.focusColor.value_or(fg.withOpacity(0.24)),
            .hoverColor = props.hoverColor.value_or(fg.withOpacity(0.08)),
            .splashColor = props.splashColor.value_or(fg.withOpacity(0.24)),
            .elevation = elevation,
            .focusElevation = props.focusElevation.value_or(elevation),
            .hoverElevation = props.hoverElevation.value_or(8),
            .highlightElevation = props.highlightElevation.value_or(12),
            .disabledElevation = props.disabledElevation.value_or(elevation),
            .minimumSize = props.isExtended ? Size{48, 48} : Size{size, size},
            .shape = props.shape.value_or(props.isExtended ? ShapeBorder::stadium() : ShapeBorder::circle()),
            .mouseCursor = props.mouseCursor,
        }
            .toStyle();
    WidgetRef button = make<ButtonStyleButton>({
        .kind = ButtonKind::floating,
        .style = std::move(style),
        .clipBehavior = props.clipBehavior,
        .autofocus = props.autofocus,
        .onPressed = props.onPressed,
        .child = props.child,
    });
    // The style gives just a minimum, so this box is what holds the button to its size. An
    // extended button is fixed in height alone and ignores mini; its width follows the content.
    button = props.isExtended ? make<SizedBox>({.height = 48, .child = button})
                              : make<SizedBox>({.width = size, .height = size, .child = button});
    if (props.tooltip) return make<Tooltip>({.message = *props.tooltip, .child = button});
    return button;
}

} // namespace kit
