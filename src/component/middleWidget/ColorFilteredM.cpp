#include "component/middleWidget/ColorFilteredM.h"

#include "kit/widgets/Basic.h"

kit::WidgetRef ColorFilteredM::build(kit::BuildContext&) const {
    // A document that lacks the colour or the mode filters with the grey a new filter has.
    const kit::Color color = props.bkColor.value_or(kit::Color(0xFF9E9E9E));
    const kit::BlendMode mode = props.blendMode.value_or(kit::BlendMode::color);
    kit::WidgetRef content = props.child;
    if (props.forbidden.value_or(false))
        content = kit::make<kit::AbsorbPointer>({.absorbing = true, .child = std::move(content)});
    return kit::make<kit::ColorFiltered>(
        {.colorFilter = kit::ColorFilter::modeFilter(color, mode), .child = std::move(content)});
}
