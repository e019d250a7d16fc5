#pragma once
// A vertical list of options, each with its name, an optional remark and a check mark; one or several may be
// picked. The choice lands in `value` and `showValue`, then `onTap` runs with both.
#include "component/widget/FormFamily.h"

class AdminMultiItemT final : public Descriptor<AdminMultiItemT> {
public:
    AdminMultiItemT();

    base::Value listData;
    std::optional<QString> nameKey = QString();
    std::optional<QString> valueKey = QString();
    base::Value value;
    std::optional<QString> showValue = QString();
    std::optional<QString> showValueJoin = QStringLiteral(",");
    std::optional<QString> remarkKey = QString();
    std::optional<bool> multipleSelected = false;
    std::optional<bool> isForm = false;
    std::optional<bool> isLeft = false;

    static KeyTable<AdminMultiItemT> describe();
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    kit::WidgetRef build() override;
};
