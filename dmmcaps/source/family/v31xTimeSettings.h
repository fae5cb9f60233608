#pragma once
// The default settle times and the aperture limits of the V31x models: one
// function per slot over a table per model that holds what the models answer
// differently. The rows all models share are below; a model's table is read
// before them.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "build/tableBuilders.h"
#include "family/digits.h"

namespace nQXDMMCAPS000::family {

// A set of mode codes, all below 64.
class tModeSet {
 public:
  constexpr tModeSet() = default;
  constexpr tModeSet(std::initializer_list<uint32_t> modes) {
    for (uint32_t mode : modes) {
      if (mode >= 64) build::modeOutsideTheModeSet();
      _bits |= uint64_t{1} << mode;
    }
  }
  constexpr bool has(uint32_t mode) const noexcept { return mode < 64 && (_bits >> mode & 1) != 0; }

 private:
  uint64_t _bits = 0;
};

// A time in seconds, or in power-line cycles.
struct tDuration {
  double amount;
  bool inPowerLineCycles = false;

  constexpr double seconds(double powerLineFrequency) const noexcept {
    return inPowerLineCycles ? amount / powerLineFrequency : amount;
  }
};

inline constexpr uint32_t kEveryRange = UINT32_MAX;

// The default settle time of the modes over a range span; the first row that
// holds the mode and the range answers.
struct tSettleRow {
  tModeSet modes;
  double seconds;
  uint32_t firstRange = 0;
  uint32_t lastRange = kEveryRange;

  constexpr bool holds(uint32_t mode, uint32_t range) const noexcept {
    return modes.has(mode) && range >= firstRange && range <= lastRange;
  }
};

inline constexpr uint32_t kEveryMode = UINT32_MAX;

// The aperture a measurement at `digits` takes when none is requested; a row
// with a mode and a range answers that triple only. The first row that
// matches answers.
struct tApertureRow {
  double digits;
  tDuration aperture;
  uint32_t mode = kEveryMode;
  uint32_t range = kEveryRange;

  bool holds(uint32_t m, uint32_t r, double d) const noexcept {
    return (mode == kEveryMode || (mode == m && range == r)) && digitsAre(d, digits);
  }
};

struct tTimeSettings {
  // Range codes that measure at 5.5 digits whatever is asked.
  uint32_t autoRange;
  uint32_t autoRangeOnce;
  std::span<const tSettleRow> settleRows;
  std::span<const tApertureRow> apertureRows;
  // Modes whose default aperture lasts at least four periods of the lowest
  // AC frequency.
  tModeSet acFloorModes;
  // Kind 6 limits every aperture, kind 8 those of `kind8Modes`.
  tDuration kind6Limit;
  tDuration kind8Limit;
  tModeSet kind8Modes;
};

// clang-format off
inline constexpr tSettleRow kCommonSettleRows[] = {
    // modes   seconds
    {{1, 38},  1.0},
    {{2},      3e-6},
    {{9},      0.01},
    {{10, 11}, 0.5},
    {{12},     1.111111e-6},
};
// clang-format on

// The aperture when no digits row matches.
inline constexpr double kDefaultAperture = 0.0005;

inline double defaultSettleTime(const tTimeSettings& model, uint32_t mode, uint32_t range, double requested) noexcept {
  for (std::span<const tSettleRow> rows : {model.settleRows, std::span<const tSettleRow>(kCommonSettleRows)})
    for (const tSettleRow& row : rows)
      if (row.holds(mode, range)) return row.seconds;
  return requested;
}

inline double defaultAperture(const tTimeSettings& model, uint32_t mode, uint32_t range, double digits,
                              double acMinFrequency, double powerLineFrequency) noexcept {
  if (mode == 10 || mode == 11) return 2 / acMinFrequency * 1.1;
  if (mode == 12) return 0.01;
  double q = kDefaultAperture;
  for (const tApertureRow& row : model.apertureRows)
    if (row.holds(mode, range, digits)) {
      q = row.aperture.seconds(powerLineFrequency);
      break;
    }
  if (model.acFloorModes.has(mode)) q = std::max(4 / acMinFrequency, q);
  return q;
}

template <const tTimeSettings& kModel>
double getApertureLimits(uint32_t mode, uint32_t range, uint32_t, int32_t, uint32_t kind, double digits,
                         double acMinFrequency, double powerLineFrequency, double requested) noexcept {
  if (range == kModel.autoRange || range == kModel.autoRangeOnce) digits = 5.5;
  if (kind == 1) return 0.0001;
  if (kind > 9) return -1;
  if (kind <= 4) {
    const double t = defaultSettleTime(kModel, mode, range, requested);
    const double v = present(requested) ? requested : t;
    if (kind == 2) return v / 2;
    if (kind == 3) return std::min(v, t);
    return v;
  }
  const double q =
      present(requested) ? requested : defaultAperture(kModel, mode, range, digits, acMinFrequency, powerLineFrequency);
  if (kind == 7) return q / 2;
  if (kind == 6) return std::min(kModel.kind6Limit.seconds(powerLineFrequency), q);
  if (kind == 8 && kModel.kind8Modes.has(mode)) return std::min(kModel.kind8Limit.seconds(powerLineFrequency), q);
  return q;
}

}  // namespace nQXDMMCAPS000::family
