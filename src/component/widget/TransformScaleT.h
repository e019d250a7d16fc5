#pragma once
// Scales the painting of its child about a pivot; the child keeps its layout box.
#include "component/widget/LayoutFamily.h"

#include "kit/painting/Canvas.h"

class TransformScaleT final : public Descriptor<TransformScaleT> {
public:
    TransformScaleT();

    std::optional<double> scale = 1.0;
    std::optional<double> scaleX;
    std::optional<double> scaleY;
    std::optional<kit::Offset> origin;
    std::optional<kit::Alignment> alignment = kit::Alignment::center();
    std::optional<bool> transformHitTests = true;
    std::optional<kit::FilterQuality> filterQuality;
    ComponentRef child;

    static KeyTable<TransformScaleT> describe();
    kit::WidgetRef build() override;
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
};
