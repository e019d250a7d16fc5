#pragma once
// Picks desks grouped in zones: one expandable panel per zone over a grid of its desks. Each desk tap stores the
// whole selection in `selectedIdList`, then `onSelected` runs.
#include "component/widget/FormFamily.h"

class AdminExpansionPanelSelectT final : public Descriptor<AdminExpansionPanelSelectT> {
public:
    AdminExpansionPanelSelectT();

    base::Value listData;
    std::optional<QString> mainKey = QStringLiteral("desk");
    std::optional<QString> menuKey = QStringLiteral("menu");
    base::Value selectedIdList;

    static KeyTable<AdminExpansionPanelSelectT> describe();
    kit::WidgetRef build() override;
};
