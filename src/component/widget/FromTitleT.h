#pragma once
// The fixed-style title of a form section.
#include "component/widget/LayoutFamily.h"

class FromTitleT final : public Descriptor<FromTitleT> {
public:
    FromTitleT();

    std::optional<QString> title = QString();

    static KeyTable<FromTitleT> describe();
    kit::WidgetRef build() override;
};
