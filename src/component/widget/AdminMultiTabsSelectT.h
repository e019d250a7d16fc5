#pragma once
// Picks one end record of a hierarchy level by level: a tab per level over the records of the current one. The
// chosen record's id and name land in `selectedId` and `selectedName`, then `onSelected` runs.
#include "component/widget/FormFamily.h"

class AdminMultiTabsSelectT final : public Descriptor<AdminMultiTabsSelectT> {
public:
    AdminMultiTabsSelectT();

    base::Value listData;
    std::optional<QString> title = QString();
    std::optional<QString> showKey = QStringLiteral("name");
    std::optional<std::int64_t> selectedId;
    std::optional<QString> selectedName;
    base::Value extraData;

    static KeyTable<AdminMultiTabsSelectT> describe();
    kit::WidgetRef build() override;
};
