/*
 * Builds list rows and divider lines by composing other widgets; nothing here keeps state. A
 * ListTile works out its colours and text styles, lays its parts out in a row, and wraps that in
 * an InkWell inside a Material, so fill and ink follow the same shape. The checkbox and switch
 * tiles build their control, pass it through controlTile to get ListTile properties, and let the
 * tap on the row compute the new value. That value is only reported through onChanged, so the
 * owner has to rebuild the tile with it for the change to show.
 */
#include "kit/material/ListTile.h"

#include "kit/widgets/Text.h"

namespace kit {

namespace {

// Extent is the space taken across the line, and thickness the part of it that is drawn, centred.
// A horizontal line with extent 16 and thickness 1 has 7.5 free on either side. The length is left
// unset, so the surrounding layout decides it. The indents shorten the line at its left and right,
// or at its top and bottom when vertical.
WidgetRef line(Axis axis, double extent, double thickness, double indent, double endIndent, Color color) {
    const BorderSide side{color, thickness};
    const bool horizontal = axis == Axis::horizontal;
    return make<SizedBox>({
        .width = horizontal ? std::optional<double>{} : extent,
        .height = horizontal ? extent : std::optional<double>{},
        .child = make<Center>({
            .child = make<Container>({
                .width = horizontal ? std::optional<double>{} : thickness,
                .height = horizontal ? thickness : std::optional<double>{},
                .margin =
                    horizontal ? EdgeInsets::only(indent, 0, endIndent, 0) : EdgeInsets::only(0, indent, 0, endIndent),
                .decoration = Decoration{BoxDecoration{
                    .border = horizontal ? Border{.bottom = side} : Border{.left = side},
                }},
            }),
        }),
    });
}

} // namespace

WidgetRef Divider::build(BuildContext& context) const {
    // An unset, zero or negative thickness becomes 1; the optional is read only after the test has
    // shown that it holds a value.
    return line(Axis::horizontal, props.height.value_or(16), props.thickness.value_or(0) > 0 ? *props.thickness : 1,
                props.indent.value_or(0), props.endIndent.value_or(0),
                props.color.value_or(Theme::of(context).dividerColor));
}

WidgetRef VerticalDivider::build(BuildContext& context) const {
    // Same rules as Divider, with the width as the space across the line.
    return line(Axis::vertical, props.width.value_or(16), props.thickness.value_or(0) > 0 ? *props.thickness : 1,
                props.indent.value_or(0), props.endIndent.value_or(0),
                props.color.value_or(Theme::of(context).dividerColor));
}

// The three-line flag decides first, even without a subtitle: 88, or 76 when dense. A subtitle
// gives 72 or 64. A single line gives 56 or 48, with or without leading and trailing parts. build
// uses the result as a minimum, so taller content can still stretch the tile.
double ListTile::heightFor(const Props& p) {
    const bool dense = p.dense.value_or(false);
    const bool twoLine = p.subtitle && !p.isThreeLine;
    if (p.isThreeLine) return dense ? 76 : 88;
    if (twoLine) return dense ? 64 : 72;
    return (p.leading || p.trailing) && !dense ? 56 : (dense ? 48 : 56);
}

WidgetRef ListTile::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    const auto& p = props;
    const bool dense = p.dense.value_or(false);
    // Disabled beats selected, and either one overrides the tile's own icon and text colours. It
    // stays empty for an enabled, unselected tile, which lets those colours through.
    const std::optional<Color> stateColor = !p.enabled   ? std::optional<Color>(theme.disabledColor)
                                            : p.selected ? p.selectedColor.value_or(theme.primaryColor)
                                                         : std::optional<Color>{};
    const Color iconColor = stateColor.value_or(p.iconColor.value_or(Color(0x8A000000)));
    const Color textColor = stateColor.value_or(p.textColor.value_or(theme.textTheme.titleMedium.effectiveColor()));
    const TextStyle titleStyle =
        theme.textTheme.titleMedium.merge(TextStyle{.color = textColor, .fontSize = dense ? 13.0 : 16.0});
    const TextStyle subtitleStyle = theme.textTheme.bodyMedium.merge(
        TextStyle{.color = stateColor.value_or(p.textColor.value_or(theme.textTheme.bodySmall.effectiveColor())),
                  .fontSize = dense ? 12.0 : 14.0});
    const double gap = p.horizontalTitleGap.value_or(16);
    const double minVertical = p.minVerticalPadding.value_or(4);

    WidgetList texts{};
    // The title is held to one line as soon as a subtitle or the three-line form needs the room;
    // alone it has no line limit.
    if (p.title)
        texts.push_back(make<DefaultTextStyle>(
            {.style = titleStyle,
             .overflow = TextOverflow::ellipsis,
             .maxLines = p.isThreeLine || p.subtitle ? std::optional<int>(1) : std::optional<int>{},
             .child = p.title}));
    // Two subtitle lines plus the single title line make up the three-line form.
    if (p.subtitle)
        texts.push_back(
            make<DefaultTextStyle>({.style = subtitleStyle, .maxLines = p.isThreeLine ? 2 : 1, .child = p.subtitle}));
    WidgetList row{};
    // Gives leading and trailing widgets the icon colour, and any text in them the subtitle style.
    auto iconic = [&](WidgetRef w) {
        return make<IconTheme>({.data = {.color = iconColor},
                                .child = make<DefaultTextStyle>({.style = subtitleStyle, .child = std::move(w)})});
    };
    // The minimum width, 40 by default, lines up the titles of tiles whose leading widgets are
    // narrower than that. The gap is added only together with a leading widget.
    if (p.leading) {
        row.push_back(make<ConstrainedBox>(
            {.constraints = BoxConstraints{p.minLeadingWidth.value_or(40), kInfinity, 0, kInfinity},
             .child = iconic(p.leading)}));
        row.push_back(make<SizedBox>({.width = gap}));
    }
    // Takes the width that is left, which pushes the trailing widget to the far end. It is added
    // even when there are no texts.
    row.push_back(make<Expanded>({.child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                                         .crossAxisAlignment = CrossAxisAlignment::start,
                                                         .children = std::move(texts)})}));
    if (p.trailing) {
        row.push_back(make<SizedBox>({.width = gap}));
        row.push_back(iconic(p.trailing));
    }
    // The inner vertical padding applies even when the caller replaces the outer content padding.
    WidgetRef content = make<Padding>({
        .padding = p.contentPadding.value_or(EdgeInsets::symmetric(16, 0)),
        .child = make<Padding>({.padding = EdgeInsets::symmetric(0, minVertical),
                                .child = make<Row>({.crossAxisAlignment = p.isThreeLine ? CrossAxisAlignment::start
                                                                                        : CrossAxisAlignment::center,
                                                    .children = std::move(row)})}),
    });
    // A selected tile without a selected colour falls back to the ordinary tile colour.
    const std::optional<Color> fill = p.selected && p.selectedTileColor ? p.selectedTileColor : p.tileColor;
    // A disabled tile hands the InkWell empty callbacks, and an InkWell without callbacks counts
    // as disabled and shows no ink.
    const bool tappable = p.enabled && (p.onTap || p.onLongPress);
    // Without a fill the type must be transparency, because a canvas without a colour would take
    // the theme's canvas colour.
    return make<Material>({
        .type = fill ? MaterialType::canvas : MaterialType::transparency,
        .color = fill,
        .shape = p.shape,
        .child = make<InkWell>({
            .customBorder = p.shape,
            .focusColor = p.focusColor,
            .hoverColor = p.hoverColor,
            .autofocus = p.autofocus,
            .onTap = tappable ? p.onTap : std::function<void()>{},
            .onLongPress = tappable ? p.onLongPress : std::function<void()>{},
            .child = make<ConstrainedBox>(
                {.constraints = BoxConstraints{0, kInfinity, heightFor(p), kInfinity}, .child = content}),
        }),
    });
}

namespace {

// Puts the control on the side the affinity names (the end for the platform default), the secondary on the other.
ListTile::Props controlTile(const ControlListTileProps& t, WidgetRef control, bool enabled,
                            std::function<void()> onTap) {
    // Only an explicit leading affinity moves the control to the front.
    const bool leading = t.controlAffinity == ListTileControlAffinity::leading;
    // The row is the control: a tap on its box or its switch toggles through the row, and the row is its one stop.
    control = make<IgnorePointer>({.child = std::move(control)});
    return {
        .leading = leading ? control : t.secondary,
        .title = t.title,
        .subtitle = t.subtitle,
        .trailing = leading ? t.secondary : control,
        .isThreeLine = t.isThreeLine,
        .dense = t.dense,
        .contentPadding = t.contentPadding,
        .enabled = enabled,
        .selected = t.selected,
        .tileColor = t.tileColor,
        .selectedTileColor = t.selectedTileColor,
        .shape = t.shape,
        .autofocus = t.autofocus,
        .onTap = std::move(onTap),
    };
}

} // namespace

WidgetRef CheckboxListTile::build(BuildContext&) const {
    const bool enabled = bool(props.onChanged);
    std::function<void()> tap{};
    // Set only when there is a callback, since calling an empty std::function throws. The lambda
    // owns a copy of the properties and so does not depend on this widget staying alive.
    if (enabled) tap = [p = props] { p.onChanged(Checkbox::next(p.value, p.tristate)); };
    WidgetRef box = make<Checkbox>({.value = props.value,
                                    .tristate = props.tristate,
                                    .activeColor = props.activeColor,
                                    .checkColor = props.checkColor,
                                    .materialTapTargetSize = MaterialTapTargetSize::shrinkWrap,
                                    .onChanged = props.onChanged});
    return make<ListTile>(controlTile(props.tile, box, enabled, std::move(tap)));
}

WidgetRef SwitchListTile::build(BuildContext&) const {
    const bool enabled = bool(props.onChanged);
    std::function<void()> tap{};
    // The new value is the opposite of the one this widget was built with, so two taps before a
    // rebuild report the same value.
    if (enabled) tap = [p = props] { p.onChanged(!p.value); };
    WidgetRef control = make<Switch>({.value = props.value,
                                      .activeColor = props.activeColor,
                                      .activeTrackColor = props.activeTrackColor,
                                      .inactiveThumbColor = props.inactiveThumbColor,
                                      .inactiveTrackColor = props.inactiveTrackColor,
                                      .materialTapTargetSize = MaterialTapTargetSize::shrinkWrap,
                                      .onChanged = props.onChanged});
    return make<ListTile>(controlTile(props.tile, control, enabled, std::move(tap)));
}

} // namespace kit
