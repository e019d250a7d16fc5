/*
 * Registers the multimedia editor with the component type table.
 */
#include "component/widget/MediaEditorComponents.h"

#include "component/widget/MultiMediaEditorT.h"
#include "engine/ComponentTypeTable.h"

void registerMediaEditorComponents() {
    registerComponentType<MultiMediaEditorT>();
}
