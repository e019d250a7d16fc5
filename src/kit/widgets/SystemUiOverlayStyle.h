#pragma once
// The colours a platform draws its status and navigation bars in while a page is shown. A desktop window has
// neither: the style is kept and reported to listeners (SystemChrome; a host may tint its title bar from it).
#include "kit/foundation/Brightness.h"
#include "kit/painting/Geometry.h"

#include <optional>

namespace kit {

struct SystemUiOverlayStyle {
    std::optional<Color> systemNavigationBarColor{};
    std::optional<Color> systemNavigationBarDividerColor{};
    std::optional<Brightness> systemNavigationBarIconBrightness{};
    std::optional<bool> systemNavigationBarContrastEnforced{};
    std::optional<Color> statusBarColor{};
    std::optional<Brightness> statusBarBrightness{};
    std::optional<Brightness> statusBarIconBrightness{};
    std::optional<bool> systemStatusBarContrastEnforced{};

    // Light icons for dark bars, and dark icons for light ones.
    static SystemUiOverlayStyle light();
    static SystemUiOverlayStyle dark();
    bool operator==(const SystemUiOverlayStyle&) const = default;
};

} // namespace kit
