#pragma once
// A small icon-and-label button for the action slot of an item row; a tap runs the bound script function.
#include "component/widget/LayoutFamily.h"
#include "engine/Enumerations.h"
#include "kit/widgets/Icon.h"

class WItemActionButtonT final : public Descriptor<WItemActionButtonT> {
public:
    WItemActionButtonT();

    std::optional<QString> text;
    std::optional<kit::IconData> iconData;
    // Kept for the document; the button looks and acts the same with either member.
    std::optional<EItemActionButtonType> actionType = EItemActionButtonType::suffixAction;
    std::optional<kit::Color> color;
    std::optional<double> size;

    static KeyTable<WItemActionButtonT> describe();
    kit::WidgetRef build() override;
};
