#pragma once
// Source of the codes the text conversions record.

#include <cstdint>

#include "qxerr/tFixedStatus.h"
#include "qxrt/component.h"
#include "qxrt/unitStatus.h"

namespace nString {

inline constexpr qxrt::tUnitStatus reportConversion{"nString"};

// Where a converter writes: the output with its capacity, or a scratch area
// that only counts. Every converter loops over such windows.
template <class OutT>
struct tOutputWindow {
  OutT* output;
  size_t capacity;
  size_t written = 0;

  bool counting() const noexcept { return output == nullptr; }
  bool full() const noexcept { return !counting() && written == capacity; }
  bool hasRoom(size_t n) const noexcept { return counting() || capacity - written >= n; }
  // Stores one unit; false (nothing stored) when the output is full.
  bool put(OutT unit) noexcept {
    if (counting()) {
      ++written;
      return true;
    }
    if (written == capacity) return false;
    output[written++] = unit;
    return true;
  }
  // In terminated mode: the NUL after the text, or over the last unit when
  // the text filled the output. False when it did not fit after the text.
  bool terminate() noexcept {
    if (counting()) return true;
    if (written < capacity) {
      output[written] = OutT();
      return true;
    }
    if (capacity != 0) {
      written = capacity - 1;
      output[written] = OutT();
    }
    return false;
  }
};

}  // namespace nString
