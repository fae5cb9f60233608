// Software auto-ranging of a V22A session: whether it applies, the ranges to
// search, the search, its budget, and the fetch that drives it.
#include "qxdmm25/autorange.h"

#include <algorithm>
#include <cmath>

#include "driverCommon/fetchRules.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/rangeTableLookups.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/tIVIRestoreState.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm25/buildStreamPipeline.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/unitStatus.h"
#include "streams/streamSupport.h"
#include "streams/tDeadlineTimer.h"

namespace nQXDMM220 {

namespace {

using nQXMDBG100::tStatus2;

constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/autorange"};
constexpr int32_t kLineActiveNoRecord = 74;
constexpr int32_t kLineRangeTable = 119;
constexpr int32_t kLineNoRangeTable = 89;
constexpr int32_t kLineEmptyRangeTable = 94;
constexpr int32_t kLineRangeListGrowth = 105;
constexpr int32_t kLineNoRanges = 109;
constexpr int32_t kLineSearchExpired = 148;
constexpr int32_t kLineStepFetch = 289;
constexpr int32_t kLineRunNoRecord = 335;
constexpr int32_t kLineNullArgument = 373;
constexpr int32_t kLineInvalidTime = 378;
constexpr int32_t kLineFetchNoEngine = 383;
constexpr int32_t kLineFetchNoRecord = 384;
constexpr int32_t kLinePastAcquisition = 402;
constexpr int32_t kLineAcquisitionEnded = 430;
constexpr int32_t kLinePointMissing = 419;
constexpr int32_t kLineOnceExpired = 454;
constexpr int32_t kLineOnceFetch = 455;
constexpr int32_t kLineRangeNotAutomatic = 458;

}  // namespace

int32_t softwareAutoRangeMode(uint32_t firstCalConfigId, ViInt32 function, ViReal64 range) noexcept {
  if (int64_t{function} >= int64_t{firstCalConfigId}) return 0;
  if (function == kFunctionDeviceTemperature || function == kFunctionTemperature) return 0;
  if (range == kAutoRangeOn || range == kAutoRangeOnce) return static_cast<int32_t>(range);
  return 0;
}

int32_t isSoftwareAutoRangeActive(ViSession vi, ViConstString channel, tStatus2& status) noexcept {
  if (status.isFatal()) return 0;
  const nQXDMMCAPS000::tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) {
    setCode(status, kMissingObject, kLineActiveNoRecord);
    return 0;
  }
  ViInt32 function = 0;
  ViReal64 range = 0.0;
  tIVIStatusWrapper::getAttributeViInt32(vi, channel, QXDMM_ATTR_FUNCTION, 0, &function, status);
  tIVIStatusWrapper::getAttributeViReal64(vi, channel, QXDMM_ATTR_RANGE, 0, &range, status);
  if (status.isFatal()) return 0;
  return softwareAutoRangeMode(caps->deviceInfo->firstCalConfigId, function, range);
}

void sortedRangesOf(const IviRangeTable* table, tRangeList& list, tStatus2& status) noexcept {
  list.clear();
  if (status.isFatal()) return;
  if (table == nullptr || table->rangeValues == nullptr) {
    setCode(status, kMissingObject, kLineNoRangeTable);
    return;
  }
  const IviRangeTableEntry* entry = table->rangeValues;
  if (isRangeTableEnd(entry, status)) {
    setCode(status, kInternalDriverError, kLineEmptyRangeTable);
    return;
  }
  for (; !isRangeTableEnd(entry, status); ++entry) {
    const double value = entry->coercedValue;
    // NaN fails the comparison too.
    if (!(value >= 0.0)) continue;
    if (!list.append(value)) break;
  }
  if (list.failed()) {
    list.clear();
    setCode(status, kStatus2MemoryFull, kLineRangeListGrowth);
    return;
  }
  if (list.empty()) {
    setCode(status, kInternalDriverError, kLineNoRanges);
    return;
  }
  std::sort(&list[0], &list[0] + list.size());
}

void buildSortedRangeList(ViSession vi, ViConstString channel, tRangeList& list, tStatus2& status) noexcept {
  list.clear();
  if (status.isFatal()) return;
  IviRangeTablePtr table = nullptr;
  setCode(status, Ivi_GetAttrRangeTable(vi, channel, QXDMM_ATTR_RANGE, &table), kLineRangeTable);
  sortedRangesOf(table, list, status);
}

tAutoRangeRouteGuard::tAutoRangeRouteGuard(tQXGEL* engine, tStatus2& status) noexcept
    : _engine(status.isFatal() ? nullptr : engine) {
  if (_engine != nullptr) _engine->connectRoutes(status);
}

tAutoRangeRouteGuard::~tAutoRangeRouteGuard() {
  if (_engine == nullptr) return;
  tStatus2 discarded;
  _engine->disconnectRoutes(discarded);
}

size_t searchRange(const tRangeList& ranges, iAutoRangeStep& step, tDeadlineTimer& deadline,
                   tStatus2& status) noexcept {
  const size_t n = ranges.size();
  if (n == 0 || status.isFatal()) return 0;
  size_t index = n - 1;
  size_t next = index;
  for (uint32_t steps = 1;; ++steps) {
    // The step's own over-range warning is cleared; one the caller's status
    // held before the search stays.
    tStatus2 measured;
    const double reading = step.measure(ranges[index], measured);
    if (measured.code == kOverRangeWarning) measured.clear();
    status.merge(measured);
    int32_t timer = 0;
    if (deadline.expired(&timer) && status.isNotFatal()) setCode(status, kMaxTimeExceeded, kLineSearchExpired);
    if (status.isFatal()) return next;
    const double x = std::fabs(reading);
    size_t target = index;
    if (std::isnan(x)) {
      target = index + 1;
    } else {
      for (size_t j = 0; j + 1 < n; ++j) {
        if (x < ranges[j] * kRangeHeadroom) {
          target = j;
          break;
        }
      }
    }
    next = std::min(target, n - 1);
    const size_t distance = target > index ? target - index : index - target;
    if (distance < 2 || steps >= kMaxAutoRangeSteps) return next;
    index = next;
  }
}

uint32_t autoRangeBudget(ViInt32 maximumTime, uint32_t automatic, ViReal64 range, ViInt32 fetched, bool usb) noexcept {
  const double t =
      maximumTime == kMaximumTimeAutomatic ? static_cast<double>(automatic) : static_cast<double>(maximumTime);
  const bool scaled = range == kAutoRangeOn || (range == kAutoRangeOnce && fetched == 0);
  if (!scaled) return clampBudget(t);
  double budget = std::trunc((t + kAutoRangeBudgetMargin) * kAutoRangeBudgetFactor);
  if (usb) budget *= kAutoRangeUsbFactor;
  return clampBudget(budget);
}

namespace {

using namespace nQXDMMCAPS000;

// Internal-control kind that commits the session.
constexpr ViInt32 kKindCommit = 0;
// Digits of the search's measurements and of the points measured on the
// range found.
constexpr ViReal64 kSearchDigits = 3.5;
constexpr ViReal64 kPointDigits = 5.5;
// constantsC: the noise rejection the settle time of a search assumes.
constexpr uint32_t kSearchNoiseRejectionPosition = 2;

struct tRealSetting {
  ViAttr id;
  ViReal64 value;
};
struct tIntSetting {
  ViAttr id;
  ViInt32 value;
};

// The attributes a search changes, all saved before any is set: its fast
// settings, then the range it steps through. The settle time the user stored
// follows the settle time: a timing read may answer the automatic time as
// a fixed one, and the stored value, restored after it, keeps it automatic.
constexpr ViInt32 kSearchSaved[] = {QXDMM_ATTR_APERTURE_TIME_IN_SECONDS,
                                    QXDMM_ATTR_SETTLE_TIME,
                                    QXDMM_ATTR_SETTLE_TIME_USED,
                                    QXDMM_ATTR_INPUT_RESISTANCE,
                                    QXDMM_ATTR_RESOLUTION_DIGITS,
                                    QXDMM_ATTR_SAMPLE_COUNT,
                                    QXDMM_ATTR_SAMPLE_TRIGGER,
                                    QXDMM_ATTR_TRIGGER_COUNT,
                                    QXDMM_ATTR_APERTURE_TIME_UNITS,
                                    QXDMM_ATTR_TRIGGER_SOURCE,
                                    QXDMM_ATTR_MEAS_COMPLETE_DEST,
                                    QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ,
                                    QXDMM_ATTR_V22A_SCALING_TYPE,
                                    QXDMM_ATTR_NUMBER_OF_AVERAGES,
                                    QXDMM_ATTR_RANGE,
                                    -1};

// The integer fast settings, set after the real ones.
constexpr tIntSetting kSearchIntSettings[] = {
    {QXDMM_ATTR_SAMPLE_COUNT, 1},
    {QXDMM_ATTR_SAMPLE_TRIGGER, kTriggerSourceImmediate},
    {QXDMM_ATTR_TRIGGER_COUNT, 1},
    {QXDMM_ATTR_APERTURE_TIME_UNITS, kApertureSeconds},
    {QXDMM_ATTR_TRIGGER_SOURCE, kTriggerSourceImmediate},
    {QXDMM_ATTR_MEAS_COMPLETE_DEST, v22a::kNotGiven},
    {QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, 0},
    {QXDMM_ATTR_V22A_SCALING_TYPE, kFullScaling},
    {QXDMM_ATTR_NUMBER_OF_AVERAGES, 1},
};

// What a point of an auto-ranging fetch changes, all saved before any is
// set: one point per acquisition, then the digits, then the range.
constexpr ViInt32 kPointSaved[] = {QXDMM_ATTR_SAMPLE_COUNT, QXDMM_ATTR_TRIGGER_COUNT, QXDMM_ATTR_RESOLUTION_DIGITS,
                                   QXDMM_ATTR_RANGE, -1};
constexpr ViInt32 kOnceSaved[] = {QXDMM_ATTR_RESOLUTION_DIGITS, -1};

// The function and input codes of the configuration: the function's command
// value, and the command value of the current source for a diode function,
// else of the input resistance. 1 and 0 on an error status.
void searchSelectors(ViSession vi, ViConstString channel, const tDMMCaps& caps, ViInt32& function, ViInt32& input,
                     tStatus2& status) noexcept {
  function = 1;
  input = 0;
  if (status.isFatal()) return;
  ViInt32 mode = 0;
  ViInt32 in = 0;
  getViInt32AttrCmdValue(vi, channel, QXDMM_ATTR_FUNCTION, &mode, nullptr, status);
  if (status.isFatal()) return;
  const bool diode = caps.getModeConstantPosition(static_cast<uint32_t>(mode)) == modePosition::kModeDiode;
  getViReal64AttrCmdValue(vi, channel, diode ? QXDMM_ATTR_CURRENT_SOURCE : QXDMM_ATTR_INPUT_RESISTANCE, &in, nullptr,
                          status);
  if (status.isFatal()) return;
  function = mode;
  input = in;
}

// The settle time of a search's measurement: the record's time for the
// configuration on the automatic range at the search's digits.
double searchSettleTime(const tDMMCaps& caps, ViInt32 function, ViInt32 input) noexcept {
  return caps.getApertureLimits(static_cast<uint32_t>(function),
                                static_cast<uint32_t>(caps.rangeConstants[rangePosition::kRangeAutoRange]),
                                static_cast<uint32_t>(input), caps.constantsC[kSearchNoiseRejectionPosition],
                                static_cast<uint32_t>(caps.constantsK[timeKindPosition::kSettleTime]), kSearchDigits,
                                0.0, 0.0, static_cast<double>(caps.deviceInfo->autoValue));
}

// The time left of `deadline` as a maximum time of the plain fetch.
ViInt32 remainingTime(tDeadlineTimer& deadline) noexcept {
  int32_t timer = 0;
  const uint64_t left = deadline.remaining(kTimerUnitMilliseconds, &timer);
  return left > kMaxBudgetMilliseconds ? static_cast<ViInt32>(kMaxBudgetMilliseconds) : static_cast<ViInt32>(left);
}

// Commit and start, then fetch one point within the time left. Answers the
// point, or 0 when none came; sets `got` when exactly one did.
double measureOnePoint(ViSession vi, const tAutoRangeRoad& road, tDeadlineTimer& deadline, bool& got,
                       tStatus2& status) noexcept {
  got = false;
  road.initiate(vi, status);
  if (status.isFatal()) return 0.0;
  ViReal64 reading = 0.0;
  ViInt32 actual = 0;
  setCode(status, road.fetch(vi, remainingTime(deadline), 1, &reading, &actual), kLineStepFetch);
  got = actual == 1;
  return got ? reading : 0.0;
}

// A measurement of the search on the session: the range set (option flags
// 0), then one point.
class tSessionStep final : public iAutoRangeStep {
 public:
  tSessionStep(ViSession vi, ViConstString channel, const tAutoRangeRoad& road, tDeadlineTimer& deadline) noexcept
      : _vi(vi), _channel(channel), _road(road), _deadline(deadline) {}

  double measure(double range, tStatus2& status) override {
    tIVIStatusWrapper::setAttributeViReal64(_vi, _channel, QXDMM_ATTR_RANGE, kOptionNone, range, status);
    if (status.isFatal()) return 0.0;
    bool got = false;
    return measureOnePoint(_vi, _road, _deadline, got, status);
  }

 private:
  ViSession _vi;
  ViConstString _channel;
  const tAutoRangeRoad& _road;
  tDeadlineTimer& _deadline;
};

// Sets QXDMM_ATTR_RANGE to the range found (QXDMM_ATTR_AUTO_RANGE_VALUE
// reports it while the range asks for automatic ranging).
void takeRangeFound(ViSession vi, tStatus2& status) noexcept {
  ViReal64 found = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_AUTO_RANGE_VALUE, 0, &found, status);
  tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, kOptionNone, found, status);
}

void fillNotANumber(ViReal64* readings, int64_t from, ViInt32 count) noexcept {
  for (int64_t i = from; i < count; ++i) readings[i] = notANumberReading();
}

}  // namespace

void runSoftwareAutoRange(ViSession vi, ViConstString channel, uint32_t timeout, const tAutoRangeRoad& road,
                          tStatus2& status) noexcept {
  if (status.isFatal()) return;
  tIVIRestoreState restore(0, 1);
  const tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) {
    setCode(status, kMissingObject, kLineRunNoRecord);
    return;
  }
  ViInt32 function = 0;
  ViInt32 input = 0;
  searchSelectors(vi, channel, *caps, function, input, status);
  const tRealSetting realSettings[] = {
      {QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, caps->doubleConstants2[timingPosition::kFixedApertureTime]},
      {QXDMM_ATTR_SETTLE_TIME, searchSettleTime(*caps, function, input)},
      {QXDMM_ATTR_INPUT_RESISTANCE, v22a::k10MOhm},
      {QXDMM_ATTR_RESOLUTION_DIGITS, kSearchDigits},
  };
  // Everything is saved before anything is set: a setting's callbacks change
  // others, which must be saved as the user left them.
  restore.saveAttributes(vi, channel, kSearchSaved, status);
  for (const tRealSetting& s : realSettings) {
    tIVIStatusWrapper::setAttributeViReal64(vi, channel, s.id, kOptionDontMarkAsSetByUser, s.value, status);
  }
  for (const tIntSetting& s : kSearchIntSettings) {
    tIVIStatusWrapper::setAttributeViInt32(vi, channel, s.id, kOptionDontMarkAsSetByUser, s.value, status);
  }
  tRangeList ranges;
  buildSortedRangeList(vi, channel, ranges, status);
  if (status.isFatal()) return;
  tDeadlineTimer deadline;
  int32_t timer = 0;
  deadline.start(timeout, kTimerUnitMilliseconds, true, &timer);
  tSessionStep step(vi, channel, road, deadline);
  const size_t found = searchRange(ranges, step, deadline, status);
  tIVIStatusWrapper::setAttributeViReal64(vi, channel, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, kOptionDontMarkAsSetByUser,
                                          ranges[found], status);
}

ViStatus fetchWithSoftwareAutoRange(ViSession vi, ViInt32 maximumTime, ViInt32 count, ViReal64* readings,
                                    ViInt32* actual, int64_t points, const tAutoRangeRoad& road) noexcept {
  qxdmm::tSessionContext context(vi);
  tStatus2 status;
  if (actual == nullptr || (readings == nullptr && count > 0)) {
    setCode(status, kNullPointer, kLineNullArgument);
    return status.code;
  }
  *actual = 0;
  if (maximumTime < kMaximumTimeAutomatic) {
    setCode(status, kInvalidValue, kLineInvalidTime);
    return status.code;
  }
  tQXGEL* engine = getSessionQXGEL(vi);
  const tDMMCaps* caps = getCapsPtr(vi);
  if (engine == nullptr) setCode(status, kMissingObject, kLineFetchNoEngine);
  if (caps == nullptr) setCode(status, kMissingObject, kLineFetchNoRecord);
  tAutoRangeRouteGuard routes(engine, status);
  ViInt32 fetched = 0;
  ViReal64 range = 0.0;
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, 0, &fetched, status);
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &range, status);
  uint32_t automatic = 0;
  if (maximumTime == kMaximumTimeAutomatic && status.isNotFatal()) automatic = road.defaultTimeout(vi, count, status);
  if (status.isFatal()) return status.code;
  const bool usb = caps->deviceInfo->busKind == kBusUSB;
  tDeadlineTimer deadline;
  int32_t timer = 0;
  deadline.start(autoRangeBudget(maximumTime, automatic, range, fetched, usb), kTimerUnitMilliseconds, true, &timer);

  if (range == kAutoRangeOn) {
    int64_t h = 0;
    if (count > 0 && points > 0 && fetched >= points) {
      fillNotANumber(readings, 0, count);
      setCode(status, kNotInitiated, kLinePastAcquisition);
      return status.code;
    }
    while (h < count) {
      runSoftwareAutoRange(vi, "", static_cast<uint32_t>(remainingTime(deadline)), road, status);
      tIVIRestoreState restore(0, 1);
      restore.saveAttributes(vi, "", kPointSaved, status);
      tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, kOptionDontMarkAsSetByUser, 1, status);
      tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, kOptionDontMarkAsSetByUser, 1, status);
      tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, kOptionDontMarkAsSetByUser,
                                              kPointDigits, status);
      takeRangeFound(vi, status);
      if (status.isFatal()) break;
      bool got = false;
      const double reading = measureOnePoint(vi, road, deadline, got, status);
      if (status.isFatal()) break;
      if (!got) {
        setCode(status, kInternalDriverError, kLinePointMissing);
        break;
      }
      readings[h] = reading;
      *actual += 1;
      tStatus2 restored;
      restore.restoreAll(restored);
      status.merge(restored);
      ++h;
      if (points > 0 && fetched + h >= points && h < count) {
        fillNotANumber(readings, h, count);
        setCode(status, kNotInitiated, kLineAcquisitionEnded);
        break;
      }
    }
    // Every point taken: commit again, so the next fetch finds the session
    // running on its configuration.
    if (status.isNotFatal() && h >= count && fetched + h < points) {
      road.internalControl(vi, kKindCommit, kControlFromDriver, status);
      tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, kOptionDontMarkAsSetByUser,
                                             tQXGEL::kRuntimeRunning, status);
    }
    return status.code;
  }
  if (range == kAutoRangeOnce) {
    runSoftwareAutoRange(vi, "", static_cast<uint32_t>(remainingTime(deadline)), road, status);
    tIVIRestoreState restore(0, 1);
    restore.saveAttributes(vi, "", kOnceSaved, status);
    tIVIStatusWrapper::setAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, kOptionDontMarkAsSetByUser,
                                            kPointDigits, status);
    // Not saved: the range found stays configured.
    takeRangeFound(vi, status);
    road.initiate(vi, status);
    if (status.isFatal()) return status.code;
    // Out of time, the fetch still takes what the device has.
    if (deadline.expired(&timer)) setCode(status, kMaxTimeExceeded, kLineOnceExpired);
    setCode(status, road.fetch(vi, remainingTime(deadline), count, readings, actual), kLineOnceFetch);
    return status.code;
  }
  setCode(status, kInternalDriverError, kLineRangeNotAutomatic);
  return status.code;
}

}  // namespace nQXDMM220
