// Closing a session: every step runs, and the first error is what the caller
// gets. The IVI session lock covers the session's own steps, the session
// table's lock only the removal of its record; neither is held with the other.
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionContext.h"
#include "exportFrame.h"
#include "privateObjects.h"
#include "processLanguage.h"
#include "qxdmmPAL.h"
#include "qxdmmPAL_aux.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxivi/engine.h"
#include "qxmsg/hostLanguage.h"
#include "qxrt/shortage.h"
#include "qxrt/unitStatus.h"
#include "qxslid/AutoClose.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationManagerSingleton.h"
#include "remote/tRemoteSessionManager.h"
#include "sessionSteps.h"
#include "setupElaboration.h"
#include "statusMapping.h"
#include "textArguments.h"

namespace qxdmmPAL {

namespace {

// The close's results merge under the status's rule: the first error, else
// the first warning.
constexpr qxrt::tUnitStatus setCode{"qxdmm_32"};

// The session table calls the close function with the session as an
// unsigned long.
long closeSessionFromTable(unsigned long session) {
  return qxdmmPAL_close(static_cast<ViSession>(session));
}

// The close function of every open from the plug-in's load on, until the
// host replaces it.
const bool gCloseFunctionInstalled = (qxslid::setCloseFunctionPointer(&closeSessionFromTable), true);

}  // namespace

}  // namespace qxdmmPAL

using namespace qxdmmPAL;

namespace qxdmmPAL {
namespace {

// A failed close is the thread's last failure: the error a step recorded for
// it (moved from the session, or the session table's) when the thread holds
// that, else its code alone; mapped to a driver code, with what ran short
// named first. Made in fixed buffers: a close may fail because memory ran
// short.
ViStatus recordCloseFailure(ViStatus code) noexcept {
  if (code >= 0) return code;
  ViStatus held = 0;
  Ivi_GetAttributeViInt32(0, nullptr, IVI_ATTR_PRIMARY_ERROR, kOptionNone, &held);
  const tMappedStatus mapped = mapStatus(code);
  if (held == code || held == mapped.primary) {
    setIviErrorFromStatus(0, code);
  } else {
    code = mapped.primary;
    Ivi_SetErrorInfo(0, VI_TRUE, mapped.primary, mapped.secondary, nullptr);
  }
  nameShortage();
  return code;
}

// The close of qxdmmPAL_close and its wrapper, which a handle that names no
// session names.
ViStatus closeSession(const tExportSession& vi) noexcept {
  nQXMDBG100::tStatus2 status;
  qxrt::clearShortageNote();
  const ViStatus lock = Ivi_LockSession(vi, nullptr);
  const bool locked = lock >= 0;
  // A handle that names no session: every step below fails on it too, and
  // the thread learns it first, under the export's name.
  if (!locked) withSessionRecorded(vi, lock);
  ViInt32 product = 0;
  ViStatus read = Ivi_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, kOptionNone, &product);
  setCode(status, read, 58);
  if (product != kGuardModuleProduct) setCode(status, qxdmmPAL_aux_Close(vi), 59);
  setCode(status, qxdmmPAL_IviClose(vi), 60);
  // The family library stays loaded; its handle is only read.
  ViAddr library = nullptr;
  setCode(status, Ivi_GetAttributeViAddr(vi, nullptr, QXDMM_ATTR_SUBLIB_HANDLE, kOptionNone, &library), 63);
  nQXMDBG100::tStatus2 removal;
  removeSimulatedEntry(vi, removal);
  ViStatus removed = removal.code;
  // The session still exists to carry the error information of a failed
  // removal; the close moves it to the thread below.
  if (removed < 0) setIviErrorFromStatus(vi, removed);
  setCode(status, removed, 70);
  ViAddr remoteAddress = nullptr;
  setCode(status, qxdmm::readSessionObject(vi, qxdmm::tSessionObject::kRemoteManager, remoteAddress), 73);
  setCode(status,
          qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kRemoteManager, kOptionDontMarkAsSetByUser, nullptr), 76);
  if (locked) Ivi_UnlockSession(vi, nullptr);
  const bool sessionStepFailed = status.isFatal();

  auto* remote = static_cast<tRemoteSessionManager*>(remoteAddress);
  qxerr::Status tableStatus;
  qxslid::SessionInformationManager* manager = qxslid::SessionInformationManagerSingleton::getInstance(tableStatus);
  if (manager != nullptr) {
    qxslid::ScopedLock lock(*manager, tableStatus);
    if (remote != nullptr) remote->freeIfAllocated();
    if (lock.locked()) {
      qxerr::Status removal;
      manager->removeSessionOfHandle(lock, vi, removal);
      if (removal.code != 0) {
        qxhtl::String text;
        translateItems(removal, text);
        Ivi_SetErrorInfo(0, VI_FALSE, removal.code, 0, text.empty() ? nullptr : text.c_str());
      }
      tableStatus.mergeFrom(removal, nullptr);
    }
  } else if (remote != nullptr) {
    remote->freeIfAllocated();
  }
  setCode(status, tableStatus.code, 100);
  // A failure of the session's own steps is the result (it came first); its
  // error information must outlive the session.
  if (sessionStepFailed) moveErrorToThread(vi, true);
  Ivi_Dispose(vi);
  tRemoteSessionManager::destroy(remote);
  return recordCloseFailure(status.code);
}

}  // namespace
}  // namespace qxdmmPAL

ViStatus qxdmmPAL_close(ViSession vi) noexcept { return closeSession(vi); }

// The description is checked before the close: a refused one leaves the
// session open.
ViStatus JW_qxdmmPAL_close(ViSession vi, ViInt32 descriptionSize, ViChar* description) noexcept {
  constexpr auto& kNamed = parameters::JW_qxdmmPAL_close;
  Ivi_ClearErrorInfo(0);
  setProcessLanguageIndex(jwLanguageFromHost());
  const tDescription given{descriptionSize, description, kNamed["descriptionSize"], kNamed["description"]};
  const ViStatus refused = refuseDescription(given);
  if (refused != VI_SUCCESS) return refused;
  return describeFailure(closeSession(vi), given);
}

ViStatus qxdmmPAL_IviClose(ViSession vi) noexcept {
  const ViStatus lock = Ivi_LockSession(vi, nullptr);
  const bool locked = lock >= 0;
  if (!locked) withSessionRecorded(vi, lock);
  ViStatus results[5] = {};
  results[0] = destroyAttributeStateTable(vi);
  results[1] = deleteFetchCache(vi);
  const qxdmmSublibFuncs* table = nullptr;
  results[2] = getSublibFuncs(vi, &table);
  if (table != nullptr && table->iviClose != nullptr) results[3] = table->iviClose(vi);
  results[4] = qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kFamilyTable, kOptionNone, nullptr);
  // A step's own code (the runtime's, the status library's) is mapped and
  // recorded on the session, whose close moves it to the thread.
  for (ViStatus result : results) {
    if (result < 0) {
      setIviErrorFromStatus(vi, result);
      if (locked) Ivi_UnlockSession(vi, nullptr);
      return result;
    }
  }
  if (locked) Ivi_UnlockSession(vi, nullptr);
  for (ViStatus result : results) {
    if (result != 0) return result;
  }
  return VI_SUCCESS;
}

// Its arguments are checked as an open checks them; the session it would
// open does not exist.
ViStatus qxdmmPAL_InitExtCal(ViConstString resourceName, ViConstString password, ViSession* vi) noexcept {
  constexpr auto& kNamed = parameters::qxdmmPAL_InitExtCal;
  if (vi != nullptr) *vi = 0;
  if (resourceName == nullptr) return checkResourceName(0, resourceName, kNamed["resourceName"]);
  if (password == nullptr) {
    return recordParameterRefusal(0, kNullPointer, kNamed["password"], "Null address for Password");
  }
  if (vi == nullptr) return recordParameterRefusal(0, kNullPointer, kNamed["vi"], "Null address for Instrument Handle");
  ViStatus status = checkResourceName(0, resourceName, kNamed["resourceName"]);
  if (status != VI_SUCCESS) return status;
  status = kFunctionNotSupported;
  setIviErrorFromStatus(0, status);
  return status;
}

ViStatus qxdmmPAL_CloseExtCal(ViSession vi, ViInt32) noexcept {
  ViStatus status = kFunctionNotSupported;
  setIviErrorFromStatus(vi, status);
  return status;
}

ViStatus JW_qxdmmPAL_InitExtCal(ViConstString resourceName, ViConstString password, ViSession* vi,
                                ViInt32 descriptionSize, ViChar* description) noexcept {
  constexpr auto& kNamed = parameters::JW_qxdmmPAL_InitExtCal;
  Ivi_ClearErrorInfo(0);
  setProcessLanguageIndex(jwLanguageFromHost());
  const tDescription given{descriptionSize, description, kNamed["descriptionSize"], kNamed["description"]};
  const ViStatus refused = refuseDescription(given);
  if (refused != VI_SUCCESS) {
    if (vi != nullptr) *vi = 0;
    return refused;
  }
  return describeFailure(qxdmmPAL_InitExtCal(resourceName, password, vi), given);
}

ViStatus JW_qxdmmPAL_CloseExtCal(ViSession vi, ViInt32 action, ViInt32 descriptionSize,
                                 ViChar* description) noexcept {
  constexpr auto& kNamed = parameters::JW_qxdmmPAL_CloseExtCal;
  Ivi_ClearErrorInfo(0);
  setProcessLanguageIndex(jwLanguageFromHost());
  const tDescription given{descriptionSize, description, kNamed["descriptionSize"], kNamed["description"]};
  const ViStatus refused = refuseDescription(given);
  if (refused != VI_SUCCESS) return refused;
  ViStatus result = qxdmmPAL_CloseExtCal(vi, action);
  // The failure is recorded on the session.
  if (result < 0) moveErrorToThread(vi, true);
  return describeFailure(result, given);
}
