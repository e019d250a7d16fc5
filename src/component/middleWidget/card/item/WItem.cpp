/*
 * Lays out one row: leading widget, key and help icon at the start, value and action at the end,
 * with a line along the bottom. The parts of each half are gathered in a list first, each with the
 * gap that belongs to it, so an absent part leaves no space behind. One height serves as the
 * minimum of both halves and, if the caller gave a height, as the maximum of the frame. The tap
 * wrapper comes last and encloses everything.
 */
#include "component/middleWidget/card/item/WItem.h"

#include "component/staticConst/Icons.h"
#include "kit/material/InkWell.h"
#include "kit/material/Theme.h"
#include "kit/material/Tooltip.h"
#include "kit/widgets/Basic.h"
#include "kit/widgets/GestureDetector.h"
#include "kit/widgets/Icon.h"
#include "kit/widgets/MouseRegion.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

kit::WidgetRef itemHelpIcon(const QString& message, const kit::ThemeData& theme) {
    using namespace kit;
    // Being static, the icon is looked up once, at the first tooltip. The result is dereferenced
    // unchecked, so the name has to stay one that iconDataFromJson knows.
    static const IconData help = *iconDataFromJson(base::Value(u"help_outline"_s));
    return make<Tooltip>(
        {.message = message,
         .showDuration = std::chrono::seconds(5),
         .triggerMode = TooltipTriggerMode::tap,
         .child = make<Padding>({.padding = EdgeInsets::symmetric(4, 12),
                                 .child = make<Icon>({.icon = help, .size = 18, .color = theme.hintColor})})});
}

// A number the row needs; a value that is not finite (a hand-written document) counts as `fallback`.
double finiteOr(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

} // namespace

kit::WidgetRef WItem::build(kit::BuildContext& context) const {
    using namespace kit;
    const ThemeData& theme = Theme::of(context);
    // An absent, negative or non-finite height gives kMinHeight, while 0 is accepted as a height.
    const double h =
        props.itemHeight && std::isfinite(*props.itemHeight) && *props.itemHeight >= 0 ? *props.itemHeight : kMinHeight;
    // A negative indent may pass here because the row raises it to kMinIndent; the end indent has
    // no such minimum and is cut at 0 in the next step.
    const double indent = finiteOr(props.indent, 0);
    const double endIndent = std::max(0.0, finiteOr(props.endIndent, 0));
    // Only the minimum is set, so a half with taller content can outgrow h unless the frame caps
    // it.
    const BoxConstraints atLeastH{0, kInfinity, h, kInfinity};

    WidgetList keyParts;
    if (props.leading) {
        keyParts.push_back(
            make<IconTheme>({.data = {.size = 24, .color = theme.colorScheme.secondary}, .child = props.leading}));
        keyParts.push_back(make<SizedBox>({.width = 8}));
    }
    if (props.childKey) keyParts.push_back(props.childKey);
    if (props.tooltip && !props.tooltip->isEmpty()) keyParts.push_back(itemHelpIcon(*props.tooltip, theme));

    WidgetList valueParts;
    if (props.childValue) {
        valueParts.push_back(make<SizedBox>({.width = 8}));
        // The value takes the width that the action leaves, so a long value cannot push the action
        // out of the row.
        valueParts.push_back(
            make<Expanded>({.child = make<Align>({.alignment = Alignment::centerRight(), .child = props.childValue})}));
    }
    if (props.action) {
        valueParts.push_back(make<SizedBox>({.width = 8}));
        valueParts.push_back(make<IconTheme>({.data = {.size = 20, .color = theme.hintColor}, .child = props.action}));
    }

    // The key half is as wide as its content and the value half fills the remainder, even when it
    // is empty.
    WidgetRef row = make<Row>(
        {.crossAxisAlignment = CrossAxisAlignment::start,
         .children = {
             make<SizedBox>({.width = indent > kMinIndent ? indent : kMinIndent, .height = h}),
             make<ConstrainedBox>({.constraints = atLeastH,
                                   .child = make<Row>({.mainAxisSize = MainAxisSize::min,
                                                       .crossAxisAlignment = CrossAxisAlignment::center,
                                                       .children = std::move(keyParts)})}),
             make<Expanded>(
                 {.child = make<ConstrainedBox>({.constraints = atLeastH,
                                                 .child = make<Row>({.mainAxisAlignment = MainAxisAlignment::end,
                                                                     .crossAxisAlignment = CrossAxisAlignment::center,
                                                                     .children = std::move(valueParts)})})}),
             make<SizedBox>({.width = endIndent}),
         }});

    // Here errorBorderWidth is only a switch: above 0 it puts the error colour before any given
    // border colour, while the line stays 1 wide.
    const Color lineColor =
        props.errorBorderWidth > 0 ? theme.errorColor : props.borderColor.value_or(theme.dividerColor);
    // With a given height of 60, the halves ask for at least 60 and the frame allows at most 60,
    // so the row is fixed at 60. Without one there is no cap and the row grows with its content.
    WidgetRef framed = make<Container>(
        {.constraints =
             props.itemHeight ? std::optional<BoxConstraints>(BoxConstraints{0, kInfinity, 0, h}) : std::nullopt,
         .decoration = Decoration{BoxDecoration{.border = Border{.bottom = BorderSide{lineColor, 1}}}},
         .child = std::move(row)});

    // Without a handler the row gets neither a tap target nor a pointing hand.
    if (!props.onTap) return framed;
    if (props.inkWell == true) return make<InkWell>({.onTap = props.onTap, .child = std::move(framed)});
    return make<MouseRegion>({.cursor = MouseCursor::system(Qt::PointingHandCursor),
                              .child = make<TapTarget>({.onActivate = props.onTap, .child = std::move(framed)})});
}
