#pragma once
// Values the load-time initializer completes. Each is computed by the same
// constexpr step when the constant-initialised records are built and when the
// library loads, so both agree bit for bit.

#include <array>
#include <cstdint>
#include <span>

#include "build/tableBuilders.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::family {

inline constexpr size_t kSelfCalTimingCount = 38;
inline constexpr uint32_t kSelfCalConfigCountV31x = 38;
inline constexpr int64_t kSelfCalSecondTicks = 1920096;
// First time of entries 0 to 31.
inline constexpr int64_t kSelfCalFirstTicks = 768;
inline constexpr int64_t kSelfCalFirstTicksV31B = 72000;

using tSelfCalTimingTable = std::array<tDMMCapsSelfCalTiming, kSelfCalTimingCount>;

constexpr void completeSelfCalTiming(std::span<tDMMCapsSelfCalTiming> table, double clockHz, int64_t firstTicks) {
  for (size_t i = 0; i < table.size(); ++i) {
    int64_t first = firstTicks;
    if (i == 33) {
      first = 786432;
    } else if (i == 34) {
      first = 12582912;
    } else if (i >= 32) {
      first = 393216;
    }
    table[i].firstTime = static_cast<double>(first) / clockHz;
    table[i].secondTime = static_cast<double>(kSelfCalSecondTicks) / clockHz;
  }
}

constexpr tSelfCalTimingTable buildSelfCalTiming(std::span<const int64_t> flag0Ids, std::span<const int64_t> flag1Ids,
                                                 double clockHz, int64_t firstTicks) {
  if (flag0Ids.size() != 32 || flag1Ids.size() != 6) build::runListLengthDiffersFromTable();
  tSelfCalTimingTable t{};
  for (size_t i = 0; i < kSelfCalTimingCount; ++i)
    t[i] = {i < 32 ? flag0Ids[i] : flag1Ids[i - 32], -1.0, -1.0, i < 32 ? 0 : 1};
  completeSelfCalTiming(t, clockHz, firstTicks);
  return t;
}

constexpr tDMMCapsDoubleConstants makeDoubleConstants(int32_t entry0, const std::array<double, 27>& entries) {
  tDMMCapsDoubleConstants d{};
  d.entry0 = entry0;
  for (size_t i = 0; i < entries.size(); ++i) d.entries[i] = entries[i];
  return d;
}

}  // namespace nQXDMMCAPS000::family
