#pragma once
// Copies of nested lists and maps, walked with a stack of their own rather than a call per level, so a value nested
// as deep as memory allows is copied whole.
#include "base/Value.h"

#include <functional>

namespace base {

struct CopyTreeRules {
    // What a value that is no list or map becomes in the copy; unset keeps it.
    std::function<Value(const Value&)> leaf{};
    // Whether a map's entry with this value is copied; unset copies every entry.
    std::function<bool(const Value&)> keepEntry{};
};

// A fresh list for each list and a fresh map for each map of `v`, map keys kept as they are. A container met again
// inside itself is the copy of it made on the way down, so a cycle is copied as a cycle.
Value copyTree(const Value& v, const CopyTreeRules& rules = {});

} // namespace base
