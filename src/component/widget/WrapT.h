#pragma once
// Lays its children out in runs, starting a new run where the next child no longer fits.
#include "component/widget/LayoutFamily.h"

#include "kit/rendering/RenderWrap.h"

class WrapT final : public Descriptor<WrapT> {
public:
    WrapT();

    std::optional<kit::Axis> direction = kit::Axis::horizontal;
    std::optional<kit::WrapAlignment> alignment = kit::WrapAlignment::start;
    std::optional<double> spacing = 0.0;
    std::optional<kit::WrapAlignment> runAlignment = kit::WrapAlignment::start;
    std::optional<double> runSpacing = 0.0;
    std::optional<kit::WrapCrossAlignment> crossAxisAlignment = kit::WrapCrossAlignment::start;
    std::optional<kit::TextDirection> textDirection;
    std::optional<kit::VerticalDirection> verticalDirection = kit::VerticalDirection::down;
    std::optional<ComponentList> children;

    static KeyTable<WrapT> describe();
    kit::WidgetRef build() override;
};
