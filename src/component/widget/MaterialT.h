#pragma once
// Shows its child on a material surface of a chosen kind, with elevation, colour, outline and clip.
#include "component/widget/LayoutFamily.h"

#include "kit/material/Material.h"

class MaterialT final : public Descriptor<MaterialT> {
public:
    MaterialT();

    std::optional<kit::MaterialType> type = kit::MaterialType::canvas;
    std::optional<double> elevation = 0.0;
    std::optional<kit::Color> color;
    std::optional<kit::Color> shadowColor;
    std::optional<kit::BorderRadius> borderRadius;
    std::optional<bool> borderOnForeground = true;
    std::optional<kit::Clip> clipBehavior = kit::Clip::none;
    std::optional<kit::Duration> animationDuration = std::chrono::milliseconds(200);
    ComponentRef child;

    static KeyTable<MaterialT> describe();
    // The copy takes each value as its JSON writes and reads it back: an unset outline or duration arrives as zero.
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    kit::WidgetRef build() override;
};
