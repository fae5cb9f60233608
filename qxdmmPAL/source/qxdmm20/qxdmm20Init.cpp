// Initialization, reset, close and the configuration reset of the V31x
// driver.
#include "driverCommon/attributeFrame.h"
#include "driverCommon/engineTeardown.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/attributeSet.h"
#include "qxdmm20/calibrationServices.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmm20/rangeTables.h"
#include "qxdmm20/sessionControl.h"
#include "qxdmmcaps/lookups.h"
#include "qxerr/Status.h"
#include "qxerr/statusBridge.h"
#include "qxhtl/BasicString.h"
#include "qxmsg/language.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/unitStatus.h"
#include "qxxlator/mxlate.h"
#include "streams/iStreamReader.h"

using namespace nQXDMM220;

namespace {

constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/qxdmm20"};
// The lines its statuses record, fixed as callers see them; the small entry
// points record under the same unit name.
constexpr int32_t kLineNoEngine = 40;
// Recorded when the range table step of resetConfigurationAttributes sets a status.
constexpr int32_t kLineRangeTables = 97;
// Recorded when resetOnStatus takes over the code of the configuration reset.
constexpr int32_t kLineReset = 236;
constexpr ViInt32 kEngineFlags = 0x8058;
// The driver control that initializes the device's driver.
constexpr uint32_t kInitializeControl = 16;
constexpr ViInt32 kCloseWithoutStoring = 0;

}  // namespace

// Builds the session in a fixed order: the attribute that holds the engine pointer, the engine,
// its device, the driver control, the other attributes, then the optional reset. Once the engine
// attribute exists, each failure goes through takeDownEngine before its code is returned.
ViStatus qxdmm20_IviInit(ViConstString, ViBoolean, ViBoolean reset, ViSession vi) {
  ViStatus r = Ivi_AddAttributeViAddr(vi, QXDMM_ATTR_QXGEL_PTR, "QXDMM_ATTR_QXGEL_PTR", nullptr, kEngineFlags,
                                      nullptr, nullptr);
  if (r < 0) return r;
  nQXMDBG100::tStatus2 status;
  auto* engine = new tQXGEL(vi, status);
  if (engine == nullptr) {
    takeDownEngine(vi, nullptr);
    return kMissingObject;
  }
  if (status.isFatal()) {
    const ViStatus code = status.code;
    takeDownEngine(vi, engine);
    return code;
  }
  // The engine must be stored before the reset below, because resetOnStatus gets it from the
  // session and not as an argument.
  r = qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kEngine, kOptionDontMarkAsSetByUser, engine);
  if (r < 0) {
    takeDownEngine(vi, engine);
    return r;
  }
  engine->createDevice(status);
  // Tested ahead of the general fatal check, so that a driver load error reaches the caller as
  // kDriverLoadFailed and not as the raw code.
  if (isDriverLoadError(status.code)) {
    takeDownEngine(vi, engine);
    return kDriverLoadFailed;
  }
  // Skipped when createDevice failed; its status then falls through to the fatal check below.
  if (status.isNotFatal()) engine->driverControl(kInitializeControl, nullptr, nullptr, status);
  if (status.isFatal()) {
    const ViStatus code = status.code;
    takeDownEngine(vi, engine);
    return code;
  }
  // The attributes have to exist before the reset, which walks kV31xResetList and installs range
  // tables on them.
  r = addAttributes(vi);
  if (r >= 0 && (reset & 0xFFFF) != 0) r = qxdmm20_reset(vi);
  if (r < 0) {
    takeDownEngine(vi, engine);
    return r;
  }
  // Without a reset, a positive code from addAttributes is dropped and the caller sees VI_SUCCESS;
  // with one, the code of the reset is passed on.
  return (reset & 0xFFFF) != 0 ? r : VI_SUCCESS;
}

ViStatus nQXDMM220::addAttributes(ViSession vi) { return addAttributeSet(vi, kV31xAttributeSet); }

ViStatus nQXDMM220::installStoredRangeTables(ViSession vi, const nQXDMMCAPS000::tDMMCaps* caps) {
  // Lets resetConfigurationAttributes pass its lookup result on unchecked: a null ends here as
  // kMissingObject.
  if (caps == nullptr) return kMissingObject;
  return installV31xRangeTables(vi, *caps);
}

ViStatus nQXDMM220::resetConfigurationAttributes(ViSession vi) {
  nQXMDBG100::tStatus2 status;
  // The loop has no early exit: every attribute in the list is handed the same status, and that
  // status is judged once, after the loop.
  for (ViAttr id : kV31xResetList) tIVIStatusWrapper::resetAttribute(vi, "", id, status);
  if (status.isNotFatal()) {
    ViInt32 product = 0;
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, 0, &product, status);
    if (status.isNotFatal()) {
      const ViStatus r = installStoredRangeTables(vi, nQXDMMCAPS000::findDMMCaps(product));
      setCode(status, r, kLineRangeTables);
    }
  }
  return status.code;
}

// Unreserves, resets the device, then resets the configuration, the last only while the status is
// not fatal. With no engine, kMissingObject is recorded and the device reset is left out.
void nQXDMM220::resetOnStatus(ViSession vi, nQXMDBG100::tStatus2& status) {
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) setCode(status, kMissingObject, kLineNoEngine);
  sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
  if (engine != nullptr) engine->reset(status);
  if (status.isNotFatal()) setCode(status, resetConfigurationAttributes(vi), kLineReset);
}

// Turns a JSON description into text in the session's language and stores it as the session's
// error text. Warnings, successes and statuses without such a description leave the session as it
// is.
void nQXDMM220::recordDescribedFailure(ViSession vi, const nQXMDBG100::tStatus2& status) {
  const nQXMDBG100::tStatus2Description* description = status.getDescription();
  if (status.code >= 0 || description == nullptr || description->kind() != nQXMDBG100::tStatus2Description::kJSON) {
    return;
  }
  qxerr::Status described;
  qxerr::mdbgStatusToStatus(status, described);
  int32_t language = 0;
  getSessionLanguage(vi, language);
  qxhtl::String text;
  qxxlator::translateItems(described, static_cast<int32_t>(languageIndexOrEnglish(static_cast<uint32_t>(language))),
                           text);
  // VI_FALSE asks the IVI engine not to overwrite error information that is already there.
  if (!text.empty()) Ivi_SetErrorInfo(vi, VI_FALSE, status.code, 0, text.c_str());
}

ViStatus qxdmm20_reset(ViSession vi) {
  nQXMDBG100::tStatus2 status;
  resetOnStatus(vi, status);
  recordDescribedFailure(vi, status);
  return status.code;
}

ViStatus qxdmm20_ReInit(ViConstString, ViBoolean, ViBoolean reset, ViSession vi) {
  return (reset & 0xFFFF) != 0 ? qxdmm20_reset(vi) : 0;
}

// Tears the session down with the engine last, since the unreserve before it still needs the
// engine. The first failure decides the returned code.
ViStatus qxdmm20_IviClose(ViSession vi) {
  tQXGEL* engine = getSessionQXGEL(vi);
  ViStatus result = VI_SUCCESS;

  ViAddr head = nullptr;
  if (qxdmm::readSessionObject(vi, qxdmm::tSessionObject::kPipelineHead, head) >= 0 && head != nullptr) {
    delete static_cast<iStreamReader*>(head);
    // The reader is already deleted, so the session must not keep its address.
    qxdmm::forgetSessionObject(vi, qxdmm::tSessionObject::kPipelineHead);
    const ViStatus r =
        qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kPipelineHead, kOptionDontMarkAsSetByUser, nullptr);
    if (r < 0) result = r;
  }

  // A close always takes the engine down; a failed read only adds its code.
  ViBoolean extCalOpen = VI_FALSE;
  const ViStatus read = Ivi_GetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, 0, &extCalOpen);
  if (read < 0 && result == 0) result = read;
  // After an earlier failure the calibration close and the unreserve are skipped, and control goes
  // straight to the teardown.
  if (result == 0) {
    nQXMDBG100::tStatus2 status;
    if (extCalOpen != VI_FALSE) {
      qxdmm20_CloseExtCal(vi, kCloseWithoutStoring);
      sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
      // Reported even when the calibration close and the unreserve succeed, so the caller learns
      // that the calibration was still open.
      result = kExtCalLeftOpen;
    } else {
      sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
      result = status.code;
    }
  }

  const ViStatus destroyed = takeDownEngine(vi, engine);
  return result != 0 ? result : destroyed;
}
