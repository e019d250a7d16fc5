/*
 * Resolves a colour role to a concrete colour of a theme and fills a box with it behind a child.
 * The build hands its context and props to the context overload, which looks up the theme and
 * passes it on to the theme overload, where the role is decided.
 */
#include "component/middleWidget/container/WColoredBox.h"

#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"

kit::Color colorFromColorType(const kit::ThemeData& theme, EColorType role,
                              const std::optional<kit::Color>& customColor) {
    switch (role) {
    case EColorType::customColor:
        // Without a custom colour this role shows the scheme's secondary, the same result as
        // primaryColor.
        return customColor.value_or(theme.colorScheme.secondary);
    case EColorType::primaryColor:
        // The role's name is historical: it has always meant the scheme's secondary colour.
        return theme.colorScheme.secondary;
    case EColorType::backgroundColor:
        return theme.colorScheme.background;
    case EColorType::cardColor:
        return theme.cardColor;
    case EColorType::errorColor:
        return theme.errorColor;
    case EColorType::dividerColor:
        return theme.dividerColor;
    case EColorType::disabledColor:
        return theme.disabledColor;
    case EColorType::bottomAppBarColor:
        return theme.bottomAppBarColor;
    }
    // Reached when `role` matches no case, such as a number cast to the enum.
    return theme.colorScheme.secondary;
}

kit::Color colorFromColorType(kit::BuildContext& context, EColorType role,
                              const std::optional<kit::Color>& customColor) {
    return colorFromColorType(kit::Theme::of(context), role, customColor);
}

kit::WidgetRef WColoredBox::build(kit::BuildContext& context) const {
    return kit::make<kit::ColoredBox>(
        {.color = colorFromColorType(context, props.colorType, props.customColor), .child = props.child});
}
