#pragma once
// A whole selection page: items picked by category, with search and "全部选择". "完成" stores the picked ids and
// items in `selectedIdList` and `selectedMapList` without a rebuild, then `onSelected` runs.
#include "component/widget/FormFamily.h"

class AdminMenuSelectItemT final : public Descriptor<AdminMenuSelectItemT> {
public:
    AdminMenuSelectItemT();

    std::optional<QString> title = QString();
    std::optional<QString> searchHintText = QStringLiteral("请输入名称");
    base::Value listData;
    std::optional<QString> mainKey = QString();
    base::Value menuList;
    std::optional<QString> menuKey = QString();
    base::Value selectedIdList;
    base::Value selectedMapList;
    std::optional<bool> isSelectAll = false;
    std::optional<bool> isGoBack = true;
    std::optional<ComponentList> extraChildren;

    static KeyTable<AdminMenuSelectItemT> describe();
    kit::WidgetRef build() override;
    // "完成": the result, stored without a rebuild; the event runs without being waited for.
    void chosen(const base::Value& ids, const base::Value& items);
};
