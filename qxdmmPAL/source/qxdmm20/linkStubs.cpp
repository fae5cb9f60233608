// Link stubs: functions of parts built elsewhere that the attribute layer
// calls before they land. Each does what its part states for an idle
// session, or answers 0xBFFA0011 where there is nothing it could do; the
// parts that own them replace this file piece by piece.
#include "driverCodes.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmmAttributes.h"
#include "tIVIStatusWrapper.h"
#include "qxdmm20/exports.h"
#include "qxerr/Status.h"
#include "qxdmm20/calibrationServices.h"
#include "qxrt/component.h"
#include "qxrt/deviceInformationRetriever.h"

namespace {

constexpr const char* kSource = "source/qxdmm20/linkStubs";

// Session states and state-machine actions.
constexpr ViInt32 kIdle = 0;
constexpr ViInt32 kActionStop = 3;
constexpr ViInt32 kActionUnreserve = 5;

}  // namespace

// Stub of the session's abort: stop, then unreserve.
ViStatus qxdmm20_Abort(ViSession vi) {
  nQXMDBG100::tStatus2 status;
  nQXDMM220::tQXGEL* engine = nQXDMM220::getSessionQXGEL(vi);
  nQXDMM220::qxdmm20_SessionStateAction(vi, engine, kActionStop, status);
  nQXDMM220::qxdmm20_SessionStateAction(vi, engine, kActionUnreserve, status);
  return status.code;
}

// Stub of the driver's reset: unreserve, the device's soft reset, and the
// configuration reset, on one status.
ViStatus qxdmm20_reset(ViSession vi) {
  nQXMDBG100::tStatus2 status;
  nQXDMM220::tQXGEL* engine = nQXDMM220::getSessionQXGEL(vi);
  if (engine == nullptr) return nQXDMM220::kMissingObject;
  nQXDMM220::qxdmm20_SessionStateAction(vi, engine, kActionUnreserve, status);
  engine->reset(status);
  if (status.isNotFatal()) {
    status.setCode(qxdmm20_ResetConfigurationAttributes(vi), qxrt::kComponent, kSource, __LINE__);
  }
  return status.code;
}

// Stub: external calibration cannot be opened yet, so there is none to close.
ViStatus qxdmm20_CloseExtCal(ViSession, ViInt32) { return nQXDMM220::kFunctionNotSupported; }

namespace nQXDMM220 {

// Stub of the session state machine: nothing can leave the idle state yet,
// and the actions that keep an idle session idle (stop, uncommit, unreserve)
// do nothing; any other answers 0xBFFA0011.
void qxdmm20_SessionStateAction(ViSession vi, tQXGEL*, ViInt32 action, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  ViInt32 state = kIdle;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state, status);
  if (status.isFatal()) return;
  if (state == kIdle && action >= kActionStop && action <= kActionUnreserve) return;
  status.setCode(kFunctionNotSupported, qxrt::kComponent, kSource, __LINE__);
}

// Stub: the analog self-tests are not built yet.
void runV31AAnalogSelfTest(ViSession, ViInt16&, ViChar*, nQXMDBG100::tStatus2& status) {
  status.setCode(kFunctionNotSupported, qxrt::kComponent, kSource, __LINE__);
}

// Stub: the analog self-tests are not built yet.
void runV31BAnalogSelfTest(ViSession, ViInt16&, ViChar*, nQXMDBG100::tStatus2& status) {
  status.setCode(kFunctionNotSupported, qxrt::kComponent, kSource, __LINE__);
}

// Stub of the calibration code's packing; the values the date fields need.
uint8_t toPackedBcd(uint8_t value) noexcept {
  if (value <= 10) return value;
  return static_cast<uint8_t>(((value / 10) << 4) | (value % 10));
}

// Stub: the device lookup through the system configuration is not built
// yet, so no resource name is found (the driver retriever's answer for an
// unknown alias).
void lookUpDevice(const char*, nQXORB100::tGUID&, int32_t&, qxerr::Status& status) noexcept {
  status.setCodeAt(::kDriverAliasNotFound,
                   {kSource, static_cast<uint32_t>(__LINE__), qxrt::kComponent, nullptr}, nullptr);
}

// Stub: no external calibration can be open yet, so there is no image to
// write into.
void writeChangedMapF32Array(ViSession, uint32_t, uint32_t, const float*, nQXMDBG100::tStatus2& status) {
  status.setCode(kFunctionNotSupported, qxrt::kComponent, kSource, __LINE__);
}

}  // namespace nQXDMM220
