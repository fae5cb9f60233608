// Version range, range check and dependency checks of one library; the
// library is chosen by QX_LIBRARY_COMPONENT when this unit is built into it.
#include "qxcommon/libraryVersion.h"

#include <iterator>
#include <string_view>

#include "qxmdbg/tCheck.h"
#include "qxmdbg/version.h"
#include "qxorb/version.h"
#include "qxpalu/package.h"

#ifndef QX_LIBRARY_COMPONENT
#error "QX_LIBRARY_COMPONENT names the library this unit is built into"
#endif

namespace qxcommon {

namespace {

// All three codes are negative, so the later status >= 0 test in compareVersion sends each of them
// to the trace.
constexpr int32_t kEmptyRange = -50000;
constexpr int32_t kBelowOldestCompatible = -50253;
constexpr int32_t kAboveCurrent = -50252;

// Fixed positions handed to the trace in place of __LINE__, so edits to this file don't change
// what the warnings report.
constexpr int32_t kLineWithoutComponent = 107;
constexpr int32_t kLineWithComponent = 119;

// clang-format off
constexpr tVersionDependency kSlduDependencies[] = {
    {tDependencyKind::platformLayer, "QX-PAL", 0x1650C02B, 0x02004003, nullptr,                     167},
    {tDependencyKind::library,       "qxorb",  0x1650C02D, 0x0100C001, &nQXORB100::compareVersion,  182},
};
// Shared by the qxdmm20 and qxdmm25 rows, so a change here alters the load-time checks of both
// libraries.
constexpr tVersionDependency kDmmDependencies[] = {
    {tDependencyKind::library,       "qxmdbg", 0x1650C02D, 0x01204002, &nQXMDBG100::compareVersion, 182},
};

//  component   current     oldest      hook   dependencies
constexpr tLibraryVersion kLibraries[] = {
    {"qxsldu",   0x1650C039, 0x01100000, true,  kSlduDependencies, std::size(kSlduDependencies)},
    {"qxdmm20",  0x1650C03A, 0x02008000, true,  kDmmDependencies,  std::size(kDmmDependencies)},
    {"qxdmm25",  0x1650C03A, 0x02008000, true,  kDmmDependencies,  std::size(kDmmDependencies)},
    {"qxdmmPAL", 0x1650C03A, 0x02008000, false, nullptr,           0},
};
// clang-format on

constexpr size_t kNoRow = std::size(kLibraries);

// The string_view comparison matches contents, not pointers. An unknown component yields kNoRow,
// one past the last valid index.
constexpr size_t rowOf(std::string_view component) {
  for (size_t n = 0; n < std::size(kLibraries); ++n) {
    if (component == kLibraries[n].component) return n;
  }
  return kNoRow;
}

// The row is settled at compile time, so a misspelt component stops the build, and kThisLibrary is
// a constant that is usable before any dynamic initializer has run.
constexpr size_t kThisRow = rowOf(QX_LIBRARY_COMPONENT);
static_assert(kThisRow != kNoRow, "QX_LIBRARY_COMPONENT has no row in the version table");
constexpr const tLibraryVersion* kThisLibrary = &kLibraries[kThisRow];

// Only text for the trace: the conditions are not evaluated from these strings, the functions
// below test the status themselves.
constexpr const char* kCheckStatus = "CHECK(palStatusIsNonfatal(status))";
constexpr const char* kCheckVersionStatus = "CHECK(palStatusIsNonfatal(versionCheckStatus))";

// The platform layer returns its status instead of writing it through a reference, and its
// installed range can be queried, so this warning shows both ranges. Temporaries made by
// toString() last until the end of the full call expression, which keeps the c_str() pointers
// valid during the trace.
void checkPlatformLayer(const tVersionDependency& d) noexcept {
  const int32_t status = palCompareVersion(tSSVersion(d.desiredCurrent), tSSVersion(d.desiredOldest));
  if (status >= 0) return;
  nQXMDBG100::traceCheckFailure(
      nQXMDBG100::kCheckWarning, kCheckVersionStatus, kThisLibrary->component, kVersionSourceFile, d.line,
      "version check against dependency '%s' failed with status = %d. This component desires the range %s - %s "
      "however the installed %s supports the range %s - %s",
      d.name, status, tSSVersion(d.desiredOldest).toString().c_str(), tSSVersion(d.desiredCurrent).toString().c_str(),
      d.name, palGetOldestCompatibleVersion().toString().c_str(), palGetCurrentVersion().toString().c_str());
}

// Needs a non-null compare, which the library rows supply. The status starts at 0 so that no
// earlier result influences the check, and a positive outcome passes like 0.
void checkLibrary(const tVersionDependency& d) noexcept {
  int32_t status = 0;
  d.compare(d.desiredCurrent, d.desiredOldest, status, kThisLibrary->component);
  if (status >= 0) return;
  nQXMDBG100::traceCheckFailure(nQXMDBG100::kCheckWarning, kCheckVersionStatus, kThisLibrary->component,
                                kVersionSourceFile, d.line,
                                "version check against dependency '%s' failed with status = %d", d.name, status);
}

}  // namespace

const tLibraryVersion& thisLibrary() noexcept { return *kThisLibrary; }

// Overwrites result without looking at it, even if it holds an error. The versions in the table
// have their top bit clear, so the cast keeps them positive.
void getCurrentVersion(int32_t& result) noexcept { result = static_cast<int32_t>(kThisLibrary->current); }

void getOldestCompatibleVersion(int32_t& result) noexcept {
  result = static_cast<int32_t>(kThisLibrary->oldestCompatible);
}

void compareVersion(const tSSVersion& desiredCurrent, const tSSVersion& desiredOldest, int32_t& status,
                    const char* component) noexcept {
  if (status < 0) return;
  const tSSVersion current(kThisLibrary->current);
  const tSSVersion oldest(kThisLibrary->oldestCompatible);
  int32_t result = 0;
  // The empty range must be tested first, because it can satisfy the other conditions too: against
  // an installed range of 2 to 10, a desired oldest of 12 with a desired current of 1 meets all
  // three. Both bounds are inclusive, so a desired current equal to the oldest compatible version
  // passes.
  if (desiredCurrent < desiredOldest) {
    result = kEmptyRange;
  } else if (desiredCurrent < oldest) {
    result = kBelowOldestCompatible;
  } else if (desiredOldest > current) {
    result = kAboveCurrent;
  }
  // For example, an incoming warning of 5 stays 5 when the ranges overlap, but becomes -50252 when
  // the desired range starts too high.
  if (status == 0 || result != 0) status = result;
  if (status >= 0) return;

  // A null component must not reach the %s conversion, so that case gets its own wording below.
  if (component != nullptr) {
    nQXMDBG100::traceCheckFailure(
        nQXMDBG100::kCheckWarning, kCheckStatus, kThisLibrary->component, kVersionSourceFile, kLineWithComponent,
        "version check failed with status = %d. Component '%s' desires the range %s - %s "
        "however the installed range is %s - %s",
        status, component, desiredOldest.toString().c_str(), desiredCurrent.toString().c_str(),
        oldest.toString().c_str(), current.toString().c_str());
    return;
  }
  nQXMDBG100::traceCheckFailure(nQXMDBG100::kCheckWarning, kCheckStatus, kThisLibrary->component, kVersionSourceFile,
                                kLineWithoutComponent,
                                "version check failed with status = %d. The calling component desires the range %s - "
                                "%s however the installed range is %s - %s",
                                status, desiredOldest.toString().c_str(), desiredCurrent.toString().c_str(),
                                oldest.toString().c_str(), current.toString().c_str());
}

void checkDependencyVersions() noexcept {
  // A failed check does not stop the loop, so one load can trace several warnings. A row with a
  // count of 0 never touches its null dependency pointer.
  for (size_t i = 0; i < kThisLibrary->dependencyCount; ++i) {
    const tVersionDependency& d = kThisLibrary->dependencies[i];
    if (d.kind == tDependencyKind::platformLayer) {
      checkPlatformLayer(d);
    } else {
      checkLibrary(d);
    }
  }
}

}  // namespace qxcommon
