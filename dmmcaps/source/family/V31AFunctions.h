#pragma once
// The numeric slots of the V31A function set. The V31C set is the same with
// its inductance and capacitance modes added (kLC).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "build/lineTypes.h"
#include "family/digits.h"
#include "family/v31xSlots.h"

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

template <bool kLC>
double defaultSettleTime(uint32_t mode, uint32_t range, double requested) noexcept {
  switch (mode) {
    case 0:
    case 37:
    case 41:
    case 42:
      return range >= 2 && range <= 4 ? 0.001 : 0.002;
    case 1:
    case 38:
      return 1.0;
    case 2:
    case 7:
      return 3e-6;
    case 4:
    case 5:
      if (range == 5 || range == 6) return 0.001;
      if (range == 7) return 0.005;
      if (range == 8) return 0.025;
      if (range == 9) return 0.1;
      if (range == 10 || range == 11) return 0.25;
      return 0.05;
    case 6:
    case 39:
      return 0.0001;
    case 9:
      return 0.01;
    case 10:
    case 11:
      return 0.5;
    case 12:
      return 1.111111e-6;
    default:
      if (kLC && mode >= 43 && mode <= 46) return 3e-6;
      return requested;
  }
}

template <bool kLC>
double getApertureLimits(uint32_t mode, uint32_t range, uint32_t, int32_t, uint32_t kind, double digits,
                         double acMinFrequency, double powerLineFrequency, double requested) noexcept {
  if (isAutoRange<kLC>(range)) digits = 5.5;
  if (kind == 1) return 0.0001;
  if (kind > 9) return -1;
  if (kind <= 4) {
    const double t = defaultSettleTime<kLC>(mode, range, requested);
    const double v = present(requested) ? requested : t;
    if (kind == 2) return v / 2;
    if (kind == 3) return std::min(v, t);
    return v;
  }
  double q = requested;
  if (!present(q)) {
    if (mode == 10 || mode == 11) {
      q = 2 / acMinFrequency * 1.1;
    } else if (mode == 12) {
      q = 0.01;
    } else {
      if (digitsAre(digits, 7.5)) {
        q = 1 / powerLineFrequency;
      } else if (digitsAre(digits, 6.5)) {
        q = 0.1;
      } else if (digitsAre(digits, 5.5)) {
        q = 0.0005;
      } else if (digitsAre(digits, 4.5) || digitsAre(digits, 3.5)) {
        q = 2e-5;
      } else {
        q = 0.0005;
      }
      if (inList(mode, {1, 2, 3, 7, 8})) q = std::max(4 / acMinFrequency, q);
    }
  }
  if (kind == 7) return q / 2;
  const bool clamped = inList(mode, {0, 4, 5, 6, 9, 37, 38, 39}) || (kLC && (mode == 43 || mode == 44));
  if (kind == 6 || (kind == 8 && clamped)) return std::min(0.06, q);
  return q;
}

inline int32_t getNumberOfAverages(uint32_t mode, uint32_t, uint32_t, int32_t, int32_t requested, double*,
                                   double digits, double, double aperture) noexcept {
  if (aperture == -1 && digitsAre(digits, 7.5)) return 4;
  if (mode < 10 && requested != -1) return requested;
  return 1;
}

inline int32_t getADCCalibration(uint32_t mode, int32_t requested, double digits, double aperture) noexcept {
  if (requested != -1) return mode == 10 || mode == 11 ? 0 : requested;
  if (aperture == -1 && inList(mode, {0, 4, 5, 6, 9})) return digitsAre(digits, 7.5) || digitsAre(digits, 6.5) ? 1 : 0;
  return 0;
}

inline int32_t getAutoZero(uint32_t mode, uint32_t range, int32_t requested, int32_t offsetCompensation,
                           int32_t offsetCompensationRequest, double digits, double aperture) noexcept {
  int32_t b = requested;
  if (b == -1) {
    b = 0;
    if (aperture == -1 && inList(mode, {0, 4, 5, 6, 9})) b = digitsAre(digits, 7.5) || digitsAre(digits, 6.5) ? 3 : 1;
  }
  if (mode == 10 || mode == 11) b = 0;
  if ((mode == 4 || mode == 5) && offsetCompensation == 1 &&
      (range < 8 || (offsetCompensationRequest == 1 && range == 8)))
    return 0;
  if (b != 0 && range == 12) return 3;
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

}  // namespace nQXDMMCAPS000::family::v31aSet
