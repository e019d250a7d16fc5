#pragma once

#include "kit/widgets/EditableText.h"

namespace kit {

// Read-only text the user can select and copy; `textSpan` gives styled (rich) text in place of `data`.
struct SelectableTextProps {
    KeyRef key{};
    QString data{};
    std::optional<InlineSpan> textSpan{};
    TextStyle style{};
    TextAlign textAlign = TextAlign::start;
    std::optional<int> maxLines{};
    Color selectionColor = Color(0x662196F3);
    std::function<void()> onTap{};
};
class SelectableText : public PropsWidget<StatefulWidget, SelectableTextProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
