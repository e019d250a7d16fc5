#include "component/widget/FormFamily.h"

namespace form_family {

kit::WidgetRef slotView(const ComponentRef& child) {
    return child ? child->builder() : kit::WidgetRef();
}

void raise(Component* owner, const QString& event, const base::Value& argument) {
    if (auto fn = componentGetEventMethod(owner, event))
        invokeDetached(fn, scriptArgs(std::span<const base::Value>(&argument, 1)));
}

std::int64_t intArgument(std::span<const base::Value> args, std::size_t i, std::int64_t fallback) {
    return i < args.size() && args[i].isInt() ? args[i].toInt() : fallback;
}

} // namespace form_family
