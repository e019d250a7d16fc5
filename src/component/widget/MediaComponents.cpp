/*
 * Registers the Markdown and video component types with the component type table.
 */
#include "component/widget/MediaComponents.h"

#include "component/widget/MarkdownT.h"
#include "component/widget/VideoT.h"
#include "engine/ComponentTypeTable.h"

void registerMediaComponents() {
    registerComponentType<MarkdownT>();
    registerComponentType<VideoT>();
}
