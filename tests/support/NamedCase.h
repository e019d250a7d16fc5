#pragma once
// The cases of a parameterised test are shown by their name: the test framework would otherwise print their raw
// bytes, padding and all, which the memory checker reports as unset values.
#include <ostream>
#include <string_view>

namespace testing_support {

template <typename Case>
    requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

} // namespace testing_support
