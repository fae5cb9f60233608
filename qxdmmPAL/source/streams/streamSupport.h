#pragma once
// Helpers every pipeline object uses: recording a code under the library's
// component, allocating through the platform allocator into a status, and
// the not-a-number reading.

#include <bit>
#include <cstdint>
#include <new>
#include <utility>

#include "qxivi/attributes.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "streams/streamCodes.h"

namespace nQXDMM220 {

// Option flags of the driver's own attribute writes: such a write never
// counts as set by the user.
inline constexpr ViInt32 kInternalWrite = IVI_VAL_DONT_MARK_AS_SET_BY_USER;

inline void setStreamCode(nQXMDBG100::tStatus2& status, int32_t code, const char* file, int32_t line) noexcept {
  status.setCode(code, qxrt::kComponent, file, line);
}

// A new object from the platform allocator; null on an error status or when
// memory is short, the allocator's code then recorded in the status.
template <class T, class... Args>
T* newWithStatus(nQXMDBG100::tStatus2& status, const char* file, int32_t line, Args&&... args) noexcept {
  if (status.isFatal()) return nullptr;
  int32_t slot = 0;
  T* object = new (tMemAllocationFlags{0}, &slot) T(std::forward<Args>(args)...);
  if (object == nullptr) setStreamCode(status, slot < 0 ? slot : qxrt::kMemoryFull, file, line);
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

// Finite and not a NaN: inside the largest double range.
inline bool isFiniteReading(double v) noexcept { return v >= -1.7976931348623157e308 && v <= 1.7976931348623157e308; }

}  // namespace nQXDMM220
