#pragma once
// The numeric slots of the V31A function set. The V31C set is the same with
// its inductance and capacitance modes added (kLC).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "build/lineTypes.h"
#include "build/tableBuilders.h"
#include "family/digits.h"
#include "family/v31xSlots.h"
#include "family/v31xTimeSettings.h"

namespace nQXDMMCAPS000::family::v31aSet {

// Range codes of the auto-range entries; the V31C numbers them one higher
// because it has one range index more.
template <bool kLC>
inline constexpr uint32_t kAutoRange = kLC ? 16 : 12;
template <bool kLC>
inline constexpr uint32_t kNoChange = kLC ? 17 : 13;
template <bool kLC>
inline constexpr uint32_t kAutoRangeOnce = kLC ? 18 : 14;

template <bool kLC>
bool isAutoRange(uint32_t range) noexcept {
  return range == kAutoRange<kLC> || range == kAutoRangeOnce<kLC>;
}

// Capacitance and inductance always resolve 4.5 digits.
inline bool fixedDigitsFunction(uint32_t function) noexcept { return function == 1005 || function == 1006; }

template <bool kLC>
double absoluteToDigits(uint32_t function, double range, double resolution) noexcept {
  if (kLC && range != -1 && fixedDigitsFunction(function)) return 4.5;
  return absoluteToDigitsWith(range, resolution, false);
}

template <bool kLC>
double absoluteToDigitsForMode(uint32_t mode, double range, double resolution) noexcept {
  return absoluteToDigits<kLC>(kLC ? iviFunctionOfMode(mode, true) : 0, range, resolution);
}

template <bool kLC>
double digitsToAbsolute(uint32_t function, double range, double digits) noexcept {
  if (kLC && fixedDigitsFunction(function)) digits = 4.5;
  return digitsToAbsoluteOf(range, digits);
}

template <bool kLC>
double digitsToAbsoluteForMode(uint32_t mode, double range, double digits) noexcept {
  return digitsToAbsolute<kLC>(kLC ? iviFunctionOfMode(mode, true) : 0, range, digits);
}

template <bool kLC>
double getAutoRangeValue(int32_t function, double value) noexcept {
  double x = value * 0.999999999;
  if ((function == 1004 || function == 3) && x <= 0.2) {
    x = x / 2;
  } else if ((function == 1001 || function == 2) && x <= 100) {
    x = 2 * x;
  } else if (kLC && function == 1005 && x <= 3e-10) {
    x = x / 3;
  }
  return decadeAbove(x);
}

// The time settings of the V31A; the V31C adds its L/C modes.
// clang-format off
inline constexpr tSettleRow kSettleRows[] = {
    // modes          seconds  ranges
    {{0, 37, 41, 42}, 0.001,   2, 4},
    {{0, 37, 41, 42}, 0.002},
    {{4, 5},          0.001,   5, 6},
    {{4, 5},          0.005,   7, 7},
    {{4, 5},          0.025,   8, 8},
    {{4, 5},          0.1,     9, 9},
    {{4, 5},          0.25,    10, 11},
    {{4, 5},          0.05},
    {{6, 39},         0.0001},
    {{7},             3e-6},
};
inline constexpr tSettleRow kLCModeSettleRows[] = {
    {{43, 44, 45, 46}, 3e-6},
};
inline constexpr auto kLCSettleRows = build::joined(kSettleRows, kLCModeSettleRows);

inline constexpr tApertureRow kApertureRows[] = {
    // digits aperture
    {7.5,     {1, true}},  // one power-line cycle
    {6.5,     {0.1}},
    {5.5,     {0.0005}},
    {4.5,     {2e-5}},
    {3.5,     {2e-5}},
};
// clang-format on

template <bool kLC>
inline constexpr tTimeSettings kTimeSettings{
    .autoRange = kAutoRange<kLC>,
    .autoRangeOnce = kAutoRangeOnce<kLC>,
    .settleRows = kLC ? std::span<const tSettleRow>(kLCSettleRows) : std::span<const tSettleRow>(kSettleRows),
    .apertureRows = kApertureRows,
    .acFloorModes = {1, 2, 3, 7, 8},
    .kind6Limit = {0.06},
    .kind8Limit = {0.06},
    .kind8Modes = kLC ? tModeSet{0, 4, 5, 6, 9, 37, 38, 39, 43, 44} : tModeSet{0, 4, 5, 6, 9, 37, 38, 39},
};

inline int32_t getNumberOfAverages(uint32_t mode, uint32_t, uint32_t, int32_t, int32_t requested, double*,
                                   double digits, double, double aperture) noexcept {
  if (aperture == -1 && digitsAre(digits, 7.5)) return 4;
  if (mode < 10 && requested != -1) return requested;
  return 1;
}

// Modes that never calibrate the ADC.
inline constexpr tModeSet kUncalibratedModes{10, 11};

template <const tModeSet& kNoCalibration>
int32_t getADCCalibration(uint32_t mode, int32_t requested, double digits, double aperture) noexcept {
  if (kNoCalibration.has(mode)) return 0;
  if (requested != -1) return requested;
  if (aperture == -1 && inList(mode, {0, 4, 5, 6, 9})) return digitsAre(digits, 7.5) || digitsAre(digits, 6.5) ? 1 : 0;
  return 0;
}

// Resistance (modes 4 and 5) under offset compensation measures without auto
// zero below `kCompensatedRange`, and on it when the offset-compensation
// request is 1; on `kForcedRange` an auto zero that is on becomes 3.
template <uint32_t kCompensatedRange, uint32_t kForcedRange>
int32_t getAutoZero(uint32_t mode, uint32_t range, int32_t requested, int32_t offsetCompensation,
                    int32_t offsetCompensationRequest, double digits, double aperture) noexcept {
  int32_t b = requested;
  if (b == -1) {
    b = 0;
    if (aperture == -1 && inList(mode, {0, 4, 5, 6, 9})) b = digitsAre(digits, 7.5) || digitsAre(digits, 6.5) ? 3 : 1;
  }
  if (mode == 10 || mode == 11) b = 0;
  if ((mode == 4 || mode == 5) && offsetCompensation == 1 &&
      (range < kCompensatedRange || (offsetCompensationRequest == 1 && range == kCompensatedRange)))
    return 0;
  if (b != 0 && range == kForcedRange) return 3;
  return b;
}

inline int32_t getDigitsCode(uint32_t, double requested, double digits) noexcept {
  return requested == -1 && digitsAre(digits, 7.5) ? 2 : 1;
}

// Flags of modes 37 to 42 in the settling decisions.
inline constexpr int32_t kSettleFlags[] = {1, 1, 1, 0, 1, 1};

inline bool flagged(uint32_t mode) noexcept {
  return mode >= kSettleFlagFirstMode && mode < kSettleFlagFirstMode + std::size(kSettleFlags) &&
         kSettleFlags[mode - kSettleFlagFirstMode] == 1;
}

// The settle time `f` after the flags: a flagged new mode takes
// `flaggedTime`, a flagged previous mode at least that.
inline double afterSettleFlags(double f, double flaggedTime, uint32_t newMode, uint32_t previousMode) noexcept {
  if (flagged(newMode)) return flaggedTime;
  if (flagged(previousMode) && f < flaggedTime) return flaggedTime;
  return f;
}

// Whether the front end stays after a "no change" previous range: a current
// mode (6 to 8) after a current mode, or neither (the same mode, too).
inline bool keepsFrontEnd(uint32_t newMode, uint32_t previousMode) noexcept {
  const auto current = [](uint32_t mode) { return mode >= 6 && mode <= 8; };
  return current(newMode) == current(previousMode);
}

}  // namespace nQXDMMCAPS000::family::v31aSet
