#pragma once
// Screen brightness and the application badge. Desktops offer neither, so the desktop forms answer
// "not supported"; out-of-range brightness is refused before anything else.
#include "platform/Status.h"

#include <optional>

namespace platform {

class ScreenBrightness {
public:
    virtual ~ScreenBrightness() = default;
    // From 0 to 1, or nothing with `error` set.
    virtual std::optional<double> current(QString* error) = 0;
    virtual Status set(double brightness) = 0;

protected:
    static Status checkRange(double brightness);
};

class DesktopScreenBrightness final : public ScreenBrightness {
public:
    std::optional<double> current(QString* error) override;
    Status set(double brightness) override;
};

class Badge {
public:
    virtual ~Badge() = default;
    virtual bool isSupported() = 0;
    virtual Status update(int count) = 0;
    virtual Status remove() = 0;
};

class DesktopBadge final : public Badge {
public:
    bool isSupported() override { return false; }
    Status update(int count) override;
    Status remove() override;
};

} // namespace platform
