/*
 * Static access to the current system bar style: set it, read the latest, which is empty until one
 * is set, or listen for changes using an id that later removes the listener.
 */
#pragma once

#include "kit/painting/Geometry.h"
#include "kit/widgets/MediaQuery.h"
#include "kit/widgets/SystemUiOverlayStyle.h"

#include <functional>
#include <optional>

namespace kit {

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
