/*
 * Builds the tile of one menu entry from its props alone, keeping no state: badgeLabel shortens
 * the badge text, badgePill draws it, and build stacks the result on the icon, sets the name below
 * and makes the whole tile tappable.
 */
#include "host/widgets/WMenuItem.h"

#include "kit/material/InkWell.h"
#include "kit/material/Material.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/ImplicitAnimations.h"
#include "kit/widgets/Layout.h"
#include "kit/widgets/Text.h"

using namespace Qt::Literals::StringLiterals;
using namespace kit;

namespace {

constexpr Color kGrey700(0xFF616161);
constexpr auto kBadgeFade = std::chrono::milliseconds(500);

// The theme's style is copied before its size is changed, so the shared theme stays as it is.
WidgetRef badgePill(const ThemeData& theme, const QString& label, Color color) {
    TextStyle style = theme.primaryTextTheme.bodyMedium;
    style.fontSize = 12;
    return make<Material>(
        {.type = MaterialType::card,
         .elevation = 2,
         .color = color,
         .borderRadius = BorderRadius::circular(14),
         .child = make<Padding>({.padding = EdgeInsets::symmetric(4, 2),
                                 .child = make<Text>({.data = label, .style = style, .maxLines = 1})})});
}

} // namespace

// Cuts to three UTF-16 units: "1234" becomes "123", "12" stays, and an unset text becomes empty,
// which build takes as no badge.
QString WMenuItem::badgeLabel(const std::optional<QString>& text) {
    const QString t = text.value_or(QString());
    return t.size() > 3 ? t.left(3) : t;
}

WidgetRef WMenuItem::build(BuildContext& context) const {
    const ThemeData& theme = Theme::of(context);
    // The fade wrapper is built for an empty label too, at opacity 0, so there is a starting value
    // to animate from when a label first arrives.
    const QString label = badgeLabel(props.badgeText);
    // The badge sits on the icon's upper right corner and overhangs it.
    const WidgetRef badge = make<AnimatedOpacity>(
        {.opacity = label.isEmpty() ? 0.0 : 1.0,
         .duration = kBadgeFade,
         .child = label.isEmpty() ? make<SizedBox>() : badgePill(theme, label, props.badgeColor)});
    // Clipping is off because the badge starts 10 above the icon's top edge and would lose that
    // part.
    const WidgetRef icon =
        make<Stack>({.clipBehavior = Clip::none,
                     .children = {make<Icon>({.icon = props.icon, .color = theme.colorScheme.primary}),
                                  make<Positioned>({.left = 14, .top = -10, .child = badge})}});
    const WidgetRef upper =
        make<Padding>({.padding = EdgeInsets::symmetric(8, 0),
                       .child = make<Align>({.alignment = Alignment::bottomCenter(), .child = icon})});
    const WidgetRef lower = make<Padding>({.padding = EdgeInsets::fromLTRB(4, 0, 4, 4),
                                           .child = make<Text>({.data = props.text.value_or(QString()),
                                                                .style = TextStyle{.color = kGrey700, .fontSize = 13},
                                                                .textAlign = TextAlign::center,
                                                                .overflow = TextOverflow::ellipsis,
                                                                .maxLines = 2})});
    // The two Expanded halves share the height left by the gap of 4: in a tile 84 high each gets
    // 40. The icon sits at the bottom of its half, which keeps it close to the name.
    return make<InkWell>(
        {.borderRadius = BorderRadius::circular(8),
         .onTap = props.onTap,
         .child = make<Column>({.mainAxisAlignment = MainAxisAlignment::center,
                                .crossAxisAlignment = CrossAxisAlignment::stretch,
                                .children = {make<Expanded>({.child = upper}), make<SizedBox>({.height = 4}),
                                             make<Expanded>({.child = lower})}})});
}
