#pragma once
// Puts the descriptors of the ink, pointer, refresh, back, icon, floating, icon-text, popup-menu and dialog
// components in place of their stand-ins in the type table.
void registerInteractionComponents();
