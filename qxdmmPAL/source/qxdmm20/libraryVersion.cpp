// The V31x library's version comparison, exported for the plug-in: the
// comparison of its version row (common/), under the library's namespace.
#include "qxcommon/libraryVersion.h"

namespace nQXDMM220 {

__attribute__((visibility("default"))) void compareVersion(const tSSVersion& desiredCurrent,
                                                            const tSSVersion& desiredOldest, int32_t& status,
                                                            const char* component) noexcept;

void compareVersion(const tSSVersion& desiredCurrent, const tSSVersion& desiredOldest, int32_t& status,
                    const char* component) noexcept {
  qxcommon::compareVersion(desiredCurrent, desiredOldest, status, component);
}

}  // namespace nQXDMM220
