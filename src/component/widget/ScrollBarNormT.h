#pragma once
// A stand-alone scrollbar that follows, and drives, the scrolling of a repeating list named by its id.
#include "component/widget/LayoutFamily.h"

namespace kit {
class ScrollController;
}

class ScrollBarNormT final : public Descriptor<ScrollBarNormT> {
public:
    ScrollBarNormT();

    std::optional<double> thickness = 10.0;
    std::optional<std::int64_t> scrollComponent;
    // The bound list's controller, held weakly: a list that goes away takes its controller with it.
    std::weak_ptr<kit::ScrollController> controller;

    static KeyTable<ScrollBarNormT> describe();
    kit::WidgetRef build() override;

    // The scroll controller that a component of the page exposes to bars; null for kinds that expose none.
    using ControllerOf = std::function<std::shared_ptr<kit::ScrollController>(Component&)>;
    static void setControllerOf(ControllerOf lookup);
};
