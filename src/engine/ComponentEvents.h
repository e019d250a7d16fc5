#pragma once
// Events of components: the script function "__<alias>_<event>", else "__cpe<id>_<event>", of the application's
// run-time library. A copy (a repeating-list row) runs the function of the component it was copied from, on its
// own behalf.
#include "engine/RunTimeLib.h"

#include <QCoro/QCoroTask>

class Component;

// The callable for the event, or null (no application, design mode, no function).
base::Ref<ScriptFunction> componentGetEventMethod(Component* component, const QString& event);
// The same as a script value.
base::Value eventFunctionValue(Component* component, const QString& event);
