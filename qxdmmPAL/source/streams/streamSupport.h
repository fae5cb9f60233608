#pragma once
// Helpers every pipeline object uses: allocating through the platform
// allocator into a status, the not-a-number reading and the longest budget.
// Each unit records its codes through its own qxrt::tUnitStatus.

#include <bit>
#include <cstdint>
#include <new>
#include <utility>

#include "driverCommon/qxdmmValues.h"
#include "qxivi/attributes.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/codes.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

// Every reading the data path cannot give: a quiet not-a-number with this
// exact bit pattern.
inline constexpr uint64_t kNotANumberBits = 0xFFF8000000000001ull;

// Longest time budget of a read, in milliseconds (the longest maximum time).
inline constexpr uint32_t kMaxBudgetMilliseconds = kLongestMaximumTime;

// A new object from the platform allocator; null on an error status or when
// memory is short, the allocator's code then recorded at the unit's `line`.
template <class T, class... Args>
T* newWithStatus(nQXMDBG100::tStatus2& status, const qxrt::tUnitStatus& unit, int32_t line, Args&&... args) noexcept {
  if (status.isFatal()) return nullptr;
  int32_t slot = 0;
  T* object = new (tMemAllocationFlags{0}, &slot) T(std::forward<Args>(args)...);
  if (object == nullptr) unit(status, slot < 0 ? slot : qxrt::kMemoryFull, line);
  return object;
}

// Extractors look at whole points only: counts the words of a read that
// completes no point and answers false, else true.
inline bool readCompletesPoint(uint32_t wordsRead, uint32_t& partial, uint32_t wordsPerPoint) noexcept {
  if (uint64_t{wordsRead} + partial < wordsPerPoint) {
    partial += wordsRead;
    return false;
  }
  return true;
}

inline double notANumberReading() noexcept { return std::bit_cast<double>(kNotANumberBits); }

// A computed reading, with a NaN of any pattern (arithmetic on a NaN, 0/0,
// infinity minus infinity) made the not-a-number reading.
inline double withSystemNotANumber(double v) noexcept { return v != v ? notANumberReading() : v; }

// Finite and not a NaN: inside the largest double range.
inline bool isFiniteReading(double v) noexcept { return v >= -1.7976931348623157e308 && v <= 1.7976931348623157e308; }

}  // namespace nQXDMM220
