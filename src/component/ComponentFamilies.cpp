#include "component/ComponentFamilies.h"

#include "component/widget/BasicComponents.h"
#include "component/widget/LayoutComponents.h"

void registerComponentFamilies() {
    registerLayoutComponents();
    registerBasicComponents();
}
