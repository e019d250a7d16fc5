#include "component/widget/ReportSearchComponents.h"

#include "component/widget/DataDown.h"

void registerReportSearchComponents() {
    installDataDownRoutines();
}
