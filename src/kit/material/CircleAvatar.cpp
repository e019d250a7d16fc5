/*
 * Draws a round avatar by stacking a colour, up to two pictures and a child, then clipping the
 * stack to an oval. The build settles the text and background colours first, because each can be
 * derived from the other, then the range of diameters, then the layers from back to front. A
 * picture that fails to load shrinks to nothing, so the layers beneath it show instead.
 */
#include "kit/material/CircleAvatar.h"

#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/Image.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

WidgetRef avatarPicture(const ImageProviderRef& source, const std::function<void(const QString&)>& onError) {
    return make<Image>({.image = source,
                        .fit = BoxFit::cover,
                        .errorBuilder = [onError](BuildContext&, const QString& error) -> WidgetRef {
                            if (onError) onError(error);
                            return SizedBox::shrink();
                        }});
}

} // namespace

WidgetRef CircleAvatar::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    TextStyle style = theme.primaryTextTheme.titleMedium;
    if (props.foregroundColor) style.color = props.foregroundColor;
    Color background{};
    if (props.backgroundColor) {
        background = *props.backgroundColor;
        // A caller's text colour is kept as it is; otherwise the background picks it, a dark
        // background getting the light primary as text.
        if (!props.foregroundColor)
            style.color = ThemeData::estimateBrightnessForColor(background) == Brightness::dark
                              ? theme.primaryColorLight
                              : theme.primaryColorDark;
    } else {
        // With no background given, the text colour picks it: dark text gets the light primary
        // behind it, light text the dark one.
        background = ThemeData::estimateBrightnessForColor(style.effectiveColor()) == Brightness::dark
                         ? theme.primaryColorLight
                         : theme.primaryColorDark;
    }
    // A set radius overrides both limits: 30 gives a diameter of exactly 60. Otherwise one limit
    // leaves the other end open: minRadius 15 alone gives 30 to infinity, maxRadius 15 alone gives
    // 0 to 30. With none set, both ends are 40.
    const bool limited = props.minRadius || props.maxRadius;
    const double minDiameter = 2 * props.radius.value_or(props.minRadius.value_or(limited ? 0 : kDefaultRadius));
    const double maxDiameter =
        2 * props.radius.value_or(props.maxRadius.value_or(limited ? kInfinity : kDefaultRadius));

    WidgetList layers{make<ColoredBox>({.color = background})};
    if (props.backgroundImage) layers.push_back(avatarPicture(props.backgroundImage, props.onBackgroundImageError));
    if (props.foregroundImage) layers.push_back(avatarPicture(props.foregroundImage, props.onForegroundImageError));
    if (props.child)
        layers.push_back(make<Center>(
            {.child = make<IconTheme>({.data = IconThemeData{.color = style.color},
                                       .child = make<DefaultTextStyle>({.style = style, .child = props.child})})}));
    return make<ConstrainedBox>(
        {.constraints = BoxConstraints(minDiameter, maxDiameter, minDiameter, maxDiameter),
         .child = make<ClipOval>({.child = make<Stack>({.fit = StackFit::expand, .children = std::move(layers)})})});
}

} // namespace kit
