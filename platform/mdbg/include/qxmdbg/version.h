#pragma once
// Version range of the status and trace library. Versions are packed as major
// (bits 31-24), minor (23-20), update (19-16), phase (15-12) and build (11-0),
// compared as unsigned numbers.

#include <cstdint>

#include "qxmdbg/export.h"

namespace nQXMDBG100 {

inline constexpr uint32_t kCurrentVersion = 0x1650C040;  // 22.5.0f64
inline constexpr uint32_t kOldestCompatibleVersion = 0x01204002;

QXMDBG_API void getCurrentVersion(uint32_t& result) noexcept;
QXMDBG_API void getOldestCompatibleVersion(uint32_t& result) noexcept;

// Checks that a caller's desired range overlaps this library's. Nothing when
// `status` is negative. Result: desired current below desired oldest -50000;
// desired current below the oldest compatible version -50253; desired oldest
// above the current version -50252; else 0. It replaces 0 always and a
// warning only when non-zero.
QXMDBG_API void compareVersion(uint32_t desiredCurrent, uint32_t desiredOldest, int32_t& status,
                               const char* component) noexcept;

}  // namespace nQXMDBG100
