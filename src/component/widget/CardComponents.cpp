/*
 * Registers the card, the card group and eight item descriptors with the component type table, one
 * template call per type. The type is all that a call passes, so a further descriptor needs its
 * header included here and its own line in the function.
 */
#include "component/widget/CardComponents.h"

#include "component/widget/WCardGroupT.h"
#include "component/widget/WCardT.h"
#include "component/widget/WItemActionButtonT.h"
#include "component/widget/WItemCheckBoxT.h"
#include "component/widget/WItemKeyValueT.h"
#include "component/widget/WItemSwichT.h"
#include "component/widget/WItemT.h"
#include "component/widget/WItemTextFieldT.h"
#include "component/widget/WItemTextT.h"
#include "component/widget/WItemValuesT.h"
#include "engine/ComponentTypeTable.h"

void registerCardComponents() {
    registerComponentType<WCardT>();
    registerComponentType<WCardGroupT>();
    registerComponentType<WItemT>();
    registerComponentType<WItemKeyValueT>();
    registerComponentType<WItemTextT>();
    registerComponentType<WItemSwichT>();
    registerComponentType<WItemActionButtonT>();
    registerComponentType<WItemValuesT>();
    registerComponentType<WItemCheckBoxT>();
    registerComponentType<WItemTextFieldT>();
}
