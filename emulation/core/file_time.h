// FILETIME, as the emulation hands times to MAPI: 100-nanosecond ticks since
// 1601-01-01 UTC.
#pragma once

#include "mapiemu/win32.h"

namespace mapiemu {

inline constexpr ULONGLONG kFileTimeTicksPerSecond = 10000000ULL;
// The Unix epoch, 1970-01-01 UTC, in FILETIME ticks.
inline constexpr ULONGLONG kFileTimeOfUnixEpoch = 11644473600ULL * kFileTimeTicksPerSecond;

}  // namespace mapiemu
