/*
 * Answers brightness and badge requests on the desktop with fixed failures, keeping no state.
 */
#include "platform/DeviceControls.h"

using namespace Qt::Literals::StringLiterals;

namespace platform {
namespace {
const QString kBrightnessUnsupported = u"screen brightness is not supported on this desktop"_s;
const QString kBadgeUnsupported = u"application badges are not supported on this desktop"_s;
} // namespace

Status ScreenBrightness::checkRange(double brightness) {
    // The negated test also refuses NaN, for which both comparisons are false; 0 and 1 themselves
    // pass.
    if (!(brightness >= 0.0 && brightness <= 1.0))
        return Status::failure(u"brightness %1 is outside 0 to 1"_s.arg(brightness));
    return Status::success();
}

std::optional<double> DesktopScreenBrightness::current(QString* error) {
    if (error) *error = kBrightnessUnsupported;
    return std::nullopt;
}

// A bad value gets the range message, a good one such as 0.5 the unsupported message; neither
// succeeds.
Status DesktopScreenBrightness::set(double brightness) {
    if (Status range = checkRange(brightness); !range) return range;
    return Status::failure(kBrightnessUnsupported);
}

Status DesktopBadge::update(int) {
    return Status::failure(kBadgeUnsupported);
}

Status DesktopBadge::remove() {
    return Status::failure(kBadgeUnsupported);
}

} // namespace platform
