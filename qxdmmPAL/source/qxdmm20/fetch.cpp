// Fetching points and waveforms through the session's pipeline.
#include <cmath>
#include <limits>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/entryPoints.h"
#include "driverCommon/fetchRules.h"
#include "qxdmm20/sessionControl.h"
#include "qxdmm20/waveformLatency.h"
#include "qxivi/codes.h"
#include "qxivi/engine.h"
#include "streams/iStreamReader.h"
#include "streams/streamSupport.h"
#include "streams/tDeadlineTimer.h"

namespace nQXDMM220 {

namespace {

// Shared by the whole file; the numbers passed with it are the constants below, each marking the
// check or call that set the code.
constexpr qxrt::tUnitStatus setCode{"source/qxdmm20/fetch"};
constexpr int32_t kLineNotRunning = 40;
constexpr int32_t kLineWrongMode = 45;
// Used both for a missing engine and for a missing pipeline head, which give the same code.
constexpr int32_t kLineNoPipeline = 50;
constexpr int32_t kLineRangeAttribute = 157;
constexpr int32_t kLineRangeLimits = 163;
constexpr int32_t kLinePeriod = 201;

// The frequency-voltage range a simulated session reports when it ranges
// automatically.
constexpr ViReal64 kSimulatedFrequencyVoltageRange = 50.0;

// Filled by startFetch and only read afterwards. The new total of points travels separately, as
// the return value of readFetch.
struct tFetchStart {
  tQXGEL* engine = nullptr;
  iStreamReader* head = nullptr;
  // The total before this call, as the session holds it; it grows over several fetches of one
  // acquisition.
  ViInt32 fetched = 0;
  // Used by the multi-point fetch to decide completion; the waveform fetch compares with count
  // alone.
  ViInt32 triggerCount = 0;
  ViInt32 count = 0;  // the points the acquisition takes
};

// The checks every fetch makes before reading: a running session in the
// entry point's operation mode, the points fetched so far, the pipeline.
void checkSession(ViSession vi, ViInt32 expectedMode, tFetchStart& f, nQXMDBG100::tStatus2& status) noexcept {
  f.engine = getSessionQXGEL(vi);
  if (f.engine == nullptr) {
    setCode(status, kMissingObject, kLineNoPipeline);
    return;
  }
  ViInt32 state = 0;
  ViInt32 mode = 0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state, status);
  // Tested only after a successful read. Otherwise the initial zero would be judged as a state,
  // and a failed attribute read could look like a session that isn't running.
  if (status.isNotFatal() && state != tQXGEL::kRuntimeRunning) setCode(status, kNotInitiated, kLineNotRunning);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, &mode, status);
  const bool waveform = expectedMode == 1;
  // Only waveform or not is compared: an expected mode of 0 accepts any mode other than
  // kOperationWaveform.
  if (status.isNotFatal() && (mode == kOperationWaveform) != waveform)
    setCode(status, kWrongOperationMode, kLineWrongMode);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, 0, &f.fetched, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, &f.triggerCount, status);
  ViAddr head = nullptr;
  tIVIStatusWrapper::getSessionObject(vi, qxdmm::tSessionObject::kPipelineHead, &head, status);
  // A cast from an untyped pointer adjusts nothing, so the session must hold the address of the
  // iStreamReader itself and not that of a class derived from it.
  f.head = static_cast<iStreamReader*>(head);
  if (status.isNotFatal() && f.head == nullptr) setCode(status, kMissingObject, kLineNoPipeline);
}

// The start of a fetch: its arguments, the session's checks and the points
// the acquisition takes (`countAttribute`). Zero, or what the fetch returns.
ViStatus startFetch(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, const ViReal64* values, ViInt32* actual,
                    ViInt32 expectedMode, ViAttr countAttribute, tFetchStart& f,
                    nQXMDBG100::tStatus2& status) noexcept {
  // Comes first because the next step writes through actual. Once it has passed, a later failure
  // leaves the caller with a count of zero and not an old one.
  const ViStatus invalid = checkFetchArguments(maximumTime, arraySize, values, actual);
  if (invalid != 0) return invalid;
  *actual = 0;
  checkSession(vi, expectedMode, f, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", countAttribute, 0, &f.count, status);
  // Warnings stay in status and give 0 here, so they don't end the fetch.
  return status.isFatal() ? status.code : 0;
}

// Records what the device reported with a read in the session: the range
// that measured, the hardware status and the failing scan-list entry, in this
// order; the first failing write ends them and joins the read's status.
void recordHardwareReport(ViSession vi, const tHardwareReport& report, nQXMDBG100::tStatus2& read) noexcept {
  // Without a report the session keeps its earlier values, and hardwareState then reads those.
  if (!report.decoded) return;
  // The writes get their own status because the read may already have failed: readFetch calls this
  // before its callers look at the read's result, and the device's report is wanted in that case
  // too.
  nQXMDBG100::tStatus2 writes;
  tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_RANGE_VALUE_FROM_HW, kOptionDontMarkAsSetByUser, report.rangeValue,
                                          writes);
  tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_HWSTATUS_FROM_HW, kOptionDontMarkAsSetByUser, report.status(), writes);
  tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_ERROR_SLE, kOptionDontMarkAsSetByUser, report.scanListEntry, writes);
  read.merge(writes);
}

// Reads what the budget allows into `values`, counts it and records what the
// device reported with it; `read` holds the reader's result. Returns the
// points fetched this acquisition.
ViInt32 readFetch(ViSession vi, const tFetchStart& f, ViInt32 maximumTime, uint32_t automatic, ViReal64* values,
                  ViInt32 arraySize, ViInt32* actual, tHardwareReport& report, nQXMDBG100::tStatus2& read) noexcept {
  uint32_t budget = 0;
  // The automatic value is nonzero only when the caller asked for automatic time; the entry points
  // otherwise pass 0.
  fetchBudget(maximumTime, automatic, budget);
  const uint32_t k = f.head->readReporting(values, static_cast<uint32_t>(arraySize), budget, report, read);
  *actual = static_cast<ViInt32>(k);
  recordHardwareReport(vi, report, read);
  // The total is returned but not yet stored. finishFetch stores it, and since a fatal read never
  // gets that far, the session's count then stays unchanged.
  return addFetched(f.fetched, k);
}

// What the hardware reported for the last read: its range and its status,
// from the read's report, or as the session holds them when the read brought
// none (a simulated session, a read of no whole point).
void hardwareState(ViSession vi, const tHardwareReport& report, ViReal64& range, ViInt32& hardwareStatus,
                   nQXMDBG100::tStatus2& status) noexcept {
  if (report.decoded) {
    range = report.rangeValue;
    hardwareStatus = report.status();
    return;
  }
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE_VALUE_FROM_HW, 0, &range, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_HWSTATUS_FROM_HW, 0, &hardwareStatus, status);
}

// The range the last read measured with, and what auto-ranging reports.
void recordActualRange(ViSession vi, tQXGEL* engine, ViInt32 function, ViReal64 hardwareRange,
                       nQXMDBG100::tStatus2& status) noexcept {
  // Tells apart the two sources used below: a device's reported range, or a plausible value made
  // from the settings when there is no device.
  const bool simulated = engine->getIsSimulated(status) != 0;
  ViReal64 range = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range, status);
  if (status.isFatal()) return;
  ViReal64 actual = hardwareRange;
  // For these two functions the hardware range is that of the input voltage, so it goes to the
  // frequency-voltage attributes. The function's own range comes from the setting: a negative,
  // automatic one gives 1.0, and 1000 stays 1000.
  if (function == kFunctionFrequency || function == kFunctionPeriod) {
    actual = range < 0.0 ? 1.0 : range;
    // Ranging once ends here: the setting is replaced by the range found, so later measurements
    // keep it.
    if (range == kAutoRangeOnce)
      tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, kOptionDontMarkAsSetByUser, actual, status);
    ViReal64 voltageRange = 0.0;
    tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_FREQ_VOLTAGE_RANGE, 0, &voltageRange, status);
    if (simulated) {
      tIVIStatusWrapper::setAttributeViReal64(
          vi, "", QXDMM_ATTR_ACTUAL_FREQ_VOLTAGE_AUTO_RANGE_VAL, kOptionDontMarkAsSetByUser,
          voltageRange > 0.0 ? voltageRange : kSimulatedFrequencyVoltageRange, status);
    } else {
      tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_ACTUAL_FREQ_VOLTAGE_AUTO_RANGE_VAL,
                                              kOptionDontMarkAsSetByUser, hardwareRange, status);
      // The same replacement for the voltage range, made only with a device's report; a simulated
      // session keeps its setting.
      if (voltageRange == kAutoRangeOnce) {
        tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_FREQ_VOLTAGE_RANGE, kOptionDontMarkAsSetByUser,
                                                hardwareRange, status);
      }
    }
  } else {
    if (simulated) {
      // A simulated session takes a fixed range as it is. Under automatic ranging it reports 0 for
      // the device temperature and otherwise the upper limit of the function's range attribute.
      if (range > 0.0) {
        actual = range;
      } else if (function == kFunctionDeviceTemperature) {
        actual = 0.0;
      } else {
        ViAttr rangeAttribute = 0;
        setCode(status, getRangeAttributeForFunction(vi, "", function, &rangeAttribute), kLineRangeAttribute);
        ViReal64 minimum = 0.0;
        ViBoolean hasMin = 0;
        ViBoolean hasMax = 0;
        // Skipped when the lookup failed, since rangeAttribute would then still be 0. The call
        // writes the upper limit into actual; the minimum is only received.
        if (status.isNotFatal()) {
          setCode(status, Ivi_GetAttrMinMaxViReal64(vi, "", rangeAttribute, &minimum, &actual, &hasMin, &hasMax),
                  kLineRangeLimits);
        }
      }
    }
    // Must follow the choice of actual above, because that value replaces the setting.
    if (range == kAutoRangeOnce)
      tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, kOptionDontMarkAsSetByUser, actual, status);
  }
  tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, kOptionDontMarkAsSetByUser, actual,
                                          status);
}

// Points fetched are written back; a finished finite acquisition stops.
ViStatus finishFetch(ViSession vi, tQXGEL* engine, ViInt32 fetched, bool complete, ViStatus result) noexcept {
  // Stored whether or not the acquisition is complete, so the next fetch goes on from here. The
  // code of this write doesn't affect the result.
  Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, kOptionDontMarkAsSetByUser, fetched);
  if (!complete) return result;
  nQXMDBG100::tStatus2 stop;
  sessionStateAction(vi, engine, tQXGEL::kControlStop, stop);
  // A failed stop outranks the fetch's result; otherwise that result, including a warning, is
  // returned.
  return stop.isFatal() ? stop.code : result;
}

}  // namespace

}  // namespace nQXDMM220

using namespace nQXDMM220;

extern "C" ViStatus qxdmm20_FetchMultiPoint(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize,
                                            ViReal64* readings, ViInt32* actualPoints) {
  // Declared first so that it lasts through every return below.
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  tFetchStart f;
  const ViStatus started =
      startFetch(vi, maximumTime, arraySize, readings, actualPoints, 0, QXDMM_ATTR_SAMPLE_COUNT, f, status);
  if (started != 0) return started;

  uint32_t automatic = 0;
  // Only automatic time needs the measurement period. An explicit time skips these calls, and so
  // can't fail in them.
  if (maximumTime == kMaximumTimeAutomatic) {
    double first = 0.0;
    double nth = 0.0;
    f.engine->getMeasurementPeriod(first, nth, status);
    double period = 0.0;
    setCode(status, qxdmm20_GetMeasurementPeriod(vi, &period), kLinePeriod);
    if (status.isFatal()) return status.code;
    // Built from the time to the first point, the period between points and the number of points
    // asked for, with a margin on top.
    automatic = automaticPointBudget(first, period, arraySize, kV31xPeriodMargin);
  }
  // Kept apart from status so that the reader's code can be mapped to the driver's codes without
  // session errors mixed in.
  nQXMDBG100::tStatus2 read;
  tHardwareReport report;
  const ViInt32 fetched = readFetch(vi, f, maximumTime, automatic, readings, arraySize, actualPoints, report, read);
  // Returns before anything is recorded as fetched. The hardware status is passed as 0 because it
  // hasn't been collected at this point.
  if (read.isFatal()) return mapPointReadResult(0, read.code).code;

  ViReal64 hardwareRange = 0.0;
  ViInt32 hardwareStatus = 0;
  ViInt32 function = 0;
  hardwareState(vi, report, hardwareRange, hardwareStatus, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, &function, status);
  if (status.isFatal()) return status.code;
  recordActualRange(vi, f.engine, function, hardwareRange, status);
  if (status.isFatal()) return status.code;

  // The mapping is made again with the hardware status known, since a read that succeeded may
  // still carry readings the device marked.
  const tReadResult result = mapPointReadResult(hardwareStatus, read.code);
  if (result.fillNegativeInfinity) {
    // Only the points just delivered are replaced; the rest of the caller's array stays as it was.
    for (ViInt32 i = 0; i < *actualPoints; ++i) readings[i] = -std::numeric_limits<double>::infinity();
  }
  return finishFetch(vi, f.engine, fetched, acquisitionComplete(fetched, f.triggerCount, f.count), result.code);
}

extern "C" ViStatus qxdmm20_FetchWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                                          ViInt32* actualPoints) {
  qxdmm::tSessionContext context(vi);
  nQXMDBG100::tStatus2 status;
  tFetchStart f;
  const ViStatus started =
      startFetch(vi, maximumTime, arraySize, waveform, actualPoints, 1, QXDMM_ATTR_WAVEFORM_POINTS, f, status);
  if (started != 0) return started;

  uint32_t automatic = 0;
  if (maximumTime == kMaximumTimeAutomatic) {
    ViReal64 rate = 0.0;
    ViReal64 delay = 0.0;
    ViReal64 settle = 0.0;
    tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_WAVEFORM_RATE, 0, &rate, status);
    tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_TRIGGER_DELAY, 0, &delay, status);
    tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_SETTLE_TIME, 0, &settle, status);
    const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
    if (status.isFatal()) return status.code;
    // Missing capabilities don't fail the fetch; the budget is then computed without the latency.
    const double latency = caps != nullptr ? waveformLatencySeconds(*caps) : 0.0;
    automatic = automaticWaveformBudget(arraySize, rate, delay, settle, latency);
  }
  nQXMDBG100::tStatus2 read;
  tHardwareReport report;
  const ViInt32 fetched = readFetch(vi, f, maximumTime, automatic, waveform, arraySize, actualPoints, report, read);
  // The waveform mapping takes the reader's code alone, so no hardware status enters the result
  // here or at the end.
  if (read.isFatal()) return mapWaveformReadResult(read.code);

  ViReal64 hardwareRange = 0.0;
  ViInt32 hardwareStatus = 0;
  hardwareState(vi, report, hardwareRange, hardwareStatus, status);
  // The reported range is stored directly, without the settings and replacements that
  // recordActualRange handles for points.
  tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, kOptionDontMarkAsSetByUser, hardwareRange,
                                          status);
  if (status.isFatal()) return status.code;
  // Complete once the total reaches the waveform's points: with 1000 points, a fetch of 600 leaves
  // it running and one of 400 more stops it.
  return finishFetch(vi, f.engine, fetched, fetched >= f.count, mapWaveformReadResult(read.code));
}

extern "C" ViStatus qxdmm20_ReadWaveform(ViSession vi, ViInt32 maximumTime, ViInt32 arraySize, ViReal64* waveform,
                                         ViInt32* actualPoints) {
  qxdmm::tSessionContext context(vi);
  // The budget runs on the monotonic timebase: waiting for the device uses
  // no processor time, so processor time would never end it.
  const tDeadlineTimer timebase;
  int32_t clock = 0;
  // Taken before the initiate so that its duration counts against the caller's time.
  const uint64_t start = timebase.readTimebaseTime(kTimerUnitMilliseconds, clock);
  ViStatus result = qxdmm20_Initiate(vi);
  // A warning from the initiate still lets the fetch run.
  if (result >= 0) {
    ViInt32 remaining = maximumTime;
    if (maximumTime != kMaximumTimeAutomatic) {
      const uint64_t now = timebase.readTimebaseTime(kTimerUnitMilliseconds, clock);
      // A failed clock read or a time before the start counts as nothing elapsed. The unsigned
      // difference would otherwise wrap to a huge value and use up the budget at once.
      const int64_t elapsed = clock < 0 || now < start ? 0 : static_cast<int64_t>(now - start);
      const int64_t left = int64_t{maximumTime} - elapsed;
      // With 500 ms given and 120 used, 380 remain; with 620 used, the result is -1 whatever the
      // excess. Exactly 0 still allows a fetch of what is ready.
      remaining = left < 0 ? -1 : static_cast<ViInt32>(left);
    }
    // The first test is needed because automatic time passes through remaining unchanged and must
    // not be taken for an expired budget.
    if (maximumTime != kMaximumTimeAutomatic && remaining < 0) {
      result = kMaxTimeExceeded;
    } else {
      const ViStatus fetched = qxdmm20_FetchWaveform(vi, remaining, arraySize, waveform, actualPoints);
      // A clean fetch leaves result alone, so a warning from the initiate is still returned.
      if (fetched != 0) result = fetched;
    }
  }
  // Warnings are recorded in the session as well as errors, since the test is for nonzero.
  if (result != 0) Ivi_SetErrorInfo(vi, VI_FALSE, result, 0, nullptr);
  return result;
}
