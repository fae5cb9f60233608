// Link placeholders for the entry points this road calls that other units
// of the driver provide (the measurement period, the pipeline builder).
// This file goes when those units land.
#include "driverCommon/qxdmmCodes.h"
#include "gel/tQXGEL.h"
#include "qxdmm25/sessionControl.h"

extern "C" ViStatus qxdmm25_GetMeasurementPeriod(ViSession vi, ViReal64* period) {
  if (period == nullptr) return nQXDMM220::kNullPointer;
  nQXDMM220::tQXGEL* engine = nQXDMM220::getSessionQXGEL(vi);
  if (engine == nullptr) return nQXDMM220::kMissingObject;
  nQXMDBG100::tStatus2 status;
  double first = 0.0;
  engine->getMeasurementPeriod(first, *period, status);
  return status.code;
}

namespace nQXDMM220 {

ViStatus qxdmm25_BuildStreamPipeline(ViSession, tQXGEL*, nQXMDBG100::tStatus2&) { return kFunctionNotSupported; }

}  // namespace nQXDMM220
