#pragma once
// The version functions a family driver exports: its version row and
// dependency check (common/), under the drivers' namespace. Each driver
// compiles this unit beside its own version row.

#include <cstdint>

#include "qxpalu/tSSVersion.h"

#define QXDMM_VERSION_EXPORT __attribute__((visibility("default")))

namespace nQXDMM220 {

QXDMM_VERSION_EXPORT void getCurrentVersion(int32_t& result) noexcept;
QXDMM_VERSION_EXPORT void getOldestCompatibleVersion(int32_t& result) noexcept;
// Whether the caller's desired range [desiredOldest, desiredCurrent] overlaps
// the library's; a failure is traced as a warning naming `component`.
QXDMM_VERSION_EXPORT void compareVersion(const tSSVersion& desiredCurrent, const tSSVersion& desiredOldest,
                                         int32_t& status, const char* component) noexcept;

}  // namespace nQXDMM220
