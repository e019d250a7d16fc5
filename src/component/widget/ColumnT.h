#pragma once
// Lays its children out one below the other.
#include "component/widget/FlexT.h"

class ColumnT final : public FlexT<ColumnT> {
public:
    ColumnT();
    static KeyTable<ColumnT> describe();
    kit::WidgetRef build() override;
};
