#include "component/widget/MediaComponents.h"

#include "component/widget/MarkdownT.h"
#include "engine/ComponentTypeTable.h"

void registerMediaComponents() {
    registerComponentType<MarkdownT>();
}
