#pragma once
// Version range of the object broker. Versions are packed as the package
// system's tSSVersion and compared as unsigned numbers.

#include <cstdint>

#include "qxorb/export.h"

namespace nQXORB100 {

// The range reported until a test sets another (qxorb/testing.h).
inline constexpr uint32_t kCurrentVersion = 0x1650C040;           // 22.5.0f64
inline constexpr uint32_t kOldestCompatibleVersion = 0x0100C001;  // 1.0.0f1

// Checks that a caller's desired range overlaps the broker's. Nothing when
// `status` is negative. Result: desired current below desired oldest -50000;
// desired current below the oldest compatible version -50253; desired oldest
// above the current version -50252; else 0. It replaces 0 always and a
// warning only when non-zero.
QXORB_API void compareVersion(uint32_t desiredCurrent, uint32_t desiredOldest, int32_t& status,
                              const char* component) noexcept;

}  // namespace nQXORB100
