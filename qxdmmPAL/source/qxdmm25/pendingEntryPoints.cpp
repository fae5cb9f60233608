// Placeholders of the V22A measuring road's entry points, so the driver
// table links while they are written: each answers 0xBFFA0011 (or records
// it) and does nothing else; none of them is done. Another change replaces
// each: Abort, Initiate, InternalControl, the trigger routing and the
// acquisition sizes by the session control (sessionControl.cpp); the fetches
// by fetch.cpp; ReadStatus,
// SendSoftwareTrigger and GetDevTemp with the software auto-range rules.
// This file goes once they are in.
#include "driverCommon/qxdmmCodes.h"
#include "qxdmm25/entryPoints.h"
#include "qxrt/unitStatus.h"

using nQXDMM220::kFunctionNotSupported;

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/pendingEntryPoints"};

}  // namespace

ViStatus qxdmm25_Abort(ViSession) { return kFunctionNotSupported; }
ViStatus qxdmm25_Initiate(ViSession) { return kFunctionNotSupported; }
ViStatus qxdmm25_InternalControl(ViSession, ViInt32, ViInt32) { return kFunctionNotSupported; }
ViStatus qxdmm25_FetchMultiPoint(ViSession, ViInt32, ViInt32, ViReal64*, ViInt32*) { return kFunctionNotSupported; }
ViStatus qxdmm25_ReadStatus(ViSession, ViInt32*, ViInt16*) { return kFunctionNotSupported; }
ViStatus qxdmm25_SendSoftwareTrigger(ViSession) { return kFunctionNotSupported; }
ViStatus qxdmm25_GetDevTemp(ViSession, ViConstString, ViReal64*) { return kFunctionNotSupported; }

namespace nQXDMM220 {

void qxdmm25_ConfigureTriggerRouting(ViSession, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) setCode(status, kFunctionNotSupported, 1);
}
ViStatus qxdmm25_ConfigureAcquisition(ViSession, tQXGEL*, nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) setCode(status, kFunctionNotSupported, 2);
  return status.code;
}
ViStatus qxdmm25_FetchFromStream(ViSession, ViInt32, ViInt32, ViReal64*, ViInt32*) { return kFunctionNotSupported; }

}  // namespace nQXDMM220
