// Software auto-ranging of a V22A session: whether it applies, the ranges to
// search, the search, its budget, and the fetch that drives it.
#include "qxdmm25/autorange.h"

#include <algorithm>
#include <cmath>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/rangeTableLookups.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/tQXGEL.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/unitStatus.h"
#include "streams/streamSupport.h"
#include "streams/tDeadlineTimer.h"

namespace nQXDMM220 {

namespace {

using nQXMDBG100::tStatus2;

constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/autorange"};
constexpr int32_t kLineActiveNoRecord = 40;
constexpr int32_t kLineRangeTable = 70;
constexpr int32_t kLineNoRangeTable = 72;
constexpr int32_t kLineEmptyRangeTable = 76;
constexpr int32_t kLineRangeListGrowth = 88;
constexpr int32_t kLineNoRanges = 92;
constexpr int32_t kLineSearchExpired = 131;

// A budget in whole milliseconds within 0..kMaxBudgetMilliseconds, as the
// V31x budgets are cut (a NaN gives the longest); the double is never
// converted unchecked.
uint32_t clampToBudget(double milliseconds) noexcept {
  if (std::isnan(milliseconds) || milliseconds >= kMaxBudgetMilliseconds) return kMaxBudgetMilliseconds;
  if (milliseconds <= 0.0) return 0;
  return static_cast<uint32_t>(milliseconds);
}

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
  if (n == 0) return 0;
  size_t index = n - 1;
  size_t next = index;
  for (uint32_t steps = 1;; ++steps) {
    const double reading = step.measure(ranges[index], status);
    int32_t timer = 0;
    if (deadline.expired(&timer) && status.isNotFatal()) setCode(status, kMaxTimeExceeded, kLineSearchExpired);
    if (status.isFatal()) return next;
    if (status.code == kOverRangeWarning) status.clear();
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

uint32_t autoRangeBudget(ViInt32 maximumTime, uint32_t automatic, ViReal64 range, ViInt32 fetched,
                         bool usb) noexcept {
  const double t = maximumTime == kMaximumTimeAutomatic ? static_cast<double>(automatic) : static_cast<double>(maximumTime);
  const bool scaled = range == kAutoRangeOn || (range == kAutoRangeOnce && fetched == 0);
  if (!scaled) return clampToBudget(t);
  double budget = std::trunc((t + kAutoRangeBudgetMargin) * kAutoRangeBudgetFactor);
  if (usb) budget *= kAutoRangeUsbFactor;
  return clampToBudget(budget);
}

}  // namespace nQXDMM220
