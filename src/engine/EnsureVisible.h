#pragma once
// Scrolling a view into sight through every scroll view that encloses it, each as little as it can: a view that is
// fully visible does not move.
#include "kit/painting/Geometry.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace kit {
class BuildContext;
} // namespace kit

// Reveals the view of `context` (or `rect` of it, in its own coordinates) in every scroll view above it; jumps for a
// zero duration, else animates with the ease curve. Completes when every scroll it started has ended; false when
// there is nothing to reveal it in.
QCoro::Task<bool> widgetEnsureVisible(kit::BuildContext& context, std::chrono::microseconds duration,
                                      std::optional<kit::Rect> rect = std::nullopt);
