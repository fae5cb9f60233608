#pragma once
// The last scaling stage of the V22A chain: compares each reading with an
// ordered list of limits. The first limit the reading violates decides what
// the reading becomes (kept, NaN or an infinity) and which warning goes into
// a clean status; the limits after it are not looked at.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "qxslgen/tGrowableArray.h"
#include "streams/iStreamFilter.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

// Stored and passed by value. The fields are plain codes: a comparison the
// filter does not know records 0xBFFA4006, other unknown codes do nothing.
struct tOverRangeLimit {
  enum tComparison : int32_t {
    kEquals = 0,
    kAbove = 1,
    kBelow = 2,
    kMagnitudeAbove = 3,
    // Above a limit of 0 or more (or NaN), below a negative limit.
    kBeyond = 4,
  };
  enum tReplacement : int32_t {
    kKeep = 0,
    kNotANumber = 1,
    // Minus infinity for kBelow, plus infinity for every other comparison.
    kInfinity = 2,
  };
  enum tWarning : int32_t { kNoWarning = 0, kOverRange = 1, kUnderRange = 2 };

  double limit;
  int32_t comparison;
  int32_t replacement;
  int32_t warning;

  bool knownComparison() const noexcept { return comparison >= kEquals && comparison <= kBeyond; }
  bool violatedBy(double x) const noexcept {
    switch (comparison) {
      case kEquals: return x == limit;
      case kAbove: return x > limit;
      case kBelow: return x < limit;
      case kMagnitudeAbove: return std::fabs(x) > std::fabs(limit);
      // A NaN limit counts as upward, which nothing exceeds.
      case kBeyond: return limit < 0.0 ? x < limit : x > limit;
      default: return false;
    }
  }
  double replacing(double x) const noexcept {
    switch (replacement) {
      case kNotANumber: return notANumberReading();
      case kInfinity:
        return comparison == kBelow ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
      default: return x;
    }
  }
};

class tOverRangeFilter final : public iStreamFilter {
 public:
  // Takes ownership of `upstream`; the list starts empty.
  explicit tOverRangeFilter(iStreamFilter* upstream) noexcept : _upstream(upstream) {}
  ~tOverRangeFilter() override;
  tOverRangeFilter(const tOverRangeFilter&) = delete;
  tOverRangeFilter& operator=(const tOverRangeFilter&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  double process(uint32_t* words, nQXMDBG100::tStatus2& status) override;
  void setScaling(nQXMDBG100::tStatus2& status, double gain, double offset) override;
  // Over a V22A stack, the whole run through the stages' concrete types.
  bool processRun(tPointRun& run, nQXMDBG100::tStatus2& merged) override;
  // Appends a copy. A list that cannot grow leaves the limit out without a
  // status; limitsRefused() then answers true for good, and whoever fills
  // the list must not use the filter.
  virtual void addLimit(tOverRangeLimit limit);

  bool limitsRefused() const noexcept { return _limits.failed(); }
  size_t limitCount() const noexcept { return _limits.size(); }
  const tOverRangeLimit& limit(size_t i) const noexcept { return _limits[i]; }
  iStreamFilter* upstream() const noexcept { return _upstream; }

  // What process makes of the upstream value x with `count` limits: the
  // first limit x violates decides, an unknown comparison records
  // 0xBFFA4006 and is passed over.
  static inline double limited(const tOverRangeLimit* limits, size_t count, double x, nQXMDBG100::tStatus2& status);
  // Records a limit's warning code (tOverRangeLimit::tWarning) as process does.
  static void recordWarning(nQXMDBG100::tStatus2& status, int32_t warning);

 private:
  static void recordUnknownComparison(nQXMDBG100::tStatus2& status);

  iStreamFilter* _upstream;
  nQXSLGEN300::tGrowableArray<tOverRangeLimit> _limits;
};

inline double tOverRangeFilter::limited(const tOverRangeLimit* limits, size_t count, double x,
                                       nQXMDBG100::tStatus2& status) {
  for (size_t i = 0; i < count; ++i) {
    const tOverRangeLimit& l = limits[i];
    if (!l.knownComparison()) {
      recordUnknownComparison(status);
      continue;
    }
    if (!l.violatedBy(x)) continue;
    // One warning per status: an earlier warning or error stays.
    if (status.code == 0) recordWarning(status, l.warning);
    return l.replacing(x);
  }
  return x;
}

// What a configuration's limits are chosen from.
struct tOverRangeSelection {
  int32_t function;
  // Only looked at for the temperature function.
  int32_t transducerType;
  // The configured range R.
  double range;
  // R is at least the largest range of the function's sorted range list.
  bool onTopRange;
  double currentSource;
  // The record's diode over-range threshold.
  double diodeThreshold;
};

struct tOverRangeLimits {
  // Two above the range (high resistance ranges) or one above it and the
  // diode's, then one below zero.
  static constexpr size_t kMaxLimits = 3;
  tOverRangeLimit limits[kMaxLimits];
  uint32_t count;
};

// The limits of a configuration, in the order they are to be added (with L =
// 1.05 x R): one of
//   resistance and R at least 1e8:  |x| > 10 L gives NaN, then x > L is kept;
//   voltage or current on the top range (never temperature): x > R is kept;
//   otherwise:                       |x| > L gives NaN;
// then, for the diode with a 1 mA current source and R at least the diode
// threshold T, x > 1.05 T gives NaN; last, for resistance and the diode,
// x < -0.01 L gives NaN. Every limit warns of over range. Whether a chain
// gets the filter at all is the builder's choice.
tOverRangeLimits selectOverRangeLimits(const tOverRangeSelection& selection) noexcept;

}  // namespace nQXDMM220
