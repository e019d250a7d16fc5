#include "component/widget/AdminComponents.h"

#include "component/widget/AdminBottomSelectT.h"
#include "component/widget/AdminButtonT.h"
#include "component/widget/AdminDialogTextFieldT.h"
#include "component/widget/AdminExpansionPanelSelectT.h"
#include "component/widget/AdminLoginTextFieldT.h"
#include "component/widget/AdminMultiItemT.h"
#include "component/widget/AdminMultiTabsSelectT.h"
#include "component/widget/AnalysisItemT.h"
#include "engine/ComponentTypeTable.h"

void registerAdminComponents() {
    registerComponentType<AdminButtonT>();
    registerComponentType<AdminLoginTextFieldT>();
    registerComponentType<AdminDialogTextFieldT>();
    registerComponentType<AdminBottomSelectT>();
    registerComponentType<AdminMultiItemT>();
    registerComponentType<AdminExpansionPanelSelectT>();
    registerComponentType<AdminMultiTabsSelectT>();
    registerComponentType<AnalysisItemT>();
}
