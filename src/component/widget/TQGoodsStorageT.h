#pragma once
// The outer frame of a goods page: a search component, a category menu and a goods list in fixed places, and one
// data holder around them that carries the category list and their messages. It fetches nothing itself.
#include "component/enum/TQGoodsStorageType.h"
#include "component/widget/FormFamily.h"

class TQGoodsStorageT final : public Descriptor<TQGoodsStorageT> {
public:
    TQGoodsStorageT();

    std::optional<std::int64_t> storeId;
    std::optional<TQGoodsStorageType> type = TQGoodsStorageType::goodsSelector;
    base::Value mapListSource = base::Value::list();
    ComponentRef menuChild;
    ComponentRef searchChild;
    ComponentRef goodListChild;

    static KeyTable<TQGoodsStorageT> describe();
    kit::WidgetRef build() override;
};
