/*
 * Forwards each version function, with its arguments unchanged, to the function of the same name
 * in qxcommon, so the version rules themselves stay in the common library.
 */
#include "driverCommon/versionExports.h"

#include "qxcommon/libraryVersion.h"

namespace nQXDMM220 {

void getCurrentVersion(int32_t& result) noexcept { qxcommon::getCurrentVersion(result); }

void getOldestCompatibleVersion(int32_t& result) noexcept { qxcommon::getOldestCompatibleVersion(result); }

void compareVersion(const tSSVersion& desiredCurrent, const tSSVersion& desiredOldest, int32_t& status,
                    const char* component) noexcept {
  qxcommon::compareVersion(desiredCurrent, desiredOldest, status, component);
}

}  // namespace nQXDMM220
