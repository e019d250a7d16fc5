#include "component/middleWidget/ContainerM.h"

#include "kit/widgets/Basic.h"

kit::WidgetRef ContainerM::build(kit::BuildContext&) const {
    // Rounded corners only over a border whose four sides agree: the painter cannot round sides that differ.
    const bool uniform = props.border && props.border->isUniform();
    const bool drawnBorder = props.border && props.border->dimensions() != kit::EdgeInsets{};
    const bool rounded = uniform && props.borderRadius && !props.borderRadius->isZero();
    std::optional<kit::Decoration> decoration;
    std::optional<kit::Color> clear;
    if (props.color || drawnBorder || rounded)
        decoration = kit::BoxDecoration{
            .color = props.color, .border = props.border, .borderRadius = uniform ? props.borderRadius : std::nullopt};
    else
        // A box that draws nothing still takes taps over its whole area, as a decorated one does: a clear colour box
        // does that for a fraction of a decoration's bytes.
        clear = kit::Color(0);
    // Composed in place: the box's widgets without a container widget of their own between them and this view.
    return kit::Container::compose({.width = props.width,
                                    .height = props.height,
                                    .margin = props.margin,
                                    .padding = props.padding,
                                    .alignment = props.alignment,
                                    .color = clear,
                                    .decoration = std::move(decoration),
                                    .child = props.child});
}
