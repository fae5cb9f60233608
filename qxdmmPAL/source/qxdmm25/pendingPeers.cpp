// Link placeholder for the measurement period, which the driver's small
// entry points provide; this file goes when they land.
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
