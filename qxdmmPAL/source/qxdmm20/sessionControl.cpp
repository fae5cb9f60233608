// The session state machine, internal control and the commit preparation.
#include "qxdmm20/sessionControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/settingLimit.h"
#include "driverCommon/qxdmmValues.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/acquisitionPlan.h"
#include "qxdmm20/entryPoints.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "driverCommon/terminalUtils.h"
#include "qxrt/component.h"
#include "qxstd/String.h"
#include "streams/iStreamReader.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

namespace {

// Refuses setting combinations the acquisition cannot run with, turns the remaining settings into
// an acquisition plan stored in the engine, and moves the session through its states.
// qxdmm20_Initiate clears the fetched-sample count, then commits and starts through
// qxdmm20_InternalControl, which also serves abort, reserve and unreserve. A commit or reserve of
// an unverified configuration first runs prepareCommit: abort, trigger checks, acquisition plan,
// stream pipeline, waveform range check. These steps share one status, and a fatal code in it
// stops the later ones. Several refusals also record the setting at fault with its limit or the
// setting it conflicts with.
constexpr const char* kSourceFile = "source/qxdmm20/sessionControl";
constexpr qxrt::tUnitStatus setCode{kSourceFile};
constexpr int32_t kLineNoEngine = 40;
constexpr int32_t kLineKind = 120;
constexpr int32_t kLineStillAcquiring = 140;
constexpr int32_t kLineExternalTerminal = 230;
constexpr int32_t kLineTriggerMismatch = 250;
constexpr int32_t kLineTerminalClash = 270;
constexpr int32_t kLineTransferMode = 330;
constexpr int32_t kLineSizeTooLarge = 335;
constexpr int32_t kLineRateTooHigh = 380;

constexpr int32_t kLineReadingTooLong = 336;

constexpr ViInt32 kSampleCountOne = 1;

// The longest a read waits for a reading, in seconds.
constexpr double kLongestReadSeconds = kLongestMaximumTime / 1000.0;

// Steps down from the count the two periods give, where the device's ticks
// round the periods.
constexpr int kCountCorrections = 4;

// The period of a reading with `attribute` at `count`, written without the
// user's mark and put back to `present` so; a negative period when it cannot
// be had.
double periodWithCount(ViSession vi, ViAttr attribute, ViInt32 count, ViInt32 present) noexcept {
  // Stays negative unless the count can be written, the period read and the present count put
  // back, so callers test one value for all three failures.
  ViReal64 period = -1.0;
  if (Ivi_SetAttributeViInt32(vi, "", attribute, kOptionDontMarkAsSetByUser, count) < 0) return period;
  if (qxdmm20_GetMeasurementPeriod(vi, &period) < 0) period = -1.0;
  // Runs even when the period could not be read; otherwise the session would keep the trial count
  // instead of the user's.
  if (Ivi_SetAttributeViInt32(vi, "", attribute, kOptionDontMarkAsSetByUser, present) < 0) period = -1.0;
  return period;
}

// The largest count of `averages` whose reading lasts no longer than a read
// waits, with the present count's reading `period` too long: a reading takes
// a fixed time and one more for each count, which the period of a single
// count tells apart; 0 when not even that fits.
double largestFittingCount(ViSession vi, const tSettingValue& averages, double period) noexcept {
  const ViInt32 present = static_cast<ViInt32>(averages.value);
  // Measures the fixed time plus one count. With made-up figures of a 10 s limit, 1 s for one
  // count and 21 s for 21 counts, each further count costs (21 - 1) / 20 = 1 s, so floor((10 - 1)
  // / 1) + 1 = 10 counts fit.
  const double single = periodWithCount(vi, averages.attribute, 1, present);
  // Written as a negated whole so that a failed probe (negative) and a NaN are turned away too.
  // The test period > single keeps perCount above zero for the division that follows; the count
  // itself is above 1 because refuseEndlessReading returns earlier otherwise.
  if (!(single >= 0.0 && single <= kLongestReadSeconds && period > single)) return 0.0;
  const double perCount = (period - single) / (averages.value - 1.0);
  // The present count is already known to be too long, so the answer is capped at one below it
  // whatever the estimate says.
  double largest = std::min(std::floor((kLongestReadSeconds - single) / perCount) + 1.0, averages.value - 1.0);
  for (int i = 0; i < kCountCorrections && largest > 1.0; ++i) {
    // Each probe puts the present count back. A failed probe is negative, hence below the limit,
    // and ends the loop with the current estimate.
    if (periodWithCount(vi, averages.attribute, static_cast<ViInt32>(largest), present) <= kLongestReadSeconds) break;
    largest -= 1.0;
  }
  return largest;
}

// A reading longer than any read waits for, made so by averaging: the larger
// count of averages (the device's, or the host's of an LC measurement) is
// named with the largest count whose reading fits. False, nothing recorded,
// when neither averages.
bool refuseEndlessReading(ViSession vi, const tAcquisitionSettings& s, nQXMDBG100::tStatus2& status) noexcept {
  ViInt32 averages = 1;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_NUMBER_OF_AVERAGES, 0, &averages, status);
  if (status.isFatal()) return false;
  tSettingValue named{QXDMM_ATTR_NUMBER_OF_AVERAGES, static_cast<double>(averages)};
  // lcAverages is filled in only in LC mode. With 4 device averages and 10 host averages the
  // host's count is named; on a tie the device's attribute is kept.
  if (s.lcMode && s.lcAverages > averages) {
    named = {QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, static_cast<double>(s.lcAverages)};
  }
  // With a single average there is no count to lower, so no refusal is made and the caller goes on
  // with its plan.
  if (named.value <= 1.0) return false;
  // Only the details of the refusal are recorded here; the caller sets the error code when this
  // returns true.
  recordSettingRefusal(vi, kInvalidValue,
                       {.setting = named,
                        .limitKind = tLimitKind::kMaximum,
                        .limit = largestFittingCount(vi, named, s.period)});
  return true;
}

// Commit preparation; runs only when the configuration changed since the
// last commit. The first error ends it.
void prepareCommit(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // qxdmm20_Abort keeps a status of its own, so its error has to be carried into this one by hand.
  // Only negative codes end the preparation.
  const ViStatus aborted = qxdmm20_Abort(vi);
  if (aborted < 0) {
    setCode(status, aborted, 95);
    return;
  }
  // The trigger settings are checked before the engine is given any new values, so a conflict here
  // leaves the engine's rate, size and transfer mode as they were.
  configureTriggerRouting(vi, status);
  if (status.isFatal()) return;
  setCode(status, configureAcquisition(vi, engine, status), 100);
  if (status.isFatal()) return;
  setCode(status, buildStreamPipeline(vi, engine, status), 102);
  if (status.isFatal()) return;
  // Comes last but can still fail the commit, when the waveform rate does not suit the chosen
  // noise rejection.
  updateRangeBookkeeping(vi, status);
}

}  // namespace

void sessionStateAction(ViSession vi, tQXGEL* engine, tQXGEL::_tControlCode action, nQXMDBG100::tStatus2& status) {
  runSessionAction(vi, engine, action, setCode, status);
}

// ---- commit preparation

void configureTriggerRouting(ViSession vi, nQXMDBG100::tStatus2& status) {
  // Checks only and changes no setting. Three rules are tested in turn: external terminals need a
  // path that offers them, two terminal triggers must agree, and the measurement-complete
  // destination must not be a terminal that triggers. The first conflict found is recorded and
  // ends the check.
  if (status.isFatal()) return;
  qxstd::string source;
  qxstd::string sampleTrigger;
  qxstd::string destination;
  ViInt32 triggerType = 0;
  ViInt32 sampleTriggerType = 0;
  ViInt32 triggerSlope = 1;
  ViInt32 sampleTriggerSlope = 1;
  ViInt32 sampleCount = 0;
  ViInt32 mode = 0;
  tIVIStatusWrapper::getAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0, source, status);
  tIVIStatusWrapper::getAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0, sampleTrigger, status);
  tIVIStatusWrapper::getAttributeViString(vi, "", QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0, destination, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_TYPE, 0, &triggerType, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, 0, &sampleTriggerType, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_SLOPE, 0, &triggerSlope, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, 0, &sampleTriggerSlope, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &sampleCount, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, &mode, status);
  if (status.isFatal()) return;

  // Sample triggers matter only for several samples outside waveform mode.
  const bool samplesTriggered = sampleCount != kSampleCountOne && mode != kOperationWaveform;
  // The communication path is read only when an external terminal is in use. The sample trigger
  // counts only if samplesTriggered holds: with a sample count of 1, an external sample trigger is
  // ignored.
  if (isExternalTerminal(source.c_str()) || (samplesTriggered && isExternalTerminal(sampleTrigger.c_str()))) {
    ViInt32 path = 0;
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_KVEL_COMM_PATH, 0, &path, status);
    if (status.isFatal()) return;
    // Only the lowest bit decides: a path of 2 passes, a path of 3 is refused.
    if ((path & 1) != 0) {
      // If both the source and the sample trigger are external, the trigger source is the one
      // named.
      const bool bySource = isExternalTerminal(source.c_str());
      // For settings that hold text the number is left at 0.0 and the string carries the value.
      recordSettingRefusal(
          vi, kExternalTerminalUnavailable,
          {.setting = {bySource ? QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE : QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0.0,
                       bySource ? source.c_str() : sampleTrigger.c_str()}});
      setCode(status, kExternalTerminalUnavailable, kLineExternalTerminal);
      return;
    }
  }
  // When both triggers come from terminals they have to use the same terminal and the same slope.
  // If either is of another type, they may differ.
  if (triggerType == kTriggerTypeTerminal && sampleTriggerType == kTriggerTypeTerminal && samplesTriggered) {
    // The names are compared exactly as set, with case and any path, unlike the destination check
    // below, which strips paths and ignores case.
    if (std::strcmp(source.c_str(), sampleTrigger.c_str()) != 0) {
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
  // caselessEquals gives 0 for equal names, like strcmp. No destination, or ExternalVMC in any
  // spelling of case, cannot clash with a trigger and ends the check.
  if (*destinationName == '\0' || caselessEquals(destinationName, "ExternalVMC") == 0) return;
  const bool clashesWithSample = sampleTriggerType == kTriggerTypeTerminal && sampleCount != kSampleCountOne &&
                                 caselessEquals(destinationName, stripTerminalPath(sampleTrigger.c_str())) == 0;
  const bool clashesWithTrigger =
      triggerType == kTriggerTypeTerminal && caselessEquals(destinationName, stripTerminalPath(source.c_str())) == 0;
  if (clashesWithSample || clashesWithTrigger) {
    // The destination is reported as the user set it, not in its stripped form. If it clashes with
    // both triggers, the trigger source is named.
    recordSettingRefusal(vi, kTerminalClash,
                         {.setting = {QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, 0.0, destination.c_str()},
                          .conflicting = clashesWithTrigger
                                             ? tSettingValue{QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, 0.0, source.c_str()}
                                             : tSettingValue{QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, 0.0,
                                                             sampleTrigger.c_str()}});
    setCode(status, kTerminalClash, kLineTerminalClash);
  }
}

// Gathers the settings into s, has planAcquisition turn them into a plan, and stores the plan in
// the engine. The order matters: a size or reading time that is too large is refused before the
// engine is touched, while the stream buffer is sized only once the transfer mode has been set.
ViStatus configureAcquisition(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return status.code;
  if (engine == nullptr) {
    setCode(status, kMissingObject, kLineNoEngine);
    return status.code;
  }
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) {
    setCode(status, kMissingObject, kLineNoEngine);
    return status.code;
  }
  tAcquisitionSettings s;
  // The period comes through an entry point that reports by return value, so its error is copied
  // into status here.
  const ViStatus period = qxdmm20_GetMeasurementPeriod(vi, &s.period);
  if (period < 0) {
    setCode(status, period, 230);
    return period;
  }
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_BUFFER_SIZE, 0, &s.bufferSize, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_READING_RATE, 0, &s.readingRate, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_DATA_TRANSFER_MODE, 0, &s.transferMode, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_DATA_PROCESSING_TYPE, 0, &s.dataProcessing, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, &s.operationMode, status);
  ViInt32 deviceMode = 0;
  // Fetches the function as its command value, which is what usesCableCompensation is asked about,
  // rather than the attribute's own value.
  getViInt32AttrCmdValue(vi, "", QXDMM_ATTR_FUNCTION, &deviceMode, nullptr, status);
  if (status.isFatal()) return status.code;
  // Only the fields of the current operation mode are read; those of the other mode keep the
  // defaults of tAcquisitionSettings.
  if (s.operationMode == kOperationMultimeter) {
    s.lcMode = caps->usesCableCompensation(static_cast<uint32_t>(deviceMode), 0, 0) != 0;
    if (s.lcMode) tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE, 0,
                                                          &s.lcAverages, status);
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, &s.triggerCount, status);
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, &s.sampleCount, status);
  } else if (s.operationMode == kOperationWaveform) {
    tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, &s.waveformRate, status);
    tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_WAVEFORM_POINTS, 0, &s.waveformPoints, status);
  }
  if (status.isFatal()) return status.code;

  const tDataProcessingCodes codes{caps->constantsJ[0], caps->constantsJ[1], caps->constantsJ[2]};
  tAcquisitionPlan plan;
  const tPlanResult planned = planAcquisition(s, codes, plan);
  // The other failure, an unsupported transfer mode, is handled further down, after the rate and
  // size have been stored.
  if (planned == tPlanResult::sizeTooLarge) {
    // A limit is recorded for multimeter acquisitions only; in other modes the refusal carries
    // just the code.
    if (s.operationMode == kOperationMultimeter) recordSizeLimit(vi, kInvalidValue, planSizeLimit(s, codes));
    setCode(status, kInvalidValue, kLineSizeTooLarge);
    return status.code;
  }
  // The order of the tests keeps refuseEndlessReading, which writes trial counts to the session,
  // from running unless the period really exceeds the limit. A long reading without averaging is
  // let through.
  if (s.operationMode == kOperationMultimeter && s.period > kLongestReadSeconds &&
      refuseEndlessReading(vi, s, status)) {
    setCode(status, kInvalidValue, kLineReadingTooLong);
    return status.code;
  }
  engine->setEffectiveRate(plan.rate, status);
  engine->setAcqSize(plan.size, status);
  if (planned == tPlanResult::unsupportedTransferMode) {
    setCode(status, kUnsupportedMode, kLineTransferMode);
    return status.code;
  }
  engine->setDataTransferMode(static_cast<tQXGEL::tTransferMode>(plan.transferMode), status);
  engine->setIsContinuous(plan.continuous ? 1 : 0, status);
  uint32_t bytes = 0;
  // The transfer mode is read back from the engine, so the buffer is sized for the mode the engine
  // reports and not simply for the planned one.
  if (streamBufferSize(s, codes, plan, engine->getDataTransferMode(status), bytes) != tPlanResult::ok) {
    recordSizeLimit(vi, kInvalidValue, bufferSizeLimit(s, codes, plan));
    setCode(status, kInvalidValue, kLineSizeTooLarge);
    return status.code;
  }
  engine->setStreamBufferSize(bytes, status);
  return status.code;
}

// Has an effect in waveform mode only: it refuses a rate that does not serve the DC noise
// rejection, then switches the overrange check to suit function and range.
void updateRangeBookkeeping(ViSession vi, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  ViInt32 mode = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, &mode, status);
  if (status.isFatal() || mode != kOperationWaveform) return;
  ViReal64 rate = 0.0;
  ViInt32 rejection = 0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, &rate, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_DC_NOISE_REJECTION, 0, &rejection, status);
  if (status.isFatal()) return;
  if (!waveformRateServesRejection(rate, rejection)) {
    setCode(status, kWaveformNotConfigurable, kLineRateTooHigh);
    return;
  }
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  ViInt32 function = 0;
  ViReal64 range = 0.0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &function, status);
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range, status);
  if (status.isFatal()) return;
  ViInt32 check = -1;  // unchanged
  // The check is off above the threshold and on at or below it: a voltage range of 300 gives 0, a
  // range of 30 gives 1.
  if (function == kFunctionWaveformVoltage) check = range > 299.9 ? 0 : 1;
  if (function == kFunctionWaveformCurrent) check = range > 0.99 ? 0 : 1;
  // Overrides the choice made from the range. The cast to unsigned makes a negative function value
  // count as private as well. Without caps no function is taken as private.
  const bool privateFunction = caps != nullptr && static_cast<uint32_t>(function) >= caps->deviceInfo->firstCalConfigId;
  if (privateFunction || function == kFunctionCapacitance || function == kFunctionInductance) check = 0;
  // For the remaining functions the attribute keeps the value it has.
  if (check < 0) return;
  // Written without the user's mark, since the value is derived here and was not chosen by the
  // user.
  tIVIStatusWrapper::setAttributeViBoolean(vi, "", QXDMM_ATTR_WAVEFORM_OVERRANGE_CHECK, kOptionDontMarkAsSetByUser,
                                           check, status);
}

}  // namespace nQXDMM220

using namespace nQXDMM220;

// ---- entry points

extern "C" ViStatus qxdmm20_Abort(ViSession vi) {
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  tQXGEL* engine = getSessionQXGEL(vi);
  // Stop comes before unreserve, and both share one status whose code is returned.
  sessionStateAction(vi, engine, tQXGEL::kControlStop, status);
  sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
  return status.code;
}

// Commits and then starts, ending at the first error. Both calls pass kControlFromDriver; with
// kControlFromFrontEnd the start request would call back into this function without end.
extern "C" ViStatus qxdmm20_Initiate(ViSession vi) {
  qxdmm::tSessionContext context(vi);
  // Reset before the new acquisition starts, so that samples fetched from the last one are not
  // counted towards it.
  const ViStatus cleared =
      Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, kOptionDontMarkAsSetByUser, 0);
  if (cleared < 0) return cleared;
  const ViStatus committed = qxdmm20_InternalControl(vi, kKindCommit, kControlFromDriver);
  if (committed < 0) return committed;
  const ViStatus started = qxdmm20_InternalControl(vi, kKindStart, kControlFromDriver);
  if (started < 0) return started;
  // With no errors left, the first warning wins: results of 0, 5 and 0 return 5.
  return cleared != 0 ? cleared : committed != 0 ? committed : started;
}

// Reads the verified flag, stream head and session states once, before any action. Requests other
// than commit finish inside the switch; commit leaves it and chooses its path from those values.
extern "C" ViStatus qxdmm20_InternalControl(ViSession vi, ViInt32 kind, ViInt32 option) {
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) return kMissingObject;
  uint32_t verified = 0;
  engine->getIsVerified(verified, status);
  iStreamReader* head = sessionStreamHead(vi, status);
  ViInt32 state = 0;
  ViInt32 previous = 0;
  readSessionStates(vi, state, previous, status);
  if (status.isFatal()) return status.code;

  switch (kind) {
    case kKindAbort: {
      const ViStatus aborted = qxdmm20_Abort(vi);
      // Any nonzero code from the abort, warnings included, takes precedence over what reading the
      // states left in status.
      return aborted != 0 ? aborted : status.code;
    }
    case kKindUnreserve:
      sessionStateAction(vi, engine, tQXGEL::kControlUnreserve, status);
      return status.code;
    case kKindStart:
      if (option == kControlFromDriver) sessionStateAction(vi, engine, tQXGEL::kControlStart, status);
      // A start from the front end stands for the full sequence, so it goes through
      // qxdmm20_Initiate, which returns here with kControlFromDriver.
      if (option == kControlFromFrontEnd) {
        const ViStatus initiated = qxdmm20_Initiate(vi);
        if (initiated != 0) return initiated;
      }
      return status.code;
    case kKindReserve:
      // Reserving needs the same preparation as a commit if the configuration is not verified; a
      // verified one is reserved directly.
      if (verified == 0) prepareCommit(vi, engine, status);
      sessionStateAction(vi, engine, tQXGEL::kControlReserve, status);
      return status.code;
    case kKindCommit:
      break;
    default:
      setCode(status, kUnsupportedMode, kLineKind);
      return status.code;
  }

  // Only front-end commits are held back by a running acquisition. Without a stream head the word
  // stays at kNoAcquisition and the commit goes on.
  if (option == kControlFromFrontEnd && state == tQXGEL::kRuntimeRunning) {
    int16_t word = kNoAcquisition;
    uint32_t available = 0;
    if (head != nullptr) head->getAcqStatus(&word, &available, status);
    if (word == kAcquisitionRunning) {
      setCode(status, kAcquisitionInProgress, kLineStillAcquiring);
      return status.code;
    }
  }
  // prepareCommit aborts the session first, so this path needs no stop of its own.
  if (verified == 0) {
    prepareCommit(vi, engine, status);
    sessionStateAction(vi, engine, tQXGEL::kControlCommit, status);
    return status.code;
  }
  if (state == tQXGEL::kRuntimeCommitted) {
    // The reader is reset only if the session came to the committed state from running, when it
    // may still hold the position of that acquisition.
    if (previous == tQXGEL::kRuntimeRunning && head != nullptr) head->reset(status);
    sessionStateAction(vi, engine, tQXGEL::kControlCommit, status);
    return status.code;
  }
  // In every other state with a verified configuration, the session is stopped and the reader
  // reset before it is committed again.
  sessionStateAction(vi, engine, tQXGEL::kControlStop, status);
  if (head != nullptr) head->reset(status);
  sessionStateAction(vi, engine, tQXGEL::kControlCommit, status);
  return status.code;
}
