#pragma once
// Puts the descriptors of the wrapper, scrolling, grid, capture, transform and animation components in place of
// their stand-ins in the type table.
void registerWrapperComponents();
