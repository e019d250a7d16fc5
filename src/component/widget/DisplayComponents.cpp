/*
 * Registers the nine display component types with the component type table, one call for each.
 */
#include "component/widget/DisplayComponents.h"

#include "component/widget/ChooseCodeT.h"
#include "component/widget/CircularPercentIndicatorT.h"
#include "component/widget/CircularProgressIndicatorT.h"
#include "component/widget/ImageT.h"
#include "component/widget/JsonViewT.h"
#include "component/widget/LinearPercentIndicatorT.h"
#include "component/widget/MarqueeT.h"
#include "component/widget/SmartTipsT.h"
#include "component/widget/TipTagsT.h"
#include "engine/ComponentTypeTable.h"

// Each type is a template argument, so its header has to be included above; a new display
// component needs both that include and a line here to be registered along with the others.
void registerDisplayComponents() {
    registerComponentType<ImageT>();
    registerComponentType<MarqueeT>();
    registerComponentType<TipTagsT>();
    registerComponentType<SmartTipsT>();
    registerComponentType<ChooseCodeT>();
    registerComponentType<CircularProgressIndicatorT>();
    registerComponentType<CircularPercentIndicatorT>();
    registerComponentType<LinearPercentIndicatorT>();
    registerComponentType<JsonViewT>();
}
