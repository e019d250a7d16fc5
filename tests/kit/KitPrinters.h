/*
 * Writes Rect, Size and Offset as text; GoogleTest finds these overloads by argument-dependent
 * lookup, so they must stay in the namespace of the types they print.
 */
#pragma once

#include "kit/painting/Geometry.h"

#include <ostream>

// Readable failure messages for the geometry types.
namespace kit {
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "Rect(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << "Size(" << s.width << ", " << s.height << ")";
}
inline void PrintTo(const Offset& o, std::ostream* os) {
    *os << "Offset(" << o.dx << ", " << o.dy << ")";
}
} // namespace kit
