/*
 * Registers DataTableSearchT as a component type in a single call.
 */
#include "component/widget/ReportSearchComponents.h"

#include "component/widget/DataTableSearchT.h"
#include "engine/ComponentTypeTable.h"

void registerReportSearchComponents() {
    registerComponentType<DataTableSearchT>();
}
