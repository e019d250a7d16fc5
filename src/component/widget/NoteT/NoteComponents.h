#pragma once
// Puts the note blocks in place of their stand-ins in the component type table.
void registerNoteComponents();
