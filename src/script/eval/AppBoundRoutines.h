#pragma once
// The application-bound functions that act on the running application: page navigation over its navigator, and
// the menus, sheets, dialogs and pickers shown above its pages.
#include "script/eval/ScriptRunTimeLib.h"

// The routines by name; a bound name without one here fails its calls as not available yet.
const base::Value* appBoundRoutine(QStringView name);
