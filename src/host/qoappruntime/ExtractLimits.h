#pragma once
// The bounds every unpacking of a downloaded archive keeps, so that a small archive cannot fill the disk.
#include <cstdint>

namespace qoapp {

struct ExtractLimits {
    std::int64_t maxTotalBytes = std::int64_t(1) << 30;
    std::int64_t maxEntryBytes = std::int64_t(512) << 20;
    int maxEntries = 20000;
};

} // namespace qoapp
