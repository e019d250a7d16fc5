#include "component/widget/DisplayComponents.h"

#include "component/widget/ImageT.h"
#include "engine/ComponentTypeTable.h"

void registerDisplayComponents() {
    registerComponentType<ImageT>();
}
