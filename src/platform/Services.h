#pragma once
// The device services of this run, found in one place so that tests swap in their stand-ins.
#include "platform/Clipboard.h"
#include "platform/CommandRunner.h"
#include "platform/DeviceControls.h"
#include "platform/DeviceInfo.h"
#include "platform/FilePicker.h"
#include "platform/Opener.h"
#include "platform/WeChatSdk.h"

#include <memory>

namespace platform {

struct Services {
    std::shared_ptr<CommandRunner> commands;
    std::shared_ptr<Opener> opener;
    std::shared_ptr<FilePicker> filePicker;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<ScreenBrightness> brightness;
    std::shared_ptr<Badge> badge;
    std::shared_ptr<DeviceInfo> deviceInfo;
    std::shared_ptr<WeChatSdk> weChat;

    // The implementations that talk to this desktop.
    static Services desktop();
    // Nothing leaves the process: recording runner and launcher, scripted picker, memory clipboard.
    static Services standIns();
};

// The desktop services unless a test installed others.
Services& services();
void installServices(Services services);

} // namespace platform
