#include "component/middleWidget/Rotating.h"

#include "kit/widgets/Basic.h"

kit::WidgetRef Rotating::build(kit::BuildContext&) const {
    kit::WidgetRef w = props.child;
    if (props.angle) w = kit::Transform::rotate(*props.angle * 3.141592653589793 / 180, std::move(w));
    if (props.scale) w = kit::Transform::scale(*props.scale, std::move(w));
    // Neither set and no child: an empty box stands in for the missing view.
    return w ? w : kit::make<kit::SizedBox>({.width = 0.0, .height = 0.0});
}
