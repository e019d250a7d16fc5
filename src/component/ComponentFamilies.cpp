#include "component/ComponentFamilies.h"

#include "component/widget/BasicComponents.h"
#include "component/widget/InputComponents.h"
#include "component/widget/LayoutComponents.h"
#include "component/widget/NoteT/NoteComponents.h"
#include "component/widget/WrapperComponents.h"

void registerComponentFamilies() {
    registerLayoutComponents();
    registerNoteComponents();
    registerBasicComponents();
    registerWrapperComponents();
    registerInputComponents();
}
