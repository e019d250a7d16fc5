#pragma once
// A guide mask: darkens and blurs the window except one highlighted region, shows views over the mask and closes at
// the first touch. A touch inside the region also reaches the control under it. A shown mask stays until it closes,
// also when this object goes first.
#include "kit/painting/Decoration.h"
#include "kit/widgets/Framework.h"

#include <functional>
#include <memory>

namespace kit {
class OverlayEntry;
}

class CoachMark {
public:
    explicit CoachMark(kit::Color background = kit::Color(0xB2212121));

    // Puts the mask into the outermost overlay above `context` (the toast layer where there is none), with
    // `markRect` in that overlay's coordinates, and gives the function that closes it; an empty function when the mask
    // is shown already. The first `onClose` given stays, and a mask shown again after it closed shows the region and
    // views of its first show.
    std::function<void()> show(kit::WidgetList children, kit::Rect markRect, kit::BoxShape shape,
                               std::function<void()> onClose, kit::BuildContext& context);
    // Fades the mask out, removes it and then runs the close callback; nothing when it is not shown. Every pointer
    // event on the mask calls it, so a call while it fades out does nothing.
    void close();
    bool visible() const;

    struct Model;

private:
    std::shared_ptr<Model> model_;
    std::shared_ptr<kit::OverlayEntry> entry_{};
};
