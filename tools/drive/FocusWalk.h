#pragma once
// Walks a running application by Tab alone and holds its stops against what takes a click: the controls a mouse
// can use on screen (a tap or long press the pointer reaches), each of which must be a stop,
// or lie inside one or hold one (a field's own focus); every stop must be on the window and not covered when the
// focus is on it; and Shift+Tab must go back through the stops in exactly the reverse order.
#include "kit/painting/Geometry.h"

#include <QtCore/QString>

#include <functional>
#include <vector>

class AppT;
namespace kit {
class OffscreenHost;
}

struct FocusWalk {
    struct Place {
        kit::Rect rect{};
        // The innermost component whose view holds it ("TYPE alias"), or the kit's when none does.
        QString component{};
    };
    // The controls that take a click, seen on screen at the start or while the focus was on a stop.
    std::vector<Place> targets{};
    // Those the keyboard does not reach.
    std::vector<Place> missing{};
    // The distinct stops in Tab order.
    std::vector<Place> stops{};
    // Stops off the window, or covered, when the focus was on them.
    std::vector<Place> hidden{};
    // Where Shift+Tab left the reverse of Tab: the step, counted from 1; 0 when it retraced it exactly.
    std::size_t reverseDiffersAt = 0;

    // "walk: ..." lines: each stop, each missing and hidden one, and a summary last.
    std::vector<QString> lines() const;
};

// Presses Tab until the focus comes back to the first stop (at most `maxStops` of them), then Shift+Tab as often;
// `frame` lets a frame pass after each key.
FocusWalk walkByTab(kit::OffscreenHost& host, AppT& app, const std::function<void()>& frame,
                    std::size_t maxStops = 300);
