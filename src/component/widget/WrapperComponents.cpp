/*
 * Enters the descriptors of these components in the type table, one registration per type, and
 * tells the scroll bar how to find the scroll controller of a repeating list. A new component of
 * this group needs its include and its registration here.
 */
#include "component/widget/WrapperComponents.h"

#include "component/widget/AdminGridViewCountT.h"
#include "component/widget/AdminScrollViewT.h"
#include "component/widget/AnimationT.h"
#include "component/widget/ColorFilteredT.h"
#include "component/widget/ListViewT.h"
#include "component/widget/RepaintBoundaryT.h"
#include "component/widget/RotatingT.h"
#include "component/widget/SafeAreaT.h"
#include "component/widget/ScrollBarNormT.h"
#include "component/widget/SingleChildScrollViewT.h"
#include "component/widget/TransformRotateT.h"
#include "component/widget/TransformScaleT.h"
#include "component/widget/TransformTranslateT.h"
#include "component/widget/VisibilityT.h"
#include "component/widget/WGridViewCountT.h"
#include "component/widget/WGridViewExtentT.h"
#include "engine/ComponentTypeTable.h"
#include "engine/ForLaYouT.h"

void registerWrapperComponents() {
    registerComponentType<SafeAreaT>();
    registerComponentType<VisibilityT>();
    registerComponentType<ColorFilteredT>();
    registerComponentType<ListViewT>();
    registerComponentType<SingleChildScrollViewT>();
    registerComponentType<ScrollBarNormT>();
    // Bars follow the repeating lists of their page.
    ScrollBarNormT::setControllerOf([](Component& c) -> std::shared_ptr<kit::ScrollController> {
        // The cast gives null for a component that is not a ForLaYouT, and the hook then answers
        // with no controller. A list whose controller is not set gives the same answer, so the bar
        // must accept null. The shared pointer lets the bar hold the controller independently of
        // the list.
        auto* list = dynamic_cast<ForLaYouT*>(&c);
        return list ? list->scrollController : nullptr;
    });
    registerComponentType<RepaintBoundaryT>();
    registerComponentType<TransformScaleT>();
    registerComponentType<TransformRotateT>();
    registerComponentType<TransformTranslateT>();
    registerComponentType<RotatingT>();
    registerComponentType<WGridViewCountT>();
    registerComponentType<WGridViewExtentT>();
    registerComponentType<AdminGridViewCountT>();
    registerComponentType<AdminScrollViewT>();
    registerComponentType<AnimationT>();
}
