#pragma once
// The full-width button at the foot of an administration page: one text, one press event.
#include "component/widget/LayoutFamily.h"

class AdminButtonT final : public Descriptor<AdminButtonT> {
public:
    AdminButtonT();

    std::optional<QString> text = QString();

    static KeyTable<AdminButtonT> describe();
    kit::WidgetRef build() override;
};
