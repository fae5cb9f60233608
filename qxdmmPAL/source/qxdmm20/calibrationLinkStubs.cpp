// Link stubs of the self-calibration sequence and its temperature
// measurement, which are not built yet. Each answers 0xBFFA0011 and changes
// nothing; neither is done.
#include "driverCommon/qxdmmCodes.h"
#include "qxdmm20/entryPoints.h"
#include "qxrt/unitStatus.h"

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/calibrationLinkStubs"};

}  // namespace

extern "C" {

// Slot 15.
ViStatus qxdmm20_SelfCal(ViSession) { return nQXDMM220::kFunctionNotSupported; }

}  // extern "C"

namespace nQXDMM220 {

void SelfCal_GetCurrentCalTemp(ViSession, double&, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  setCode(status, kFunctionNotSupported, 61);
}

}  // namespace nQXDMM220
