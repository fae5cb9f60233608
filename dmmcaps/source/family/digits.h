#pragma once
// Digits decisions and resolution conversions shared by the families.

#include <cmath>
#include <cstdint>

#include "qxdmmcaps/compareToDigits.h"

namespace nQXDMMCAPS000::family {

// Every caller compares at 5 digits: equal within 1e-4 relative.
inline bool digitsAre(double digits, double value) noexcept { return compareToDigits(5, digits, value).order == 0; }
inline bool digitsAbove(double digits, double value) noexcept { return compareToDigits(5, digits, value).order == 1; }
inline bool digitsNotBelow(double digits, double value) noexcept {
  return compareToDigits(5, digits, value).order != -1;
}

// A requested time counts as given unless its integer part is -1.
inline bool present(double requested) noexcept { return std::trunc(requested) != -1.0; }

// log10(range / resolution) turned into digits; -1 when the resolution is too
// fine. `eightDigits` allows one more digit (7.5).
inline double absoluteToDigitsWith(double range, double resolution, bool eightDigits) noexcept {
  if (range == -1) return 5.5;
  const double d = std::log10(range / resolution);
  if (digitsNotBelow(d, eightDigits ? 8 : 7)) return -1;
  if (eightDigits && digitsAbove(d, 6)) return 7.5;
  if (digitsAbove(d, 5)) return 6.5;
  if (digitsAbove(d, 4)) return 5.5;
  if (digitsAbove(d, 3)) return 4.5;
  return 3.5;
}

inline double digitsToAbsoluteOf(double range, double digits) noexcept {
  if (digitsAre(digits, 7.5)) return range / 1e7;
  if (digitsAre(digits, 6.5)) return range / 1e6;
  if (digitsAre(digits, 5.5)) return range / 1e5;
  if (digitsAre(digits, 4.5)) return range / 1e4;
  if (digitsAre(digits, 3.5)) return range / 1e3;
  return range / std::pow(10.0, digits);
}

// The IVI measurement function of a V31x mode; `lc` adds the V31C L/C modes.
inline uint32_t iviFunctionOfMode(uint32_t mode, bool lc) noexcept {
  switch (mode) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 6:
      return 3;
    case 7:
      return 4;
    case 4:
      return 5;
    case 5:
      return 101;
    case 10:
      return 104;
    case 11:
      return 105;
    case 2:
      return 1001;
    case 9:
      return 1002;
    case 37:
      return 1003;
    case 39:
      return 1004;
    case 44:
      return lc ? 1005 : 1;
    case 43:
      return lc ? 1006 : 1;
    default:
      return 1;
  }
}

// 10^ceil(log10(x)).
inline double decadeAbove(double x) noexcept { return std::pow(10.0, std::ceil(std::log10(x))); }

}  // namespace nQXDMMCAPS000::family
