#pragma once
// Picks one entry, or several, from a list shown in a sheet rising from the bottom; the choice lands in
// `selectedId` and `selectedMap`, then `onSelected` runs.
#include "component/widget/FormFamily.h"

class AdminBottomSelectT final : public Descriptor<AdminBottomSelectT> {
public:
    AdminBottomSelectT();

    base::Value listData;
    std::optional<QString> title = QString();
    std::optional<QString> showKey = QString();
    std::optional<QString> idKey = QStringLiteral("id");
    base::Value selectedId;
    base::Value selectedMap;
    std::optional<bool> isMulti = false;

    static KeyTable<AdminBottomSelectT> describe();
    kit::WidgetRef build() override;
    // A choice: stored without a rebuild, then the event runs without being waited for.
    void chosen(const base::Value& selection, const base::Value& entries);
};
