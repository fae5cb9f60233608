// Opening a session: the IVI session with its language, the driver-setup
// options, the device and its record in the machine-wide session table
// (real devices only), the driver-side set-up, the configuration
// import/export session and the remote-session manager. The whole open runs
// under the session table's lock, so opens are serialized across the
// machine; a failure unwinds what was done.
#include <atomic>
#include <cstring>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverSetupOptions.h"
#include "privateObjects.h"
#include "processLanguage.h"
#include "qxdmmPAL.h"
#include "qxdmmPAL_aux.h"
#include "qxerr/Status.h"
#include "qxerr/statusBridge.h"
#include "qxerr/tFixedStatus.h"
#include "qxhtl/BasicString.h"
#include "qxivi/engine.h"
#include "qxmsg/hostLanguage.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/nString.h"
#include "qxsidl/sessionCreation.h"
#include "qxslgen/tGrowableArray.h"
#include "qxslid/AutoClose.h"
#include "qxslid/DeviceInformation.h"
#include "qxslid/DriverSetupParser.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationManagerSingleton.h"
#include "qxxlator/mxlate.h"
#include "remote/tRemoteSessionManager.h"
#include "sessionSteps.h"
#include "statusMapping.h"

namespace qxdmmPAL {

namespace {

std::atomic<int32_t> gProcessLanguage{0};

// The languages a session may have, scanned to their end.
constexpr int32_t kSupportedLanguages[] = {0, 3, 1, 2, 6};
constexpr char kDriverPrefix[] = "qxDMM";
// The reservation message is kMessageResourceReserved and the resource name.
constexpr size_t kReservationTextSize = 512;
// How a driver-setup failure is translated, with the tag or value its usage
// names (other failures: kTranslateStatus).
constexpr uint32_t kTranslateWithUsages = 0x40000003;
// The record of an open: usage class, channel mask and count, no linked session.
constexpr int32_t kUsageClass = 0;
constexpr uint64_t kChannelMask = 1;
constexpr uint64_t kChannelCount = 1;
constexpr uint32_t kNoLinkedSession = 0xFFFFFFFF;

// Records a failure for no session with the status's translated text.
void recordTranslated(const qxerr::Status& status) {
  qxhtl::String text;
  qxerr::Status own;
  qxxlator::mxlateStatusToText(status, processLanguageIndex(), kTranslateStatus, text, own);
  Ivi_SetErrorInfo(0, VI_FALSE, status.code, 0, own.isError() || text.empty() ? nullptr : text.c_str());
}

// A refused driver setup, mapped and recorded on the session with the
// parser's elaboration as text, which names the tag or value refused.
// Without a translator the text is the elaboration's raw form, which names
// them too.
ViStatus recordOptionFailure(ViSession session, const nQXMDBG100::tStatus2& options) {
  qxerr::Status detailed;
  qxerr::mdbgStatusToStatus(options, detailed);
  qxhtl::String text;
  qxerr::Status own;
  qxxlator::mxlateStatusToText(detailed, processLanguageIndex(), kTranslateWithUsages, text, own);
  ViStatus status = options.code;
  setIviErrorFromStatus(session, status, text.empty() ? nullptr : text.c_str());
  return status;
}

// A non-zero step status mapped and recorded on the session; true when it
// ends the open.
bool mapped(ViSession session, ViStatus& status) {
  if (status == 0) return false;
  setIviErrorFromStatus(session, status);
  return status < 0;
}

// The resource name in UTF-8, as the session table and the import/export
// session see it.
ViStatus toUtf8(const char* name, qxstd::string& utf8) {
  qxstd::string narrow;
  tFixedStatus fixed = tFixedStatus::make();
  if (!narrow.assign(name)) return kStatus2MemoryFull;
  if (!nString::localeToUtf8(narrow, utf8, fixed)) {
    return fixed.code != 0 ? static_cast<ViStatus>(fixed.code) : kStatus2MemoryFull;
  }
  return utf8.failed() ? kStatus2MemoryFull : VI_SUCCESS;
}

ViStatus initializeImportExport(ViSession vi, const qxstd::string& utf8Name, const char* optionString) {
  ViInt32 product = 0;
  ViStatus status = Ivi_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, kOptionNone, &product);
  if (status < 0 || !isDmmProduct(product)) return status < 0 ? status : VI_SUCCESS;
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  status = collectSessionAttributeIds(vi, ids);
  if (status < 0) return status;
  return qxdmmPAL_aux_Initialize(vi, processLanguageIndex(), utf8Name.c_str(), optionString != nullptr ? optionString : "",
                                 product, ids.empty() ? nullptr : &ids[0], ids.size());
}

ViStatus initializeSession(const char* resourceName, ViBoolean idQuery, ViBoolean reset, const char* optionString,
                           ViSession* vi) {
  if (resourceName == nullptr) {
    Ivi_SetErrorInfo(0, VI_FALSE, kNullPointer, Ivi_ParamPositionError(1), "Null address for Resource Name");
    if (vi != nullptr) *vi = 0;
    return kNullPointer;
  }
  if (vi == nullptr) {
    Ivi_SetErrorInfo(0, VI_FALSE, kNullPointer, Ivi_ParamPositionError(5), "Null address for Instrument Handle");
    return kNullPointer;
  }
  *vi = 0;

  qxerr::Status tableStatus;
  qxslid::SessionInformationManager* manager = qxslid::SessionInformationManagerSingleton::getInstance(tableStatus);
  if (tableStatus.code != 0) {
    ViStatus status = tableStatus.code;
    if (mapped(0, status)) return status;
  }
  qxslid::ScopedLock lock(*manager, tableStatus);
  if (tableStatus.isError()) {
    ViStatus status = tableStatus.code;
    mapped(0, status);
    return status;
  }

  ViSession session = 0;
  ViStatus status = VI_SUCCESS;
  bool setUpDone = false;
  tRemoteSessionManager* remote = nullptr;
  qxslid::SessionRegistration* registration = nullptr;
  alignas(qxslid::SessionRegistration) unsigned char registrationSpace[sizeof(qxslid::SessionRegistration)];
  char resolvedName[qxsidl::kResolvedBufferSize] = "";
  char resolvedOptions[qxsidl::kResolvedBufferSize] = "";
  qxstd::string utf8Name;

  [&] {
    int32_t language = processLanguageIndex();
    ViBoolean logicalName = VI_FALSE;
    status = qxsidl::createSpecificDriverSession(kDriverPrefix, resourceName, optionString, resolvedName,
                                                 resolvedOptions, &session, &logicalName, language,
                                                 kSupportedLanguages, std::size(kSupportedLanguages));
    if (status < 0) return;
    status = VI_SUCCESS;
    int32_t sessionLanguage = 0;
    ViStatus read = getSessionLanguage(session, sessionLanguage);
    if (read < 0) {
      status = read;
      return;
    }
    setProcessLanguageIndex(mapLanguageIndex(sessionLanguage));
    bool simulated = Ivi_Simulating(session) != VI_FALSE;

    nQXMDBG100::tStatus2 options;
    qxdmmDriverSetupOptions setup(mapLanguageIndex(sessionLanguage));
    status = toUtf8(resolvedName, utf8Name);
    if (mapped(session, status)) return;
    setup.parseOptionString(resolvedOptions, options);
    int32_t autoClose = setup.getAutoCloseBehavior(options);
    qxslid::tSessionTokens tokens{};
    setup.getTokens(tokens.values, options);
    int32_t priority = setup.getPriority(options);
    if (options.code != 0) {
      status = recordOptionFailure(session, options);
      if (status < 0) return;
    }

    if (!simulated) {
      qxerr::Status lookupStatus;
      qxslid::DeviceInformation device =
          qxslid::driverDeviceRetriever().getDeviceInformation(utf8Name.c_str(), lookupStatus);
      qxstd::string reservation;
      status = getLocalizedMessage(session, kMessageResourceReserved, reservation);
      if (status < 0) return;
      char reservationText[kReservationTextSize];
      std::snprintf(reservationText, sizeof reservationText, "%s%s", reservation.c_str(), resourceName);
      qxerr::Status registrationStatus;
      registration = new (registrationSpace) qxslid::SessionRegistration(
          lock, utf8Name.c_str(), nullptr, session, kNoLinkedSession, manager, qxslid::closeFunctionPointer(),
          kResourceReserved, device.identity, autoClose, kUsageClass, kChannelMask, kChannelCount, priority, tokens,
          registrationStatus);
      if (registrationStatus.code == kResourceReserved) {
        Ivi_SetErrorInfo(0, VI_FALSE, kResourceReserved, 0, reservationText);
        status = kResourceReserved;
        return;
      }
      if (registrationStatus.code != 0) {
        recordTranslated(registrationStatus);
        status = registrationStatus.code;
        return;
      }
      status = lookupStatus.code;
      if (mapped(session, status)) return;
    }

    status = qxdmmPAL_IviInit(resolvedName, idQuery, reset, session);
    if (mapped(session, status)) return;
    setUpDone = true;

    status = initializeImportExport(session, utf8Name, optionString);
    if (status < 0) return;
    if (logicalName) {
      status = Ivi_ApplyDefaultSetup(session);
      if (mapped(session, status)) return;
    }
    nQXMDBG100::tStatus2 remoteStatus;
    remote = tRemoteSessionManager::create(session, resourceName, simulated, remoteStatus);
    status = remoteStatus.code;
    if (mapped(session, status)) return;
    status = Ivi_SetAttributeViAddr(session, nullptr, QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR,
                                    kOptionDontMarkAsSetByUser, remote);
    if (mapped(session, status)) return;
    remote->allocateIfEnabled(remoteStatus);
    status = remoteStatus.code;
    if (mapped(session, status)) return;
    status = VI_SUCCESS;
  }();

  if (status < 0) {
    if (remote != nullptr) {
      // The attribute must not hold the manager once it is gone.
      Ivi_SetAttributeViAddr(session, nullptr, QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR, kOptionDontMarkAsSetByUser,
                             nullptr);
      tRemoteSessionManager::destroy(remote);
    }
    if (setUpDone) {
      qxdmmPAL_aux_Close(session);
      qxdmmPAL_IviClose(session);
      nQXMDBG100::tStatus2 ignored;
      removeSimulatedEntry(session, ignored);
    }
    moveErrorToThread(session, false);
    Ivi_Dispose(session);
    *vi = 0;
  } else {
    if (registration != nullptr) registration->commit();
    *vi = session;
  }
  if (registration != nullptr) registration->~SessionRegistration();
  return status;
}

}  // namespace

int32_t processLanguageIndex() noexcept { return gProcessLanguage.load(std::memory_order_relaxed); }

void setProcessLanguageIndex(int32_t index) noexcept { gProcessLanguage.store(index, std::memory_order_relaxed); }

}  // namespace qxdmmPAL

using qxdmmPAL::initializeSession;

ViStatus qxdmmPAL_init(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession* vi) noexcept {
  if (vi == nullptr) {
    Ivi_SetErrorInfo(0, VI_FALSE, qxdmmPAL::kNullPointer, Ivi_ParamPositionError(4),
                     "Null address for Instrument Handle");
    return qxdmmPAL::kNullPointer;
  }
  ViStatus status = initializeSession(resourceName, idQuery, reset, "", vi);
  return status > 0 ? VI_SUCCESS : status;
}

ViStatus qxdmmPAL_InitWithOptions(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                  ViConstString optionString, ViSession* vi) noexcept {
  ViStatus status = initializeSession(resourceName, idQuery, reset, optionString, vi);
  return status > 0 ? VI_SUCCESS : status;
}

ViStatus JW_qxdmmPAL_init(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession* vi,
                          ViInt32 descriptionSize, ViChar* description) noexcept {
  Ivi_ClearErrorInfo(0);
  qxdmmPAL::setProcessLanguageIndex(jwLanguageFromHost());
  return qxdmmPAL::describeFailure(qxdmmPAL_init(resourceName, idQuery, reset, vi), descriptionSize, description);
}

ViStatus JW_qxdmmPAL_InitWithOptions(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                     ViConstString optionString, ViSession* vi, ViInt32 descriptionSize,
                                     ViChar* description) noexcept {
  Ivi_ClearErrorInfo(0);
  qxdmmPAL::setProcessLanguageIndex(jwLanguageFromHost());
  return qxdmmPAL::describeFailure(qxdmmPAL_InitWithOptions(resourceName, idQuery, reset, optionString, vi),
                                   descriptionSize, description);
}

ViStatus qxdmmPAL_IsSessionInitialized(ViConstString resourceName, ViBoolean* isOpen,
                                       ViBoolean* isOpenExclusively) noexcept {
  if (isOpen == nullptr || isOpenExclusively == nullptr) {
    ViStatus status = qxdmmPAL::kNullPointer;
    qxdmmPAL::setIviErrorFromStatus(0, status);
    return status;
  }
  qxstd::string utf8;
  ViStatus converted = qxdmmPAL::toUtf8(resourceName != nullptr ? resourceName : "", utf8);
  qxerr::Status status;
  if (converted != 0) status.mergeCode(converted);
  qxslid::DeviceInformation device{};
  if (!status.isError()) device = qxslid::driverDeviceRetriever().getDeviceInformation(utf8.c_str(), status);
  qxslid::SessionInformationManager* manager = nullptr;
  if (!status.isError()) manager = qxslid::SessionInformationManagerSingleton::getInstance(status);
  if (status.isError()) {
    qxdmmPAL::recordTranslated(status);
    return status.code;
  }
  qxslid::ScopedLock lock(*manager, status);
  bool open = !status.isError() && manager->isDeviceOpen(lock, device.identity, status);
  bool exclusively = !status.isError() && manager->isDeviceOpenWith(lock, device.identity, qxslid::kAutoCloseNever,
                                                                     0, 1, status);
  if (status.isError()) {
    qxdmmPAL::recordTranslated(status);
    return status.code;
  }
  *isOpen = open ? VI_TRUE : VI_FALSE;
  *isOpenExclusively = exclusively ? VI_TRUE : VI_FALSE;
  return VI_SUCCESS;
}
