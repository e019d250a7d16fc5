/*
 * Builds sets of device services and keeps the one set the process uses. installServices replaces
 * that set whole, so a reference taken from services() must not be used after it.
 */
#include "platform/Services.h"

#include "platform/Installed.h"

namespace platform {

Services Services::desktop() {
    return {std::make_shared<ProcessRunner>(),           std::make_shared<Opener>(std::make_shared<DesktopLauncher>()),
            std::make_shared<DialogFilePicker>(),        std::make_shared<SystemClipboard>(),
            std::make_shared<DesktopScreenBrightness>(), std::make_shared<DesktopBadge>(),
            std::make_shared<SystemDeviceInfo>(),        std::make_shared<AbsentWeChatSdk>()};
}

// Starting from the desktop set fills every member; brightness, badge, device information and
// WeChat stay as desktop() made them.
Services Services::standIns() {
    Services s = desktop();
    s.commands = std::make_shared<RecordingRunner>();
    s.opener = std::make_shared<Opener>(std::make_shared<RecordingLauncher>());
    s.filePicker = std::make_shared<ScriptedFilePicker>();
    s.clipboard = std::make_shared<MemoryClipboard>();
    return s;
}

Services& services() {
    return Installed<Services>::get(&Services::desktop);
}

void installServices(Services services) {
    Installed<Services>::install(std::move(services));
}

} // namespace platform
