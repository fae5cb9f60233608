// The library's version and the oldest version it is compatible with: its
// version row (common/), under the library's namespace. Compiled with the
// library only, beside its version row.
#include "qxcommon/libraryVersion.h"
#include "qxdmm20/entryPoints.h"

namespace nQXDMM220 {

void getCurrentVersion(int32_t& result) noexcept { qxcommon::getCurrentVersion(result); }

void getOldestCompatibleVersion(int32_t& result) noexcept { qxcommon::getOldestCompatibleVersion(result); }

}  // namespace nQXDMM220
