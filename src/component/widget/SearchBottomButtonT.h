#pragma once
// The cancel and confirm buttons at the foot of a search panel, each running its own event.
#include "component/widget/LayoutFamily.h"

class SearchBottomButtonT final : public Descriptor<SearchBottomButtonT> {
public:
    SearchBottomButtonT();

    std::optional<QString> cancelText = QString();
    std::optional<QString> confirmText = QString();

    static KeyTable<SearchBottomButtonT> describe();
    kit::WidgetRef build() override;
};
