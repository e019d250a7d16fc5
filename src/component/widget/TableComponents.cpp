/*
 * Registers the data grid, tree view and data table component types in a single call.
 */
#include "component/widget/TableComponents.h"

#include "component/widget/DataGridT.h"
#include "component/widget/DataTableT.h"
#include "component/widget/TreeViewT.h"
#include "engine/ComponentTypeTable.h"

void registerTableComponents() {
    registerComponentType<DataGridT>();
    registerComponentType<TreeViewT>();
    registerComponentType<DataTableT>();
}
