/*
 * Puts the head row and the children into one column and hands it to WCard, with the card's own
 * properties passed straight through. The expanded flag is not kept here: it arrives with the
 * properties, and a tap on the head only calls onTap, so folding needs an owner that rebuilds the
 * group with the new value.
 */
#include "component/middleWidget/card/WCardGroup.h"

#include "component/middleWidget/card/item/WItemText.h"
#include "kit/widgets/Basic.h"

kit::WidgetRef WCardGroup::build(kit::BuildContext&) const {
    using namespace kit;
    // The line under the head separates it from the children only while they show.
    const std::optional<Color> line = props.expanded ? props.horizontalLineColor : std::optional<Color>(Color(0));
    WidgetList column{make<WItemText>({.title = props.title,
                                       .titleShowType = EItemTitleShowType::subtitle,
                                       .leading = props.leading,
                                       .action = props.action,
                                       .row = {.tooltip = props.tooltip, .borderColor = line, .onTap = props.onTap}})};
    // Collapsed children are left out of the column rather than hidden, and an absent list adds
    // nothing.
    if (props.expanded && props.children) column.insert(column.end(), props.children->begin(), props.children->end());
    return make<WCard>({.child = make<Column>({.mainAxisAlignment = props.mainAxisAlignment,
                                               .mainAxisSize = props.mainAxisSize,
                                               .crossAxisAlignment = props.crossAxisAlignment,
                                               .children = std::move(column)}),
                        .elevation = props.elevation,
                        .radius = props.radius,
                        .color = props.color,
                        .padding = props.padding,
                        .margin = props.margin});
}
