// Link stubs: functions of parts built elsewhere that the attribute layer
// calls before they land. Each does what its part states for an idle
// session, or answers 0xBFFA0011 where there is nothing it could do; the
// parts that own them replace this file piece by piece.
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/calibrationServices.h"
#include "qxdmm20/entryPoints.h"
#include "qxrt/unitStatus.h"

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/linkStubs"};

}  // namespace

namespace nQXDMM220 {

// Stub: the analog self-tests are not built yet.
void runV31AAnalogSelfTest(ViSession, ViInt16&, ViChar*, nQXMDBG100::tStatus2& status) {
  setCode(status, kFunctionNotSupported, 26);
}

// Stub: the analog self-tests are not built yet.
void runV31BAnalogSelfTest(ViSession, ViInt16&, ViChar*, nQXMDBG100::tStatus2& status) {
  setCode(status, kFunctionNotSupported, 31);
}

}  // namespace nQXDMM220
