#pragma once
// Shows its child on a raised card with rounded corners and an outer margin.
#include "component/widget/LayoutFamily.h"

class CardT final : public Descriptor<CardT> {
public:
    CardT();

    std::optional<kit::Color> color;
    std::optional<kit::Color> shadowColor;
    std::optional<double> elevation = 8.0;
    std::optional<bool> borderOnForeground = true;
    std::optional<kit::EdgeInsets> margin;
    std::optional<kit::BorderRadius> borderRadius = kit::BorderRadius::circular(20);
    ComponentRef child;
    std::optional<bool> semanticContainer = true;
    std::optional<kit::Clip> clipBehavior = kit::Clip::antiAlias;

    static KeyTable<CardT> describe();
    kit::WidgetRef build() override;
};
