#pragma once
// Paints its child through a blend-mode colour filter (grey by default) and can block all pointer input to it.
#include "component/widget/LayoutFamily.h"

#include "kit/painting/Canvas.h"

class ColorFilteredT final : public Descriptor<ColorFilteredT> {
public:
    ColorFilteredT();

    std::optional<bool> forbidden = false;
    std::optional<kit::BlendMode> blendMode = kit::BlendMode::color;
    std::optional<kit::Color> bkColor = kit::Color(0xFF9E9E9E);
    ComponentRef child;

    static KeyTable<ColorFilteredT> describe();
    kit::WidgetRef build() override;
};
