#pragma once
// Entries of the static host function table whose services live above the routine library: the table declares
// them, and every application's name table takes these routines in their place, under each of their names.
#include "script/eval/ScriptRunTimeLib.h"

#include <memory>

namespace platform {
class BoxStore;
}

// The routines with every name that the static table gives them; built once.
const StaticTable& providedRoutines();

// The storage boxes of scripts: a folder of their own beside the engine's and the host's boxes, so that no script
// reaches those ("zeVided" among them) by name. Tests put their own store in.
platform::BoxStore& scriptBoxes();
void useScriptBoxes(std::unique_ptr<platform::BoxStore> store);
