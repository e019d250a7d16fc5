/*
 * Enters the nine components that answer taps, pointers and pulls, or open menus and dialogs, into
 * the component type table with a single call.
 */
#include "component/widget/InteractionComponents.h"

#include "component/widget/BackButtonT.h"
#include "component/widget/BaseDialogT.h"
#include "component/widget/FloatingActionButtonT.h"
#include "component/widget/IconButtonT.h"
#include "component/widget/InkWellT.h"
#include "component/widget/ListenerT.h"
#include "component/widget/PopupMenuButtonT.h"
#include "component/widget/RefreshIndicatorT.h"
#include "component/widget/WIconTextButtonT.h"
#include "engine/ComponentTypeTable.h"

// Each line registers one descriptor class; a component added to this family needs its line here
// as well as its include.
void registerInteractionComponents() {
    registerComponentType<InkWellT>();
    registerComponentType<ListenerT>();
    registerComponentType<RefreshIndicatorT>();
    registerComponentType<BackButtonT>();
    registerComponentType<IconButtonT>();
    registerComponentType<FloatingActionButtonT>();
    registerComponentType<WIconTextButtonT>();
    registerComponentType<PopupMenuButtonT>();
    registerComponentType<BaseDialogT>();
}
