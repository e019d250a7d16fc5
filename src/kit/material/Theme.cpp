/*
 * Supplies the built-in text styles, derives a theme from one colour, and puts a theme over a
 * subtree. Theme::build wraps its child in layers: InheritedTheme carries the whole data, and the
 * ones inside it pass on the icon theme, scroll physics and body text style. Theme::of finds the
 * nearest InheritedTheme above the caller and makes the caller depend on it; updateShouldNotify
 * then decides whether such dependents rebuild.
 */
#include "kit/material/Theme.h"

#include "kit/navigation/Routes.h"
#include "kit/scroll/ScrollPhysics.h"
#include "kit/scroll/Scrollable.h"
#include "kit/widgets/Text.h"

namespace kit {

namespace {

TextStyle style(double size, FontWeight weight, Color color, double letterSpacing = 0) {
    return {.color = color, .fontSize = size, .fontWeight = weight, .letterSpacing = letterSpacing};
}

} // namespace

TextTheme TextTheme::light() {
    const Color dark{0xDD000000};
    const Color medium{0x8A000000};
    return {
        .displayLarge = style(96, FontWeight::w300(), medium, -1.5),
        .displayMedium = style(60, FontWeight::w300(), medium, -0.5),
        .displaySmall = style(48, FontWeight::w400(), medium),
        .headlineMedium = style(34, FontWeight::w400(), medium, 0.25),
        .headlineSmall = style(24, FontWeight::w400(), dark),
        .titleLarge = style(20, FontWeight::w500(), dark, 0.15),
        .titleMedium = style(16, FontWeight::w400(), dark, 0.15),
        .titleSmall = style(14, FontWeight::w500(), Colors::black, 0.1),
        .bodyLarge = style(16, FontWeight::w400(), dark, 0.5),
        .bodyMedium = style(14, FontWeight::w400(), dark, 0.25),
        .bodySmall = style(12, FontWeight::w400(), medium, 0.4),
        .labelLarge = style(14, FontWeight::w500(), dark, 1.25),
        .labelSmall = style(10, FontWeight::w400(), Colors::black, 1.5),
    };
}

// Merges into a copy, so the source theme keeps its styles. The list names the members by hand: a
// style added to TextTheme must be added here too, or it would come out unmerged.
TextTheme TextTheme::apply(const TextStyle& s) const {
    TextTheme t = *this;
    for (TextStyle* each :
         {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineMedium, &t.headlineSmall, &t.titleLarge,
          &t.titleMedium, &t.titleSmall, &t.bodyLarge, &t.bodyMedium, &t.bodySmall, &t.labelLarge, &t.labelSmall})
        *each = each->merge(s);
    return t;
}

PageTransition ThemeData::pageTransition() const {
    return isCupertinoPlatform() ? PageTransition::cupertino : PageTransition::slideFromRight;
}

Brightness ThemeData::estimateBrightnessForColor(Color color) {
    const double luminance = color.computeLuminance();
    // The contrast against white and black breaks even near this value.
    constexpr double kThreshold = 0.15;
    // The result is the brightness of `color` itself, so light calls for dark text. Luminance 0.3
    // gives 0.35 squared = 0.1225, dark; 0.4 gives 0.45 squared = 0.2025, light.
    return (luminance + 0.05) * (luminance + 0.05) > kThreshold ? Brightness::light : Brightness::dark;
}

ThemeData ThemeData::fromPrimary(Color primary) {
    // Fields not set below keep their light defaults, including primaryVariant and the dark and
    // light primary shades.
    ThemeData t;
    t.primaryColor = primary;
    t.colorScheme.primary = primary;
    t.colorScheme.secondary = primary;
    t.indicatorColor = primary;
    t.toggleableActiveColor = primary;
    return t;
}

WidgetRef Theme::build(BuildContext&) const {
    const ThemeData& d = props.data;
    // Scroll views bounce at their ends in the iOS style, and clamp elsewhere.
    static const ScrollPhysicsRef bouncing = std::make_shared<const BouncingScrollPhysics>();
    WidgetRef content = make<DefaultTextStyle>({.style = d.textTheme.bodyMedium, .child = props.child});
    return make<InheritedTheme>({
        .data = d,
        .child = make<IconTheme>({
            .data = d.iconTheme,
            .child = make<ScrollConfiguration>(
                {.physics = d.isCupertinoPlatform() ? bouncing : defaultScrollPhysics(), .child = content}),
        }),
    });
}

const ThemeData& Theme::of(BuildContext& context) {
    // Static because a reference is returned: a local fallback would dangle.
    static const ThemeData fallback = ThemeData::light();
    const auto* t = context.dependOnInheritedWidgetOfExactType<InheritedTheme>();
    return t ? t->props.data : fallback;
}

bool InheritedTheme::updateShouldNotify(const InheritedWidget& old) const {
    // Compares contents, so a rebuilt Theme with equal data wakes no dependents. Button styles
    // compare by pointer, so a new but identical style object counts as a change.
    return static_cast<const InheritedTheme&>(old).props.data != props.data;
}

} // namespace kit
