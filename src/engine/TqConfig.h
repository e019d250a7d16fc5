#pragma once
// The engine's keys in its box "zeVided". Before the box is open reads give their absent values and writes fail.
#include "platform/Status.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

class TqConfig {
public:
    static bool appJumpsAlwaysReload();
    static platform::Status setAppJumpsAlwaysReload(bool value);
    static std::optional<QString> organizationKey();
    static platform::Status setOrganizationKey(const std::optional<QString>& value);
    static std::optional<std::int64_t> organizationUserId();
    static platform::Status setOrganizationUserId(std::optional<std::int64_t> value);
};
