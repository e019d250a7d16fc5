#pragma once
// A pale yellow notice banner with a tip text (or a child in its place), an optional custom link and a
// "do not show again" link remembered per component and per text.
#include "component/widget/LayoutFamily.h"

class TipTagsT final : public Descriptor<TipTagsT> {
public:
    TipTagsT();

    std::optional<QString> tipsText;
    std::optional<bool> isHide;
    std::optional<bool> isShowTipsIcon;
    std::optional<bool> autoShowOrHide;
    std::optional<bool> allowCustomEvents;
    std::optional<QString> customEventsTitle;
    ComponentRef child;

    static KeyTable<TipTagsT> describe();
    kit::WidgetRef build() override;

    // The script-cache key of the dismissal memory; none without an id.
    std::optional<QString> dismissalKey() const;
};
