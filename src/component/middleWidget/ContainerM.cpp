#include "component/middleWidget/ContainerM.h"

#include "kit/widgets/Basic.h"

kit::WidgetRef ContainerM::build(kit::BuildContext&) const {
    // Rounded corners only over a border whose four sides agree: the painter cannot round sides that differ.
    const bool uniform = props.border && props.border->isUniform();
    // Composed in place: the box's widgets without a container widget of their own between them and this view.
    return kit::Container::compose(
        {.width = props.width,
         .height = props.height,
         .margin = props.margin,
         .padding = props.padding,
         .alignment = props.alignment,
         .decoration = kit::BoxDecoration{.color = props.color,
                                          .border = props.border,
                                          .borderRadius = uniform ? props.borderRadius : std::nullopt},
         .child = props.child});
}
