#pragma once
// Hands the engine the interpreter's preparation of application scripts; the engine itself does not depend on the
// interpreter. Programs call it once at start-up.
#include "script/eval/ScriptRunTimeLib.h"

// `extra` entries join every application's name table (as prepareAppScripts takes them).
void installAppScriptPreparer(StaticTable extra = {});
