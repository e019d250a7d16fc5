#pragma once
// The data grid and tree family.
void registerTableComponents();
