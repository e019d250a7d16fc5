#pragma once

#include "kit/scroll/ScrollController.h"
#include "kit/widgets/Framework.h"

namespace kit {

// Where the thumb of a scrollbar sits along its track.
struct ScrollbarGeometry {
    double thumbOffset = 0;
    double thumbExtent = 0;
    // Scroll offset per pixel of thumb travel.
    double scrollPerPixel = 0;
};

// A thumb over (or beside, without a child) the scroll view below it, or over the view of `controller` where
// one is given. It shows while scrolling, while the mouse is over it, while dragged, or always with
// `thumbVisibility`; dragging the thumb scrolls the view.
struct ScrollbarProps {
    KeyRef key{};
    std::shared_ptr<ScrollController> controller{};
    bool thumbVisibility = false;
    double thickness = 6;
    double hoverThickness = 10;
    double minThumbLength = 18;
    double radius = 3;
    Color thumbColor = Color(0x66000000);
    bool interactive = true;
    WidgetRef child{};
};
class Scrollbar : public PropsWidget<StatefulWidget, ScrollbarProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;

    // Null when there is nothing to scroll.
    static std::optional<ScrollbarGeometry> thumbGeometry(const ScrollMetrics& metrics, double trackExtent,
                                                          double minThumbLength);
};

} // namespace kit
