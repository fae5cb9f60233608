#pragma once
// Version range of libqxsldu: current 22.5.0f57, oldest compatible 1.1.0.

#include <cstdint>

#include "qxsld/export.h"
#include "qxpalu/tSSVersion.h"

namespace nQXSLD110 {

QXSLD_API void getCurrentVersion(int32_t& result) noexcept;
QXSLD_API void getOldestCompatibleVersion(int32_t& result) noexcept;
// Whether the caller's desired range [desiredOldest, desiredCurrent] overlaps
// this library's: -50000 when it is empty, -50253 when it ends below the
// oldest compatible version, -50252 when it starts above the current one.
// Nothing on an error status; the result replaces 0, and a warning only when
// it is non-zero. An error is also traced as a failed check (a warning),
// naming `component` when it is not null.
QXSLD_API void compareVersion(const tSSVersion& desiredCurrent, const tSSVersion& desiredOldest, int32_t& status,
                              const char* component) noexcept;

}  // namespace nQXSLD110
