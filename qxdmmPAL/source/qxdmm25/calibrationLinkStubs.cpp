// Link stubs of the V22A external-calibration entry points (driver table
// slots 20 to 25, 27 to 32, 40 and 41) and of the engineering exports that
// belong to them, until the V22A external calibration is built. Each
// answers 0xBFFA0011 and changes nothing; none of them is done.
#include "driverCommon/engineeringExports.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxdmm25/entryPoints.h"

using nQXDMM220::kFunctionNotSupported;

// Slot 20.
ViStatus qxdmm25_InitExtCal(ViSession, ViConstString, ViSession*) { return kFunctionNotSupported; }
// Slot 21.
ViStatus qxdmm25_CloseExtCal(ViSession, ViInt32) { return kFunctionNotSupported; }
// Slot 22.
ViStatus qxdmm25_CalAdjustGain(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) { return kFunctionNotSupported; }
// Slot 23.
ViStatus qxdmm25_CalAdjustOffset(ViSession, ViInt32, ViReal64, ViReal64) { return kFunctionNotSupported; }
// Slot 24.
ViStatus qxdmm25_CalAdjustMisc(ViSession, ViInt32) { return kFunctionNotSupported; }
// Slot 25.
ViStatus qxdmm25_CalAdjustACFilter(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) { return kFunctionNotSupported; }
// Slot 27.
ViStatus qxdmm25_RestoreLastExtCalConstants(ViSession) { return kFunctionNotSupported; }
// Slot 28.
ViStatus qxdmm25_SetCalPassword(ViSession, ViConstString, ViConstString) { return kFunctionNotSupported; }
// Slot 29.
ViStatus qxdmm25_GetExtCalRecommendedInterval(ViSession, ViInt32*) { return kFunctionNotSupported; }
// Slot 30.
ViStatus qxdmm25_SetCalUserDefinedInfo(ViSession, ViConstString) { return kFunctionNotSupported; }
// Slot 31.
ViStatus qxdmm25_GetCalUserDefinedInfoMaxSize(ViSession, ViInt32*) { return kFunctionNotSupported; }
// Slot 32.
ViStatus qxdmm25_GetCalUserDefinedInfo(ViSession, ViInt32, ViChar*) { return kFunctionNotSupported; }
// Slot 40.
ViStatus qxdmm25_CalAdjustLinearization(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) {
  return kFunctionNotSupported;
}
// Slot 41.
ViStatus qxdmm25_VerifyCalibration(ViSession, ViInt32, ViChar*, ViInt32) { return kFunctionNotSupported; }

// The engineering exports of the V22A calibration that the shared unit
// (engineeringExports.cpp, also linked) does not answer for both families.
ViStatus qxDMM_ReadEEPROMF32(ViUInt32, ViUInt32, ViUInt32, ViUInt32, ViUInt32, float*) {
  return kFunctionNotSupported;
}
ViStatus qxDMM_ReadEEPROMU32(ViUInt32, ViUInt32, ViUInt32, ViUInt32, ViUInt32, ViUInt32*) {
  return kFunctionNotSupported;
}
QXDMM_ENGINEERING_EXPORT ViStatus qxDMM_SetSelfTestVerbose(ViUInt32, ViUInt16) { return kFunctionNotSupported; }
