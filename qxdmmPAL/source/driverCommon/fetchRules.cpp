/*
 * Works out how long a fetch may wait and which code it reports, from plain numbers and without
 * any state. Both automatic budgets end in clampBudget, fetchBudget chooses between such a budget
 * and the caller's own time, and the point mapping falls back on the waveform mapping.
 */
#include "driverCommon/fetchRules.h"

#include <cmath>
#include <limits>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"

namespace nQXDMM220 {

namespace {

// The hardware reported a reading under its range.
constexpr int32_t kHardwareUnderRange = 128;

constexpr uint32_t kLongestBudget = kLongestMaximumTime;

}  // namespace

int32_t addFetched(int32_t fetched, uint32_t read) noexcept {
  // Added in 64 bits so the sum cannot wrap: 2147483647 fetched plus 1 read stays at 2147483647.
  const int64_t total = int64_t{fetched} + read;
  return total > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                     : static_cast<int32_t>(total);
}

uint32_t clampBudget(double milliseconds) noexcept {
  // NaN needs its own test because it fails both comparisons and would reach the cast, which is
  // undefined for it.
  if (std::isnan(milliseconds) || milliseconds >= kLongestBudget) return kLongestBudget;
  if (milliseconds <= 0.0) return 0;
  return static_cast<uint32_t>(milliseconds);
}

uint32_t automaticPointBudget(double firstSamplePeriod, double period, int32_t count, double margin) noexcept {
  const double m = firstSamplePeriod > period ? firstSamplePeriod : period;
  return clampBudget(std::trunc(((m + margin) * 4.0 * count + 1.0) * 1000.0));
}

uint32_t automaticWaveformBudget(int32_t count, double rate, double delay, double settle, double latency) noexcept {
  if (delay < 0.0) delay = 0.0;
  if (settle < 0.0) settle = 1.0;
  // With 1000 points at 1000 per second, a settle time of -1 and no delay or latency, this is 1 +
  // 1 + 1 s, so 3000 ms.
  return clampBudget(std::trunc((count / rate + settle + latency + delay + 1.0) * 1000.0));
}

bool fetchBudget(int32_t maximumTime, uint32_t automatic, uint32_t& budget) noexcept {
  if (maximumTime == kMaximumTimeAutomatic) {
    budget = automatic;
    return true;
  }
  if (maximumTime < 0) return false;
  budget = static_cast<uint32_t>(maximumTime) > kLongestBudget ? kLongestBudget : static_cast<uint32_t>(maximumTime);
  return true;
}

tReadResult mapPointReadResult(int32_t hardwareStatus, int32_t readCode) noexcept {
  // Checked first, so a range status of the last point decides the result whatever code the read
  // gave.
  if (hardwareStatus == kOverRangeWarning || hardwareStatus == kUnderRangeWarning) return {hardwareStatus, false};
  if (readCode == kHardwareUnderRange) return {kUnderRangeWarning, true};
  return {mapWaveformReadResult(readCode), false};
}

int32_t mapReadTimeout(int32_t readCode) noexcept {
  return readCode == kDeviceTimeout ? kMaxTimeExceeded : readCode;
}

int32_t mapWaveformReadResult(int32_t readCode) noexcept {
  if (readCode == 0) return 0;
  // Must come before the general error test, since the time-out code is itself negative and would
  // pass through unmapped.
  if (readCode == kDeviceTimeout) return mapReadTimeout(readCode);
  if (readCode < 0) return readCode;
  if (readCode == kHardwareUnderRange) return kUnderRangeWarning;
  return kOverRangeWarning;
}

bool acquisitionComplete(int64_t fetched, int32_t triggerCount, int32_t sampleCount) noexcept {
  const int64_t total = int64_t{triggerCount} * sampleCount;
  // A zero product marks an acquisition without a fixed end; without this test it would count as
  // complete before the first point.
  return total != 0 && fetched >= total;
}

double measurementPeriod(double firstSamplePeriod, double period, bool lcMode, int32_t lcAverages,
                         int32_t triggerCount, int32_t sampleCount) noexcept {
  if (!lcMode) return period;
  // With 4 averages, P = 0.1 and F = 0.3, a single point takes 3 * 0.1 + 0.3 = 0.6, while each of
  // several takes 0.4.
  if (int64_t{triggerCount} * sampleCount == 1) return (lcAverages - 1) * period + firstSamplePeriod;
  return lcAverages * period;
}

ViStatus checkFetchArguments(ViInt32 maximumTime, ViInt32 count, const ViReal64* values,
                             const ViInt32* actual) noexcept {
  // A null array is accepted when count is 0, as nothing would be stored in it.
  if (actual == nullptr || (values == nullptr && count > 0)) return kNullPointer;
  if (count < 0 || maximumTime < kMaximumTimeAutomatic) return kInvalidValue;
  return 0;
}

}  // namespace nQXDMM220
