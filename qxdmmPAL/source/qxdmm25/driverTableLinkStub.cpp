// Link stub until the V22A measuring road lands with the driver table
// (driverTable.cpp): the table the linearization adjustment measures
// through. Its measuring slots answer 0xBFFA0011; the calibration slots
// hold the real entry points. Removed when the road's table is merged.
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "qxdmm25/extcal.h"

namespace {

ViStatus notYet(ViSession) { return qxdmm::kFunctionNotSupported; }
ViStatus notYetFetch(ViSession, ViInt32, ViInt32, ViReal64*, ViInt32*) { return qxdmm::kFunctionNotSupported; }

qxdmmSublibFuncs makeTable() {
  qxdmmSublibFuncs t{};
  t.abort = notYet;
  t.initiate = notYet;
  t.fetchMultiPoint = notYetFetch;
  t.resetConfigurationAttributes = notYet;
  t.initExtCal = qxdmm25_InitExtCal;
  t.closeExtCal = qxdmm25_CloseExtCal;
  t.calAdjustGain = qxdmm25_CalAdjustGain;
  t.calAdjustOffset = qxdmm25_CalAdjustOffset;
  t.calAdjustMisc = qxdmm25_CalAdjustMisc;
  t.calAdjustACFilter = qxdmm25_CalAdjustACFilter;
  t.restoreLastExtCalConstants = qxdmm25_RestoreLastExtCalConstants;
  t.setCalPassword = qxdmm25_SetCalPassword;
  t.getExtCalRecommendedInterval = qxdmm25_GetExtCalRecommendedInterval;
  t.setCalUserDefinedInfo = qxdmm25_SetCalUserDefinedInfo;
  t.getCalUserDefinedInfoMaxSize = qxdmm25_GetCalUserDefinedInfoMaxSize;
  t.getCalUserDefinedInfo = qxdmm25_GetCalUserDefinedInfo;
  t.calAdjustLinearization = qxdmm25_CalAdjustLinearization;
  t.verifyCalibration = qxdmm25_VerifyCalibration;
  return t;
}

const qxdmmSublibFuncs kTable = makeTable();

}  // namespace

const qxdmmSublibFuncs* getFunctionPtrs() { return &kTable; }
