#pragma once

#include "kit/painting/Geometry.h"
#include "kit/widgets/MediaQuery.h"

#include <functional>
#include <optional>

namespace kit {

// The colours a platform draws its status and navigation bars in. A desktop window has neither: the style is
// kept and reported to listeners (a host may tint its title bar from it).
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

class SystemChrome {
public:
    static void setSystemUIOverlayStyle(const SystemUiOverlayStyle& style);
    static std::optional<SystemUiOverlayStyle> latestStyle();
    static int addStyleListener(std::function<void(const SystemUiOverlayStyle&)> listener);
    static void removeStyleListener(int id);
    // Forgets the style (tests).
    static void reset();
};

} // namespace kit
