#pragma once
// Library versions and the package hook, written once for every library of
// the driver. One row per library says its version range, whether it has a
// package hook and which outside libraries the hook checks; a library picks
// its row by its component when it is built (qx_add_library_version in
// common/CMakeLists.txt) and wraps the three version functions in its own
// namespace:
//
//   void getCurrentVersion(int32_t& result) noexcept { qxcommon::getCurrentVersion(result); }
//   void getOldestCompatibleVersion(int32_t& result) noexcept { qxcommon::getOldestCompatibleVersion(result); }
//   void compareVersion(const tSSVersion& a, const tSSVersion& b, int32_t& status, const char* c) noexcept {
//     qxcommon::compareVersion(a, b, status, c);
//   }
//
// The package hook runs when the library loads, after every other static
// object of it (its object file is linked last), logs the load with the
// package system and checks the dependencies; a failed check is traced as a
// warning and never fails the load.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qxpalu/tSSVersion.h"

namespace qxcommon {

// A dependency checked either through the platform layer's own compare, or
// through a library's compareVersion(current, oldest, status, component).
enum class tDependencyKind { platformLayer, library };

using tLibraryCompare = void (*)(uint32_t desiredCurrent, uint32_t desiredOldest, int32_t& status,
                                 const char* component) noexcept;

struct tVersionDependency {
  tDependencyKind kind;
  const char* name;  // as the warning names it
  uint32_t desiredCurrent;
  uint32_t desiredOldest;
  tLibraryCompare compare;  // library kind only
  int32_t line;             // source line of the warning
};

struct tLibraryVersion {
  const char* component;
  uint32_t current;
  uint32_t oldestCompatible;
  bool packageHook;
  const tVersionDependency* dependencies;
  size_t dependencyCount;
};

// The row of the library being built.
const tLibraryVersion& thisLibrary() noexcept;

void getCurrentVersion(int32_t& result) noexcept;
void getOldestCompatibleVersion(int32_t& result) noexcept;

// Whether a caller's desired range [desiredOldest, desiredCurrent] overlaps
// this library's: -50000 when it is empty, -50253 when it ends below the
// oldest compatible version, -50252 when it starts above the current one.
// Nothing on an error status; the result replaces 0, and a warning only when
// it is non-zero. An error is also traced as a failed check (a warning).
void compareVersion(const tSSVersion& desiredCurrent, const tSSVersion& desiredOldest, int32_t& status,
                    const char* component) noexcept;

// The dependency checks of the package hook; failures are traced, never
// returned.
void checkDependencyVersions() noexcept;

// The file the version warnings name.
inline constexpr const char* kVersionSourceFile = "source/ssMain";

}  // namespace qxcommon
