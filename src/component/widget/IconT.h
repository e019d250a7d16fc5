#pragma once
// One glyph of the icon tables, at a size and in a colour.
#include "component/enum/TextDirection.h"
#include "component/staticConst/IconKeyCodec.h"
#include "component/widget/LayoutFamily.h"

class IconT final : public Descriptor<IconT> {
public:
    IconT();

    std::optional<kit::IconData> icon;
    std::optional<double> size;
    std::optional<kit::Color> color;
    std::optional<QString> semanticLabel;
    std::optional<kit::TextDirection> textDirection;

    static KeyTable<IconT> describe();
    kit::WidgetRef build() override;
};
