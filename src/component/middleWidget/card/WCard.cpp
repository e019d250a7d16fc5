/*
 * Nests margin, raised surface and padding around the child, once elevation and radius have been
 * brought to usable values.
 */
#include "component/middleWidget/card/WCard.h"

#include "kit/material/Material.h"
#include "kit/material/Theme.h"
#include "kit/widgets/Basic.h"

#include <cmath>

kit::WidgetRef WCard::build(kit::BuildContext& context) const {
    using namespace kit;
    // The finite test is needed besides the maximum, which would let infinity through: infinity,
    // NaN and -3 all give 0.
    const double elevation = std::isfinite(props.elevation) ? std::max(0.0, props.elevation) : 0;
    const double radius = std::isfinite(props.radius) ? std::max(0.0, props.radius) : 0;
    // Without a child an empty box takes its place inside the padding.
    return make<Padding>(
        {.padding = props.margin,
         .child = make<Material>({.type = MaterialType::card,
                                  .elevation = elevation,
                                  .color = props.color.value_or(Theme::of(context).cardColor),
                                  .borderRadius = BorderRadius::circular(radius),
                                  .clipBehavior = Clip::none,
                                  .child = make<Padding>({.padding = props.padding,
                                                          .child = props.child ? props.child : SizedBox::shrink()})})});
}
