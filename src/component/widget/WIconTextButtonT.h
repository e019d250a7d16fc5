/*
 * Holds the button's settings as optionals; some start with a value and the rest stay empty until
 * set.
 */
#pragma once
// A tappable tile of an icon over an optional text with an optional badge; a tap raises "onTap".
#include "component/staticConst/Alignment.h"
#include "component/staticConst/IconKeyCodec.h"
#include "component/widget/LayoutFamily.h"

class WIconTextButtonT final : public Descriptor<WIconTextButtonT> {
public:
    WIconTextButtonT();

    // Has no initialiser here because the constructor decodes it.
    std::optional<kit::IconData> iconData;
    // The starting size, padding and separator height are repeated as fallbacks in build(), so
    // change them in both places.
    std::optional<double> iconSize = 28.0;
    std::optional<kit::Color> iconColor;
    std::optional<QString> text;
    // Empty means that no size was given; build() passes that on.
    std::optional<double> textSize;
    std::optional<kit::Color> textColor;
    std::optional<QString> badge;
    std::optional<kit::EdgeInsets> padding = kit::EdgeInsets::all(8);
    std::optional<double> separatorHeight = 4.0;
    std::optional<kit::Alignment> alignment;
    std::optional<bool> inkWell = false;

    static KeyTable<WIconTextButtonT> describe();
    kit::WidgetRef build() override;
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
};
