// First in both precompiled headers. Clang reports libstdc++ 12's own call of the deprecated
// std::get_temporary_buffer (inside stable_sort and stable_partition) as if it were ours; the header's state at that
// place is what counts, so its first inclusion is read with the warning off.
#pragma once
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#include <algorithm>
#include <memory>
#pragma clang diagnostic pop
#endif
