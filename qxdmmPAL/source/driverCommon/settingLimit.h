#pragma once
// Settings whose product a commit hands the device engine as a 32-bit size
// (points, values, stream-buffer bytes). A value the attribute's range takes
// may still leave the product too large in the present configuration; the
// commit then refuses it and names the attribute, its value and the largest
// value the rest of the configuration lets it take.

#include <cstdint>
#include <span>

#include "qxivi/types.h"

namespace nQXDMM220 {

// The engine's sizes are unsigned 32-bit numbers.
inline constexpr uint64_t kLargestEngineSize = UINT32_MAX;

// One factor of a size: a count an attribute holds.
struct tSizeFactor {
  ViAttr attribute;
  uint64_t value;
};

// The factor a refusal names and the largest value it may take.
struct tSizeLimit {
  ViAttr attribute = 0;
  uint64_t value = 0;
  uint64_t largest = 0;
};

// For `perUnit` × the product of `factors` beyond kLargestEngineSize: the
// largest factor (the first of equal ones), and the largest value it may
// take with the others as they are (0 when the others alone are too large).
tSizeLimit sizeLimit(uint64_t perUnit, std::span<const tSizeFactor> factors) noexcept;

// Records `code` on the session's error information, unless it holds an
// error already, with the attribute's name, its value and its largest value
// in the session's language.
void recordSizeLimit(ViSession vi, ViStatus code, const tSizeLimit& limit) noexcept;

}  // namespace nQXDMM220
