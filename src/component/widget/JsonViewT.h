#pragma once
// A JSON value as an expandable tree, or compared with an older value row by row.
#include "component/widget/LayoutFamily.h"

class JsonViewT final : public Descriptor<JsonViewT> {
public:
    JsonViewT();

    base::Value data;
    base::Value oldData;
    std::optional<bool> jsonMatch = false;
    std::optional<bool> jsonMatchOnlyDiff = true;

    static KeyTable<JsonViewT> describe();
    kit::WidgetRef build() override;
};
