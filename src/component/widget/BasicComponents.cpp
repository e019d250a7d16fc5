/*
 * Enters the basic component types into the component type table, one registration call per type,
 * all through a single function. A type added to this group needs both its include here and its
 * own line in that function.
 */
#include "component/widget/BasicComponents.h"

#include "component/widget/AutoSizeTextGroupT.h"
#include "component/widget/FlatButtonT.h"
#include "component/widget/FromTitleT.h"
#include "component/widget/GestureDetectorT.h"
#include "component/widget/IconT.h"
#include "component/widget/RaisedButtonT.h"
#include "component/widget/TextFieldT.h"
#include "component/widget/TextT.h"
#include "engine/ComponentTypeTable.h"

void registerBasicComponents() {
    registerComponentType<GestureDetectorT>();
    registerComponentType<RaisedButtonT>();
    registerComponentType<FlatButtonT>();
    registerComponentType<TextT>();
    registerComponentType<AutoSizeTextGroupT>();
    registerComponentType<FromTitleT>();
    registerComponentType<IconT>();
    registerComponentType<TextFieldT>();
}
