#pragma once
// Puts the descriptors of the card and item rows in place of their stand-ins in the type table.
void registerCardComponents();
