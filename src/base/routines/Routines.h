#pragma once
// The routine families of the host function table; the table takes each entry from here by name.
#include "base/routines/HostCall.h"

#include <functional>
#include <optional>
#include <span>

namespace script {

// Texts, numbers, type tests, conversions, money, random numbers, colours, JSON, digests and Base64.
std::span<const RoutineDef> textRoutines();
// Lists and maps.
std::span<const RoutineDef> listMapRoutines();
// Dates, times and durations.
std::span<const RoutineDef> dateTimeRoutines();

// The first key, in the map's order, whose entry passes the test; the keys are taken before the first test.
std::optional<base::Value>
mapKeyWhere(const base::Map& map, const std::function<bool(const base::Value& key, const base::Value& value)>& test);

} // namespace script
