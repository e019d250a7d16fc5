#pragma once
// What the form and card descriptors share beyond the descriptor framework: slots that stay empty (no edit tips),
// events raised with one argument, and the positional arguments of their script methods, where an argument the
// script leaves out arrives as null.
#include "component/widget/EventCallbacks.h"
#include "component/widget/LayoutFamily.h"

// Free JSON data of the select components: documents hold their own plain copy (read and written through
// ConfigDataDynamic), scripts set any value unchecked, and a copy shares the very object of its source.
struct SharedDataCodec : KeyCodec<base::Value> {
    static base::Value read(const base::Value& v);
    static base::Value write(const base::Value& v);
    static base::Value copy(const base::Value& v) { return v; }
};

// A key that scripts find in the key table but that holds nothing: it reads as null and sets nothing.
struct NoValueKey {};
template <> struct KeyCodec<NoValueKey> {
    static QString typeName() { return QStringLiteral("dynamic"); }
    static NoValueKey read(const base::Value&) { return {}; }
    static base::Value write(const NoValueKey&) { return {}; }
    static base::Value get(const NoValueKey&) { return {}; }
    static NoValueKey set(const base::Value&) { return {}; }
    static NoValueKey copy(const NoValueKey&) { return {}; }
};

namespace form_family {

// A filled slot's live view; an empty one shows nothing, in the designer too.
kit::WidgetRef slotView(const ComponentRef& child);

// Runs the function bound to `event` of `owner` with one argument, without waiting; nothing when none is bound.
void raise(Component* owner, const QString& event, const base::Value& argument);

// The argument at `i` when it is an integer, else `fallback`.
std::int64_t intArgument(std::span<const base::Value> args, std::size_t i, std::int64_t fallback);

// The entries of a select component's data: a list's elements, none for anything else (a script may have stored
// any value; the view then shows its placeholder rather than failing).
std::vector<base::Value> entries(const base::Value& listData);

// The text by which a select shows an entry: the text form of `entry[titleKey]` for a map and a non-empty key,
// else the entry's own text form.
QString entryLabel(const base::Value& entry, const std::optional<QString>& titleKey);

// The key table of events for a family whose event keys are of the older "FunType" kind.
KeyValueTypes funTypeEvents(std::initializer_list<QString> keys);

} // namespace form_family
