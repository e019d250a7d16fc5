#pragma once
// Lays its children out side by side.
#include "component/widget/FlexT.h"

class RowT final : public FlexT<RowT> {
public:
    RowT();
    static KeyTable<RowT> describe();
    kit::WidgetRef build() override;
};
