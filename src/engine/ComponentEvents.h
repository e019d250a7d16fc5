#pragma once
// Events of components: the script function "__<alias>_<event>", else "__cpe<id>_<event>", of the application's
// run-time library. A copy (a repeating-list row) runs the function of the component it was copied from, on its
// own behalf.
#include "engine/NoValue.h"
#include "engine/RunTimeLib.h"

#include <QCoro/QCoroTask>

class Component;

// The callable for the event, or null (no application, design mode, no function).
base::Ref<ScriptFunction> componentGetEventMethod(Component* component, const QString& event);
// The same as a script value.
base::Value eventFunctionValue(Component* component, const QString& event);
// Starts the function without waiting for it; what it throws goes to the in-app log.
void invokeDetached(base::Ref<ScriptFunction> fn, ScriptArgs args);
// Raises the component's event with one argument without waiting for it.
void raiseDetached(Component* component, const QString& event, base::Value argument = NoValue::blank());
