/*
 * Enters the thirteen form and input descriptors into the component type table with a single call.
 * Each class header is included because the registration template is instantiated with the class
 * itself.
 */
#include "component/widget/InputComponents.h"

#include "component/widget/CheckboxT.h"
#include "component/widget/DateTimeSelectT.h"
#include "component/widget/FormItemT.h"
#include "component/widget/FormM2T.h"
#include "component/widget/FormT.h"
#include "component/widget/SearchBottomButtonT.h"
#include "component/widget/SearchBoxT.h"
#include "component/widget/SelectListBoxMultipleT.h"
#include "component/widget/SelectListBoxT.h"
#include "component/widget/SelectedItemT.h"
#include "component/widget/SwitchListTileItemT.h"
#include "component/widget/SwitchT.h"
#include "component/widget/TextFieldItemT.h"
#include "engine/ComponentTypeTable.h"

// A new input component needs both its include above and a line here. FormT and FormM2T are
// separate types, as are the single and multiple select boxes, so each has its own entry.
void registerInputComponents() {
    registerComponentType<CheckboxT>();
    registerComponentType<SwitchT>();
    registerComponentType<SwitchListTileItemT>();
    registerComponentType<SearchBottomButtonT>();
    registerComponentType<FormItemT>();
    registerComponentType<SelectListBoxT>();
    registerComponentType<FormT>();
    registerComponentType<SelectedItemT>();
    registerComponentType<TextFieldItemT>();
    registerComponentType<SelectListBoxMultipleT>();
    registerComponentType<SearchBoxT>();
    registerComponentType<FormM2T>();
    registerComponentType<DateTimeSelectT>();
}
