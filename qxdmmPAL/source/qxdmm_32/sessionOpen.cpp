// Opening a session: the IVI session with its language, the driver-setup
// options, the device and its record in the machine-wide session table
// (real devices only), the driver-side set-up, the configuration
// import/export session and the remote-session manager. The whole open runs
// under the session table's lock, so opens are serialized across the
// machine; a failure unwinds what was done.
#include <atomic>
#include <cstring>
#include <optional>

#include "documentMarks.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionContext.h"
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
#include "qxrt/codes.h"
#include "qxrt/shortage.h"
#include "qxsidl/sessionCreation.h"
#include "qxslgen/tGrowableArray.h"
#include "qxslid/AutoClose.h"
#include "qxslid/DeviceInformation.h"
#include "qxslid/DriverSetupParser.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationManagerSingleton.h"
#include "remote/tRemoteSessionManager.h"
#include "sessionSteps.h"
#include "setupElaboration.h"
#include "statusMapping.h"
#include "textArguments.h"

namespace qxdmmPAL {

namespace {

std::atomic<int32_t> gProcessLanguage{0};

// The languages a session may have, scanned to their end.
constexpr int32_t kSupportedLanguages[] = {0, 3, 1, 2, 6};
constexpr char kDriverPrefix[] = "qxDMM";
// The reservation message is kMessageResourceReserved and the resource name.
constexpr size_t kReservationTextSize = 512;
// The record of an open: usage class, channel mask and count, no linked session.
constexpr int32_t kUsageClass = 0;
constexpr uint64_t kChannelMask = 1;
constexpr uint64_t kChannelCount = 1;
constexpr uint32_t kNoLinkedSession = 0xFFFFFFFF;

// A failure of the session table, mapped and recorded for no session; a
// status that names its translator has its items (which directory or file
// was refused, why, what to do) translated as elaboration.
ViStatus recordTableFailure(const qxerr::Status& status) {
  qxhtl::String text;
  translateItems(status, text);
  ViStatus code = status.code;
  setIviErrorFromStatus(0, code, text.empty() ? nullptr : text.c_str());
  return code;
}

// A refused driver setup, mapped and recorded on the session with the
// parser's items as text, which name the tag or value refused; the code's
// own description is not part of it, since qxdmmPAL_GetError puts it above.
// Without a translator the items are said in plain words (translateItems).
ViStatus recordOptionFailure(ViSession session, const nQXMDBG100::tStatus2& options) {
  qxerr::Status detailed;
  qxerr::mdbgStatusToStatus(options, detailed);
  qxhtl::String text;
  translateItems(detailed, text);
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

// A failed device lookup, mapped and recorded on the session (0: for the
// thread). An unknown name is said by the code's text alone; a lookup that
// failed for another reason says why with its items.
ViStatus recordLookupFailure(ViSession session, const qxerr::Status& lookup) {
  ViStatus status = lookup.code;
  qxhtl::String reason;
  if (status != kDeviceNotFound) translateItems(lookup, reason);
  setIviErrorFromStatus(session, status, reason.empty() ? nullptr : reason.c_str());
  return status;
}

ViStatus initializeImportExport(ViSession vi, const qxstd::string& utf8Name, const char* optionString) {
  ViInt32 product = 0;
  ViStatus status = Ivi_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, kOptionNone, &product);
  if (status < 0 || !isDmmProduct(product)) return status < 0 ? status : VI_SUCCESS;
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  status = collectSessionAttributeIds(vi, ids);
  if (status < 0) return status;
  status =
      qxdmmPAL_aux_Initialize(vi, processLanguageIndex(), utf8Name.c_str(), optionString != nullptr ? optionString : "",
                              product, ids.empty() ? nullptr : &ids[0], ids.size());
  if (status < 0) return status;
  return qxdmmPAL_aux_SetDocumentMarks(vi, documentCarries);
}

// One open, step by step, under the session table's lock. A step answers 0
// to go on; anything else ends the open with that result. Unless the open is
// committed, the owner undoes what the steps did when it goes: the
// remote-session manager, the driver-side set-up, the IVI session. The
// registration in the session table goes with it either way and stays
// registered only when committed.
class tOpening {
 public:
  tOpening(const char* resourceName, tParameter resourceNameParameter, ViBoolean idQuery, ViBoolean reset,
           const char* optionString, qxslid::ScopedLock& lock, qxslid::SessionInformationManager* manager) noexcept
      : _resourceName(resourceName),
        _resourceNameParameter(resourceNameParameter),
        _idQuery(idQuery),
        _reset(reset),
        _optionString(optionString),
        _lock(lock),
        _manager(manager) {}
  ~tOpening();
  tOpening(const tOpening&) = delete;
  tOpening& operator=(const tOpening&) = delete;

  // The steps in order, up to the first that does not answer 0.
  ViStatus run();
  // The open succeeded: the registration stays and the session is the
  // caller's.
  ViSession commit() noexcept;

 private:
  ViStatus createDriverSession();
  ViStatus readSessionSettings();
  ViStatus readDriverSetup();
  ViStatus registerDevice();
  ViStatus setUpDriver();
  ViStatus setUpImportExport();
  ViStatus applyDefaultSetup();
  ViStatus startRemoteSessions();

  const char* _resourceName;
  tParameter _resourceNameParameter;
  ViBoolean _idQuery;
  ViBoolean _reset;
  const char* _optionString;
  qxslid::ScopedLock& _lock;
  qxslid::SessionInformationManager* _manager;

  ViSession _session = 0;
  ViBoolean _logicalName = VI_FALSE;
  char _resolvedName[qxsidl::kResolvedBufferSize] = "";
  char _resolvedOptions[qxsidl::kResolvedBufferSize] = "";
  int32_t _sessionLanguage = 0;
  bool _simulated = false;
  qxstd::string _utf8Name;
  int32_t _autoClose = 0;
  qxslid::tSessionTokens _tokens{};
  int32_t _priority = 0;
  std::optional<qxslid::SessionRegistration> _registration;
  bool _setUpDone = false;
  tRemoteSessionManager* _remote = nullptr;
  bool _committed = false;
};

ViStatus tOpening::run() {
  using tStep = ViStatus (tOpening::*)();
  static constexpr tStep kSteps[] = {
      &tOpening::createDriverSession, &tOpening::readSessionSettings, &tOpening::readDriverSetup,
      &tOpening::registerDevice,      &tOpening::setUpDriver,         &tOpening::setUpImportExport,
      &tOpening::applyDefaultSetup,   &tOpening::startRemoteSessions,
  };
  for (const tStep step : kSteps) {
    const ViStatus status = (this->*step)();
    if (status != VI_SUCCESS) return status;
  }
  return VI_SUCCESS;
}

// The IVI session of the resource (or of the logical name it resolves to) in
// the process's language; a warning of the creation is not the open's.
ViStatus tOpening::createDriverSession() {
  int32_t language = processLanguageIndex();
  const ViStatus status = qxsidl::createSpecificDriverSession(
      kDriverPrefix, _resourceName, _optionString, _resolvedName, _resolvedOptions, &_session, &_logicalName, language,
      kSupportedLanguages, std::size(kSupportedLanguages));
  return status < 0 ? status : VI_SUCCESS;
}

// The session's language becomes the process's; whether IVI simulates it.
ViStatus tOpening::readSessionSettings() {
  const ViStatus read = getSessionLanguage(_session, _sessionLanguage);
  if (read < 0) return read;
  setProcessLanguageIndex(mapLanguageIndex(_sessionLanguage));
  _simulated = Ivi_Simulating(_session) != VI_FALSE;
  return VI_SUCCESS;
}

// The resolved name in UTF-8 and the driver-setup options the registration
// takes; a refused option is recorded on the session.
ViStatus tOpening::readDriverSetup() {
  nQXMDBG100::tStatus2 options;
  qxdmmDriverSetupOptions setup(mapLanguageIndex(_sessionLanguage));
  // A logical name resolves to another name, read as the caller's is.
  ViStatus status = resourceNameToUtf8(_session, _resolvedName, _resourceNameParameter, _utf8Name);
  if (status < 0) return status;
  setup.parseOptionString(_resolvedOptions, options);
  _autoClose = setup.getAutoCloseBehavior(options);
  setup.getTokens(_tokens.values, options);
  _priority = setup.getPriority(options);
  if (options.code == 0) return VI_SUCCESS;
  status = recordOptionFailure(_session, options);
  return status < 0 ? status : VI_SUCCESS;
}

// A real device's record in the machine-wide session table; refused while
// another session holds the device. A simulated session has none.
ViStatus tOpening::registerDevice() {
  if (_simulated) return VI_SUCCESS;
  qxerr::Status lookupStatus;
  qxslid::DeviceInformation device =
      qxslid::driverDeviceRetriever().getDeviceInformation(_utf8Name.c_str(), lookupStatus);
  qxstd::string reservation;
  ViStatus status = getLocalizedMessage(_session, kMessageResourceReserved, reservation);
  if (status < 0) return status;
  char reservationText[kReservationTextSize];
  std::snprintf(reservationText, sizeof reservationText, "%s%s", reservation.c_str(), _resourceName);
  qxerr::Status registrationStatus;
  _registration.emplace(_lock, _utf8Name.c_str(), nullptr, _session, kNoLinkedSession, _manager,
                        qxslid::closeFunctionPointer(), kResourceReserved, device.identity, _autoClose, kUsageClass,
                        kChannelMask, kChannelCount, _priority, _tokens, registrationStatus);
  if (registrationStatus.code == kResourceReserved) {
    Ivi_SetErrorInfo(0, VI_FALSE, kResourceReserved, 0, reservationText);
    return kResourceReserved;
  }
  // Anything else the table met (another process's objects removed while
  // they were opened, a watcher that did not answer) is the driver's code
  // with what the table's items say.
  if (registrationStatus.code != 0) return recordTableFailure(registrationStatus);
  if (lookupStatus.code == 0) return VI_SUCCESS;
  status = recordLookupFailure(_session, lookupStatus);
  return status < 0 ? status : VI_SUCCESS;
}

// The driver-side set-up; from here on the undo closes the driver.
ViStatus tOpening::setUpDriver() {
  ViStatus status = qxdmmPAL_IviInit(_resolvedName, _idQuery, _reset, _session);
  if (mapped(_session, status)) return status;
  _setUpDone = true;
  return VI_SUCCESS;
}

ViStatus tOpening::setUpImportExport() {
  const ViStatus status = initializeImportExport(_session, _utf8Name, _optionString);
  return status < 0 ? status : VI_SUCCESS;
}

// A logical name brings its default setup.
ViStatus tOpening::applyDefaultSetup() {
  if (!_logicalName) return VI_SUCCESS;
  ViStatus status = Ivi_ApplyDefaultSetup(_session);
  return mapped(_session, status) ? status : VI_SUCCESS;
}

// The remote-session manager, held by the session's attribute.
ViStatus tOpening::startRemoteSessions() {
  nQXMDBG100::tStatus2 remoteStatus;
  _remote = tRemoteSessionManager::create(_session, _resourceName, _simulated, remoteStatus);
  if (_remote != nullptr && _remote->bindFailure().isError()) recordUnusableHost(_session, _remote->bindFailure());
  ViStatus status = remoteStatus.code;
  if (mapped(_session, status)) return status;
  status = qxdmm::setSessionObject(_session, qxdmm::tSessionObject::kRemoteManager, kOptionDontMarkAsSetByUser, _remote);
  if (mapped(_session, status)) return status;
  _remote->allocateIfEnabled(remoteStatus);
  status = remoteStatus.code;
  return mapped(_session, status) ? status : VI_SUCCESS;
}

ViSession tOpening::commit() noexcept {
  if (_registration) _registration->commit();
  _committed = true;
  return _session;
}

tOpening::~tOpening() {
  if (_committed) return;
  // The failure is the thread's before the undo, whose own failures are not
  // the open's.
  moveErrorToThread(_session, false);
  tKeptThreadError failure;
  if (_remote != nullptr) {
    // The attribute must not hold the manager once it is gone.
    qxdmm::setSessionObject(_session, qxdmm::tSessionObject::kRemoteManager, kOptionDontMarkAsSetByUser, nullptr);
    tRemoteSessionManager::destroy(_remote);
  }
  if (_setUpDone) {
    qxdmmPAL_aux_Close(_session);
    qxdmmPAL_IviClose(_session);
    nQXMDBG100::tStatus2 ignored;
    removeSimulatedEntry(_session, ignored);
  }
  Ivi_Dispose(_session);
}

// The parameters of an open that its refusals name; an open without an
// option string has none (position 0).
struct tOpenParameters {
  tParameter resourceName;
  tParameter idQuery;
  tParameter reset;
  tParameter optionString;
  tParameter vi;
};

template <class tExport>
consteval tOpenParameters openParameters(const tExport& declared, bool withOptions) {
  return {declared["resourceName"], declared["idQuery"], declared["reset"],
          withOptions ? declared["optionString"] : tParameter{}, declared["vi"]};
}

// The open after its arguments' checks.
ViStatus openSession(const char* resourceName, tParameter resourceNameParameter, ViBoolean idQuery, ViBoolean reset,
                     const char* optionString, ViSession* vi) {
  qxerr::Status tableStatus;
  qxslid::SessionInformationManager* manager = qxslid::SessionInformationManagerSingleton::getInstance(tableStatus);
  if (tableStatus.code != 0) {
    ViStatus status = recordTableFailure(tableStatus);
    if (status < 0) return status;
  }
  qxslid::ScopedLock lock(*manager, tableStatus);
  if (tableStatus.isError()) return recordTableFailure(tableStatus);

  // A failed open is undone as `opening` goes, still under the lock.
  ViStatus status = VI_SUCCESS;
  {
    tOpening opening(resourceName, resourceNameParameter, idQuery, reset, optionString, lock, manager);
    status = opening.run();
    if (status >= 0) *vi = opening.commit();
  }
  // A step that failed with a code of its own (the runtime's, the status
  // library's) has it mapped here, its recorded text kept.
  if (status < 0) setIviErrorFromStatus(0, status);
  return status;
}

// Every argument is checked before anything is made: the pointers in their
// order, then the texts. A refusal, like every failure, leaves *vi 0.
ViStatus initializeSession(const tOpenParameters& named, const char* resourceName, ViBoolean idQuery, ViBoolean reset,
                           const char* optionString, ViSession* vi) {
  if (vi != nullptr) *vi = 0;
  if (resourceName == nullptr) return checkResourceName(0, resourceName, named.resourceName);
  if (named.optionString.position != 0 && optionString == nullptr) {
    return checkOptionString(0, optionString, named.optionString);
  }
  if (vi == nullptr) return recordParameterRefusal(0, kNullPointer, named.vi, "Null address for Instrument Handle");
  ViStatus status = checkResourceName(0, resourceName, named.resourceName);
  if (status == VI_SUCCESS) status = checkBoolean(0, idQuery, named.idQuery, "ID Query");
  if (status == VI_SUCCESS) status = checkBoolean(0, reset, named.reset, "Reset");
  if (status == VI_SUCCESS && named.optionString.position != 0) {
    status = checkOptionString(0, optionString, named.optionString);
  }
  if (status != VI_SUCCESS) return status;
  qxrt::clearShortageNote();
  status = openSession(resourceName, named.resourceName, idQuery, reset, optionString, vi);
  if (status < 0) nameShortage();
  return status;
}

}  // namespace

int32_t processLanguageIndex() noexcept { return gProcessLanguage.load(std::memory_order_relaxed); }

void setProcessLanguageIndex(int32_t index) noexcept { gProcessLanguage.store(index, std::memory_order_relaxed); }

}  // namespace qxdmmPAL

using qxdmmPAL::initializeSession;
using qxdmmPAL::openParameters;
using qxdmmPAL::tOpenParameters;
namespace P = qxdmmPAL::parameters;

ViStatus qxdmmPAL_init(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession* vi) noexcept {
  constexpr tOpenParameters kNamed = openParameters(P::qxdmmPAL_init, false);
  ViStatus status = initializeSession(kNamed, resourceName, idQuery, reset, "", vi);
  return status > 0 ? VI_SUCCESS : status;
}

ViStatus qxdmmPAL_InitWithOptions(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                  ViConstString optionString, ViSession* vi) noexcept {
  constexpr tOpenParameters kNamed = openParameters(P::qxdmmPAL_InitWithOptions, true);
  ViStatus status = initializeSession(kNamed, resourceName, idQuery, reset, optionString, vi);
  return status > 0 ? VI_SUCCESS : status;
}

ViStatus JW_qxdmmPAL_init(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset, ViSession* vi,
                          ViInt32 descriptionSize, ViChar* description) noexcept {
  constexpr auto& kNamed = P::JW_qxdmmPAL_init;
  Ivi_ClearErrorInfo(0);
  qxdmmPAL::setProcessLanguageIndex(jwLanguageFromHost());
  const qxdmmPAL::tDescription given{descriptionSize, description, kNamed["descriptionSize"], kNamed["description"]};
  const ViStatus refused = qxdmmPAL::refuseDescription(given);
  if (refused != VI_SUCCESS) {
    if (vi != nullptr) *vi = 0;
    return refused;
  }
  return qxdmmPAL::describeFailure(qxdmmPAL_init(resourceName, idQuery, reset, vi), given);
}

ViStatus JW_qxdmmPAL_InitWithOptions(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                                     ViConstString optionString, ViSession* vi, ViInt32 descriptionSize,
                                     ViChar* description) noexcept {
  constexpr auto& kNamed = P::JW_qxdmmPAL_InitWithOptions;
  Ivi_ClearErrorInfo(0);
  qxdmmPAL::setProcessLanguageIndex(jwLanguageFromHost());
  const qxdmmPAL::tDescription given{descriptionSize, description, kNamed["descriptionSize"], kNamed["description"]};
  const ViStatus refused = qxdmmPAL::refuseDescription(given);
  if (refused != VI_SUCCESS) {
    if (vi != nullptr) *vi = 0;
    return refused;
  }
  return qxdmmPAL::describeFailure(qxdmmPAL_InitWithOptions(resourceName, idQuery, reset, optionString, vi), given);
}

ViStatus qxdmmPAL_IsSessionInitialized(ViConstString resourceName, ViBoolean* isOpen,
                                       ViBoolean* isOpenExclusively) noexcept {
  using namespace qxdmmPAL;
  constexpr auto& kNamed = P::qxdmmPAL_IsSessionInitialized;
  if (resourceName == nullptr) return checkResourceName(0, resourceName, kNamed["resourceName"]);
  if (isOpen == nullptr) return recordParameterRefusal(0, kNullPointer, kNamed["isOpen"], "Null address for Is Open");
  if (isOpenExclusively == nullptr) {
    return recordParameterRefusal(0, kNullPointer, kNamed["isOpenExclusively"], "Null address for Is Open Exclusively");
  }
  // The name as an open takes it.
  ViStatus status = checkResourceName(0, resourceName, kNamed["resourceName"]);
  if (status < 0) return status;
  qxstd::string utf8;
  status = resourceNameToUtf8(0, resourceName, kNamed["resourceName"], utf8);
  if (status < 0) return status;
  qxerr::Status lookup;
  const qxslid::DeviceInformation device = qxslid::driverDeviceRetriever().getDeviceInformation(utf8.c_str(), lookup);
  if (lookup.isError()) return recordLookupFailure(0, lookup);
  qxerr::Status table;
  qxslid::SessionInformationManager* manager = qxslid::SessionInformationManagerSingleton::getInstance(table);
  if (table.isError()) return recordTableFailure(table);
  qxslid::ScopedLock lock(*manager, table);
  const bool open = !table.isError() && manager->isDeviceOpen(lock, device.identity, table);
  const bool exclusively = !table.isError() && manager->isDeviceOpenWith(lock, device.identity,
                                                                         qxslid::kAutoCloseNever, 0, 1, table);
  if (table.isError()) return recordTableFailure(table);
  *isOpen = open ? VI_TRUE : VI_FALSE;
  *isOpenExclusively = exclusively ? VI_TRUE : VI_FALSE;
  return VI_SUCCESS;
}
