// The V22A session's state machine, internal control and commit preparation.
#include "qxdmm25/sessionControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/sessionStateMachine.h"
#include "driverCommon/settingLimit.h"
#include "driverCommon/tIVIRestoreState.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "driverCommon/tSubservientStatusWrapper.h"
#include "driverCommon/terminalUtils.h"
#include "gel/tQXGEL.h"
#include "qxdmm25/autorange.h"
#include "qxdmm25/buildStreamPipeline.h"
#include "qxdmm25/tV22AAttributeActualValue.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"
#include "streams/iStreamReader.h"

namespace nQXDMM220 {

namespace {

// This file's codes, and those of the state machine actions run through sessionStateAction, are
// recorded under this unit name.
constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/sessionControl"};
// These numbers mark the spot that recorded a code. InternalControl also uses kLineKind + 2 and
// kLineKind + 3, so 122 and 123 are taken as well.
constexpr int32_t kLineNoEngine = 40;
constexpr int32_t kLineAbort = 95;
constexpr int32_t kLineAcquisition = 100;
constexpr int32_t kLinePipeline = 102;
constexpr int32_t kLineKind = 120;
constexpr int32_t kLineStillAcquiring = 140;
constexpr int32_t kLineAutoRangeTrigger = 210;
constexpr int32_t kLineExternalTerminal = 230;
constexpr int32_t kLineTriggerMismatch = 250;
constexpr int32_t kLineTerminalClash = 270;
constexpr int32_t kLinePeriod = 320;
constexpr int32_t kLineSizeTooLarge = 335;

constexpr ViInt32 kSampleCountOne = 1;
// ReadStatus compares states with less-than against this one, so it relies on the states before a
// commit having smaller values.
constexpr ViInt32 kCommitted = tQXGEL::kRuntimeCommitted;
// The value of an integer setting the user left alone: buffer size, reading rate or number of
// averages.
constexpr ViInt32 kNotGiven = -1;
constexpr ViInt32 kTransferModeAutomatic = -1;

// Stream buffer sizes (bytes).
constexpr int64_t kContinuousBufferBytes = 0x1000000;
// Lower bound for a finite acquisition's buffer, applied when the computed size is smaller. A
// buffer size set by the user is not raised to it.
constexpr int64_t kSmallestBufferBytes = 136;

// Without an engine the session counts as not simulated, and the engine is not called.
bool simulated(tQXGEL* engine, nQXMDBG100::tStatus2& status) noexcept {
  return engine != nullptr && engine->getIsSimulated(status) != 0;
}

// Whether the session ranges in software on a real device.
bool rangesInSoftware(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) noexcept {
  return isSoftwareAutoRangeActive(vi, "", status) != 0 && !simulated(engine, status);
}

// What a commit prepares when the configuration changed since the last
// one; the first failure ends it.
void prepareCommit(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) noexcept {
  // The order is fixed: the running acquisition is stopped and unreserved first, then the triggers
  // are checked, the sizes handed to the engine and the stream pipeline built last. Any failure
  // leaves the later steps undone.
  if (status.isFatal()) return;
  const ViStatus aborted = qxdmm25_Abort(vi);
  if (aborted < 0) {
    setCode(status, aborted, kLineAbort);
    return;
  }
  qxdmm25_ConfigureTriggerRouting(vi, status);
  if (status.isFatal()) return;
  setCode(status, qxdmm25_ConfigureAcquisition(vi, engine, status), kLineAcquisition);
  if (status.isFatal()) return;
  setCode(status, qxdmm25_BuildStreamPipeline(vi, engine, status), kLinePipeline);
}

// A software auto-ranging commit runs on the largest fixed range of the
// function; the range is saved first, so the caller's restore brings back
// -1 or -3. A list that cannot be built ends the commit before the range
// changes.
void commitOnLargestRange(ViSession vi, tIVIRestoreState& saved, nQXMDBG100::tStatus2& status) noexcept {
  // Saving comes before anything that can fail, and must precede the write below, or the restore
  // would bring back the fixed range instead of the automatic setting.
  saved.saveAttribute(vi, "", QXDMM_ATTR_RANGE, status);
  tRangeList ranges;
  buildSortedRangeList(vi, "", ranges, status);
  if (status.isFatal()) return;
  // The trigger check has to run while the range still reads as automatic. After the write below,
  // the check made by prepareCommit sees a fixed range and would let auto-range with a trigger
  // pass.
  qxdmm25_ConfigureTriggerRouting(vi, status);
  // The list is sorted upward, so its last entry is the largest range. The index needs a list with
  // at least one entry.
  const double largest = ranges[ranges.size() - 1];
  tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, kOptionDontMarkAsSetByUser, largest, status);
}

// Commits the session, doing only as much as the state calls for. A configuration that is not
// verified is prepared in full; a verified one only has its old acquisition stopped or its stream
// reader reset. The commit action itself comes last in every case that was not refused.
void commit(ViSession vi, tQXGEL* engine, ViInt32 option, uint32_t verified, iStreamReader* head, ViInt32 state,
            ViInt32 previous, tIVIRestoreState& saved, nQXMDBG100::tStatus2& status) noexcept {
  ViReal64 range = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range, status);
  if (rangesInSoftware(vi, engine, status)) commitOnLargestRange(vi, saved, status);
  if (status.isFatal()) return;

  // Only a commit asked for by the front end is refused while data is still being acquired. The
  // word starts as kNoAcquisition, so a session without a stream reader is not refused.
  if (option == kControlFromFrontEnd && state == tQXGEL::kRuntimeRunning) {
    int16_t word = kNoAcquisition;
    uint32_t available = 0;
    if (head != nullptr) head->getAcqStatus(&word, &available, status);
    if (word == kAcquisitionRunning) {
      setCode(status, kAcquisitionInProgress, kLineStillAcquiring);
      return;
    }
  }
  // The stream reader is left alone on this path, because prepareCommit builds the pipeline anew.
  // The two branches below keep the existing pipeline and reset it so that the next acquisition
  // starts from a fresh reader.
  if (verified == 0) {
    prepareCommit(vi, engine, status);
  } else if (state != tQXGEL::kRuntimeCommitted) {
    sessionStateAction(vi, engine, tQXGEL::kControlStop, status);
    if (head != nullptr) head->reset(status);
  } else if (previous == tQXGEL::kRuntimeRunning && head != nullptr) {
    head->reset(status);
  }
  sessionStateAction(vi, engine, tQXGEL::kControlCommit, status);
}

// A product of non-negative counts, or -1 when it leaves 32 bits (or a
// factor is negative).
int64_t fittingProduct(int64_t a, int64_t b) noexcept {
  // The limit is tested by division before multiplying, so the 64-bit product cannot overflow.
  // With a and b both 65536, 4294967295 / 65536 is 65535, which is less than b, so the result is
  // -1. A -1 passed in as a factor gives -1 again, which lets calls be chained.
  constexpr int64_t kLargest = std::numeric_limits<uint32_t>::max();
  if (a < 0 || b < 0) return -1;
  if (a != 0 && b > kLargest / a) return -1;
  const int64_t product = a * b;
  return product > kLargest ? -1 : product;
}

}  // namespace

// Gives the session's actions one shared entry: init, reset, self-test and close call it too, and
// failures are recorded under this file's unit.
void sessionStateAction(ViSession vi, tQXGEL* engine, tQXGEL::_tControlCode action, nQXMDBG100::tStatus2& status) {
  runSessionAction(vi, engine, action, setCode, status);
}

// ---- commit preparation

void qxdmm25_ConfigureTriggerRouting(ViSession vi, nQXMDBG100::tStatus2& status) {
  // Reads all trigger settings first, then refuses combinations the device cannot run. Nothing is
  // written to the device here: the outcome is the status, plus a record of the setting at fault
  // and, where there is one, the setting it conflicts with. The checks run in order and the first
  // refusal ends them.
  if (status.isFatal()) return;
  ViReal64 range = 0.0;
  qxstd::string source;
  qxstd::string sampleTrigger;
  qxstd::string destination;
  ViInt32 triggerType = 0;
  ViInt32 sampleTriggerType = 0;
  ViInt32 triggerSlope = 1;
  ViInt32 sampleTriggerSlope = 1;
  ViInt32 sampleCount = 0;
  ViInt32 mode = 0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range, status);
  tIVIStatusWrapper::getAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0, source, status);
  tIVIStatusWrapper::getAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0, sampleTrigger, status);
  tIVIStatusWrapper::getAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0, destination, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_TYPE, 0, &triggerType, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, &sampleTriggerType, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_SLOPE, 0, &triggerSlope, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, 0, &sampleTriggerSlope, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &sampleCount, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, &mode, status);
  // One test covers all ten reads. The checks below must not run on the initial values of a read
  // that failed.
  if (status.isFatal()) return;

  // The device ranges one point at a time in software; a trigger would run
  // the acquisition without it.
  const bool autoRange = range == kAutoRangeOn || range == kAutoRangeOnce;
  if (autoRange && (triggerType != kTriggerTypeImmediate || sampleTriggerType != kTriggerTypeImmediate)) {
    // If both triggers are at fault, the trigger type is the one reported.
    const bool byTrigger = triggerType != kTriggerTypeImmediate;
    recordSettingRefusal(vi, kAutoRangeWithTrigger,
                         {.setting = {byTrigger ? QXDMM_ATTR_TRIGGER_TYPE : QXDMM_ATTR_SAMPLE_TRIGGER_TYPE,
                                      static_cast<double>(byTrigger ? triggerType : sampleTriggerType)},
                          .conflicting = {QXDMM_ATTR_RANGE, range}});
    setCode(status, kAutoRangeWithTrigger, kLineAutoRangeTrigger);
    return;
  }
  // With a sample count of 1 no sample trigger is waited for, so its terminal is ignored in every
  // check below. A count of 0, which means continuous, does count as triggered.
  const bool samplesTriggered = sampleCount != kSampleCountOne;
  // The communication path is read only if an external terminal is really in use. Bit 0 set in it
  // means such a terminal cannot be used, and the trigger source is named first if both are
  // external.
  if (isExternalTerminal(source.c_str()) || (samplesTriggered && isExternalTerminal(sampleTrigger.c_str()))) {
    ViInt32 path = 0;
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_KVEL_COMM_PATH, 0, &path, status);
    if (status.isFatal()) return;
    if ((path & 1) != 0) {
      const bool bySource = isExternalTerminal(source.c_str());
      recordSettingRefusal(
          vi, kExternalTerminalUnavailable,
          {.setting = {bySource ? QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE : QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0.0,
                       bySource ? source.c_str() : sampleTrigger.c_str()}});
      setCode(status, kExternalTerminalUnavailable, kLineExternalTerminal);
      return;
    }
  }
  // Names are compared without their path, so the same line matches whether or not a path was
  // written. The records below still carry the full text the user gave.
  const char* sourceName = stripTerminalPath(source.c_str());
  const char* sampleName = stripTerminalPath(sampleTrigger.c_str());
  // With both triggers on terminals and more than one sample, the two must share the same terminal
  // and the same slope. Otherwise the sample trigger is reported, with the trigger source or slope
  // as its counterpart.
  if (triggerType == kTriggerTypeTerminal && sampleTriggerType == kTriggerTypeTerminal && samplesTriggered) {
    // caselessEquals answers 0 when the names are equal, so a nonzero result here means different
    // terminals.
    if (caselessEquals(sourceName, sampleName) != 0) {
      recordSettingRefusal(vi, kTriggerMismatch,
                           {.setting = {QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0.0, sampleTrigger.c_str()},
                            .conflicting = {QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0.0, source.c_str()}});
      setCode(status, kTriggerMismatch, kLineTriggerMismatch);
      return;
    }
    if (triggerSlope != sampleTriggerSlope) {
      recordSettingRefusal(vi, kTriggerMismatch,
                           {.setting = {QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, static_cast<double>(sampleTriggerSlope)},
                            .conflicting = {QXDMM_ATTR_TRIGGER_SLOPE, static_cast<double>(triggerSlope)}});
      setCode(status, kTriggerMismatch, kLineTriggerMismatch);
      return;
    }
  }
  const char* destinationName = stripTerminalPath(destination.c_str());
  // No destination, or the external one, cannot collide with an input here, so the last check is
  // skipped.
  if (*destinationName == '\0' || caselessEquals(destinationName, "ExternalVMC") == 0) return;
  // A terminal cannot serve as the measurement complete output and a trigger input at once. The
  // sample trigger matters only if it is of terminal type and actually used.
  const bool clashesWithSample = sampleTriggerType == kTriggerTypeTerminal && samplesTriggered &&
                                 caselessEquals(destinationName, sampleName) == 0;
  const bool clashesWithTrigger = triggerType == kTriggerTypeTerminal && caselessEquals(destinationName, sourceName) == 0;
  if (clashesWithSample || clashesWithTrigger) {
    // When the destination matches both inputs, the trigger source is the one named as
    // conflicting.
    recordSettingRefusal(vi, kTerminalClash,
                         {.setting = {QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0.0, destination.c_str()},
                          .conflicting = clashesWithTrigger
                                             ? tSettingValue{QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0.0, source.c_str()}
                                             : tSettingValue{QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0.0,
                                                             sampleTrigger.c_str()}});
    setCode(status, kTerminalClash, kLineTerminalClash);
  }
}

// Works out rate, acquisition size, transfer mode and buffer size, and passes them to the engine
// at the end. All limits are tested before the first engine setter, so a refused configuration
// leaves the engine's previous sizes in place.
ViStatus qxdmm25_ConfigureAcquisition(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return status.code;
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  if (engine == nullptr || caps == nullptr) {
    setCode(status, kMissingObject, kLineNoEngine);
    return status.code;
  }
  ViReal64 period = 0.0;
  // The period is needed even if a reading rate is given, since a failure to get it ends the
  // preparation either way.
  const ViStatus periodRead = qxdmm25_GetMeasurementPeriod(vi, &period);
  if (periodRead < 0) {
    setCode(status, periodRead, kLinePeriod);
    return status.code;
  }
  ViInt32 bufferSize = kNotGiven;
  ViInt32 readingRate = kNotGiven;
  ViInt32 transferMode = kTransferModeAutomatic;
  ViInt32 averagesRequested = kNotGiven;
  ViReal64 aperture = 0.0;
  ViReal64 digits = 0.0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_BUFFER_SIZE, 0, &bufferSize, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_READING_RATE, 0, &readingRate, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_DATA_TRANSFER_MODE, 0, &transferMode, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_NUMBER_OF_AVERAGES, 0, &averagesRequested, status);
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, &aperture, status);
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits, status);
  // The conversions behind one reading; multiplied by the averages below, they give the values the
  // device delivers per reading.
  const uint32_t conversions = getSamplesPerReading(vi, "", caps, status);
  if (status.isFatal()) return status.code;
  const int32_t averages = caps->getNumberOfAverages(0, 0, 0, 0, averagesRequested, nullptr, digits, 0.0, aperture);
  int64_t perReading = static_cast<int64_t>(conversions) * averages;
  // Keeps at least one value per reading, so a finite acquisition does not come out with size 0,
  // which would look like the continuous case.
  if (perReading <= 0) perReading = 1;

  // A reading rate the user gave is taken as it is; the derived rate below applies only to -1.
  double rate = readingRate;
  if (readingRate == kNotGiven) {
    // The rate follows the period; a period of 0 or less has none.
    if (!(period > 0.0)) {
      setCode(status, kInvalidValue, kLinePeriod);
      return status.code;
    }
    // The next whole number above the reciprocal: a period of 0.3 gives 3.33 + 1, cut to 4, and a
    // period of 0.25 gives 4 + 1, so 5. The rate is therefore always higher than the period alone
    // implies.
    rate = std::trunc(1.0 / period + 1.0);
  }
  ViInt32 triggerCount = 0;
  ViInt32 sampleCount = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, &triggerCount, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &sampleCount, status);
  if (status.isFatal()) return status.code;

  // Every size before the engine is given any.
  const int64_t points = fittingProduct(sampleCount, triggerCount);
  // A points value of -1 carries through as -1. With 10 samples, 5 triggers and 4 values per
  // reading, points is 50 and size is 200.
  const int64_t size = fittingProduct(points, perReading);
  // A count of 0 stands for no end. The product is then 0 too, so the engine gets size 0 together
  // with the continuous flag.
  const bool continuous = triggerCount == 0 || sampleCount == 0;
  if (points < 0 || size < 0) {
    // The values of a reading: its conversions, averaged when asked.
    const bool averaged = averagesRequested != kNotGiven && averages == averagesRequested;
    // The averages come last so that the span can leave them out by its length. They are listed as
    // a factor only if the user's own number was used, as the user could then lower it.
    const tSizeFactor factors[] = {{QXDMM_ATTR_SAMPLE_COUNT, static_cast<uint64_t>(sampleCount)},
                                   {QXDMM_ATTR_TRIGGER_COUNT, static_cast<uint64_t>(triggerCount)},
                                   {QXDMM_ATTR_NUMBER_OF_AVERAGES, static_cast<uint64_t>(averages)}};
    // With 10 conversions and 4 requested averages perReading is 40. The averages are listed as a
    // factor of their own, so only 10 is passed here; otherwise they would count twice.
    const uint64_t perValue = static_cast<uint64_t>(averaged ? perReading / averages : perReading);
    recordSizeLimit(vi, kInvalidValue, sizeLimit(perValue, std::span<const tSizeFactor>(factors, averaged ? 3 : 2)));
    setCode(status, kInvalidValue, kLineSizeTooLarge);
    return status.code;
  }
  int64_t bytes = 0;
  if (bufferSize != kNotGiven) {
    // A given buffer size counts readings, so it is scaled by the values per reading and the bytes
    // per value. A size that is too large, or negative other than -1, gives -1 and is refused
    // below.
    bytes = fittingProduct(v22a::kBytesPerValue * perReading, bufferSize);
  } else if (continuous) {
    bytes = kContinuousBufferBytes;
  } else {
    // At most 16 MiB, whatever the size (which fits 32 bits).
    bytes = std::clamp(v22a::kBytesPerValue * size, kSmallestBufferBytes, kContinuousBufferBytes);
  }
  if (bytes < 0) {
    const tSizeFactor buffer{QXDMM_ATTR_BUFFER_SIZE, static_cast<uint64_t>(bufferSize)};
    const uint64_t perBuffer = static_cast<uint64_t>(v22a::kBytesPerValue * perReading);
    recordSizeLimit(vi, kInvalidValue, sizeLimit(perBuffer, {&buffer, 1}));
    setCode(status, kInvalidValue, kLineSizeTooLarge);
    return status.code;
  }

  engine->setEffectiveRate(rate, status);
  // Both this cast and the one for the buffer size keep the full value, because fittingProduct and
  // the clamp have held them within 32 bits.
  engine->setAcqSize(static_cast<uint32_t>(size), status);
  // A transfer mode the user chose is not passed to the engine here; only the automatic setting is
  // resolved, by bus kind.
  if (transferMode == kTransferModeAutomatic) {
    // A USB device has no DMA coordinator: it transfers by programmed I/O.
    const bool usb = caps->deviceInfo->busKind == nQXDMMCAPS000::kBusUSB;
    engine->setDataTransferMode(usb ? tQXGEL::tTransferMode::kTransferProgrammedIO : tQXGEL::tTransferMode::kTransferDMA,
                                status);
  }
  engine->setIsContinuous(continuous ? 1 : 0, status);
  engine->setStreamBufferSize(static_cast<uint32_t>(bytes), status);
  return status.code;
}

}  // namespace nQXDMM220

using namespace nQXDMM220;

// ---- entry points

extern "C" ViStatus qxdmm25_Abort(ViSession vi) {
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  tQXGEL* engine = getSessionQXGEL(vi);
  // Stop comes before unreserve, so the acquisition has ended by the time the device's resources
  // are released.
  sessionStateAction(vi, engine, tQXGEL::kControlStop, status);
  sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
  return status.code;
}

// Starts an acquisition by committing and then starting the session. The count of samples fetched
// is set to 0 first, so that fetches count from the beginning of this acquisition.
extern "C" ViStatus qxdmm25_Initiate(ViSession vi) {
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, kOptionDontMarkAsSetByUser, 0,
                                         status);
  if (status.isFatal()) return status.code;
  if (rangesInSoftware(vi, getSessionQXGEL(vi), status)) {
    // Committed on the largest range; the auto-range fetch starts the device.
    tSubservientStatusWrapper::internalControl(vi, kKindCommit, kControlFromDriver, status);
    // No start is issued on this path. The state is marked as running by hand, so that ReadStatus
    // reports a running acquisition although the device is idle between fetches.
    tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, kOptionDontMarkAsSetByUser,
                                           tQXGEL::kRuntimeRunning, status);
    return status.code;
  }
  // Both requests carry kControlFromDriver: a start with the front-end option would lead back into
  // this function.
  tSubservientStatusWrapper::internalControl(vi, kKindCommit, kControlFromDriver, status);
  tSubservientStatusWrapper::internalControl(vi, kKindStart, kControlFromDriver, status);
  return status.code;
}

// Carries out one requested step of the state machine. Engine, verification, stream reader and
// states are all read before the switch, so each case decides on the situation as it was at entry.
// A failure in any of these reads ends the call before anything changes.
extern "C" ViStatus qxdmm25_InternalControl(ViSession vi, ViInt32 kind, ViInt32 option) {
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  // Filled only by a commit that ranges in software; for the other kinds there is nothing to bring
  // back.
  tIVIRestoreState saved(0, 1);
  ViInt32 function = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &function, status);
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) {
    setCode(status, kMissingObject, kLineNoEngine);
    return status.code;
  }
  uint32_t verified = 0;
  engine->getIsVerified(verified, status);
  iStreamReader* head = sessionStreamHead(vi, status);
  ViInt32 state = 0;
  ViInt32 previous = 0;
  readSessionStates(vi, state, previous, status);
  if (status.isFatal()) return status.code;

  switch (kind) {
    case kKindCommit:
      commit(vi, engine, option, verified, head, state, previous, saved, status);
      break;
    case kKindUnreserve:
      sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
      break;
    case kKindStart:
      // The option keeps the two callers apart. From the driver, the start acts on the state
      // machine directly; from the front end, it goes through qxdmm25_Initiate, which commits
      // first and then asks for a start as the driver. Any other option does nothing.
      if (option == kControlFromDriver) sessionStateAction(vi, engine, tQXGEL::kControlStart, status);
      if (option == kControlFromFrontEnd) setCode(status, qxdmm25_Initiate(vi), kLineKind + 2);
      break;
    case kKindAbort:
      setCode(status, qxdmm25_Abort(vi), kLineKind + 3);
      break;
    case kKindReserve:
      // A reserve needs the same preparation as a commit if the configuration changed, but a
      // verified one is reserved as it stands, with no stop and no reader reset.
      if (verified == 0) prepareCommit(vi, engine, status);
      sessionStateAction(vi, engine, tQXGEL::kControlReserve, status);
      break;
    default:
      // An unknown kind does nothing and says so.
      setCode(status, kUnsupportedMode, kLineKind);
      break;
  }
  if (status.isFatal()) return status.code;
  // Puts the automatic range back after a commit that ran on the largest fixed range, so the user
  // still reads the setting they made.
  saved.restoreAll(status);
  return status.code;
}

// Reports how the acquisition stands and how much data waits to be read. The session state answers
// alone where it can, and the engine is asked only for a session that is at least committed. Both
// output pointers are required.
extern "C" ViStatus qxdmm25_ReadStatus(ViSession vi, ViInt32* backlog, ViInt16* acquisitionStatus) {
  if (backlog == nullptr || acquisitionStatus == nullptr) return kNullPointer;
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  ViInt32 state = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state, status);
  if (status.isFatal()) return status.code;
  // Ranging each point in software, the device runs only within a fetch:
  // the state alone tells how the acquisition stands.
  if (isSoftwareAutoRangeActive(vi, "", status) == static_cast<int32_t>(kAutoRangeOn)) {
    *backlog = 0;
    *acquisitionStatus = state < kCommitted ? kNoAcquisition
                         : state == kCommitted ? kFinishedNoBacklog
                                               : kAcquisitionRunning;
    return status.code;
  }
  if (status.isFatal()) return status.code;
  // Before a commit there is no acquisition to ask the engine about, so the answer needs no engine
  // at all.
  if (state < kCommitted) {
    *backlog = 0;
    *acquisitionStatus = kNoAcquisition;
    return status.code;
  }
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) {
    setCode(status, kMissingObject, kLineNoEngine);
    return status.code;
  }
  int16_t word = 0;
  uint32_t count = 0;
  engine->getAcqStatus(word, count, status);
  if (status.isFatal()) return status.code;
  // An engine word of 0 means still running only if the session has moved past committed. In the
  // committed state the same word is reported as finished, with or without a backlog depending on
  // the count.
  if (state != tQXGEL::kRuntimeCommitted && word == 0) {
    *acquisitionStatus = kAcquisitionRunning;
  } else {
    *acquisitionStatus = count != 0 ? kFinishedWithBacklog : kFinishedNoBacklog;
  }
  *backlog = static_cast<ViInt32>(count);
  return status.code;
}

// Outside the running state this does nothing and reports no error, so a trigger sent too early is
// simply dropped, not remembered.
extern "C" ViStatus qxdmm25_SendSoftwareTrigger(ViSession vi) {
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  ViInt32 state = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state, status);
  if (status.isFatal() || state != tQXGEL::kRuntimeRunning) return status.code;
  // A software auto-ranging session triggers its own steps.
  if (isSoftwareAutoRangeActive(vi, "", status) != 0 || status.isFatal()) return status.code;
  // The engine is looked up only once a trigger is really due, so a missing engine is reported in
  // that case alone.
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) {
    setCode(status, kMissingObject, kLineNoEngine);
    return status.code;
  }
  engine->sendSoftwareTrigger(status);
  return status.code;
}
