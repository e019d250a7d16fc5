#pragma once
// The simple captioned grid: equally wide columns named by `listData`'s "title", one line per entry of its
// "list", one line marked by a tap until the next build.
#include "component/widget/FormFamily.h"

class DataGridT final : public Descriptor<DataGridT> {
public:
    DataGridT();

    base::Value listData;

    static KeyTable<DataGridT> describe();
    kit::WidgetRef build() override;
};
