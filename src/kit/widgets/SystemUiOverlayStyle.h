#pragma once
// The look that a page asks of the system's status and navigation bars while it is shown.
#include "kit/foundation/Brightness.h"
#include "kit/painting/Geometry.h"

#include <optional>

namespace kit {

struct SystemUiOverlayStyle {
    std::optional<Color> systemNavigationBarColor;
    std::optional<Color> systemNavigationBarDividerColor;
    std::optional<bool> systemNavigationBarContrastEnforced;
    std::optional<Color> statusBarColor;
    std::optional<Brightness> statusBarBrightness;
    std::optional<Brightness> statusBarIconBrightness;
    std::optional<bool> systemStatusBarContrastEnforced;
    std::optional<Brightness> systemNavigationBarIconBrightness;
    bool operator==(const SystemUiOverlayStyle&) const = default;
};

} // namespace kit
