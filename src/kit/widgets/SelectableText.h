#pragma once

#include "kit/widgets/EditableText.h"

namespace kit {

// Read-only text the user can select and copy.
class SelectableText : public StatefulWidget {
public:
    struct Props {
        KeyRef key{};
        QString data{};
        TextStyle style{};
        TextAlign textAlign = TextAlign::start;
        std::optional<int> maxLines{};
        Color selectionColor = Color(0x662196F3);
        std::function<void()> onTap{};
    };
    explicit SelectableText(Props p)
        : StatefulWidget(p.key)
        , props(std::move(p)) {}
    const Props props{};
    std::unique_ptr<State> createState() const override;
};

} // namespace kit
