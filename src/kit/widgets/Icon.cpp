/*
 * Draws an icon as one glyph of text, taking size and colour from its props or else from the
 * nearest IconTheme. Icon and GlyphIcon share one builder and differ only in whether the glyph is
 * put in a square. The theme lookup returns each field set, and the builder relies on that when it
 * dereferences size and colour.
 */
#include "kit/widgets/Icon.h"

#include "kit/widgets/Basic.h"
#include "kit/widgets/SemanticsWidgets.h"
#include "kit/widgets/Text.h"

namespace kit {

// A field wins by being present, not by its value: a size of 0 in `other` still replaces this one.
// {24, black, 1} merged with a size of 16 alone gives {16, black, 1}.
IconThemeData IconThemeData::merge(const IconThemeData& other) const {
    return {other.size ? other.size : size, other.color ? other.color : color, other.opacity ? other.opacity : opacity};
}

bool IconTheme::updateShouldNotify(const InheritedWidget& old) const {
    return !(static_cast<const IconTheme&>(old).props.data == props.data);
}

// Only the nearest theme is laid over the defaults; fields it leaves open are not looked up in an
// outer theme.
IconThemeData IconTheme::of(BuildContext& context) {
    IconThemeData base{24.0, Colors::black, 1.0};
    if (auto* t = context.dependOnInheritedWidgetOfExactType<IconTheme>()) return base.merge(t->props.data);
    return base;
}

namespace {

// The glyph in a square of its size, or in a box of its own width by its line.
WidgetRef iconView(BuildContext& context, const IconProps& props, bool square) {
    const IconThemeData theme = IconTheme::of(context);
    const double size = props.size.value_or(*theme.size);
    // One node with the label stands for the whole icon.
    const auto labelled = [&props](WidgetRef child) {
        return make<Semantics>(
            {.properties = {.label = props.semanticLabel}, .excludeSemantics = true, .child = std::move(child)});
    };
    if (!props.icon) return labelled(make<SizedBox>({.width = size, .height = size}));
    const IconData& icon = *props.icon;
    Color color = props.color.value_or(*theme.color);
    // The theme's opacity scales the colour's own, even for a colour from props: 0.5 under a theme
    // of 0.5 gives 0.25.
    color = color.withOpacity(color.opacity() * theme.opacity.value_or(1));
    const TextDirection dir = props.textDirection.value_or(Directionality::of(context));
    // `inherit = false` keeps surrounding text styles out, and a height of 1 ties the line's
    // height to the icon size.
    WidgetRef glyph = make<RichText>({.text = TextSpan{.text = QString::fromUcs4(&icon.codePoint, 1),
                                                       .style = TextStyle{.inherit = false,
                                                                          .color = color,
                                                                          .fontSize = size,
                                                                          .fontWeight = icon.fontWeight,
                                                                          .height = 1,
                                                                          .fontFamily = icon.fontFamily}},
                                      .textDirection = dir,
                                      .softWrap = false,
                                      .overflow = TextOverflow::visible});
    // Scaling x by -1 about the centre mirrors the glyph in place.
    if (icon.matchTextDirection && dir == TextDirection::rtl)
        glyph = make<Transform>(
            {.transform = Matrix4::diagonal3Values(-1, 1), .alignment = Alignment::center(), .child = glyph});
    if (!square) return labelled(std::move(glyph));
    return labelled(make<SizedBox>({.width = size, .height = size, .child = make<Center>({.child = glyph})}));
}

} // namespace

WidgetRef Icon::build(BuildContext& context) const {
    return iconView(context, props, true);
}

WidgetRef GlyphIcon::build(BuildContext& context) const {
    return iconView(context, props, false);
}

} // namespace kit
