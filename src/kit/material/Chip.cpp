/*
 * Builds a chip as a row of an optional leading mark, a label and an optional delete button on an
 * inked material surface. Colours are looked up in the props, then in the chip theme, then in
 * constants. The chip keeps no state: whether it is selected comes in with the props, and a tap
 * reports the opposite value for the owner to pass back. A separate helper adjusts the props to
 * the kind of chip.
 */
#include "kit/material/Chip.h"

#include "kit/material/Toggles.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

constexpr double kChipHeight = 32;

WidgetRef checkmark(Color color) {
    return make<CustomPaint>({.size = Size::square(18),
                              .painter = std::make_shared<FunctionPainter>([color](Canvas& canvas, Size s) {
                                  // The points are fractions of the box: at 18 pixels the stroke
                                  // runs from (2.7, 9) down to (7.2, 13.5) and up to (15.3, 4.5).
                                  Path mark;
                                  mark.moveTo(s.width * 0.15, s.height * 0.5);
                                  mark.lineTo(s.width * 0.4, s.height * 0.75);
                                  mark.lineTo(s.width * 0.85, s.height * 0.25);
                                  canvas.drawPath(
                                      mark, Paint{.color = color, .style = PaintingStyle::stroke, .strokeWidth = 2});
                              })});
}

// The delete button's cross, drawn so that a chip needs no icon font.
WidgetRef deleteCross(Color color) {
    return make<CustomPaint>(
        {.size = Size::square(18), .painter = std::make_shared<FunctionPainter>([color](Canvas& canvas, Size s) {
                                       canvas.drawCircle(s.center(), s.width / 2, Paint{.color = color});
                                       const Paint white{
                                           .color = Colors::white, .style = PaintingStyle::stroke, .strokeWidth = 1.5};
                                       canvas.drawLine({5, 5}, {s.width - 5, s.height - 5}, white);
                                       canvas.drawLine({s.width - 5, 5}, {5, s.height - 5}, white);
                                   })});
}

} // namespace

WidgetRef RawChip::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    const auto& p = props;
    const bool tappable = p.isEnabled && (p.onPressed || p.onSelected);
    const ChipThemeData& ct = theme.chipTheme;
    // Disabled is tested before selected, so a chip that is both shows the disabled colour.
    Color fill = p.backgroundColor.value_or(ct.backgroundColor.value_or(Color(0x1F000000)));
    if (!p.isEnabled)
        fill = p.disabledColor.value_or(ct.disabledColor.value_or(Color(0x0C000000)));
    else if (p.selected)
        fill = p.selectedColor.value_or(ct.selectedColor.value_or(Color(0x3D000000)));
    // Here the argument of merge wins, the reverse of ButtonStyle::merge, so the chip's own label
    // style comes last.
    const TextStyle labelStyle = theme.textTheme.bodyMedium.merge(TextStyle{.color = Color(0xDE000000)})
                                     .merge(ct.labelStyle)
                                     .merge(p.labelStyle);

    WidgetList row{};
    // The checkmark takes the avatar's place in a slot of the same size. With an avatar the chip
    // keeps its width when selected; without one it grows by 24 pixels.
    if (p.avatar || (p.selected && p.showCheckmark)) {
        WidgetRef lead = p.selected && p.showCheckmark
                             ? checkmark(p.checkmarkColor.value_or(ct.checkmarkColor.value_or(Color(0xDE000000))))
                             : p.avatar;
        row.push_back(make<SizedBox>({.width = 24, .height = 24, .child = make<Center>({.child = lead})}));
    }
    row.push_back(make<Padding>({
        .padding = p.labelPadding.value_or(ct.labelPadding.value_or(EdgeInsets::symmetric(8, 0))),
        .child = make<DefaultTextStyle>(
            {.style = labelStyle, .maxLines = 1, .child = p.label ? p.label : SizedBox::shrink()}),
    }));
    // Depends on onDeleted alone, so a disabled chip has its delete button too.
    if (p.onDeleted) {
        WidgetRef icon = p.deleteIcon ? p.deleteIcon : deleteCross(p.deleteIconColor.value_or(Color(0xDE000000)));
        row.push_back(make<TapTarget>(
            {.onActivate = p.onDeleted,
             .behavior = HitTestBehavior::deferToChild,
             .indicatorRadius = BorderRadius::circular(12),
             .child = make<SizedBox>({.width = 24, .height = 24, .child = make<Center>({.child = icon})})}));
    }
    ShapeBorder shape = p.shape.value_or(ShapeBorder::stadium());
    if (p.side) shape.side = *p.side;
    std::function<void()> tap{};
    // Left empty for a chip that cannot be tapped. The props are copied into the function because
    // it may run after this build is over. With both callbacks set, onSelected goes first.
    if (tappable)
        tap = [p] {
            if (p.onSelected) p.onSelected(!p.selected);
            if (p.onPressed) p.onPressed();
        };
    WidgetRef chip = make<Material>({
        .type = MaterialType::button,
        .elevation = p.elevation.value_or(0),
        .color = fill,
        .shadowColor = p.shadowColor,
        .shape = shape,
        .clipBehavior = p.clipBehavior,
        .child = make<InkWell>({
            .customBorder = shape,
            .autofocus = p.autofocus,
            .onTap = tap,
            .child = make<ConstrainedBox>({
                .constraints = BoxConstraints{0, kInfinity, kChipHeight, kInfinity},
                .child = make<Padding>(
                    {.padding = p.padding.value_or(EdgeInsets::all(4)),
                     .child = make<Row>({.mainAxisSize = MainAxisSize::min, .children = std::move(row)})}),
            }),
        }),
    });
    // Brings a chip of the minimum height to 8 + 32 + 8 = 48 pixels.
    if (p.materialTapTargetSize.value_or(theme.materialTapTargetSize) == MaterialTapTargetSize::padded)
        chip = make<Padding>({.padding = EdgeInsets::symmetric(0, 8), .child = chip});
    return chip;
}

ChipProps chipPropsFor(ChipKind kind, ChipProps p) {
    p.key = {};
    switch (kind) {
    case ChipKind::plain:
        p.onPressed = {};
        p.onSelected = {};
        p.selected = false;
        break;
    case ChipKind::choice:
    case ChipKind::filter:
        // Overwrites what the caller set: a choice or filter chip is enabled exactly when it has
        // onSelected. A choice chip shows no checkmark, so its avatar stays when it is selected.
        p.isEnabled = bool(p.onSelected);
        p.showCheckmark = kind == ChipKind::filter;
        break;
    case ChipKind::input:
        p.showCheckmark = true;
        break;
    }
    return p;
}

} // namespace kit
