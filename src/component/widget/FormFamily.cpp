/*
 * Gives form and select components their shared helpers: conversion of free JSON data, slot views,
 * event raising and tolerant reading of arguments and entries. Values of an unexpected kind lead
 * to a fallback or an empty result in the argument and entry helpers.
 */
#include "component/widget/FormFamily.h"

base::Value SharedDataCodec::read(const base::Value& v) {
    return ConfigDataDynamic::toJson(v);
}

base::Value SharedDataCodec::write(const base::Value& v) {
    return ConfigDataDynamic::toJson(v);
}

namespace form_family {

kit::WidgetRef slotView(const ComponentRef& child) {
    return child ? child->builder() : kit::WidgetRef();
}

void raise(Component* owner, const QString& event, const base::Value& argument) {
    if (auto fn = componentGetEventMethod(owner, event))
        invokeDetached(fn, scriptArgs(std::span<const base::Value>(&argument, 1)));
}

std::int64_t intArgument(std::span<const base::Value> args, std::size_t i, std::int64_t fallback) {
    // The bounds test must come first, as it guards the access to the argument.
    return i < args.size() && args[i].isInt() ? args[i].toInt() : fallback;
}

std::vector<base::Value> entries(const base::Value& listData) {
    std::vector<base::Value> out;
    if (const base::List* list = listData.asList()) {
        out.reserve(static_cast<std::size_t>(list->size()));
        // The entries are gathered in a vector of their own, so later additions to or removals
        // from the source list do not change its length.
        for (std::int64_t i = 0; i < list->size(); ++i)
            out.push_back((*list)[i]);
    }
    return out;
}

QString entryLabel(const base::Value& entry, const std::optional<QString>& titleKey) {
    // All three conditions must hold; a text entry, for example, is shown as itself even when a
    // title key is set.
    if (titleKey && !titleKey->isEmpty() && entry.isMap()) return base::textForm(entry.get(*titleKey));
    return base::textForm(entry);
}

KeyValueTypes funTypeEvents(std::initializer_list<QString> keys) {
    KeyValueTypes out;
    for (const QString& k : keys)
        out.emplace_back(k, QStringLiteral("FunType"));
    return out;
}

} // namespace form_family
