#pragma once
// A text shown through the application's translations: the translation of the whole text in the nearest
// application above, else the text itself.
#include "kit/text/TextStyle.h"
#include "kit/widgets/Framework.h"

struct TextRawMProps {
    kit::KeyRef key{};
    QString text{};
    std::optional<kit::TextStyle> style{};
    std::optional<kit::TextAlign> textAlign{};
    std::optional<kit::TextOverflow> overflow{};
    std::optional<int> maxLines{};
};

class TextRawM : public kit::PropsWidget<kit::StatelessWidget, TextRawMProps> {
public:
    using PropsWidget::PropsWidget;
    kit::WidgetRef build(kit::BuildContext& context) const override;
};
