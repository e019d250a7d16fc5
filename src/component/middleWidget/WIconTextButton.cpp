/*
 * Builds the tile from the inside out: icon and optional text in a padded column, that column in a
 * stack with the badge at its corner, then the optional alignment, the minimum size, the tap
 * target and the cursor. Whether onTap is set decides the default icon colour, the text colour and
 * the cursor together. Whether there is text decides the badge's inset as well as the column's
 * content.
 */
#include "component/middleWidget/WIconTextButton.h"

#include "component/middleWidget/TextRawM.h"
#include "kit/material/Theme.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/Text.h"

kit::WidgetRef WIconTextButton::build(kit::BuildContext& context) const {
    using namespace kit;
    const ThemeData& theme = Theme::of(context);
    const bool enabled = bool(props.onTap);
    // Absent and empty text count alike, so an empty text leaves no separator gap under the icon.
    const bool hasText = props.text && !props.text->isEmpty();

    // Unlike the text colour, an icon colour of its own is kept even when the tile is disabled.
    WidgetList items{
        make<Icon>({.icon = props.icon,
                    .size = props.iconSize,
                    .color = props.iconColor.value_or(enabled ? theme.colorScheme.secondary : theme.disabledColor)})};
    if (hasText) {
        // The text keeps the disabled colour without a handler, whatever its own colour says.
        TextStyle style{.color = enabled ? props.textColor : std::optional<Color>(theme.disabledColor),
                        .fontSize = props.textSize};
        items.push_back(make<SizedBox>({.height = props.separatorHeight}));
        items.push_back(
            make<TextRawM>({.text = *props.text, .style = style, .overflow = TextOverflow::ellipsis, .maxLines = 1}));
    }
    WidgetRef padded = make<Padding>(
        {.padding = props.padding,
         .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center, .children = std::move(items)})});

    // The column is the first layer so that the badge, added after it, is painted on top.
    WidgetList layers{padded};
    if (props.badge && !props.badge->isEmpty()) {
        const double inset = hasText ? 4 : 8;
        layers.push_back(make<Positioned>(
            {.top = inset,
             .right = inset,
             .child = make<DecoratedBox>(
                 {.decoration =
                      Decoration{BoxDecoration{.color = kBadgeColor, .borderRadius = BorderRadius::circular(999)}},
                  .child = make<Padding>(
                      {.padding = EdgeInsets::symmetric(4, 0),
                       .child = make<Text>({.data = *props.badge,
                                            .style = theme.textTheme.bodySmall.merge(TextStyle{
                                                .color = Color(0xFFFFFFFF), .fontWeight = FontWeight::w500()})})})})}));
    }
    // Without clipping, a badge wider than the tile still shows in full.
    WidgetRef stack =
        make<Stack>({.alignment = Alignment::center(), .clipBehavior = Clip::none, .children = std::move(layers)});
    // The alignment goes inside the minimum size below, so it places the content within the
    // enlarged area.
    if (props.alignment) stack = make<Align>({.alignment = *props.alignment, .child = std::move(stack)});

    // The constraints sit inside the tap target and the mouse region, so the minimum of 56 by 56
    // holds for those as well as for the picture.
    return make<MouseRegion>(
        {.cursor = MouseCursor::system(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor),
         .child = make<TapTarget>(
             {.onActivate = props.onTap,
              .child = make<ConstrainedBox>({.constraints = BoxConstraints{kMinSide, kInfinity, kMinSide, kInfinity},
                                             .child = std::move(stack)})})});
}
