// Link stubs of the calibration entry points and the temperature measurement
// of self-calibration, which are not built yet. Each answers 0xBFFA0011 and
// changes nothing; none of them is done. They join the driver's other link
// stubs once those are in this tree.
#include "driverCommon/qxdmmCodes.h"
#include "qxdmm20/entryPoints.h"
#include "qxrt/unitStatus.h"

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/calibrationLinkStubs"};

}  // namespace

extern "C" {

// Slot 15.
ViStatus qxdmm20_SelfCal(ViSession) { return nQXDMM220::kFunctionNotSupported; }
// Slot 20.
ViStatus qxdmm20_InitExtCal(ViSession, ViConstString, ViSession*) { return nQXDMM220::kFunctionNotSupported; }
// Slot 22.
ViStatus qxdmm20_CalAdjustGain(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) {
  return nQXDMM220::kFunctionNotSupported;
}
// Slot 23.
ViStatus qxdmm20_CalAdjustOffset(ViSession, ViInt32, ViReal64, ViReal64) { return nQXDMM220::kFunctionNotSupported; }
// Slot 24.
ViStatus qxdmm20_CalAdjustMisc(ViSession, ViInt32) { return nQXDMM220::kFunctionNotSupported; }
// Slot 25.
ViStatus qxdmm20_CalAdjustACFilter(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) {
  return nQXDMM220::kFunctionNotSupported;
}
// Slot 27.
ViStatus qxdmm20_RestoreLastExtCalConstants(ViSession) { return nQXDMM220::kFunctionNotSupported; }
// Slot 28.
ViStatus qxdmm20_SetCalPassword(ViSession, ViConstString, ViConstString) { return nQXDMM220::kFunctionNotSupported; }
// Slot 29.
ViStatus qxdmm20_GetExtCalRecommendedInterval(ViSession, ViInt32*) { return nQXDMM220::kFunctionNotSupported; }
// Slot 30.
ViStatus qxdmm20_SetCalUserDefinedInfo(ViSession, ViConstString) { return nQXDMM220::kFunctionNotSupported; }
// Slot 31.
ViStatus qxdmm20_GetCalUserDefinedInfoMaxSize(ViSession, ViInt32*) { return nQXDMM220::kFunctionNotSupported; }
// Slot 32.
ViStatus qxdmm20_GetCalUserDefinedInfo(ViSession, ViInt32, ViChar*) { return nQXDMM220::kFunctionNotSupported; }
// Slot 33.
ViStatus qxdmm20_GetSelfCalSupported(ViSession, ViBoolean*) { return nQXDMM220::kFunctionNotSupported; }
// Slot 40.
ViStatus qxdmm20_CalAdjustLinearization(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) {
  return nQXDMM220::kFunctionNotSupported;
}

}  // extern "C"

namespace nQXDMM220 {

// Slot 41.
ViStatus qxdmm20_VerifyCalibration(ViSession, ViInt32, ViChar*, ViInt32) { return kFunctionNotSupported; }

void SelfCal_GetCurrentCalTemp(ViSession, double&, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  setCode(status, kFunctionNotSupported, 61);
}

}  // namespace nQXDMM220
