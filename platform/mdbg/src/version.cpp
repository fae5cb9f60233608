/*
 * Reports the library's version range and judges a caller's range against it, using a pair of
 * atomics that tests can move.
 */
#include "qxmdbg/version.h"

#include <atomic>

#include "qxmdbg/testing.h"
#include "qxpalu/standin.h"

namespace nQXMDBG100 {

namespace {

// The range compareVersion checks against; tests may move it.
std::atomic<uint32_t> gCurrent{kCurrentVersion};
std::atomic<uint32_t> gOldest{kOldestCompatibleVersion};

}  // namespace

// Gives the built-in constant, so a range moved by setVersionRange does not show here.
void getCurrentVersion(uint32_t& result) noexcept { result = kCurrentVersion; }

void getOldestCompatibleVersion(uint32_t& result) noexcept { result = kOldestCompatibleVersion; }

void compareVersion(uint32_t desiredCurrent, uint32_t desiredOldest, int32_t& status, const char*) noexcept {
  qxpalu_standin::compareVersionRange(desiredCurrent, desiredOldest, gCurrent.load(), gOldest.load(), status);
}

namespace testing {

void setVersionRange(uint32_t current, uint32_t oldestCompatible) {
  gCurrent.store(current);
  gOldest.store(oldestCompatible);
}

// The moved range lasts for the whole process, so a test that changes it has to call this before
// others compare versions.
void resetVersionRange() { setVersionRange(kCurrentVersion, kOldestCompatibleVersion); }

}  // namespace testing

}  // namespace nQXMDBG100
