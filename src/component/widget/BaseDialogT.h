#pragma once
// A dialog panel with a title, one content component and the cancel and confirm buttons; scripts show it with
// their dialog function and close it in the handlers.
#include "component/widget/LayoutFamily.h"

class BaseDialogT final : public Descriptor<BaseDialogT> {
public:
    BaseDialogT();

    std::optional<QString> title = QString();
    std::optional<bool> hiddenTitle = false;
    ComponentRef child;

    static KeyTable<BaseDialogT> describe();
    kit::WidgetRef build() override;
};
