/*
 * Checks a caller's version range against the broker's, held in two atomics that tests can set and
 * reset. The comparison is done by a helper, which gets both ranges and the caller's status.
 */
#include <atomic>

#include "qxorb/testing.h"
#include "qxorb/version.h"
#include "qxpalu/standin.h"

namespace nQXORB100 {

namespace {

std::atomic<uint32_t> gCurrent{kCurrentVersion};
std::atomic<uint32_t> gOldest{kOldestCompatibleVersion};

}  // namespace

// The component name has no effect on the check.
void compareVersion(uint32_t desiredCurrent, uint32_t desiredOldest, int32_t& status, const char*) noexcept {
  qxpalu_standin::compareVersionRange(desiredCurrent, desiredOldest, gCurrent.load(), gOldest.load(), status);
}

}  // namespace nQXORB100

namespace qxorb_test {

void setVersionRange(uint32_t current, uint32_t oldestCompatible) {
  nQXORB100::gCurrent.store(current);
  nQXORB100::gOldest.store(oldestCompatible);
}

void resetVersionRange() { setVersionRange(nQXORB100::kCurrentVersion, nQXORB100::kOldestCompatibleVersion); }

}  // namespace qxorb_test
