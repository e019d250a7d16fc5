#pragma once
// Puts the layout components' own descriptors in place of their stand-ins in the type table.
void registerLayoutComponents();
