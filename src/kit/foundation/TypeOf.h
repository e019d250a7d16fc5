#pragma once

#include <typeinfo>

namespace kit {

// The dynamic type of an object reached through a smart pointer or a call: typeid over such an expression evaluates
// it, which clang warns about; a reference taken first says that is meant.
template <class T> const std::type_info& typeOf(const T& object) {
    return typeid(object);
}

} // namespace kit
