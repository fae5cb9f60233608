/*
 * Answers calibration queries for one multimeter by sending operations to a primitive in a private
 * runtime. initialize collects the device's GUID, location, name and product number, creates the
 * driver client and then deploys the primitive, whose ID addresses each later operation. A query
 * checks usable(), sizes its reply block from the protocol table, calls run and reads the reply's
 * fields in their fixed order. Failures mostly end in translateCalibrationFailure, which also uses
 * the result remembered from the latest selfTest. The operations that are not offered go to
 * reportUnsupported and never reach the runtime.
 */
#include "tCalibrationManager.h"

#include <cstdio>
#include <cstring>

#include "calibrationProtocol.h"
#include "driverCommon/calibrationRecord.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxdmmcaps/lookups.h"
#include "qxerr/tFixedStatus.h"
#include "qxmdbg/tStatus2Description.h"
#include "qxmhwcf/storageSession.h"
#include "qxmrl/changeList.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/tDriverBroker.h"
#include "qxmsg/withFixedStatus.h"
#include "qxpalu/tSSGUID.h"
#include "qxrt/cLibraryCalls.h"
#include "qxrt/component.h"
#include "qxrt/nString.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"
#include "tCalibrationSettings.h"

QX_DEFINE_CLASS(nQXDMM220::tCalibrationManager, nQXDMM220::kCalibrationManagerClassName,
                nQXSLD110::iDMMCalibrationManager, nQXCAL100::iCalibrationTemperature)

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"tCalibrationManager"};

// The year a calendar record counts from.
constexpr int32_t kFirstCalendarYear = 1900;
// Seconds from 1904-01-01 to 1970-01-01, both 00:00:00 UTC.
constexpr int64_t kSecondsFrom1904To1970 = 2082844800;
// The report items of a translated failure.
constexpr int32_t kDeviceItem = 1;
constexpr int32_t kDetailItem = 7;
// The environment the calibration primitive is deployed in.
constexpr uint32_t kDefaultEnvironmentKind = 1;

// What report item 7 carries for a remembered code.
enum class tDetail : uint8_t { none, message, resultAndMessage, result };

// One rule of the failure translation: an error equal to remembered reaches the caller as code,
// and detail selects what goes into report item 7.
struct tTranslation {
  int32_t remembered;
  int32_t code;
  tDetail detail;
};

// clang-format off
constexpr tTranslation kTranslations[] = {
  {kSelfCalSignalPresent,     kCalibrationSignalPresent, tDetail::none},
  {kResourceReserved,         kSelfTestFailedInternal,   tDetail::message},
  {kSelfTestFailed,           kSelfTestFailedInternal,   tDetail::resultAndMessage},
  {kSelfTestFailedInternal,   kSelfTestFailedInternal,   tDetail::resultAndMessage},
  {kDriverErrorWithSecondary, kSelfTestFailedInternal,   tDetail::result},
  {kDeviceInUse,              kDeviceInUse,              tDetail::none},
};
// clang-format on
constexpr tTranslation kOtherFailure{0, kInvalidControlCode, tDetail::none};

// The first matching row wins, and a code without a row becomes kInvalidControlCode with no item
// 7. kDeviceInUse has a row that maps it to itself because it would otherwise end up as that
// general code.
const tTranslation& translationOf(int32_t code) {
  for (const tTranslation& row : kTranslations) {
    if (row.remembered == code) return row;
  }
  return kOtherFailure;
}

// Adds narrow text as a wide-text item: the process locale's text, or UTF-8
// where the locale cannot read it, as the plug-in's exports give their texts
// where the locale cannot encode them; a failed conversion or allocation goes
// into the description's own status.
void addTextReportItem(nQXMDBG100::tStatus2Description& description, int32_t key, const char* text, size_t length) {
  qxstd::string narrow;
  if (!narrow.assign(text, length)) return description.setStatus(kStatus2MemoryFull);
  qxstd::wstring wide;
  nQXMDBG100::tStatus2 converted;
  // The conversion runs under a status of its own, so its failure marks only the description and
  // the translated calibration code still reaches the caller.
  withFixedStatus([&](tFixedStatus& fixed) { nString::localeOrUtf8ToWide(narrow, wide, fixed); }, converted);
  if (converted.isFatal()) return description.setStatus(converted.code);
  if (!description.addReportItem(key,
                                 nQXMDBG100::tIntrinsicTypeReportable<wchar_t*>::create(wide.data(), wide.size()))) {
    description.setStatus(kStatus2MemoryFull);
  }
}

// A description naming the device; null when it cannot be allocated.
nQXMDBG100::tStatus2Description* deviceDescription(const nQXORB100::tGUID& device) {
  auto* description = new nQXMDBG100::tStatus2Description();
  if (description == nullptr) return nullptr;
  // When the item cannot be added the description is still returned, carrying the memory error, so
  // callers have only the null case to handle.
  if (!description->addReportItem(kDeviceItem, nQXMDBG100::tGUIDReportable::create(device.getBytes()))) {
    description->setStatus(kStatus2MemoryFull);
  }
  return description;
}

// Reads one text field of a reply block into narrow text.
void readText(nQXMRL100::tFixedSizeControlParameterBlock& reply, qxstd::string& text, nQXMDBG100::tStatus2& status) {
  // On any failure the text keeps what it held before; the callers pass an empty string and so get
  // an empty one back.
  nQXORB100::tString field;
  reply.readText(field, status);
  if (status.isNotFatal() && !text.assign(field.data(), field.size())) setCode(status, kStatus2MemoryFull, 97);
}

}  // namespace

int32_t secondsSince1904(time_t value, int64_t& seconds) noexcept {
  int64_t sum = 0;
  // The value is widened to 64 bits before the addition, so only a time near the top of the int64
  // range can overflow. A value of 0 (1970-01-01) gives 2082844800, and -2082844800 gives 0.
  if (__builtin_add_overflow(static_cast<int64_t>(value), kSecondsFrom1904To1970, &sum)) {
    seconds = 0;
    return kValueOverflow;
  }
  seconds = sum;
  return 0;
}

// Looks up the row for the error, builds a fresh description and then sets the new code with it.
// For example, kSelfTestFailed with a last result of 5 and the message "abc" becomes
// kSelfTestFailedInternal, with the device as item 1 and the text "5", two carriage returns and
// "abc" as item 7.
void translateCalibrationFailure(const nQXORB100::tGUID& device, int32_t lastSelfTestResult, const char* message,
                                 size_t length, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isNotFatal()) return;
  // The row must be found before the status is cleared, since clearing wipes the code it is found
  // by. The reference stays good because the rows are constants.
  const tTranslation& row = translationOf(status.code);
  status.clear();
  nQXMDBG100::tStatus2Description* description = deviceDescription(device);
  if (description != nullptr) {
    char result[16];
    // The longest int32 text, "-2147483648", has 11 characters and fits the 16 bytes with its
    // terminator, so digits is the full length of the text.
    const int digits = std::snprintf(result, sizeof result, "%d", lastSelfTestResult);
    switch (row.detail) {
      case tDetail::none:
        break;
      case tDetail::message:
        addTextReportItem(*description, kDetailItem, message, length);
        break;
      // The result comes first, then two carriage returns as separator, then the message. With an
      // empty message, as the queries other than selfTest pass, the text ends after the separator.
      case tDetail::resultAndMessage: {
        qxstd::string text;
        if (!text.assign(result, static_cast<size_t>(digits)) || !text.append("\r\r") ||
            !text.append(message, length)) {
          description->setStatus(kStatus2MemoryFull);
          break;
        }
        addTextReportItem(*description, kDetailItem, text.data(), text.size());
        break;
      }
      // Here item 7 is an int32 and not text, so a reader of the description has to expect either
      // type under the same key.
      case tDetail::result:
        if (!description->addReportItem(kDetailItem,
                                        nQXMDBG100::tIntrinsicTypeReportable<int32_t>::create(lastSelfTestResult))) {
          description->setStatus(kStatus2MemoryFull);
        }
        break;
    }
  }
  // The code is set even when no description could be allocated, so a shortage of memory costs the
  // caller the report items but not the error.
  setCode(status, row.code, 150);
  status.setDescription(description);
}

// Also runs after an initialize that stopped halfway, so the runtime and the driver client are
// tested separately: a client can exist without a runtime when a step between the two failed.
tCalibrationManager::~tCalibrationManager() {
  if (_runtime != nullptr) {
    nQXMDBG100::tStatus2 reserved;
    _runtime->prepareUnreserve(reserved);
    nQXMDBG100::tStatus2 prepared;
    _runtime->unreserve(prepared);
    nQXMDBG100::tStatus2 released;
    _runtime->releaseRuntimePrimitiveID(_runtimePrimitiveID, released);
    nQXMDBG100::tStatus2 destroyed;
    nQXMRL110::tRuntimeFactory::destroyRuntime(_runtime, destroyed);
    _runtime = nullptr;
  }
  if (_driverClient != nullptr) {
    nQXMDBG100::tStatus2 destroyed;
    nQXMRL120::tDriverBroker::destroyDriverClient(_driverClient->___ORBGetTObject(), destroyed);
    _driverClient = nullptr;
  }
}

// ---- initialize

void tCalibrationManager::createDriverClient(const char* location, nQXMDBG100::tStatus2& status) {
  nQXMRL120::iDriverClient* client = nQXMRL120::tDriverBroker::createDriverClient(_device, location, status);
  if (status.isFatal()) return;
  // The broker hands out the general client interface, so the class is checked through the
  // framework's own cast. No client at all and a client of another class both end in
  // kNoConnection.
  auto* own = client != nullptr ? static_cast<nQXSLD110::tDMMDriverClient*>(
                                      client->___CPPKRLDynamicCast(&nQXSLD110::tDMMDriverClient::___classID))
                                : nullptr;
  if (own == nullptr) {
    // A client of another class is not kept, so it is not left behind either.
    if (client != nullptr) {
      nQXMDBG100::tStatus2 dropped;
      nQXMRL120::tDriverBroker::destroyDriverClient(client->___ORBGetTObject(), dropped);
    }
    return setCode(status, kNoConnection, 182);
  }
  _driverClient = own;
}

// Fetches the product number and the device name from the storage session at the location. The
// steps are chained through the status: after a failure no session is asked for, and the product
// number stays 0.
void tCalibrationManager::readDeviceRecord(const char* location, nQXORB100::tWString& deviceName,
                                           nQXMDBG100::tStatus2& status) {
  qxstd::string narrowLocation;
  if (status.isNotFatal() && !narrowLocation.assign(location)) setCode(status, kStatus2MemoryFull, 191);
  qxstd::wstring url;
  if (status.isNotFatal()) {
    withFixedStatus([&](tFixedStatus& fixed) { nString::localeToWide(narrowLocation, url, fixed); }, status);
  }
  nQXMS100::tURL storeURL(url.c_str(), status);
  nQXMS100::tStorageSession* session =
      status.isNotFatal() ? nQXMS100::tStorageSessionBuilderAndBroker::getSession(storeURL, status) : nullptr;
  {
    // The inner block ends the reader's life before the session is released below; without it the
    // reader would outlive the session it was built on.
    nQXMS100::tStorageSessionReaderWithLock reader(session, status);
    const tSSGUID object = tSSGUID::fromBytes(_device.getBytes());
    const uint32_t product = reader.getAttributeU32(object, nQXMS100::kAttrProductNumber, status);
    if (status.isNotFatal()) _productNumber = product;
    reader.getAttributeWideText(object, nQXMS100::kAttrDeviceName, deviceName, status);
  }
  // A failed release is dropped, because the record has been read by then and initialize can go on
  // with it.
  nQXMDBG100::tStatus2 ignored;
  nQXMS100::tStorageSessionBuilderAndBroker::releaseSession(session, ignored);
}

// Creates the runtime, describes one primitive in a change list, applies the list and reserves the
// runtime in two steps. An error on entry returns before the runtime is created, which leaves the
// manager unusable.
void tCalibrationManager::deployCalibrationPrimitive(const char* location, const char* deviceName,
                                                     nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  _runtime = nQXMRL110::tRuntimeFactory::createRuntime(location, status);
  if (_runtime == nullptr) return setCode(status, kStatus2MemoryFull, 214);
  nQXMRL100::iRuntimeSpecificationChangeList* changes =
      nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  // The error set here keeps the block below, which dereferences the change list, from running on
  // null.
  if (changes == nullptr) setCode(status, kStatus2MemoryFull, 218);
  if (status.isNotFatal()) {
    tCalibrationSettings settings;
    // The ID has to exist before the settings are filled, as they carry it into the change list.
    // run later writes the same ID into each operation, so the two must stay equal.
    const uint32_t id = _runtime->allocateRuntimePrimitiveID(status);
    if (status.isNotFatal()) _runtimePrimitiveID = id;
    settings.setRuntimePrimitiveID(_runtimePrimitiveID, status);
    settings.setDeviceName(deviceName, status);
    nQXMRL100::tEnvironmentID environment(kDefaultEnvironmentKind, "", status);
    changes->addPrimitiveSettings(settings, settings.getSupervisorClassName(status), environment, status);
    _runtime->applyChangeList(*changes, status);
    // The order is fixed: the primitive must be in the runtime before the reservation is prepared,
    // and the preparation comes before reserve. The destructor walks back through the same two
    // steps.
    _runtime->prepareReserve(status);
    _runtime->reserve(status);
  }
  // The list is destroyed whether or not the deployment worked, under a fresh status, so an
  // earlier error cannot keep the call from being made with a clean one.
  if (changes != nullptr) {
    nQXMDBG100::tStatus2 destroyed;
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, destroyed);
    status.merge(destroyed);
  }
}

// The device GUID must be read first, as both the driver client and the storage lookup use it. The
// steps share one status, so a failed driver client also means that no runtime is created, while a
// failed storage lookup leaves the client in place without a runtime; usable() is false in both
// cases.
void tCalibrationManager::initialize(nQXMRL120::iDriverProxy& proxy, uint32_t familyFlag,
                                     nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Stored ahead of the steps that can fail, so isSelfCalibrationSupported gives the family's flag
  // even when the rest of initialize fails.
  _selfCalibrationSupported = familyFlag;
  _driverProxy = proxy.getBoundDriverProxy(status);
  _device = proxy.getDeviceGUID(status);

  nQXORB100::tString location;
  if (_driverProxy != nullptr) _driverProxy->getLocation(location, status);
  createDriverClient(location.data(), status);
  // The location is asked for again for the store, as the framework may
  // answer each request anew.
  nQXORB100::tString storeLocation;
  if (_driverProxy != nullptr) _driverProxy->getLocation(storeLocation, status);

  nQXORB100::tWString storedName;
  readDeviceRecord(storeLocation.data(), storedName, status);
  // The stored name goes from the framework's wide string through qxstd::wstring into narrow text,
  // because the primitive's settings take the device name as narrow characters.
  qxstd::wstring wideName;
  if (status.isNotFatal() && !wideName.assign(storedName.data(), storedName.size())) {
    setCode(status, kStatus2MemoryFull, 254);
  }
  qxstd::string deviceName;
  if (status.isNotFatal()) {
    withFixedStatus([&](tFixedStatus& fixed) { nString::wideToNarrowChecked(wideName, deviceName, 0, fixed); }, status);
  }
  deployCalibrationPrimitive(location.data(), deviceName.c_str(), status);
}

// ---- operations

void tCalibrationManager::run(uint32_t code, int32_t area, nQXMRL100::tFixedSizeControlParameterBlock* reply,
                              nQXMDBG100::tStatus2& status) const {
  // The row is used without a null check, so code must be one the protocol table lists. Callers
  // must also have checked usable(), since the runtime is dereferenced below.
  const tCalibrationOperationRow* row = findCalibrationOperation(code);
  nQXMRL100::tFixedSizeControlParameterBlock request(row->requestSize, status);
  if (row->requestSize != 0) request.writeI32(area, status);
  // Eight bytes hold exactly two 32-bit words, the primitive ID and then the operation code. For
  // primitive 3 and the self test the words are 3 and 256.
  uint8_t bytes[8] = {};
  nQXMRL100::tFixedSizeControlParameterBlock operation(bytes, sizeof bytes);
  operation.writeU32(_runtimePrimitiveID, status);
  operation.writeU32(code, status);
  // After an error the runtime is not called and the reply block stays as the caller made it.
  if (status.isFatal()) return;
  _runtime->control(operation, row->requestSize != 0 ? &request : nullptr, reply, status);
}

// Needs neither runtime nor driver client, so the answer is the same on a manager that was never
// initialized.
void tCalibrationManager::reportUnsupported(nQXMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  setCode(status, kCalibrationOperationNotSupported, 287);
  status.setDescription(deviceDescription(_device));
}

// Runs the self test, reads its result and message length, fetches the message in a second
// operation and translates last, when both the result and the message are at hand. On an unusable
// manager it returns without an error, unlike selfCalibrate.
void tCalibrationManager::selfTest(nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || !usable()) return;
  nQXMRL100::tFixedSizeControlParameterBlock reply(findCalibrationOperation(kCalibrationSupervisorSelfTest)->replySize,
                                                   status);
  run(kCalibrationSupervisorSelfTest, 0, &reply, status);
  // A failed self test leaves an error in status, and reads made under it could not deliver the
  // result. The fresh status lets the result and the length be read all the same.
  nQXMDBG100::tStatus2 separate;
  _lastSelfTestResult = reply.readI32(separate);
  const int32_t length = reply.readI32(separate);
  status.merge(separate);
  // Cleared so that the message is fetched even after a failed test or read: run does nothing
  // under an error, and a failed test is the case where the message is wanted.
  separate.clear();

  qxstd::string message;
  // The sign is tested first, so the cast to unsigned is exact. A length of 0 or below asks for no
  // message, and one above the limit is refused before a block is allocated for it.
  if (length > 0 && static_cast<uint32_t>(length) > kMaxSelfTestMessageLength) {
    // No supervisor writes such a message: a block of that size is not made.
    setCode(separate, kUnsupportedMode, 305);
  } else if (length > 0) {
    nQXMRL100::tFixedSizeControlParameterBlock text(static_cast<uint32_t>(length) + kSelfTestMessageReplyExtra,
                                                    separate);
    run(kCalibrationSupervisorGetSelfTestMessage, 0, &text, separate);
    readText(text, message, separate);
  }
  status.merge(separate);
  translateCalibrationFailure(_device, _lastSelfTestResult, message.data(), message.size(), status);
}

// There is no reply to read. When the failure's row asks for a result, item 7 gets the one from
// the latest selfTest, or 0 when none has run.
void tCalibrationManager::selfCalibrate(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!usable()) return setCode(status, kUnsupportedMode, 321);
  run(kCalibrationSupervisorSelfCalibrate, 0, nullptr, status);
  translateCalibrationFailure(_device, _lastSelfTestResult, "", 0, status);
}

nQXCAL100::tAbsoluteTime tCalibrationManager::getLastCalibrationDateAndTime(nQXCAL100::tCalibrationArea area,
                                                                            nQXMDBG100::tStatus2& status) const {
  if (status.isFatal() || !usable()) return {0, 0};
  nQXMRL100::tFixedSizeControlParameterBlock reply(
      findCalibrationOperation(kCalibrationSupervisorGetCalDateAndTime)->replySize, status);
  run(kCalibrationSupervisorGetCalDateAndTime, area, &reply, status);
  // The reads consume the block in sequence, so this order is the reply's layout: month, day,
  // year, hour, minute.
  const int32_t month = reply.readI32(status);
  const int32_t day = reply.readI32(status);
  const int32_t year = reply.readI32(status);
  const int32_t hour = reply.readI32(status);
  const int32_t minute = reply.readI32(status);
  if (status.isFatal()) return {0, 0};

  std::tm calendar{};
  calendar.tm_sec = 0;
  calendar.tm_min = minute;
  calendar.tm_hour = hour;
  calendar.tm_mday = day;
  // The record says nothing about daylight saving time, and a negative value tells the C library
  // to work it out for the date.
  calendar.tm_isdst = -1;
  // Fields that form no date (a record never written answers zeros) are
  // refused like a date the C library cannot convert; so is a year at the
  // bottom of the int32 range, which has no calendar field.
  const bool inRange = isCalibrationDate(month, day, hour, minute) &&
                       !__builtin_sub_overflow(year, kFirstCalendarYear, &calendar.tm_year);
  // C calendar months count from 0 and years from 1900, so March 2024 becomes month 2 and year
  // 124. The fields are taken as local time, without seconds.
  if (inRange) calendar.tm_mon = month - 1;
  const time_t local = inRange ? qxrt::localSeconds(calendar) : static_cast<time_t>(-1);
  if (local == static_cast<time_t>(-1)) {
    setCode(status, kCalibrationDateNotConvertible, 349);
    return {0, 0};
  }
  int64_t seconds = 0;
  // Sets 0 for a sum that fits and kValueOverflow otherwise. An overflow is the one failure of
  // this query that the translation below gets to see, since the earlier ones have already
  // returned.
  setCode(status, secondsSince1904(local, seconds), 353);
  translateCalibrationFailure(_device, _lastSelfTestResult, "", 0, status);
  return {0, seconds};
}

// The operation is run for a simulated device too, and only its answer is replaced by 0.0 at the
// end.
double tCalibrationManager::getLastCalibrationTemperature(nQXCAL100::tCalibrationArea area,
                                                          nQXMDBG100::tStatus2& status) const {
  if (status.isFatal() || !usable()) return 0.0;
  nQXMRL100::tFixedSizeControlParameterBlock reply(
      findCalibrationOperation(kCalibrationSupervisorGetLastCalTemp)->replySize, status);
  run(kCalibrationSupervisorGetLastCalTemp, area, &reply, status);
  // The value is read under a fresh status and merged before the translation, so a failed
  // operation and a short or unreadable reply are both translated.
  nQXMDBG100::tStatus2 separate;
  const double temperature = reply.readF64(separate);
  status.merge(separate);
  translateCalibrationFailure(_device, _lastSelfTestResult, "", 0, status);
  // Asked after the translation, so an error from this call reaches the caller with the driver
  // client's own code.
  return _driverClient->isSimulated(status) == 1 ? 0.0 : temperature;
}

// The present temperature of the device takes no area, so 0 is passed, and a simulated device's
// value is returned as it was read.
double tCalibrationManager::getCalibrationTemperature(nQXMDBG100::tStatus2& status) const {
  if (status.isFatal() || !usable()) return 0.0;
  nQXMRL100::tFixedSizeControlParameterBlock reply(
      findCalibrationOperation(kCalibrationSupervisorGetDevTemp)->replySize, status);
  run(kCalibrationSupervisorGetDevTemp, 0, &reply, status);
  nQXMDBG100::tStatus2 separate;
  const double temperature = reply.readF64(separate);
  status.merge(separate);
  translateCalibrationFailure(_device, _lastSelfTestResult, "", 0, status);
  return temperature;
}

// Returns an empty text on any failure before the last assignment. The reply is read as narrow
// text and widened by the process locale.
nQXORB100::tWString tCalibrationManager::getUserDefinedInfo(nQXMDBG100::tStatus2& status) const {
  nQXORB100::tWString result;
  if (status.isFatal() || !usable()) return result;
  nQXMRL100::tFixedSizeControlParameterBlock reply(
      findCalibrationOperation(kCalibrationSupervisorGetCalUserDefinedInfo)->replySize, status);
  run(kCalibrationSupervisorGetCalUserDefinedInfo, 0, &reply, status);
  nQXMDBG100::tStatus2 separate;
  qxstd::string text;
  readText(reply, text, separate);
  status.merge(separate);
  translateCalibrationFailure(_device, _lastSelfTestResult, "", 0, status);
  if (status.isFatal()) return result;
  qxstd::wstring wide;
  // This comes after the translation, so a failed conversion or allocation keeps its own code and
  // carries no device item.
  withFixedStatus([&](tFixedStatus& fixed) { nString::localeToWide(text, wide, fixed); }, status);
  if (status.isNotFatal() && !result.assign(wide.data(), wide.size())) setCode(status, kStatus2MemoryFull, 404);
  return result;
}

uint32_t tCalibrationManager::getUserDefinedInfoMaxSize(nQXMDBG100::tStatus2& status) {
  if (status.isFatal() || !usable()) return 0;
  nQXMRL100::tFixedSizeControlParameterBlock reply(
      findCalibrationOperation(kCalibrationSupervisorGetCalUserDefinedInfoMaxSize)->replySize, status);
  run(kCalibrationSupervisorGetCalUserDefinedInfoMaxSize, 0, &reply, status);
  nQXMDBG100::tStatus2 separate;
  const int32_t size = reply.readI32(separate);
  status.merge(separate);
  translateCalibrationFailure(_device, _lastSelfTestResult, "", 0, status);
  // The size is returned even when the status holds an error, so the status has to be checked
  // before the number is used.
  return static_cast<uint32_t>(size);
}

uint32_t tCalibrationManager::isSelfCalibrationSupported(nQXMDBG100::tStatus2&) const {
  return _selfCalibrationSupported;
}

// The product number is still 0 when initialize did not get as far as the storage record, and the
// lookup is then made with 0. A record without device information gives 0 months, like no record.
uint32_t tCalibrationManager::getRecommendedExternalCalibrationInterval(nQXMDBG100::tStatus2&) const {
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(_productNumber));
  return caps != nullptr && caps->deviceInfo != nullptr ? caps->deviceInfo->extCalIntervalMonths : 0;
}

// ---- not offered

void tCalibrationManager::initializeExternalCalibration(const nQXORB100::tWString&, uint32_t&,
                                                        nQXMDBG100::tStatus2& status) {
  reportUnsupported(status);
}

void tCalibrationManager::closeExternalCalibration(nQXCAL100::tEndCalAction, uint32_t&, nQXMDBG100::tStatus2& status) {
  reportUnsupported(status);
}

void tCalibrationManager::changeExtCalPassword(const nQXORB100::tWString&, const nQXORB100::tWString&,
                                               nQXMDBG100::tStatus2& status) {
  reportUnsupported(status);
}

// Only writing the text is refused; getUserDefinedInfo and getUserDefinedInfoMaxSize do ask the
// device.
void tCalibrationManager::setUserDefinedInfo(const nQXORB100::tWString&, nQXMDBG100::tStatus2& status) {
  reportUnsupported(status);
}

// Nothing is restored, so success would be a false report.
void tCalibrationManager::restoreLastExternalCalibrationConstants(nQXMDBG100::tStatus2& status) {
  reportUnsupported(status);
}

}  // namespace nQXDMM220
