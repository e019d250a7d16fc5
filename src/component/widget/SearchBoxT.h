#pragma once
// A single-line input for search terms: typing is reported throttled through `onChange`, submitting, the check
// icon and the clear icon report at once through `onSearch`.
#include "component/widget/FormFamily.h"

class SearchBoxT final : public Descriptor<SearchBoxT> {
public:
    SearchBoxT();

    std::optional<QString> data;
    std::optional<QString> hintText;
    std::optional<bool> readOnly;
    std::optional<bool> showDentifyIcon = true;

    static KeyTable<SearchBoxT> describe();
    using Descriptor::readProperties;
    ComponentRef clone(Component* parent, const QString& key, int index, CloneMap& cloneMap) override;
    kit::WidgetRef build() override;
};
