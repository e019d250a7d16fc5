#pragma once
// A carousel: pages shown one at a time, paged by swiping, by arrows or by a timer, with a row of dots that marks
// the current page. A looping carousel follows its last page with its first.
#include "kit/carousel/SwiperLayout.h"
#include "kit/widgets/Framework.h"

#include <functional>
#include <optional>

namespace kit {

struct SwiperProps {
    KeyRef key{};
    int itemCount = 0;
    std::function<WidgetRef(BuildContext&, int)> itemBuilder{};
    SwiperLayout layout = SwiperLayout::DEFAULT;
    // The card size of the stacked layouts (300 wide when unset), centred in the page.
    std::optional<double> itemWidth{};
    std::optional<double> itemHeight{};
    std::optional<double> containerHeight{};
    std::optional<double> containerWidth{};
    double viewportFraction = 1;
    // The size of the neighbouring pages against the current one.
    double scale = 1;
    // The dots below the pages instead of over them.
    bool outer = false;
    bool autoplay = false;
    std::chrono::milliseconds autoplayDelay{3000};
    // Automatic paging waits while a finger or the mouse holds the pages.
    bool autoplayDisableOnInteraction = true;
    std::chrono::milliseconds duration{300};
    bool loop = true;
    Axis scrollDirection = Axis::horizontal;
    // The first page; a new value moves the carousel there, the same value again does not.
    std::optional<int> index{};
    bool showPagination = true;
    bool showArrows = false;
    std::function<void(int)> onTap{};
    std::function<void(int)> onIndexChanged{};
};

class Swiper : public PropsWidget<StatefulWidget, SwiperProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
    // The page the carousel's state shows now, by its place among the items.
    static int currentIndexOf(const State& state);
};

} // namespace kit
