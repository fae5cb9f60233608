#pragma once
// Table lines that the per-model functions read at run time.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "build/tableBuilders.h"

namespace nQXDMMCAPS000::build {

// Reference values of consecutive range indexes for a set of modes.
struct tRangeValueLine {
  uint32_t modes[8] = {};
  uint32_t modeCount = 0;
  uint32_t firstIndex = 0;
  double values[12] = {};
  uint32_t valueCount = 0;

  constexpr tRangeValueLine(std::initializer_list<uint32_t> forModes, uint32_t first,
                            std::initializer_list<double> indexValues)
      : firstIndex(first) {
    if (forModes.size() > 8 || indexValues.size() > 12) tooManyCellsInOneLine();
    for (uint32_t m : forModes) modes[modeCount++] = m;
    for (double v : indexValues) values[valueCount++] = v;
  }
};

// The value of (mode, index), or -1.
constexpr double rangeValueIn(std::span<const tRangeValueLine> lines, uint32_t mode, uint32_t index) noexcept {
  for (const tRangeValueLine& line : lines)
    for (uint32_t i = 0; i < line.modeCount; ++i)
      if (line.modes[i] == mode) {
        if (index < line.firstIndex || index - line.firstIndex >= line.valueCount) return -1;
        return line.values[index - line.firstIndex];
      }
  return -1;
}

// The range that stands for an auto-range code in a group of modes.
struct tDefaultRangeLine {
  uint32_t modes[12] = {};
  uint32_t modeCount = 0;
  uint32_t range = 0;

  constexpr tDefaultRangeLine(std::initializer_list<uint32_t> forModes, uint32_t defaultRange) : range(defaultRange) {
    if (forModes.size() > 12) tooManyCellsInOneLine();
    for (uint32_t m : forModes) modes[modeCount++] = m;
  }
};

}  // namespace nQXDMMCAPS000::build
