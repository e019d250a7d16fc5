#pragma once
// The tree of a flat list of records with ids and parent ids: rows expand, get selected and ticked; scripts
// learn the results through the events only.
#include "component/widget/FormFamily.h"
#include "component/widget/LayoutFamily.h"
#include "kit/scroll/ScrollPhysics.h"

class TreeViewT final : public Descriptor<TreeViewT> {
public:
    TreeViewT();

    base::Value listData = base::Value::list({});
    std::optional<QString> showKey;
    std::optional<QString> idChild = QStringLiteral("id");
    std::optional<QString> idParent = QStringLiteral("parent_id");
    std::optional<std::int64_t> flags = 1;
    std::optional<double> itemHeight = 40.0;
    std::optional<kit::Color> crItemSelected = kit::Color(0x33000000);
    std::optional<kit::Color> crItemNormal;
    std::optional<kit::Color> crCheckbox = kit::Color(0xFF2196F3);
    base::Value argCheckedIds = base::Value::list({});
    std::optional<std::int64_t> rootValue = 0;
    std::optional<kit::ScrollPhysicsRef> physics;
    ComponentRef extraWidget;

    static KeyTable<TreeViewT> describe();
    kit::WidgetRef build() override;
};
