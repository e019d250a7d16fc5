#pragma once
// What the form and card descriptors share beyond the descriptor framework: slots that stay empty (no edit tips),
// events raised with one argument, and the positional arguments of their script methods, where an argument the
// script leaves out arrives as null.
#include "component/widget/EventCallbacks.h"
#include "component/widget/LayoutFamily.h"

namespace form_family {

// A filled slot's live view; an empty one shows nothing, in the designer too.
kit::WidgetRef slotView(const ComponentRef& child);

// Runs the function bound to `event` of `owner` with one argument, without waiting; nothing when none is bound.
void raise(Component* owner, const QString& event, const base::Value& argument);

// The argument at `i` when it is an integer, else `fallback`.
std::int64_t intArgument(std::span<const base::Value> args, std::size_t i, std::int64_t fallback);

} // namespace form_family
