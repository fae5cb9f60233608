// Configure, initiate, fetch and read, waveforms, reset, self-test and the
// hooks around attribute-configuration import and export. Each runs in the
// export frame and forwards to one slot of the family driver's table.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIviAttribute.h"
#include "exportFrame.h"
#include "measurementSupport.h"
#include "privateObjects.h"
#include "qxdmmPAL.h"
#include "qxdmmPAL_aux.h"
#include "qxivi/engine.h"
#include "qxmsg/messageLookup.h"
#include "qxpalu/timer.h"
#include "qxslgen/tGrowableArray.h"
#include "qxstd/String.h"
#include "statusMapping.h"

namespace qxdmmPAL {

namespace {

// The automatic latency, and the one a single read forces.
constexpr ViInt32 kAutomaticLatency = -1;
constexpr ViInt32 kSingleReadLatency = 1;
// QXDMM_ATTR_BUFFERED_AQ2 before a single read and after one that warned.
constexpr ViInt32 kUnbuffered = 0;
constexpr ViInt32 kBufferedAfterWarning = -1;

struct tMessageText {
  qxstd::string text;
  int32_t status = 0;
};

tMessageText message(ViSession session, int32_t id) {
  tMessageText m;
  m.status = getLocalizedMessage(session, id, m.text);
  return m;
}

bool validTime(ViInt32 maximumTime) {
  return maximumTime == kMaximumTimeAutomatic || (maximumTime >= 0 && maximumTime <= kLongestMaximumTime);
}

// Records 0xBFFA0010 for `parameter` with the text of `messageId` in the
// session's language as its words; a text that cannot be had fails the
// call with the lookup's status instead. Texts are looked up and converted
// only here, for a failure; a success only checks them (checkMessage).
void failWithMessage(tExportFrame& frame, tParameter parameter, int32_t messageId) {
  tMessageText text = message(frame.session(), messageId);
  frame.failWithoutMessage(messageId, text.status);
  frame.failAtPosition(kInvalidValue, parameter, text.text.c_str());
}

// The maximum time's check; false (recorded) when it fails.
bool checkTime(tExportFrame& frame, ViInt32 maximumTime, tParameter parameter) {
  if (!frame.running() || validTime(maximumTime)) return frame.running();
  failWithMessage(frame, parameter, kMessageMaximumTime);
  return false;
}

// The parameters of a fetch or read of an array.
struct tArrayParameters {
  tParameter maximumTime;
  tParameter arraySize;
  tParameter array;
  tParameter actualPoints;
};

template <class tExport>
consteval tArrayParameters arrayParameters(const tExport& declared, std::string_view array) {
  return {declared["maximumTime"], declared["arraySize"], declared[array], declared["actualPoints"]};
}

// The array checks of the fetches and reads: a size below 0 is refused, and
// for a size above 0 the addresses of the array and the actual points.
// False when one is refused.
bool checkArray(tExportFrame& frame, const tArrayParameters& named, ViInt32 arraySize, const ViReal64* array,
                const ViInt32* actualPoints, int32_t sizeMessage, const char* arrayText) {
  if (!frame.running()) return false;
  if (arraySize < 0) {
    failWithMessage(frame, named.arraySize, sizeMessage);
    return false;
  }
  if (arraySize == 0) return true;
  return frame.checkPointer(array, named.array, arrayText) &&
         frame.checkPointer(actualPoints, named.actualPoints, "Null address for Actual Points");
}

// The checks an array export begins with: actual points 0, the time budget
// and the array, then the operation mode and the two texts. The arguments
// come first, so a caller's mistake is said as such in any mode. False when
// the call ends here (with 0 for an empty array).
bool beginArrayExport(tExportFrame& frame, const tArrayParameters& named, ViInt32 mode, int32_t sizeMessage,
                      ViInt32 maximumTime, ViInt32 arraySize, const ViReal64* array, ViInt32* actualPoints,
                      const char* arrayText) {
  if (actualPoints != nullptr && frame.running()) *actualPoints = 0;
  if (!checkTime(frame, maximumTime, named.maximumTime) ||
      !checkArray(frame, named, arraySize, array, actualPoints, sizeMessage, arrayText)) {
    return false;
  }
  frame.checkOperationMode(mode);
  frame.checkMessage(kMessageMaximumTime);
  frame.checkMessage(sizeMessage);
  return frame.running() && arraySize != 0;
}

// The parameters of a fetch or read of one point.
struct tPointParameters {
  tParameter maximumTime;
  tParameter reading;
};

template <class tExport>
consteval tPointParameters pointParameters(const tExport& declared) {
  return {declared["maximumTime"], declared["reading"]};
}

// The checks a single-point fetch or read begins with: the time budget and
// the reading's address, then the point mode and the budget's text. False
// when the call ends here.
bool beginPointExport(tExportFrame& frame, const tPointParameters& named, ViInt32 maximumTime,
                      const ViReal64* reading) {
  if (!checkTime(frame, maximumTime, named.maximumTime) ||
      !frame.checkPointer(reading, named.reading, "Null address for Reading")) {
    return false;
  }
  frame.checkOperationMode(kOperationMultimeter);
  frame.checkMessage(kMessageMaximumTime);
  return frame.running();
}

enum class tResolution { kDigitsPlain, kDigits, kAbsolute };

// The parameters of a configure.
struct tConfigureParameters {
  tParameter function;
  tParameter range;
  tParameter resolution;
};

template <class tExport>
consteval tConfigureParameters configureParameters(const tExport& declared, std::string_view resolution) {
  return {declared["function"], declared["range"], declared[resolution]};
}

ViStatus configure(tExportSession vi, const tConfigureParameters& named, ViInt32 function, ViReal64 range,
                   ViReal64 resolution, tResolution kind) {
  tExportFrame frame(vi, tExportFrame::kWritesSettings);
  const char* functionText = "Measurement Function";
  const char* rangeText = "Range";
  const char* resolutionText = "Resolution";
  tMessageText texts[3];
  if (kind != tResolution::kDigitsPlain && frame.running()) {
    texts[0] = message(vi, kMessageFunction);
    texts[1] = message(vi, kMessageRange);
    texts[2] = message(vi, kind == tResolution::kDigits ? kMessageResolutionDigits : kMessageResolutionAbsolute);
    for (const tMessageText& text : texts) frame.take(text.status);
    functionText = texts[0].text.c_str();
    rangeText = texts[1].text.c_str();
    resolutionText = texts[2].text.c_str();
  }
  // Auto-ranging sets no resolution; a temperature range is never automatic.
  const bool setsResolution = range != kAutoRangeOn && range != kAutoRangeOnce;
  // What no write under the function takes is refused before anything is
  // written, so that the refusal leaves the session as it was: a function the
  // check refuses, or one only the waveform mode measures (the check takes
  // it), a range no check takes, an absolute resolution of a temperature.
  if (frame.running()) {
    ViStatus checked = Ivi_CheckAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, kOptionNone, function);
    if (checked >= 0 && !multimeterModeMeasures(vi, function)) checked = kInvalidValue;
    if (checked < 0) {
      frame.failAtPosition(checked, named.function, functionText);
      return frame.finish();
    }
  }
  if (frame.running() && rangeRefusedUnderFunction(function, range)) {
    frame.failAtPosition(kInvalidValue, named.range, rangeText);
    return frame.finish();
  }
  if (frame.running() && setsResolution && kind == tResolution::kAbsolute && function == kFunctionTemperature) {
    frame.failAtPosition(kNoAbsoluteResolution, named.resolution, resolutionText);
    return frame.finish();
  }
  if (!frame.running()) return frame.finish();
  frame.take(
      Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, kOptionDontMarkAsSetByUser, kOperationMultimeter));
  if (!frame.running()) return frame.finish();
  ViStatus status = Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, kOptionNone, function);
  if (status < 0) {
    frame.failAtPosition(status, named.function, functionText);
    return frame.finish();
  }
  status = Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, kOptionNone, range);
  if (status < 0) {
    frame.failAtPosition(status, named.range, rangeText);
    return frame.finish();
  }
  if (setsResolution) {
    ViAttr attribute = kind == tResolution::kAbsolute ? QXDMM_ATTR_RESOLUTION_ABSOLUTE : QXDMM_ATTR_RESOLUTION_DIGITS;
    status = Ivi_SetAttributeViReal64(vi, "", attribute, kOptionNone, resolution);
    if (status < 0) {
      frame.failAtPosition(status, named.resolution, resolutionText);
      return frame.finish();
    }
  }
  frame.call(&qxdmmSublibFuncs::configureMeasurement, function, range, resolution);
  return frame.finish();
}

// The waveform rule: mode 1, the checks, one slot; its warning reaches the caller.
ViStatus waveform(tExportSession vi, const tArrayParameters& named, ViInt32 maximumTime, ViInt32 arraySize,
                  ViReal64* waveformArray, ViInt32* actualPoints, int32_t sizeMessage,
                  ViStatus (*qxdmmSublibFuncs::*slot)(ViSession, ViInt32, ViInt32, ViReal64*, ViInt32*)) {
  tExportFrame frame(vi);
  if (!beginArrayExport(frame, named, kOperationWaveform, sizeMessage, maximumTime, arraySize, waveformArray,
                        actualPoints, "Null address for Waveform Array")) {
    return frame.finish();
  }
  const qxdmmSublibFuncs* table = frame.table();
  if (table == nullptr) return frame.finish();
  auto function = table->*slot;
  frame.keep(function != nullptr ? function(vi, maximumTime, arraySize, waveformArray, actualPoints)
                                 : kFunctionNotSupported);
  return frame.finish();
}

// A read's time left after its initiate; -1 stays -1 and is never charged.
ViStatus remainingTime(ViInt32 maximumTime, const tTimerStopwatch& stopwatch, ViInt32& remaining) {
  remaining = maximumTime;
  if (maximumTime == kMaximumTimeAutomatic) return VI_SUCCESS;
  int32_t timerStatus = 0;
  uint64_t elapsed = stopwatch.getElapsedTime(kTimerUnitMilliseconds, timerStatus);
  if (timerStatus < 0) return timerStatus;
  if (elapsed > static_cast<uint64_t>(maximumTime)) return kMaxTimeExceeded;
  remaining = maximumTime - static_cast<ViInt32>(elapsed);
  return VI_SUCCESS;
}

// Starts the read's stopwatch, initiates, and gives the time the fetch has
// left; false when the read ends here. The stopwatch runs on the wall
// clock: an initiate that waits for the device takes no processor time, so
// a budget in processor time would not count the wait.
bool initiateWithinBudget(tExportFrame& frame, ViInt32 maximumTime, ViInt32& remaining) {
  tTimerTimebasePrecise timebase;
  tTimerStopwatch stopwatch(timebase);
  int32_t timerStatus = 0;
  stopwatch.start(timerStatus);
  frame.take(timerStatus);
  // The read begins: what the exports it is nested into wrote (a measure's
  // function) stands from here on, whatever the read gives.
  if (frame.running()) frame.acceptSettings();
  ViStatus initiated = frame.running() ? qxdmmPAL_Initiate(frame.session()) : VI_SUCCESS;
  frame.take(initiated);
  if (initiated < 0) frame.markRecorded();
  remaining = maximumTime;
  if (frame.running()) frame.take(remainingTime(maximumTime, stopwatch, remaining));
  return frame.running();
}

// The interchange check of a read, marked on its frame so the initiate
// nested into it does not check again, and the latency forced for the read,
// restored when the read ends.
class tReadAttributes {
 public:
  explicit tReadAttributes(tExportFrame& frame) noexcept : _frame(frame), _vi(frame.session()) {}
  ~tReadAttributes() { restore(); }
  tReadAttributes(const tReadAttributes&) = delete;
  tReadAttributes& operator=(const tReadAttributes&) = delete;

  // Back to the automatic latency when it was forced; the write's status.
  // Runs while the session is still locked.
  ViStatus restore() noexcept {
    ViStatus status = VI_SUCCESS;
    if (_latencyForced) {
      status = Ivi_SetAttributeViInt32(_vi, "", QXDMM_ATTR_LATENCY, kOptionDontMarkAsSetByUser, kAutomaticLatency);
    }
    _latencyForced = false;
    return status;
  }

  // The interchange check, marked on the read's frame.
  ViStatus beginRead(const char* name) noexcept {
    ViStatus status = IviDmm_InterchangeCheck(_vi, name);
    if (status >= 0) _frame.markInterchangeChecked();
    return status;
  }
  // An automatic latency is forced to `latency` for the read; a session
  // without latency keeps none.
  ViStatus forceLatency(ViInt32 latency) noexcept {
    ViInt32 value = 0;
    ViStatus status = Ivi_GetAttributeViInt32(_vi, "", QXDMM_ATTR_LATENCY, kOptionNone, &value);
    if (status == kAttributeNotSupported) {
      Ivi_ClearErrorInfo(_vi);
      return VI_SUCCESS;
    }
    if (status < 0 || value != kAutomaticLatency) return status;
    _latencyForced = true;
    return Ivi_SetAttributeViInt32(_vi, "", QXDMM_ATTR_LATENCY, kOptionDontMarkAsSetByUser, latency);
  }

 private:
  tExportFrame& _frame;
  ViSession _vi;
  bool _latencyForced = false;
};

// The cable-compensation values a measurement of the cables found: data, not
// settings, which an import keeps.
constexpr ViAttr kMeasuredCableValues[] = {
    QXDMM_ATTR_SHORT_CABLE_COMP_REACTANCE,
    QXDMM_ATTR_SHORT_CABLE_COMP_RESISTANCE,
    QXDMM_ATTR_OPEN_CABLE_COMP_SUSCEPTANCE,
    QXDMM_ATTR_OPEN_CABLE_COMP_CONDUCTANCE,
};

// Stores the attribute's default and takes its user mark away (only a reset
// does), without its write callback. An attribute no user may write is no
// setting and stays.
ViStatus storeDefault(ViSession vi, ViAttr id) {
  ViInt32 flags = 0;
  ViStatus status = Ivi_GetAttributeFlags(vi, id, &flags);
  if (status < 0 || (flags & nQXDMM220::tIviAttributeBase::kNotWritableFlags) != 0) return status;
  ViAddr write = nullptr;
  status = Ivi_GetAttrCallback(vi, id, IVI_VAL_WRITE_CALLBACK, &write);
  if (status < 0) return status;
  if (write != nullptr) {
    status = Ivi_SetAttrCallback(vi, id, IVI_VAL_WRITE_CALLBACK, nullptr);
    if (status < 0) return status;
  }
  const ViStatus reset = Ivi_ResetAttribute(vi, "", id);
  const ViStatus restored = write != nullptr ? Ivi_SetAttrCallback(vi, id, IVI_VAL_WRITE_CALLBACK, write) : VI_SUCCESS;
  return reset < 0 ? reset : restored;
}

// The reset an import starts from: the family driver's configuration reset,
// then every setting a document may carry (the ids of the session's
// attribute-state table) at its default and not set by the user, but the
// measured cable values. The family's reset leaves some of them alone (the
// LC averaging count, the V31C's cable and LC settings, the absolute
// resolution, the measurement-complete destination); the others it has
// reset, and storing their defaults again changes nothing. No write callback
// runs: the family's reset has set every dirty flag, and it has reset what
// the callbacks of the settings it leaves make of them (the digits of an
// absolute resolution, the destination's terminal text).
ViStatus resetForImport(ViSession vi) {
  tExportFrame reset(vi, tExportFrame::kWithoutRemoteCheck);
  reset.call(&qxdmmSublibFuncs::resetConfigurationAttributes);
  nQXSLGEN300::tGrowableArray<ViInt32> ids;
  if (reset.running()) reset.take(collectSessionAttributeIds(vi, ids));
  for (size_t i = 0; reset.running() && i < ids.size(); ++i) {
    const auto id = static_cast<ViAttr>(ids[i]);
    if (std::ranges::find(kMeasuredCableValues, id) == std::end(kMeasuredCableValues)) {
      reset.take(storeDefault(vi, id));
    }
  }
  return reset.finish();
}

// What an import or export operation may change of the session.
enum class tChange {
  kNothing,          // an export, a save
  kConfiguration,    // a revert: what it writes
  kResetAndWrites,   // an import: it starts from the defaults
};

// The arguments an import or export hands on: a document or a path, and a
// document's size (none: position 0). A size below 0 is refused; a null
// document or path is, except a document of size 0 that only asks for the
// size needed.
struct tDataArguments {
  tParameter size;
  tParameter data;
  const char* words;
  bool nullAtSizeZero;
};

// An operation that takes neither.
constexpr tDataArguments kNoData{{}, {}, nullptr, true};

bool dataGiven(tExportFrame& frame, const tDataArguments& named, const void* data, ViInt32 size) {
  if (named.size.position != 0 && size < 0 && frame.running()) {
    frame.failAtPosition(kInvalidValue, named.size, "Size");
  }
  if (named.nullAtSizeZero && size == 0) return frame.running();
  return frame.checkPointer(data, named.data, named.words) && frame.running();
}

// An import starts from the defaults; one that fails (a missing or invalid
// document, a value the session does not take, memory that runs short)
// leaves the session with the configuration it had before, not with the
// defaults or half of the document: its frame writes settings, and the
// engine puts back what the reset and the import library's writes changed.
// So does a failed revert.
ViStatus importExportFrame(tExportSession vi, const tDataArguments& named,
                           ViStatus (*operation)(ViSession, const void*, ViInt32), const void* data, ViInt32 size,
                           tChange change, bool warningsAsSuccess) {
  tExportFrame frame(vi, change == tChange::kNothing ? tExportFrame::kLeavesSettings : tExportFrame::kWritesSettings);
  if (!dataGiven(frame, named, data, size)) return frame.finish();
  ViStatus result = change == tChange::kResetAndWrites ? resetForImport(vi) : VI_SUCCESS;
  if (result >= 0) result = operation(vi, data, size);
  frame.markRecorded();
  frame.keep(warningsAsSuccess && result > 0 ? VI_SUCCESS : result);
  return frame.finish();
}

}  // namespace

bool multimeterModeMeasures(ViSession vi, ViInt32 function) noexcept {
  ViAddr table = nullptr;
  if (Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_FUNCTION_SCALER, kOptionNone, &table) < 0 || table == nullptr) {
    return true;
  }
  return Ivi_GetViInt32EntryFromValue(function, static_cast<IviRangeTablePtr>(table), nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr) != kInvalidValue;
}

ViStatus checkDmmOperationMode(ViSession session, ViInt32 expected) noexcept {
  ViInt32 mode = 0;
  ViStatus status = Ivi_GetAttributeViInt32(session, nullptr, QXDMM_ATTR_OPERATION_MODE, kOptionNone, &mode);
  if (status < 0) return status;
  return mode == expected ? VI_SUCCESS : kWrongOperationMode;
}

ViStatus revertAttributes(const tExportSession& session) noexcept {
  return importExportFrame(
      session, kNoData, [](ViSession vi, const void*, ViInt32) { return qxdmmPAL_aux_RestoreAttributes(vi); }, nullptr,
      0, tChange::kConfiguration, true);
}

}  // namespace qxdmmPAL

using namespace qxdmmPAL;

ViStatus qxdmmPAL_Abort(ViSession vi) noexcept {
  tExportFrame frame(vi);
  frame.call(&qxdmmSublibFuncs::abort);
  return frame.finish();
}

ViStatus qxdmmPAL_Disable(ViSession vi) noexcept {
  tExportFrame frame(vi);
  if (frame.running() && !Ivi_Simulating(vi)) {
    ViStatus status = qxdmmPAL_Abort(vi);
    frame.take(status);
    if (status < 0) frame.markRecorded();
  }
  return frame.finish();
}

ViStatus qxdmmPAL_Initiate(ViSession vi) noexcept {
  tExportFrame frame(vi);
  ViBoolean check = VI_FALSE;
  // A read made the check already; otherwise the session's flag says.
  if (frame.running() && !frame.interchangeChecked()) {
    frame.take(Ivi_GetAttributeViBoolean(vi, "", QXDMM_ATTR_DO_INTERCHANGE_CHECK_IN_INITIATE, kOptionNone, &check));
  }
  if (frame.running() && check == VI_TRUE) frame.take(IviDmm_InterchangeCheck(vi, "qxdmmPAL_Initiate"));
  if (frame.running()) {
    ViInt32 function = kFunctionDCVolts;
    if (Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, kOptionNone, &function) < 0) function = kFunctionDCVolts;
    setFetchCacheFunction(vi, function);
  }
  frame.call(&qxdmmSublibFuncs::initiate);
  return frame.finish();
}

ViStatus qxdmmPAL_ConfigureMeasurement(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 resolution) noexcept {
  constexpr tConfigureParameters kNamed = configureParameters(parameters::qxdmmPAL_ConfigureMeasurement, "resolution");
  return configure(vi, kNamed, function, range, resolution, tResolution::kDigitsPlain);
}

ViStatus qxdmmPAL_ConfigureMeasurementAbsolute(ViSession vi, ViInt32 function, ViReal64 range,
                                               ViReal64 resolutionAbsolute) noexcept {
  constexpr tConfigureParameters kNamed =
      configureParameters(parameters::qxdmmPAL_ConfigureMeasurementAbsolute, "resolutionAbsolute");
  return configure(vi, kNamed, function, range, resolutionAbsolute, tResolution::kAbsolute);
}

ViStatus qxdmmPAL_ConfigureMeasurementDigits(ViSession vi, ViInt32 function, ViReal64 range,
                                             ViReal64 resolutionDigits) noexcept {
  constexpr tConfigureParameters kNamed =
      configureParameters(parameters::qxdmmPAL_ConfigureMeasurementDigits, "resolutionDigits");
  return configure(vi, kNamed, function, range, resolutionDigits, tResolution::kDigits);
}

ViStatus qxdmmPAL_FetchMultiPoint(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* readingArray,
                                  ViInt32* actualPoints) noexcept {
  constexpr tArrayParameters kNamed = arrayParameters(parameters::qxdmmPAL_FetchMultiPoint, "readingArray");
  tExportFrame frame(vi);
  if (!beginArrayExport(frame, kNamed, kOperationMultimeter, kMessageFetchArraySize, maximumTime, arraySize,
                        readingArray, actualPoints, "Null address for Reading Array")) {
    return frame.finish();
  }
  const qxdmmSublibFuncs* table = frame.table();
  if (table == nullptr) return frame.finish();
  ViStatus result = table->fetchMultiPoint != nullptr
                        ? table->fetchMultiPoint(vi, maximumTime, arraySize, readingArray, actualPoints)
                        : kFunctionNotSupported;
  if (result >= 0 && *actualPoints > 0) {
    ViInt32 last = *actualPoints < arraySize ? *actualPoints : arraySize;
    ViStatus cache = updateFetchCache(vi, readingArray[last - 1]);
    if ((cache < 0 && result >= 0) || (cache > 0 && result == 0)) result = cache;
  }
  frame.keep(result);
  return frame.finish();
}

ViStatus qxdmmPAL_Fetch(ViSession vi, ViInt32 maximumTime, ViReal64* reading) noexcept {
  tExportFrame frame(vi);
  if (beginPointExport(frame, pointParameters(parameters::qxdmmPAL_Fetch), maximumTime, reading)) {
    ViInt32 points = 0;
    // The multi-point fetch's result as it is: a read marks its acquisition
    // buffered after a warning.
    ViStatus status = qxdmmPAL_FetchMultiPoint(vi, maximumTime, 1, reading, &points);
    frame.keep(status);
    frame.markRecorded();
  }
  return frame.finish();
}

ViStatus qxdmmPAL_Read(ViSession vi, ViInt32 maximumTime, ViReal64* reading) noexcept {
  tExportFrame frame(vi);
  if (!beginPointExport(frame, pointParameters(parameters::qxdmmPAL_Read), maximumTime, reading)) return frame.finish();
  tReadAttributes attributes(frame);
  // A latency that cannot be written back fails a read that otherwise
  // succeeded; an earlier error stays the read's.
  auto done = [&] {
    frame.take(attributes.restore());
    return frame.finish();
  };
  frame.take(attributes.beginRead("qxdmmPAL_Read"));
  if (frame.running()) frame.take(attributes.forceLatency(kSingleReadLatency));
  if (frame.running()) frame.take(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_BUFFERED_AQ2, kOptionDontMarkAsSetByUser, kUnbuffered));
  if (!frame.running()) return done();

  ViInt32 remaining = maximumTime;
  if (!initiateWithinBudget(frame, maximumTime, remaining)) return done();

  ViStatus fetched = qxdmmPAL_Fetch(vi, remaining, reading);
  if (fetched < 0) frame.markRecorded();
  if (fetched > 0) {
    ViStatus buffered =
        Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_BUFFERED_AQ2, kOptionDontMarkAsSetByUser, kBufferedAfterWarning);
    if (buffered < 0) fetched = buffered;
  }
  frame.take(fetched);
  return done();
}

ViStatus qxdmmPAL_ReadMultiPoint(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* readingArray,
                                 ViInt32* actualPoints) noexcept {
  constexpr tArrayParameters kNamed = arrayParameters(parameters::qxdmmPAL_ReadMultiPoint, "readingArray");
  tExportFrame frame(vi);
  if (!beginArrayExport(frame, kNamed, kOperationMultimeter, kMessageReadArraySize, maximumTime, arraySize,
                        readingArray, actualPoints, "Null address for Reading Array")) {
    return frame.finish();
  }
  tReadAttributes attributes(frame);
  auto done = [&] {
    frame.take(attributes.restore());
    return frame.finish();
  };
  frame.take(attributes.beginRead("qxdmmPAL_ReadMultiPoint"));
  if (frame.running()) frame.take(attributes.forceLatency(arraySize));
  if (!frame.running()) return done();

  ViInt32 remaining = maximumTime;
  if (!initiateWithinBudget(frame, maximumTime, remaining)) return done();
  ViStatus fetched = qxdmmPAL_FetchMultiPoint(vi, remaining, arraySize, readingArray, actualPoints);
  if (fetched < 0) frame.markRecorded();
  frame.take(fetched);
  return done();
}

ViStatus qxdmmPAL_FetchWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveformArray,
                                ViInt32* actualPoints) noexcept {
  constexpr tArrayParameters kNamed = arrayParameters(parameters::qxdmmPAL_FetchWaveform, "waveformArray");
  return waveform(vi, kNamed, maximumTime, arraySize, waveformArray, actualPoints, kMessageFetchArraySize,
                  &qxdmmSublibFuncs::fetchWaveform);
}

ViStatus qxdmmPAL_ReadWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveformArray,
                               ViInt32* actualPoints) noexcept {
  constexpr tArrayParameters kNamed = arrayParameters(parameters::qxdmmPAL_ReadWaveform, "waveformArray");
  return waveform(vi, kNamed, maximumTime, arraySize, waveformArray, actualPoints, kMessageReadArraySize,
                  &qxdmmSublibFuncs::readWaveform);
}

ViStatus qxdmmPAL_reset(ViSession vi) noexcept {
  tExportFrame frame(vi);
  frame.call(&qxdmmSublibFuncs::reset);
  return frame.finish();
}

ViStatus qxdmmPAL_ResetWithDefaults(ViSession vi) noexcept {
  tExportFrame frame(vi);
  if (frame.running()) {
    ViStatus status = qxdmmPAL_reset(vi);
    frame.take(status);
    if (status < 0) frame.markRecorded();
  }
  if (frame.running()) frame.take(Ivi_ApplyDefaultSetup(vi));
  return frame.finish();
}

ViStatus qxdmmPAL_self_test(ViSession vi, ViInt16* selfTestResult, ViChar* selfTestMessage) noexcept {
  constexpr auto& kParameters = parameters::qxdmmPAL_self_test;
  tExportFrame frame(vi);
  if (frame.checkPointer(selfTestResult, kParameters["selfTestResult"], "Null address for Self Test Result") &&
      frame.checkPointer(selfTestMessage, kParameters["selfTestMessage"], "Null address for Self Test Message")) {
    frame.call(&qxdmmSublibFuncs::selfTest, selfTestResult, selfTestMessage);
  }
  return frame.finish();
}

ViStatus qxdmmPAL_SelfTestPrep(ViConstString resourceName, ViBoolean idQuery, ViBoolean reset,
                               ViConstString password) noexcept {
  if (password == nullptr) {
    return recordParameterRefusal(0, kNullPointer, parameters::qxdmmPAL_SelfTestPrep["password"],
                                  "Null address for Password");
  }
  ViSession vi = 0;
  ViStatus status = qxdmmPAL_init(resourceName, idQuery, reset, &vi);
  if (status < 0) return status;
  ViStatus prepared;
  {
    tExportFrame frame(vi, tExportFrame::kWithoutRemoteCheck);
    frame.call(&qxdmmSublibFuncs::selfTestPrep, password);
    prepared = frame.finish();
  }
  ViStatus closed = qxdmmPAL_close(vi);
  if (closed < 0) {
    setIviErrorFromStatus(0, closed);
  }
  if (prepared < 0) return prepared;
  return closed < 0 ? closed : VI_SUCCESS;
}

ViStatus qxdmmPAL_ExportAttributeConfigurationBuffer(ViSession vi, ViInt32 size, ViChar* configuration) noexcept {
  constexpr auto& kNamed = parameters::qxdmmPAL_ExportAttributeConfigurationBuffer;
  return importExportFrame(
      vi, {kNamed["size"], kNamed["configuration"], "Null address for Configuration", true},
      [](ViSession session, const void* data, ViInt32 n) {
        return qxdmmPAL_aux_ExportAttributeConfigurationBuffer(session, n, const_cast<void*>(data));
      },
      configuration, size, tChange::kNothing, false);
}

ViStatus qxdmmPAL_ExportAttributeConfigurationFile(ViSession vi, ViConstString filePath) noexcept {
  constexpr auto& kNamed = parameters::qxdmmPAL_ExportAttributeConfigurationFile;
  return importExportFrame(
      vi, {{}, kNamed["filePath"], "Null address for File Path", false},
      [](ViSession session, const void* data, ViInt32) {
        return qxdmmPAL_aux_ExportAttributeConfigurationFile(session, static_cast<const char*>(data));
      },
      filePath, 0, tChange::kNothing, true);
}

ViStatus qxdmmPAL_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 size, ViConstString configuration) noexcept {
  constexpr auto& kNamed = parameters::qxdmmPAL_ImportAttributeConfigurationBuffer;
  return importExportFrame(
      vi, {kNamed["size"], kNamed["configuration"], "Null address for Configuration", false},
      [](ViSession session, const void* data, ViInt32 n) {
        return qxdmmPAL_aux_ImportAttributeConfigurationBuffer(session, n, static_cast<const char*>(data));
      },
      configuration, size, tChange::kResetAndWrites, true);
}

ViStatus qxdmmPAL_ImportAttributeConfigurationFile(ViSession vi, ViConstString filePath) noexcept {
  constexpr auto& kNamed = parameters::qxdmmPAL_ImportAttributeConfigurationFile;
  return importExportFrame(
      vi, {{}, kNamed["filePath"], "Null address for File Path", false},
      [](ViSession session, const void* data, ViInt32) {
        return qxdmmPAL_aux_ImportAttributeConfigurationFile(session, static_cast<const char*>(data));
      },
      filePath, 0, tChange::kResetAndWrites, true);
}

ViStatus qxdmmPAL_SaveAttributes(ViSession vi) noexcept {
  return importExportFrame(
      vi, kNoData, [](ViSession session, const void*, ViInt32) { return qxdmmPAL_aux_SaveAttributes(session); },
      nullptr, 0, tChange::kNothing, true);
}
