// The V22A filter chain: raw-code decoding, linearization, RMS and
// resistance scaling and averaging, each over a scripted upstream value.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxrt/codes.h"
#include "../scriptedWordReader.h"
#include "streams/V22A/v22aFilters.h"
#include "streams/streamSupport.h"
#include "streams/tMeasurementReader.h"
#include "streams/tOverRangeFilter.h"

namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;

// At this scale a code at the end of the span, 268435456 counts, comes to about 2.5.
const double kScale = std::bit_cast<double>(kV22ARawCodeScaleBits);
const double kNan = std::numeric_limits<double>::quiet_NaN();

uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// Answers its values in turn (the last one again when they run out) and
// counts the calls that reach it.
class tValueFilter final : public iStreamFilter {
 public:
  // The list must hold at least one value, because process indexes it with size() - 1 as the upper
  // bound.
  explicit tValueFilter(std::vector<double> values, int* resets = nullptr)
      : _values(std::move(values)), _resets(resets) {}
  // Counts the call but leaves the position in the list alone, so after a reset the next process
  // answers the next value, not the first one again.
  void reset(tStatus2&) override {
    if (_resets != nullptr) ++*_resets;
  }
  double process(uint32_t*, tStatus2&) override {
    const double v = _values[std::min(_next, _values.size() - 1)];
    ++_next;
    return v;
  }
  // Records the last scaling that arrives. The fields start at 0.0, which lets a test tell that no
  // call came through.
  void setScaling(tStatus2&, double gain, double offset) override {
    scaledGain = gain;
    scaledOffset = offset;
  }
  double scaledGain = 0.0;
  double scaledOffset = 0.0;

 private:
  std::vector<double> _values;
  size_t _next = 0;
  int* _resets;
};

// The word is this function's own copy, so a filter gets exactly one raw word per call and must
// not keep the pointer.
double run(iStreamFilter& filter, uint32_t word, tStatus2& status) { return filter.process(&word, status); }

TEST(V22ARawCodeFilter, DecodesWordsTable) {
  struct tCase {
    uint32_t word;
    int32_t mode;
    bool nan;
    double value;
    int32_t code;
  };
  // The code is the masked word less mid-scale 0x20000000: 0x2FFFFFE0 gives 0x0FFFFFE0, which is
  // 268435424, and 0x10000000 gives -268435456. The rejected words 0x30000000 and 0x0FFFFFE0 lie
  // 32 counts past either end, the smallest step once bits 0 to 4 are dropped.
  const tCase cases[] = {
      {0x20000000u, 0, false, 0.0, 0},
      {0x2FFFFFE0u, 0, false, 268435424.0 * kScale, 0},
      {0x10000000u, 0, false, -268435456.0 * kScale, 0},
      // Bits 0 to 4 and 31 take no part in the code.
      {0xA000001Fu, 0, false, 0.0, 0},
      {0x2FFFFFFFu, 0, false, 268435424.0 * kScale, 0},
      // Beyond the converter's span: NaN with the over-range warning.
      {0x30000000u, 0, true, 0.0, kOverRangeWarning},
      {0x0FFFFFE0u, 0, true, 0.0, kOverRangeWarning},
      // The invalid bit: NaN, no warning.
      {0x60000000u, 0, true, 0.0, 0},
      // Pass-through answers the whole word; an unknown mode NaN.
      {0x80000001u, 1, false, 2147483649.0, 0},
      {0x20000000u, 2, true, 0.0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word << " mode " << c.mode);
    // A new filter and a clean status for each row, since a warning left by one row would stay in
    // the status and hide the next row's code.
    tV22ARawCodeFilter filter(c.mode);
    tStatus2 status;
    const double v = run(filter, c.word, status);
    if (c.nan) {
      EXPECT_EQ(bits(v), kNotANumberBits);
    } else {
      EXPECT_EQ(bits(v), bits(c.value));
    }
    EXPECT_EQ(status.code, c.code);
  }
  // The table computes its expectations from kScale itself, so a changed constant would pass
  // there; this pins its value separately.
  EXPECT_EQ(kScale, 9.31322576350202e-9);
}

TEST(V22ARawCodeFilter, KeepsEarlierStatus) {
  tV22ARawCodeFilter filter(0);
  // An earlier warning stays; the over-range reading is still NaN.
  tStatus2 warned;
  // A warning other than the over-range one, so that overwriting it would show in the code.
  warned.code = kUnderRangeWarning;
  EXPECT_EQ(bits(run(filter, 0x30000000u, warned)), kNotANumberBits);
  EXPECT_EQ(warned.code, kUnderRangeWarning);
  // An earlier error: 0.0 and nothing changes.
  tStatus2 failed;
  failed.code = kInternalDriverError;
  EXPECT_EQ(bits(run(filter, 0x30000000u, failed)), bits(0.0));
  EXPECT_EQ(failed.code, kInternalDriverError);
}

// Trimming runs from the end and stops at the first coefficient that is not zero. It keeps at
// least one entry of a list that is all zeros, treats -0.0 as zero and NaN as nonzero, and leaves
// an empty list empty. A zero in front of a kept coefficient stays, because its position is the
// power of x.
TEST(V22ALinearizeScaleFilter, TrimsTrailingZeroCoefficients) {
  struct tCase {
    std::vector<float> in;
    std::vector<double> stored;
  };
  const float nanf = std::numeric_limits<float>::quiet_NaN();
  const tCase cases[] = {
      {{1.0f, 2.0f, 0.0f, 0.0f}, {1.0, 2.0}},
      {{0.0f, 0.0f, 0.0f}, {0.0}},
      {{1.0f, nanf, 0.0f}, {1.0, kNan}},
      {{0.0f, 3.0f, -0.0f}, {0.0, 3.0}},
      {{}, {}},
  };
  for (const tCase& c : cases) {
    // No upstream filter is needed here, as the test reads the stored list and never calls
    // process.
    tV22ALinearizeScaleFilter filter(nullptr, static_cast<uint32_t>(c.in.size()), c.in.data(), 1.0f, 0.0f);
    // The sizes must match before the loop runs, or it would index past the end of the stored
    // list.
    ASSERT_EQ(filter.coefficients().size(), c.stored.size());
    for (size_t i = 0; i < c.stored.size(); ++i) {
      if (std::isnan(c.stored[i])) {
        EXPECT_TRUE(std::isnan(filter.coefficients()[i]));
      } else {
        EXPECT_EQ(filter.coefficients()[i], c.stored[i]);
      }
    }
  }
}

// The coefficients are in ascending powers of x. With x = 3 the polynomial is 0.5 + 6 - 9 = -2.5,
// so the first reading is 2 x -2.5 + 0.25 = -4.75.
TEST(V22ALinearizeScaleFilter, EvaluatesPolynomialWithGainAndOffset) {
  const float coefficients[] = {0.5f, 2.0f, -1.0f};
  tV22ALinearizeScaleFilter filter(new tValueFilter({3.0}), 3, coefficients, 2.0f, 0.25f);
  tStatus2 status;
  // 2 x (0.5 + 2 x 3 - 9) + 0.25
  EXPECT_EQ(run(filter, 0, status), 2.0 * (0.5 + 6.0 - 9.0) + 0.25);
  // New scaling replaces the old instead of multiplying onto it: the result is 3 x -2.5 - 1 =
  // -8.5, where a compounded gain would be 6.
  filter.setScaling(status, 3.0, -1.0);
  EXPECT_EQ(run(filter, 0, status), 3.0 * (0.5 + 6.0 - 9.0) - 1.0);
  // No coefficients: gain x 0 + offset.
  filter.setCoefficients(0, coefficients, status);
  EXPECT_EQ(run(filter, 0, status), -1.0);
  EXPECT_EQ(status.code, 0);
  // An error in the status changes nothing.
  tStatus2 failed;
  failed.code = kInternalDriverError;
  // The list was emptied above, so it still being empty shows that the call with a failed status
  // stored nothing.
  filter.setCoefficients(3, coefficients, failed);
  EXPECT_TRUE(filter.coefficients().empty());
  EXPECT_EQ(bits(run(filter, 0, failed)), bits(0.0));
}

TEST(V22ALinearizeScaleFilter, RefusedCoefficientListIsReported) {
  const float coefficients[] = {1.0f, 2.0f, 3.0f};
  // The list grows once; a refusal records -50352 at once and at every process.
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tV22ALinearizeScaleFilter filter(new tValueFilter({2.0}), 0, nullptr, 1.0f, 0.0f);
        tStatus2 status;
        // The fail point is armed for setCoefficients alone, so the allocations that build the
        // filter and its upstream cannot be the ones refused.
        fail.arm();
        filter.setCoefficients(3, coefficients, status);
        fail.disarm();
        const int32_t stored = status.code;
        // A fresh status proves that the filter itself remembers the refusal; reusing the first
        // one would show the error whether or not process reported it.
        tStatus2 later;
        const double v = run(filter, 0, later);
        // When the list was stored, x = 2 gives 1 + 2 x 2 + 3 x 4 = 17.
        if (stored == 0) {
          EXPECT_EQ(v, 1.0 + 4.0 + 12.0);
          EXPECT_EQ(later.code, 0);
        } else {
          EXPECT_EQ(stored, qxrt::kStatus2MemoryFull);
          EXPECT_EQ(later.code, qxrt::kStatus2MemoryFull);
        }
        return stored;
      },
      {qxrt::kStatus2MemoryFull});
  // Without this check the test would also pass if no allocation had ever been refused.
  EXPECT_GE(result.failedRuns, 1u);
}

TEST(V22AScaleFilters, RmsAndResistanceFormulas) {
  tStatus2 status;
  {
    // The reading is scale x sqrt(|(x - offset)^2 - third argument|). For x = 0.5 the difference
    // under the root is -0.25, and the absolute value keeps the root real, giving 2 x 0.5 = 1.
    tV22ARmsScaleFilter rms(new tValueFilter({1.5, 0.5}), 2.0, 0.5, 0.25);
    // 2 x sqrt(|1 - 0.25|), then 2 x sqrt(|0 - 0.25|)
    EXPECT_EQ(run(rms, 0, status), 2.0 * std::sqrt(0.75));
    EXPECT_EQ(run(rms, 0, status), 2.0 * std::sqrt(0.25));
  }
  struct tCase {
    double reference, gain, offset, x, expected;
  };
  // A float widened to double is not the round number 1e15; the check after the loop pins what it
  // really is.
  const double r15 = static_cast<double>(std::bit_cast<float>(0x58635FA9u));
  // With a positive reference R the result is R / (gain x R / (x - offset) - 1), so the first row
  // gives 1000 / 1999. With R zero or negative it is (x - offset) / gain: (1.5 - 0.5) / 2 and 2 /
  // 4 both give 0.5. The comparison is exact, so the expected expressions should keep the filter's
  // order of operations to round alike.
  const tCase cases[] = {
      {1000.0, 2.0, 0.5, 1.5, 1000.0 / (2.0 * 1000.0 / 1.0 - 1.0)},
      {0.0, 2.0, 0.5, 1.5, 0.5},
      {-5.0, 4.0, 0.0, 2.0, 0.5},
      {r15, 1.0, 0.0, 0.001, r15 / (r15 / 0.001 - 1.0)},
  };
  for (const tCase& c : cases) {
    tV22AResistanceScaleFilter filter(new tValueFilter({c.x}), c.reference, c.gain, c.offset);
    EXPECT_EQ(run(filter, 0, status), c.expected) << c.reference;
  }
  EXPECT_EQ(r15, 999999986991104.0);
  EXPECT_EQ(status.code, 0);
}

TEST(V22AScaleFilters, ScalingReachesTheRightStage) {
  tStatus2 status;
  // The pointer is kept beside the filter so the test can read what scaling reached the stage
  // below.
  auto* below = new tValueFilter({1.0});
  tV22ARmsScaleFilter rms(below, 1.0, 0.0, 0.0);
  rms.setScaling(status, 3.0, 4.0);
  EXPECT_EQ(below->scaledGain, 3.0);
  EXPECT_EQ(below->scaledOffset, 4.0);
  // The resistance filter keeps gain and offset itself.
  auto* under = new tValueFilter({3.0});
  tV22AResistanceScaleFilter resistance(under, 0.0, 1.0, 0.0);
  resistance.setScaling(status, 2.0, 1.0);
  // Still the initial 0.0, so nothing was passed down; the next reading, (3 - 1) / 2 = 1, uses the
  // new values.
  EXPECT_EQ(under->scaledGain, 0.0);
  EXPECT_EQ(run(resistance, 0, status), 1.0);
}

TEST(V22AAveragingFilter, TriangularAndFlatWindows) {
  struct tCase {
    uint32_t length, averages;
    int32_t triangular;
    std::vector<double> samples;
    double expected;
  };
  // Triangular weights start again with each window, and the weighted sum is divided by the sum of
  // the weights: the first row is (1 + 4 + 3) / 2 = 4. In the flat row the 100 counts fully, 112 /
  // 4 = 28. A window of one has no second weight, and the first weight is 0, so it has to be
  // averaged flat.
  const tCase cases[] = {
      // Weights 0, 0.5, 1, 0.5 for L = 4.
      {4, 1, 1, {100.0, 2.0, 4.0, 6.0}, (0.5 * 2.0 + 4.0 + 0.5 * 6.0) / 2.0},
      {4, 1, 0, {100.0, 2.0, 4.0, 6.0}, 28.0},
      // Two readings of two samples: N = 4, weights 0, 1, 0, 1.
      {2, 2, 1, {9.0, 1.0, 9.0, 3.0}, 2.0},
      // L = 1 ignores the triangular flag.
      {1, 3, 1, {1.0, 2.0, 6.0}, 3.0},
  };
  for (const tCase& c : cases) {
    tV22AAveragingFilter filter(new tValueFilter(c.samples), c.length, c.averages, c.triangular);
    ASSERT_EQ(filter.samplesPerOutput(), c.length * c.averages);
    tStatus2 status;
    // Until a group is complete, process answers 0.0 as a placeholder; the sample that completes
    // it brings the average.
    for (size_t i = 0; i + 1 < c.samples.size(); ++i) EXPECT_EQ(run(filter, 0, status), 0.0);
    EXPECT_EQ(run(filter, 0, status), c.expected);
    // The sums start over for the next group.
    EXPECT_EQ(run(filter, 0, status), 0.0);
  }
}

TEST(V22AAveragingFilter, CountsAndReset) {
  // Both 0 and 0xFFFFFFFF are taken as 1, for the window length as well as for the number of
  // averages.
  const uint32_t oneCases[] = {0u, 0xFFFFFFFFu};
  for (uint32_t n : oneCases) {
    tV22AAveragingFilter filter(nullptr, n, n, 0);
    EXPECT_EQ(filter.windowLength(), 1u);
    EXPECT_EQ(filter.averages(), 1u);
    EXPECT_EQ(filter.samplesPerOutput(), 1u);
  }
  int resets = 0;
  // The upstream goes on after the reset: 8 is read before it, then 2, then 2 again. A clean
  // restart gives 0.0 and (2 + 2) / 2 = 2; if the 8 had survived, the first call after the reset
  // would already answer 5.
  tV22AAveragingFilter filter(new tValueFilter({8.0, 2.0}, &resets), 2, 1, 0);
  tStatus2 status;
  EXPECT_EQ(run(filter, 0, status), 0.0);
  // A reset drops the half group and reaches upstream.
  filter.reset(status);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(run(filter, 0, status), 0.0);
  EXPECT_EQ(run(filter, 0, status), 2.0);
  filter.setTriangularWindow(1, status);
  EXPECT_EQ(filter.triangular(), 1);
  tStatus2 failed;
  failed.code = kInternalDriverError;
  // With an error in the status the setter keeps the old window, and process answers 0.0.
  filter.setTriangularWindow(0, failed);
  EXPECT_EQ(filter.triangular(), 1);
  EXPECT_EQ(bits(run(filter, 0, failed)), bits(0.0));
}

TEST(V22AFilters, ComputedNaNsHaveTheSystemPattern) {
  // Arithmetic makes NaNs of the processor's own pattern, or keeps the
  // pattern of a NaN operand; every filter writes the system's.
  const double inf = std::numeric_limits<double>::infinity();
  // A quiet NaN with extra payload bits set, so it can be told from the default quiet NaN if it is
  // copied through.
  const float nanf = std::bit_cast<float>(0x7FC00005u);
  const float withNan[] = {1.0f, nanf};
  const float one[] = {1.0f};
  const float linear[] = {0.0f, 1.0f};
  struct tCase {
    const char* what;
    std::unique_ptr<iStreamFilter> filter;
    // Process calls needed for one result: the averaging row has two samples to a group, the
    // others one.
    int samples;
  };
  // Each row reaches its NaN another way: inf x 0, inf - inf, 0 / 0 from (1 - 1) / 0 with no
  // reference, and inf / inf from an infinite reference.
  tCase cases[] = {
      {"NaN coefficient", std::make_unique<tV22ALinearizeScaleFilter>(new tValueFilter({2.0}), 2, withNan, 1.0f, 0.0f), 1},
      {"infinite reading times zero gain",
       std::make_unique<tV22ALinearizeScaleFilter>(new tValueFilter({inf}), 2, linear, 0.0f, 0.0f), 1},
      {"NaN gain", std::make_unique<tV22ALinearizeScaleFilter>(new tValueFilter({2.0}), 1, one, nanf, 0.0f), 1},
      {"RMS infinity minus infinity", std::make_unique<tV22ARmsScaleFilter>(new tValueFilter({inf}), 1.0, 0.0, inf), 1},
      {"RMS of a foreign NaN", std::make_unique<tV22ARmsScaleFilter>(new tValueFilter({kNan}), 1.0, 0.0, 0.0), 1},
      {"resistance 0 / 0", std::make_unique<tV22AResistanceScaleFilter>(new tValueFilter({1.0}), 0.0, 0.0, 1.0), 1},
      {"resistance inf / inf",
       std::make_unique<tV22AResistanceScaleFilter>(new tValueFilter({1.0}), inf, 1.0, 0.0), 1},
      // The first triangular weight is 0, and 0 x infinity is NaN.
      {"averaged infinity", std::make_unique<tV22AAveragingFilter>(new tValueFilter({inf, 1.0}), 2, 1, 1), 2},
  };
  for (tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tStatus2 status;
    double v = 0.0;
    // Only the last value is checked, because an unfinished average answers 0.0.
    for (int i = 0; i < c.samples; ++i) v = run(*c.filter, 0, status);
    EXPECT_EQ(bits(v), kNotANumberBits);
    EXPECT_EQ(status.code, 0);
  }
}

TEST(V22AFilters, ChainFromWordToReading) {
  // Raw code, linearization x -> 1 + 2x, RMS scaling.
  const float coefficients[] = {1.0f, 2.0f, 0.0f};
  // The stages are built from the source outwards, and a call on the outermost one pulls the
  // reading up through those below.
  auto* raw = new tV22ARawCodeFilter(0);
  auto* linear = new tV22ALinearizeScaleFilter(raw, 3, coefficients, 1.0f, 0.0f);
  tV22ARmsScaleFilter rms(linear, 10.0, 1.0, 0.0);
  tStatus2 status;
  // 0x28000000 less mid-scale is 0x08000000, so x is about 1.25. Linearized it is 3.5, less the
  // offset 2.5, and scaled by 10 about 25.
  const double x = 0x08000000 * kScale;
  EXPECT_EQ(run(rms, 0x28000000u, status), 10.0 * std::sqrt(std::fabs((1.0 + 2.0 * x - 1.0) * (1.0 + 2.0 * x - 1.0))));
  // An over-range word: the NaN runs through, the warning stays.
  EXPECT_TRUE(std::isnan(run(rms, 0x30000000u, status)));
  EXPECT_EQ(status.code, kOverRangeWarning);
}

// ---- A chain's run in one call against the head's point-by-point road

// Hides a chain from the head, which then calls process point by point.
class tOpaqueFilter final : public iStreamFilter {
 public:
  // processRun is left to the base class. Forwarding it would send both roads through the same
  // code, and comparing them would prove nothing.
  explicit tOpaqueFilter(iStreamFilter* chain) : _chain(chain) {}
  // The wrapper owns the chain it is given.
  ~tOpaqueFilter() override { delete _chain; }
  void reset(tStatus2& status) override { _chain->reset(status); }
  double process(uint32_t* words, tStatus2& status) override { return _chain->process(words, status); }
  void setScaling(tStatus2& status, double gain, double offset) override { _chain->setScaling(status, gain, offset); }

 private:
  iStreamFilter* _chain;
};

struct tRunCase {
  const char* what;
  // 0 decodes the raw code, 1 passes the word through, anything else answers NaN.
  int32_t mode;
  tV22AFilterKind scaling;  // kLinearize, kRms or kResistance
  double reference;         // resistance only
  uint32_t window, averages;  // no averaging stage when both are 1
  int32_t triangular;
  // Passed to the head and independent of window x averages, so the two groupings may be out of
  // step.
  uint32_t readingsPerValue;
  bool overRange;
  std::vector<tOverRangeLimit> limits;
  // The answer processRun is expected to give for this chain.
  bool fast;  // the chain converts a run itself
  // At most 5, the size of the array in runChain.
  uint32_t coefficientCount = 4;
};

// Builds a new chain on each call, innermost stage first; the caller takes over the outermost
// filter. None of the coefficients is zero, so trimming cannot shorten the chosen count.
iStreamFilter* runChain(const tRunCase& c) {
  const float coefficients[] = {0.25f, 4.0f, -0.5f, 0.125f, 0.0625f};
  iStreamFilter* chain =
      new tV22ALinearizeScaleFilter(new tV22ARawCodeFilter(c.mode), c.coefficientCount, coefficients, 1.5f, -0.25f);
  if (c.scaling == tV22AFilterKind::kRms) chain = new tV22ARmsScaleFilter(chain, 2.0, 0.5, 0.75);
  if (c.scaling == tV22AFilterKind::kResistance) chain = new tV22AResistanceScaleFilter(chain, c.reference, 1.25, 0.5);
  if (c.window * c.averages > 1) chain = new tV22AAveragingFilter(chain, c.window, c.averages, c.triangular);
  if (!c.overRange) return chain;
  auto* overRange = new tOverRangeFilter(chain);
  for (const tOverRangeLimit& l : c.limits) overRange->addLimit(l);
  return overRange;
}

TEST(V22AChainRun, SameValuesAndStatusesAsPointByPoint) {
  using L = tOverRangeLimit;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const L magnitude{7.5, L::kMagnitudeAbove, L::kNotANumber, L::kOverRange};
  const L belowZero{-0.1, L::kBelow, L::kNotANumber, L::kOverRange};
  const L aboveKept{4.0, L::kAbove, L::kKeep, L::kOverRange};
  const L beyondLow{-3.0, L::kBeyond, L::kInfinity, L::kUnderRange};
  const L belowInfinity{-2.0, L::kBelow, L::kInfinity, L::kUnderRange};
  // Each ordered comparison with NaN is false: x > NaN is false but !(x <= NaN) is true. The two
  // roads agree on this bound only if they phrase the test alike.
  const L nanBeyond{nan, L::kBeyond, L::kNotANumber, L::kOverRange};
  // This limit and belowOne both catch 0.0, which is also the placeholder of an unfinished
  // average. A chain with such a limit declines the run and leaves the work to the head.
  const L equalsZero{0.0, L::kEquals, L::kNotANumber, L::kOverRange};
  const L belowOne{1.0, L::kBelow, L::kNotANumber, L::kOverRange};
  // A comparison code the chain does not know makes it decline the whole run, even with an
  // ordinary limit beside it.
  const L unknown{1.0, 9, L::kNotANumber, L::kOverRange};
  const auto lin = tV22AFilterKind::kLinearize;
  const auto rms = tV22AFilterKind::kRms;
  const auto res = tV22AFilterKind::kResistance;
  // In the out-of-step row an average ends every 3 words and a value every 2, so they coincide
  // only every 6 words and unfinished sums cross from one value to the next.
  const std::vector<tRunCase> cases = {
      {"DCV, one limit", 0, lin, 0, 1, 1, 0, 1, true, {magnitude}, true},
      {"flat average of 4", 0, lin, 0, 1, 4, 0, 4, true, {magnitude, belowZero}, true},
      {"triangular 4 x 2", 0, lin, 0, 4, 2, 1, 8, true, {aboveKept, beyondLow, nanBeyond}, true},
      {"groups out of step with the head", 0, rms, 0, 3, 1, 1, 2, true, {magnitude}, true},
      {"resistance, no limits stage", 0, res, 1e3, 1, 1, 0, 1, false, {}, true},
      {"resistance R = 0 averaged, no limits stage", 0, res, 0.0, 2, 1, 0, 2, false, {}, true},
      {"infinities", 0, lin, 0, 1, 1, 0, 1, true, {belowInfinity, beyondLow}, true},
      {"pass-through words", 1, lin, 0, 1, 1, 0, 1, true, {aboveKept}, true},
      {"unknown mode", 7, lin, 0, 1, 3, 0, 3, true, {magnitude}, true},
      {"0.0 violates a limit", 0, lin, 0, 1, 2, 0, 2, true, {belowOne}, false},
      {"equality limit", 0, lin, 0, 1, 1, 0, 1, true, {equalsZero}, false},
      {"unknown comparison", 0, lin, 0, 1, 1, 0, 1, true, {unknown, magnitude}, false},
      // A constant polynomial gives its constant also for an invalid word.
      {"one coefficient", 0, lin, 0, 1, 1, 0, 1, true, {aboveKept}, true, 1},
      {"two coefficients, averaged", 0, lin, 0, 1, 2, 0, 2, true, {magnitude}, true, 2},
      {"five coefficients", 0, lin, 0, 1, 1, 0, 1, true, {magnitude}, true, 5},
  };
  // Mid-scale, both ends of the span and past them, the invalid bit, the
  // ignored bits 0-4 and 31, and codes whose readings cross the limits.
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i < 41; ++i) {
    // Eight evenly spaced codes in rotation, from 0x19000000 to 0x25400000, or readings of about
    // -1.09 to 0.82 before linearization.
    uint32_t w = 0x20000000u + (i * 0x01C00000u % 0x0E000000u) - 0x07000000u;
    // The order of these steps matters: the first two replace the word, the last two add bits to
    // whatever is there. For i = 31 the word is both over range and invalid, 0x70000000; for i =
    // 38 the low end replaces the high one.
    if (i % 7 == 3) w = 0x30000000u;
    if (i % 11 == 5) w = 0x0FFFFFE0u;
    if (i % 9 == 4) w |= 0x40000000u;
    if (i % 5 == 2) w |= 0x8000001Fu;
    words.push_back(w);
  }
  // Fixed last, so that the first three words are exact whatever the loop put there.
  words[0] = 0x20000000u;
  words[1] = 0x2FFFFFE0u;
  words[2] = 0x10000000u;
  for (const tRunCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All that one road produces. The log is shared with the word reader, so the test can still
    // script replies after the head has taken the reader.
    struct tRoad {
      std::shared_ptr<qxtest::tWordReaderLog> log = std::make_shared<qxtest::tWordReaderLog>();
      std::unique_ptr<tMeasurementReader> head;
      // The reads ask for 5 + 1 + 30 = 36 values. The rest, and values not delivered, stay at
      // -1.0, so a write on one road alone shows as a difference.
      std::vector<double> values = std::vector<double>(48, -1.0);
      std::vector<uint32_t> got;
      std::vector<int32_t> codes;
      std::vector<std::string> sources;
    };
    tRoad fast, general;
    iStreamFilter* chain = runChain(c);
    tStatus2 probeStatus;
    // The probe has null buffers: it asks whether the chain takes runs at all, not for readings.
    tPointRun probe{nullptr, 1, 0, 1, 0, nullptr, 0, 0};
    EXPECT_EQ(chain->processRun(probe, probeStatus), c.fast);
    fast.head = std::make_unique<tMeasurementReader>(1, c.readingsPerValue, new qxtest::tScriptedWordReader(fast.log), chain);
    // The second road needs a chain of its own, since averaging stages carry sums from call to
    // call.
    general.head = std::make_unique<tMeasurementReader>(1, c.readingsPerValue, new qxtest::tScriptedWordReader(general.log),
                                                        new tOpaqueFilter(runChain(c)));
    for (tRoad* road : {&fast, &general}) {
      // Three reads that end inside a group carry it over; a status that
      // already holds a warning keeps it.
      road->log->replies = {{{words.begin(), words.begin() + 13}},
                            {{words.begin() + 13, words.begin() + 14}},
                            {{words.begin() + 14, words.end()}}};
      tStatus2 status;
      uint32_t offset = 0;
      for (uint32_t count : {5u, 1u, 30u}) {
        // Offset 6 is the start of the third read. The earlier warning has the same code as a new
        // over-range one, so its file and line are what tell them apart.
        if (offset == 6) status.setCode(kOverRangeWarning, "test", "earlier", 1);
        const uint32_t n = road->head->read(road->values.data() + offset, count, 0, status);
        road->got.push_back(n);
        road->codes.push_back(status.code);
        road->sources.push_back(std::string(status.getFile()) + ":" + std::to_string(status.getLine()));
        // Moves by the count asked for, not the count delivered, so both roads write each read at
        // the same place even when one falls short.
        offset += count;
        // Otherwise a warning from this read would stay and mask the next one's.
        status.clear();
      }
    }
    EXPECT_EQ(fast.got, general.got);
    EXPECT_EQ(fast.codes, general.codes);
    // The road through a run must also name the same file and line for a warning as the
    // point-by-point road does.
    EXPECT_EQ(fast.sources, general.sources);
    EXPECT_EQ(fast.head->pointCounter(), general.head->pointCounter());
    // Compares bytes because equal NaNs would fail a comparison by value. It also means that
    // checking the NaN pattern on one road below covers both.
    ASSERT_EQ(std::memcmp(fast.values.data(), general.values.data(), fast.values.size() * sizeof(double)), 0);
    for (double v : fast.values) {
      if (v != v) {
        EXPECT_EQ(bits(v), kNotANumberBits);
      }
    }
  }
}

}  // namespace
