/*
 * Enters the sixteen layout descriptors, from containers and flex rows to the page scaffold and
 * cards, into the component type table. It holds no state; the one function is the whole
 * interface, and the class headers are needed because the registration template is instantiated
 * with each class.
 */
#include "component/widget/LayoutComponents.h"

#include "component/widget/AlignT.h"
#include "component/widget/AppBarT.h"
#include "component/widget/CardT.h"
#include "component/widget/ColumnT.h"
#include "component/widget/ContainerT.h"
#include "component/widget/ExpandedT.h"
#include "component/widget/IntrinsicHeightT.h"
#include "component/widget/IntrinsicWidthT.h"
#include "component/widget/MaterialT.h"
#include "component/widget/PositionedT.h"
#include "component/widget/RowT.h"
#include "component/widget/ScaffoldT.h"
#include "component/widget/SizedBoxT.h"
#include "component/widget/StackT.h"
#include "component/widget/WColoredBoxT.h"
#include "component/widget/WrapT.h"
#include "engine/ComponentTypeTable.h"

// Registration is per class, so related components such as RowT and ColumnT, or StackT and
// PositionedT, each need their own line.
void registerLayoutComponents() {
    registerComponentType<ContainerT>();
    registerComponentType<AlignT>();
    registerComponentType<SizedBoxT>();
    registerComponentType<IntrinsicHeightT>();
    registerComponentType<IntrinsicWidthT>();
    registerComponentType<WColoredBoxT>();
    registerComponentType<RowT>();
    registerComponentType<ColumnT>();
    registerComponentType<ExpandedT>();
    registerComponentType<WrapT>();
    registerComponentType<StackT>();
    registerComponentType<PositionedT>();
    registerComponentType<ScaffoldT>();
    registerComponentType<AppBarT>();
    registerComponentType<MaterialT>();
    registerComponentType<CardT>();
}
