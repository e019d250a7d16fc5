#pragma once
// A label of an icon and a text: the icon inline before the text, wrapping softly and ending in an ellipsis.
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

#include <QtCore/QString>

struct IconTextProps {
    kit::KeyRef key{};
    std::optional<QString> text{};
    kit::WidgetRef icon{};
    kit::Axis direction = kit::Axis::horizontal;
    kit::TextStyle style{.color = kit::Colors::black};
    kit::TextOverflow overflow = kit::TextOverflow::ellipsis;
};
class IconText : public kit::PropsWidget<kit::StatelessWidget, IconTextProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
