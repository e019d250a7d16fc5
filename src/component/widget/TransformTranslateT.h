/*
 * Holds the shift settings of one child as optionals, so that a null set by a script stays
 * distinct from a value until build() resolves it.
 */
#pragma once
// Shifts the painting of its child by an offset.
#include "component/widget/LayoutFamily.h"

#include "kit/painting/Canvas.h"

class TransformTranslateT final : public Descriptor<TransformTranslateT> {
public:
    TransformTranslateT();

    // Starts at zero, so a new component leaves its child in place.
    std::optional<kit::Offset> offset = kit::Offset{};
    std::optional<bool> transformHitTests = true;
    std::optional<kit::FilterQuality> filterQuality;
    ComponentRef child;

    static KeyTable<TransformTranslateT> describe();
    kit::WidgetRef build() override;
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
};
