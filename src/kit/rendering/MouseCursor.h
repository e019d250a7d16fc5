#pragma once

#include "kit/painting/Geometry.h"

#include <QtCore/Qt>

namespace kit {

// A region's cursor: leave the choice to the regions behind (defer), keep everyone from changing it
// (uncontrolled), or show a system cursor.
struct MouseCursor {
    enum class Kind { defer, uncontrolled, system };
    Kind kind = Kind::defer;
    Qt::CursorShape shape = Qt::ArrowCursor;

    static constexpr MouseCursor defer() { return {}; }
    static constexpr MouseCursor uncontrolled() { return {Kind::uncontrolled}; }
    static constexpr MouseCursor system(Qt::CursorShape s) { return {Kind::system, s}; }
    constexpr bool operator==(const MouseCursor&) const = default;
};

// A render object whose cursor depends on where the mouse is over it (the spans of a paragraph).
class MouseCursorProvider {
public:
    virtual ~MouseCursorProvider() = default;
    virtual MouseCursor cursorAt(Offset local) const = 0;
};

} // namespace kit
