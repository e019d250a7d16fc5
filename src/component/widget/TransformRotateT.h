#pragma once
// Turns the painting of its child by an angle in radians about a pivot.
#include "component/widget/LayoutFamily.h"

#include "kit/painting/Canvas.h"

class TransformRotateT final : public Descriptor<TransformRotateT> {
public:
    TransformRotateT();

    std::optional<double> angle = 0.0;
    std::optional<kit::Offset> origin;
    std::optional<kit::Alignment> alignment = kit::Alignment::center();
    std::optional<bool> transformHitTests = true;
    std::optional<kit::FilterQuality> filterQuality;
    ComponentRef child;

    static KeyTable<TransformRotateT> describe();
    kit::WidgetRef build() override;
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
};
