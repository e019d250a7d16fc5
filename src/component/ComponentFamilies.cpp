#include "component/ComponentFamilies.h"

#include "component/widget/NoteT/NoteComponents.h"

void registerComponentFamilies() {
    registerNoteComponents();
}
