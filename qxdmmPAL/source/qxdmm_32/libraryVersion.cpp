// The plug-in's version check, the same function the V31x library exports.
#include "qxcommon/libraryVersion.h"
#include "qxpalu/tSSVersion.h"

namespace nQXDMM220 {

__attribute__((visibility("default"))) void compareVersion(const tSSVersion& desiredCurrent,
                                                           const tSSVersion& desiredOldest, int32_t& status,
                                                           const char* component) noexcept {
  qxcommon::compareVersion(desiredCurrent, desiredOldest, status, component);
}

}  // namespace nQXDMM220
