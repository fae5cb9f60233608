// Initialization, reset, re-initialization, self-test, close and the
// configuration reset of the V22A driver, and the state machine's actions
// under its session-control unit.
#include <cstring>

#include "driverCommon/engineTeardown.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/selfTestReport.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/sessionStateMachine.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/v22a/tQXGEL2.h"
#include "qxdmm25/attributeSet.h"
#include "qxdmm25/entryPoints.h"
#include "qxdmm25/extcal.h"
#include "qxdmm25/rangeTables.h"
#include "qxdmmcaps/lookups.h"
#include "qxivi/engine.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

// Every code this file records goes through setCode with a third argument marking the spot that
// recorded it, so the values below have to stay distinct to be of use.
constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/qxdmm25"};
constexpr int32_t kLineNoEngine = 40;
constexpr int32_t kLineRangeTables = 97;
constexpr int32_t kLineReset = 236;
constexpr ViInt32 kEngineFlags = 0x8058;
// The driver control that initializes the device's driver when no reset
// does.
constexpr uint32_t kInitializeWithoutReset = 19;
constexpr ViInt32 kCloseWithoutStoring = 0;

// Any nonzero value in the low 16 bits asks for a reset, not just VI_TRUE: 2 counts as yes, 0 as
// no.
bool resetAsked(ViBoolean reset) noexcept { return (reset & 0xFFFF) != 0; }

// A missing engine is recorded only while the status is still not fatal, so an earlier failure
// keeps its code. The caller still gets the null pointer and must test it before use.
tQXGEL* engineOf(ViSession vi, nQXMDBG100::tStatus2& status) noexcept {
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr && status.isNotFatal()) setCode(status, kMissingObject, kLineNoEngine);
  return engine;
}

// What follows the engine's creation; the first failure is returned.
ViStatus setUpSession(ViSession vi, tQXGEL* engine, ViBoolean reset) noexcept {
  // The engine is stored in the session first, because the reset further down takes only vi and
  // looks the engine up from it.
  ViStatus r = qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kEngine, kOptionDontMarkAsSetByUser, engine);
  if (r < 0) return r;
  nQXMDBG100::tStatus2 status;
  engine->createDevice(status);
  // Driver load errors are folded into one code before the general test, which would otherwise
  // return the raw one.
  if (isDriverLoadError(status.code)) return kDriverLoadFailed;
  if (status.isFatal()) return status.code;
  r = addAttributes(vi);
  if (r < 0) return r;
  // The attributes have to exist by now: the reset puts them back to their defaults and installs
  // range tables on them. Without a reset, the driver control initializes the device instead.
  if (resetAsked(reset)) return qxdmm25_reset(vi);
  engine->driverControl(kInitializeWithoutReset, nullptr, nullptr, status);
  return status.code;
}

}  // namespace

// Puts the listed attributes back to their defaults, then installs the range tables that fit the
// product. The product number is read before the resets; if it has no capabilities record, the
// attributes are still reset but kMissingObject is recorded instead of installing tables.
ViStatus qxdmm25_ResetConfigurationAttributes(ViSession vi) {
  nQXMDBG100::tStatus2 status;
  ViInt32 product = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, &product, status);
  const nQXDMMCAPS000::tDMMCaps* caps = status.isNotFatal() ? nQXDMMCAPS000::findDMMCaps(product) : nullptr;
  for (ViAttr id : kV22AResetList) tIVIStatusWrapper::resetAttribute(vi, "", id, status);
  if (status.isFatal()) return status.code;
  setCode(status, caps != nullptr ? installV22ARangeTables(vi, *caps) : kMissingObject, kLineRangeTables);
  return status.code;
}

}  // namespace nQXDMM220

using namespace nQXDMM220;

ViStatus qxdmm25_IviInit(ViConstString, ViBoolean, ViBoolean reset, ViSession vi) {
  const ViStatus added = Ivi_AddAttributeViAddr(vi, QXDMM_ATTR_QXGEL_PTR, "QXDMM_ATTR_QXGEL_PTR", nullptr,
                                                kEngineFlags, nullptr, nullptr);
  // Nothing has been created at this point, so there is nothing to take down.
  if (added < 0) return added;
  nQXMDBG100::tStatus2 status;
  auto* engine = new tQXGEL2(vi, status);
  if (engine == nullptr) {
    takeDownEngine(vi, nullptr);
    return kMissingObject;
  }
  const ViStatus r = status.isFatal() ? status.code : setUpSession(vi, engine, reset);
  // Whatever failed after the engine exists takes it down again.
  if (r < 0) takeDownEngine(vi, engine);
  // A positive r is a warning: the engine stays up and the caller gets the warning.
  return r;
}

ViStatus qxdmm25_ReInit(ViConstString, ViBoolean, ViBoolean reset, ViSession vi) {
  return resetAsked(reset) ? qxdmm25_reset(vi) : VI_SUCCESS;
}

// Unreserves the session, resets the engine, then resets the attributes and tables. The last step
// is skipped once the status is fatal, as with a missing engine.
ViStatus qxdmm25_reset(ViSession vi) {
  nQXMDBG100::tStatus2 status;
  tQXGEL* engine = engineOf(vi, status);
  sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
  if (engine != nullptr) engine->reset(status);
  if (status.isNotFatal()) setCode(status, qxdmm25_ResetConfigurationAttributes(vi), kLineReset);
  return status.code;
}

// The message buffer must hold kSelfTestMessageSize characters, since all of them are cleared
// before the engine is even looked up.
ViStatus qxdmm25_self_test(ViSession vi, ViInt16* result, ViChar* message) {
  if (result == nullptr || message == nullptr) return kNullPointer;
  std::memset(message, 0, kSelfTestMessageSize);
  *result = 0;
  nQXMDBG100::tStatus2 status;
  tQXGEL* engine = engineOf(vi, status);
  sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
  char collected[kSelfTestMessageSize] = {};
  int16_t code = 0;
  if (engine != nullptr) engine->selfTest(code, collected, status);
  reportSelfTest(vi, code, collected, result, message, setCode, status);
  // The session ends in its reset state whatever the test found, so settings made before a
  // self-test are gone.
  qxdmm25_reset(vi);
  return status.code;
}

ViStatus qxdmm25_IviClose(ViSession vi) {
  tQXGEL* engine = getSessionQXGEL(vi);
  // Holds the first failure. Later steps only fill it while it is still 0.
  ViStatus result = VI_SUCCESS;

  ViAddr head = nullptr;
  if (qxdmm::readSessionObject(vi, qxdmm::tSessionObject::kPipelineHead, head) >= 0 && head != nullptr) {
    const ViStatus dropped = destroyStreamPipeline(vi);
    if (dropped < 0) result = dropped;
  }

  // A close always takes the engine down; a failed read only adds its code.
  ViBoolean extCalOpen = VI_FALSE;
  const ViStatus read = Ivi_GetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, 0, &extCalOpen);
  if (read < 0 && result == 0) result = read;
  // The calibration close and the unreserve run only if nothing has failed so far; the teardown
  // below runs in either case.
  if (result == 0) {
    nQXMDBG100::tStatus2 status;
    // An external calibration still open is closed without storing, and the caller is told with
    // kExtCalLeftOpen, which takes precedence over the unreserve's own code.
    if (extCalOpen != VI_FALSE) qxdmm25_CloseExtCal(vi, kCloseWithoutStoring);
    sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
    result = extCalOpen != VI_FALSE ? kExtCalLeftOpen : status.code;
  }
  const ViStatus destroyed = takeDownEngine(vi, engine);
  return result != 0 ? result : destroyed;
}
