#include "component/middleWidget/ScrollBarNormM.h"

#include "component/widget/ScrollBarNormT.h"
#include "kit/scroll/ScrollController.h"
#include "kit/widgets/Basic.h"
#include "norm/ScrollbarNorm.h"

kit::WidgetRef ScrollBarNormM::build(kit::BuildContext&) const {
    // A bar whose component or list is gone shows nothing rather than follow a dead controller.
    const auto bar = props.bar.lock();
    std::shared_ptr<kit::ScrollController> controller = bar ? bar->controller.lock() : nullptr;
    if (!controller) return kit::make<kit::SizedBox>({.width = 0.0, .height = 0.0});
    return kit::make<ScrollbarNorm>({.controller = std::move(controller),
                                     .thickness = props.thickness.value_or(10.0),
                                     .color = kit::Color(0x8A000000)});
}
