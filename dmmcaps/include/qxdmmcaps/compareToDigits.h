#pragma once
// The comparison behind every digits decision of the records.

#include <cstdint>

namespace nQXDMMCAPS000 {

struct tDigitsComparison {
  int32_t order;  // 0 equal within the tolerance, -1 a below b, 1 a above b
  double tolerance;
};

// a and b are equal when their relative difference is below 10^(1 - n).
tDigitsComparison compareToDigits(int32_t n, double a, double b) noexcept;

}  // namespace nQXDMMCAPS000
