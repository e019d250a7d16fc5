#pragma once
// The rules that the values and check-box rows share: the display text of one element and whether a choice is
// checked. Texts, numbers and booleans compare by value (1 equals 1.0), lists and maps by identity.
#include "base/Value.h"

#include <functional>
#include <optional>

namespace kv_translator {

// The text form of item[key] when key is set and the item is a map (nothing when the map lacks the entry), else
// of the item itself; `fallback` where that gives nothing or the empty text.
QString trGetItemDisplayText(const base::Value& item, const std::optional<QString>& key, const QString& fallback);

// Whether `item` is checked by `checked` (one value, a list of values or a map), compared by `key` when the item is
// a map holding it. A match found in a list by key reports its position through `onIndex` first.
bool trItemIsChecked(const base::Value& item, const std::optional<QString>& key, const base::Value& checked,
                     const std::function<void(std::int64_t)>& onIndex = {});

} // namespace kv_translator
