/*
 * Enters the note root and its content blocks in the component type table, one call per descriptor
 * type; a further block type would need its include and its own line here.
 */
#include "component/widget/NoteT/NoteComponents.h"

#include "component/widget/NoteT/ListT.h"
#include "component/widget/NoteT/NoteCheckBoxT.h"
#include "component/widget/NoteT/NoteImageT.h"
#include "component/widget/NoteT/NoteLineT.h"
#include "component/widget/NoteT/NoteT.h"
#include "component/widget/NoteT/QuoteT.h"
#include "component/widget/NoteT/RichFieldT.h"
#include "engine/ComponentTypeTable.h"

void registerNoteComponents() {
    registerComponentType<NoteTBlock>();
    registerComponentType<RichFieldTBlock>();
    registerComponentType<ListTBlock>();
    registerComponentType<NoteCheckBoxTBlock>();
    registerComponentType<QuoteTBlock>();
    registerComponentType<NoteImageTBlock>();
    registerComponentType<NoteLineTBlock>();
}
