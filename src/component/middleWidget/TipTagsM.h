#pragma once
// The tip banner's view; it reads the text, visibility and glyph switch from its descriptor at every build.
#include "kit/widgets/Framework.h"

#include <functional>

class TipTagsT;

struct TipTagsMProps {
    kit::KeyRef key{};
    std::weak_ptr<TipTagsT> component{};
    kit::WidgetRef child{};
    std::optional<bool> autoShowOrHide{};
    std::optional<bool> allowCustomEvents{};
    std::optional<QString> customEventsTitle{};
    std::function<void()> onCustomEvents{};
};
class TipTagsM : public kit::PropsWidget<kit::StatefulWidget, TipTagsMProps> {
public:
    using PropsWidget::PropsWidget;
    std::unique_ptr<kit::State> createState() const override;
};
