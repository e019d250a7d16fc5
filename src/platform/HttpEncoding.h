#pragma once
// Writing maps as query and form fields.
#include "platform/HttpTypes.h"

#include <utility>
#include <vector>

namespace platform::http {

// Leaf fields of a map: nested maps as "a[b]", lists by the list format (joined formats give one text value).
// Throws base::JsonError for a map nested deeper than the JSON depth.
std::vector<std::pair<QString, base::Value>> flattenFields(const base::Map& map, ListFormat format);
// A field's text: strings as they are, null as the empty text, others by their text form.
QString fieldText(const base::Value& value);

} // namespace platform::http
