#pragma once
// An icon whose box is its glyph's own width by the height of its line, not the square of an Icon (an icon without
// a glyph keeps the square of its size).
#include "kit/widgets/Icon.h"

namespace kit {

class GlyphIcon : public PropsWidget<StatelessWidget, IconProps> {
public:
    using PropsWidget::PropsWidget;
    WidgetRef build(BuildContext& context) const override;
};

} // namespace kit
