#pragma once
// The device record that scripts ask for: the keys of a Windows machine's record, filled with what this
// system can tell and left empty (or 0) where it cannot.
#include "base/Value.h"

namespace platform {

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    // `platformSpecific` asks for the running platform's own record; on the desktop both records are one.
    virtual base::Value read(bool platformSpecific) = 0;
};

class SystemDeviceInfo final : public DeviceInfo {
public:
    base::Value read(bool platformSpecific) override;
};

} // namespace platform
