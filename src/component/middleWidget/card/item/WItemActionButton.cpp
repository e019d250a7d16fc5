/*
 * Stacks an optional icon over an optional label in a centred column with a minimum size. The tap
 * handler alone decides whether the button is enabled, so it governs the colours of both parts as
 * well as the hand cursor and tap target put around them.
 */
#include "component/middleWidget/card/item/WItemActionButton.h"

#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/MouseRegion.h"
#include "kit/widgets/Text.h"

kit::WidgetRef WItemActionButton::build(kit::BuildContext& context) const {
    using namespace kit;
    const ThemeData& theme = Theme::of(context);
    const bool enabled = bool(props.onTap);
    WidgetList parts;
    if (props.icon)
        parts.push_back(make<Icon>({.icon = props.icon,
                                    .size = props.size,
                                    .color = enabled ? props.color : std::optional<Color>(theme.disabledColor)}));
    if (props.text) {
        // The first case that fits wins: disabled, then the given colour, then the theme's
        // secondary for a label alone. A label beside an icon falls back to the ambient icon
        // theme's colour.
        std::optional<Color> color;
        if (!enabled)
            color = theme.disabledColor;
        else if (props.color)
            color = props.color;
        else if (!props.icon)
            color = theme.colorScheme.secondary;
        else
            color = IconTheme::of(context).color;
        TextStyle style = theme.textTheme.bodySmall.merge(TextStyle{.color = color});
        // Only a label that shares the button with an icon shrinks to 10; alone it keeps the size
        // of bodySmall.
        if (props.icon) style.fontSize = 10;
        parts.push_back(make<Text>({.data = *props.text, .style = style}));
    }
    WidgetRef box = make<ConstrainedBox>({.constraints = BoxConstraints{kMinWidth, kInfinity, kMinHeight, kInfinity},
                                          .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                                                 .mainAxisSize = MainAxisSize::min,
                                                                 .crossAxisAlignment = CrossAxisAlignment::center,
                                                                 .children = std::move(parts)})});
    // The bare box keeps its minimum size, so a button takes the same least space whether enabled
    // or not.
    if (!enabled) return box;
    return make<MouseRegion>({.cursor = MouseCursor::system(Qt::PointingHandCursor),
                              .child = make<TapTarget>({.onActivate = props.onTap, .child = std::move(box)})});
}
