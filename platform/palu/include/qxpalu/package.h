#pragma once
// Package system of the platform layer: the load log of package hooks and the
// version range of the platform layer itself.

#include <cstdint>

#include "qxpalu/export.h"
#include "qxpalu/tSSVersion.h"

// Event handler a package hook registers with its log entries.
typedef int32_t (*tPkgEventHandler)(int32_t event);

// Logs a package event of a library (event number, library file name, build
// text, hook name, the hook's event handler). Texts may be null.
QXPALU_API void pkgModulePackageEventLog(int32_t event, const char* libraryName, const char* buildText,
                                         const char* hookName, tPkgEventHandler handler) noexcept;

// Reports the load status of the package that is being loaded.
QXPALU_API void libSetSSPackageClientLoadStatus(int32_t status) noexcept;

// Checks that a caller's desired range overlaps the platform layer's range and
// returns the result: desired current below desired oldest -50000; desired
// current below the oldest compatible version -50253; desired oldest above the
// current version -50252; else 0.
QXPALU_API int32_t palCompareVersion(const tSSVersion& desiredCurrent, const tSSVersion& desiredOldest) noexcept;
QXPALU_API tSSVersion palGetCurrentVersion() noexcept;
QXPALU_API tSSVersion palGetOldestCompatibleVersion() noexcept;

// True for success and warnings (codes >= 0).
QXPALU_API bool palStatusIsNonfatal(int32_t status) noexcept;

// The range the platform layer reports until a test sets another.
inline constexpr uint32_t kPalCurrentVersion = 0x1650C040;           // 22.5.0f64
inline constexpr uint32_t kPalOldestCompatibleVersion = 0x02004003;  // 2.0.0d3
