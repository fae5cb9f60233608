/*
 * Aborts a session through qxdmm20_Abort and records the returned code, doing nothing when the
 * caller's status is already fatal.
 */
#include "driverCommon/tSubservientStatusWrapper.h"

#include "qxdmm20/entryPoints.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/tSubservientStatusWrapper"};

}  // namespace

void tSubservientStatusWrapper::abort(ViSession vi, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  setCode(status, qxdmm20_Abort(vi), 16);
}

}  // namespace nQXDMM220
