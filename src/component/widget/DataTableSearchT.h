#pragma once
// The report search panel: one collapsible section per search field of `listData` (the report API's field maps),
// each with an editor for its kind; every input lands in the field's own map under "initData", and
// `getSearchCondition` turns the fields into the condition a report table loads with.
#include "component/widget/FormFamily.h"

class DataTableSearchT final : public Descriptor<DataTableSearchT> {
public:
    DataTableSearchT();

    base::Value listData;

    static KeyTable<DataTableSearchT> describe();
    kit::WidgetRef build() override;
    ExtendedMethodList getExtendedMethodList() override;

    // The condition of the fields (kinds 1 to 6; a missing list counts as empty). Sets a single choice's default
    // into its field, as reporting it does. Prints the fields and the condition to the in-app log.
    static base::Value searchCondition(const base::Value& listData);
};
