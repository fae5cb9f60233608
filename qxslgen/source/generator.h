#pragma once
// What every part of the generator shares: its component name, its codes,
// the status test, allocation through the platform allocator and the
// saturating conversions.

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "qxmdbg/tStatus2.h"
#include "qxmdbg/tTrace.h"
#include "qxrt/codes.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"

namespace nQXSLGEN300 {

using nQXMDBG100::tStatus2;
using nQXMDBG100::tTrace;

inline constexpr char kComponent[] = "qxslgen22u";

// Codes the generator records; memory is qxrt::kStatus2MemoryFull.
inline constexpr int32_t kValueOutOfRange = -50150;
inline constexpr int32_t kDecimationRateMismatch = static_cast<int32_t>(0xFFFC9512);
inline constexpr int32_t kBufferTooShort = static_cast<int32_t>(0xFFFC9513);
inline constexpr int32_t kUnknownDevice = static_cast<int32_t>(0xFFFC9514);

// Trace lines carry this level; block type 1 opens, 0 continues, 2 closes.
inline constexpr int32_t kTraceLevel = 102;
inline constexpr int32_t kBlockOpen = 1;
inline constexpr int32_t kBlockContinue = 0;
inline constexpr int32_t kBlockClose = 2;

inline bool failed(const tStatus2& status) { return status.code < 0; }

// Starts a trace line with the generator's prefix (version 0, level 102).
inline tTrace& prefix(tTrace& stream, const char* file, int32_t line, int32_t blockType) {
  return stream.putPrefix(kComponent, 0, file, static_cast<uint32_t>(line), kTraceLevel, blockType);
}

inline const char* flagText(int32_t value) { return value != 0 ? "kTrue" : "kFalse"; }

// A unit of the generator records under the generator's own component.
constexpr qxrt::tUnitStatus unitStatus(const char* file) { return {file, kComponent}; }

// Allocates through the platform allocator's (flags, status) form: null and
// the allocator's code in the status on failure, no constructor run then.
template <class T, class... Args>
T* make(tStatus2& status, Args&&... args) {
  return new (0u, &status.code) T(std::forward<Args>(args)...);
}

// Truncation toward zero that saturates at the type's limits; NaN gives 0.
inline int32_t saturateToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

inline int64_t saturateToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

inline int32_t clampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// a - b without overflow: the result saturates at the int32 limits.
inline int32_t subtractSaturating(int32_t a, int32_t b) {
  return clampToInt32(static_cast<int64_t>(a) - static_cast<int64_t>(b));
}

}  // namespace nQXSLGEN300
