/*
 * Wraps a script function as a callback that holds its own reference to it.
 */
#include "component/widget/EventCallbacks.h"

namespace component_events {

std::function<void()> noArgs(base::Ref<ScriptFunction> fn) {
    if (!fn) return {};
    return [fn = std::move(fn)] { invokeDetached(fn, scriptArgs()); };
}

} // namespace component_events
