#pragma once
// The carousel: its children one page at a time, paged by swiping, arrows or a timer; taps and page changes run
// script functions with the page's position.
#include "component/enum/Axis.h"
#include "component/enum/SwiperLayout.h"
#include "component/widget/LayoutFamily.h"

class SwiperT final : public Descriptor<SwiperT> {
public:
    SwiperT();

    std::optional<ComponentList> children;
    std::optional<kit::SwiperLayout> layout = kit::SwiperLayout::DEFAULT;
    std::optional<bool> autoplay = false;
    std::optional<std::int64_t> autoplayDelay = 3000;
    std::optional<bool> autoplayDisableOnInteraction = true;
    std::optional<std::int64_t> duration = 300;
    std::optional<std::int64_t> index;
    std::optional<bool> loop = true;
    std::optional<kit::Axis> scrollDirection = kit::Axis::horizontal;
    std::optional<double> containerHeight;
    std::optional<double> containerWidth;
    std::optional<double> viewportFraction = 1.0;
    std::optional<double> itemHeight;
    std::optional<double> itemWidth;
    std::optional<bool> outer = false;
    std::optional<double> scale = 1.0;
    std::optional<bool> showArrow = false;

    static KeyTable<SwiperT> describe();
    kit::WidgetRef build() override;
};
