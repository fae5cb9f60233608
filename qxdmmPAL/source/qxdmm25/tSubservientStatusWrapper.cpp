/*
 * Runs qxdmm25_Initiate and qxdmm25_InternalControl for callers that carry a tStatus2. A status
 * already fatal skips the call; otherwise the returned code is recorded in it under this
 * component's name.
 */
#include "driverCommon/tSubservientStatusWrapper.h"

#include "qxdmm25/sessionControl.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/tSubservientStatusWrapper"};

}  // namespace

void tSubservientStatusWrapper::initiate(ViSession vi, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  setCode(status, qxdmm25_Initiate(vi), 30);
}

void tSubservientStatusWrapper::internalControl(ViSession vi, ViInt32 kind, ViInt32 option,
                                                nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  setCode(status, qxdmm25_InternalControl(vi, kind, option), 44);
}

}  // namespace nQXDMM220
