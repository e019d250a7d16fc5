/*
 * Registers the bottom navigation, tab, swiper and slidable types with the component type table;
 * the two slide action types are registered in their own right beside SlidableT.
 */
#include "component/widget/NavigationComponents.h"

#include "component/widget/BottomNavigationT.h"
#include "component/widget/SlidableT.h"
#include "component/widget/SwiperT.h"
#include "component/widget/TabDivT.h"
#include "engine/ComponentTypeTable.h"

void registerNavigationComponents() {
    registerComponentType<BottomNavigationT>();
    registerComponentType<TabDivT>();
    registerComponentType<SwiperT>();
    registerComponentType<SlidableT>();
    registerComponentType<SlideActionT>();
    registerComponentType<IconSlideActionT>();
}
