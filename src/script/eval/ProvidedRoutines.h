#pragma once
// Entries of the static host function table whose services live above the routine library: the table declares
// them, and every application's name table takes these routines in their place, under each of their names.
#include "script/eval/ScriptRunTimeLib.h"

// The routines with every name that the static table gives them; built once.
const StaticTable& providedRoutines();
