/*
 * Maps the card's props onto the kit's Card, handing unset colours, elevation and margin on as
 * they are and filling in only square corners and no clipping.
 */
#include "component/middleWidget/CardM.h"

#include "kit/material/Material.h"

kit::WidgetRef CardM::build(kit::BuildContext&) const {
    return kit::make<kit::Card>(
        {.color = props.color,
         .shadowColor = props.shadowColor,
         .elevation = props.elevation,
         .shape = kit::ShapeBorder::rounded(props.borderRadius.value_or(kit::BorderRadius::zero())),
         .borderOnForeground = props.borderOnForeground,
         .margin = props.margin,
         .clipBehavior = props.clipBehavior.value_or(kit::Clip::none),
         .semanticContainer = props.semanticContainer,
         .child = props.child});
}
