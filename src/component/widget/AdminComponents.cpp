/*
 * Registers the thirteen component types of the administration and business family with the
 * engine's component type table, in a single call. A type of this family left out here is not
 * registered by that call, even when its header is included.
 */
#include "component/widget/AdminComponents.h"

#include "component/widget/AdminBottomSelectT.h"
#include "component/widget/AdminButtonT.h"
#include "component/widget/AdminDialogTextFieldT.h"
#include "component/widget/AdminExpansionPanelSelectT.h"
#include "component/widget/AdminLoginTextFieldT.h"
#include "component/widget/AdminMenuSelectItemT.h"
#include "component/widget/AdminMultiItemT.h"
#include "component/widget/AdminMultiTabsSelectT.h"
#include "component/widget/AnalysisItemT.h"
#include "component/widget/TQBlocPermissionsAdapterT.h"
#include "component/widget/TQCustomMenuViewT.h"
#include "component/widget/TQGoodsStorageT.h"
#include "component/widget/TQSearcherBoxExT.h"
#include "engine/ComponentTypeTable.h"

void registerAdminComponents() {
    // Each call passes only the type, with no name or instance. A further component of the family
    // therefore needs its include above, since the template needs the class, and one more line in
    // this list.
    registerComponentType<AdminButtonT>();
    registerComponentType<AdminLoginTextFieldT>();
    registerComponentType<AdminDialogTextFieldT>();
    registerComponentType<AdminBottomSelectT>();
    registerComponentType<AdminMultiItemT>();
    registerComponentType<AdminExpansionPanelSelectT>();
    registerComponentType<AdminMultiTabsSelectT>();
    registerComponentType<AnalysisItemT>();
    registerComponentType<TQBlocPermissionsAdapterT>();
    registerComponentType<TQGoodsStorageT>();
    registerComponentType<TQCustomMenuViewT>();
    registerComponentType<TQSearcherBoxExT>();
    registerComponentType<AdminMenuSelectItemT>();
}
