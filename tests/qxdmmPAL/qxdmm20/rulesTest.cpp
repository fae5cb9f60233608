// The V31x driver's pure rules: the waveform fetch's budget and the
// acquisition sizes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxdmm20/acquisitionPlan.h"
#include "driverCommon/fetchRules.h"
#include "qxdmm20/waveformLatency.h"
#include "qxdmmcaps/lookups.h"
#include "streams/streamSupport.h"

namespace {

using namespace nQXDMM220;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- budgets

TEST(FetchBudget, AutomaticWaveformBudgetWithTheRecordsLatency) {
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(0x2DD0);
  ASSERT_NE(caps, nullptr);
  const double latency = waveformLatencySeconds(*caps);
  EXPECT_DOUBLE_EQ(latency, 0.0007);
  for (int32_t id : {0x2DC0, 0x710A, 0x70D6}) {
    EXPECT_DOUBLE_EQ(waveformLatencySeconds(*nQXDMMCAPS000::findDMMCaps(id)), latency) << id;
  }
  const struct {
    int32_t count;
    double rate;
    double delay;
    double settle;
    uint32_t milliseconds;
  } cases[] = {
      {1000, 1000.0, -1.0, -1.0, 3000},  // 1 s + settle 1 s (automatic) + 0.7 ms + 1 s
      {1000, 1000.0, 0.5, 0.25, 2750},
      {10, 1.8e6, 0.0, 0.0, 1000},
      {100, 0.0, 0.0, 0.0, kMaxBudgetMilliseconds},  // no rate: the longest budget
      {100, kNaN, 0.0, 0.0, kMaxBudgetMilliseconds},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(automaticWaveformBudget(c.count, c.rate, c.delay, c.settle, latency), c.milliseconds)
        << c.count << " at " << c.rate;
  }
}

// ---- acquisition sizes

constexpr tDataProcessingCodes kCodes{0, 1, 2};

struct tPlanCase {
  const char* name;
  tAcquisitionSettings settings;
  uint32_t engineMode;  // the mode the engine took (simulation forces 0)
  tPlanResult result;
  double rate;
  uint32_t size;
  uint32_t mode;
  bool continuous;
  uint32_t buffer;
};

tAcquisitionSettings multimeter(int32_t b, int32_t r, int32_t m, int32_t t, int32_t sc, int32_t tc, double period) {
  tAcquisitionSettings s;
  s.bufferSize = b;
  s.readingRate = r;
  s.transferMode = m;
  s.dataProcessing = t;
  s.sampleCount = sc;
  s.triggerCount = tc;
  s.period = period;
  return s;
}

tAcquisitionSettings lc(int32_t n, int32_t t, int32_t sc) {
  tAcquisitionSettings s = multimeter(-1, -1, -1, t, sc, 1, 0.1);
  s.lcMode = true;
  s.lcAverages = n;
  return s;
}

tAcquisitionSettings waveform(int32_t b, int32_t t, int32_t points, double rate) {
  tAcquisitionSettings s = multimeter(b, -1, -1, t, 1, 1, 0.0);
  s.operationMode = kOperationWaveform;
  s.waveformPoints = points;
  s.waveformRate = rate;
  return s;
}

const tPlanCase kPlanCases[] = {
    // B, R, M automatic: rate from the period, DMA, buffer Sc*Tc*4*w bytes, at least 136.
    {"dc_small", multimeter(-1, -1, -1, 1, 5, 1, 0.1), 2, tPlanResult::ok, 11, 10, 2, false, 136},
    {"dc_large", multimeter(-1, -1, -1, 1, 1000, 3, 0.001), 2, tPlanResult::ok, 1001, 6000, 2, false, 24000},
    {"dc_capped", multimeter(-1, -1, -1, 2, 2000000, 1, 0.001), 2, tPlanResult::ok, 1001, 6000000, 2, false, 16777216},
    {"dc_programmed_io", multimeter(-1, -1, 0, 1, 1000, 1, 0.001), 0, tPlanResult::ok, 1001, 2000, 0, false, 0},
    {"dc_simulated", multimeter(-1, -1, -1, 1, 5, 1, 0.1), 0, tPlanResult::ok, 11, 10, 2, false, 136},
    {"continuous", multimeter(-1, -1, -1, 1, 0, 1, 0.1), 2, tPlanResult::ok, 11, 0, 2, true, 16777216},
    {"continuous_triggers", multimeter(-1, -1, -1, 1, 5, 0, 0.1), 2, tPlanResult::ok, 11, 0, 2, true, 16777216},
    // Every setting explicit: sizes are still computed; B, R, M give their own values.
    {"explicit", multimeter(100, 500, 2, 1, 5, 2, 0.1), 2, tPlanResult::ok, 500, 20, 2, false, 800},
    {"explicit_three_word", multimeter(100, 500, 0, 2, 5, 2, 0.1), 0, tPlanResult::ok, 500, 30, 0, false, 1800},
    {"bad_transfer_mode", multimeter(-1, -1, 1, 1, 5, 1, 0.1), 2, tPlanResult::unsupportedTransferMode, 0, 0, 0, false, 0},
    {"no_period", multimeter(-1, -1, -1, 1, 5, 1, 0.0), 2, tPlanResult::ok, 0, 10, 2, false, 136},
    {"size_beyond_32_bits", multimeter(-1, -1, -1, 1, 2147483647, 3, 0.1), 2, tPlanResult::sizeTooLarge, 0, 0, 0, false, 0},
    // LC points: value words + 7, times n averages.
    {"lc_single_word", lc(1, 1, 10), 2, tPlanResult::ok, 11, 80, 2, false, 320},
    {"lc_four_averages", lc(4, 1, 10), 2, tPlanResult::ok, 11, 320, 2, false, 1280},
    {"lc_three_word", lc(1, 2, 10), 2, tPlanResult::ok, 11, 90, 2, false, 360},
    // Waveforms: P + 1 words, or the packed record.
    {"waveform_f32", waveform(-1, 1, 1000, 50000.7), 2, tPlanResult::ok, 50000, 1001, 2, false, 4004},
    {"waveform_packed", waveform(-1, 0, 5, 1.8e6), 2, tPlanResult::ok, 1800000, 6, 2, false, 136},
    {"waveform_packed_large", waveform(-1, 0, 1001, 1.8e6), 2, tPlanResult::ok, 1800000, 504, 2, false, 2016},
    {"waveform_explicit", waveform(100, 1, 1000, 1000.0), 2, tPlanResult::ok, 1000, 1001, 2, false, 404},
    {"waveform_explicit_packed", waveform(101, 0, 1000, 1.8e6), 2, tPlanResult::ok, 1800000, 503, 2, false, 216},
};

void PrintTo(const tPlanCase& c, std::ostream* os) { *os << c.name; }

class AcquisitionPlan : public ::testing::TestWithParam<tPlanCase> {};

TEST_P(AcquisitionPlan, Table) {
  const tPlanCase& c = GetParam();
  tAcquisitionPlan plan;
  const tPlanResult result = planAcquisition(c.settings, kCodes, plan);
  ASSERT_EQ(result, c.result);
  if (result != tPlanResult::ok) return;
  EXPECT_EQ(plan.rate, c.rate);
  EXPECT_EQ(plan.size, c.size);
  EXPECT_EQ(plan.transferMode, c.mode);
  EXPECT_EQ(plan.continuous, c.continuous);
  uint32_t bytes = 0;
  ASSERT_EQ(streamBufferSize(c.settings, kCodes, plan, c.engineMode, bytes), tPlanResult::ok);
  EXPECT_EQ(bytes, c.buffer);
}

INSTANTIATE_TEST_SUITE_P(Settings, AcquisitionPlan, ::testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AcquisitionPlanLimits, BuffersBeyond32BitsAndOtherModes) {
  tAcquisitionPlan plan;
  tAcquisitionSettings s = multimeter(2147483647, -1, -1, 2, 1, 1, 0.1);
  ASSERT_EQ(planAcquisition(s, kCodes, plan), tPlanResult::ok);
  uint32_t bytes = 0;
  EXPECT_EQ(streamBufferSize(s, kCodes, plan, 2, bytes), tPlanResult::sizeTooLarge);

  tAcquisitionSettings other = multimeter(-1, -1, -1, 1, 5, 1, 0.1);
  other.operationMode = 7;
  ASSERT_EQ(planAcquisition(other, kCodes, plan), tPlanResult::ok);
  EXPECT_EQ(plan.rate, 0.0);
  EXPECT_EQ(plan.size, 0u);
  ASSERT_EQ(streamBufferSize(other, kCodes, plan, 2, bytes), tPlanResult::ok);
  EXPECT_EQ(bytes, 0xFFFFFFFFu);

  EXPECT_EQ(planAcquisition(waveform(-1, 1, -5, 1000.0), kCodes, plan), tPlanResult::sizeTooLarge);
}

// The largest buffer and LC averaging count the tables take fit a commit's
// 32-bit sizes in some configuration, one more in none: a waveform record of
// 4-byte points and its status word (the packed record needs fewer bytes);
// an LC point of 8 words in a continuous acquisition.
TEST(AcquisitionPlanLimits, TheTablesLargestSettingsFitAndOneMoreDoesNot) {
  const int32_t largestBuffer = static_cast<int32_t>(kLargestV31xBufferSize);
  for (int32_t b : {largestBuffer, largestBuffer + 1}) {
    for (int32_t t : {kCodes.standard, kCodes.packedWaveform}) {
      const tAcquisitionSettings s = waveform(b, t, 1000, 1000.0);
      tAcquisitionPlan plan;
      ASSERT_EQ(planAcquisition(s, kCodes, plan), tPlanResult::ok);
      uint32_t bytes = 0;
      const bool packed = t == kCodes.packedWaveform;
      EXPECT_EQ(streamBufferSize(s, kCodes, plan, 2, bytes),
                b == largestBuffer || packed ? tPlanResult::ok : tPlanResult::sizeTooLarge)
          << b << " type " << t;
    }
  }
  const int32_t largestAverages = static_cast<int32_t>(kLargestLcAverages);
  tAcquisitionPlan plan;
  EXPECT_EQ(planAcquisition(lc(largestAverages, kCodes.standard, 0), kCodes, plan), tPlanResult::ok);
  EXPECT_EQ(plan.wordsPerPoint, 8u * kLargestLcAverages);
  // The largest buffer of such points: refused, its bytes far beyond 64 bits
  // of a product.
  tAcquisitionSettings largest = lc(largestAverages, kCodes.standard, 0);
  largest.bufferSize = static_cast<int32_t>(kLargestV31xBufferSize);
  ASSERT_EQ(planAcquisition(largest, kCodes, plan), tPlanResult::ok);
  uint32_t bytes = 0;
  EXPECT_EQ(streamBufferSize(largest, kCodes, plan, 2, bytes), tPlanResult::sizeTooLarge);
  EXPECT_EQ(planAcquisition(lc(largestAverages + 1, kCodes.standard, 0), kCodes, plan), tPlanResult::sizeTooLarge);
}

// What a commit names when its sizes are refused: the largest of the counts
// (sample count first of equal ones), or the LC averages of a point too large
// on its own, or the buffer size, each with the largest value the other
// settings let it take.
TEST(AcquisitionPlanLimits, ARefusedSizeNamesItsSettingAndLimit) {
  const struct {
    const char* name;
    tAcquisitionSettings settings;
    bool buffer;  // the stream buffer refused, not the acquisition
    ViAttr attribute;
    uint64_t value;
    uint64_t largest;
  } cases[] = {
      {"samples of two words", multimeter(-1, -1, -1, kCodes.standard, 2147483647, 3, 0.1), false,
       QXDMM_ATTR_SAMPLE_COUNT, 2147483647, 715827882},
      {"triggers of three words", multimeter(-1, -1, -1, kCodes.threeWord, 2, 1000000000, 0.1), false,
       QXDMM_ATTR_TRIGGER_COUNT, 1000000000, 715827882},
      {"equal counts", multimeter(-1, -1, -1, kCodes.standard, 70000, 70000, 0.1), false, QXDMM_ATTR_SAMPLE_COUNT,
       70000, 30678},
      {"averaged LC points", lc(100000000, kCodes.standard, 6), false, QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE,
       100000000, 89478485},
      {"an LC point alone", lc(536870912, kCodes.standard, 0), false, QXDMM_ATTR_LC_NUMBER_MEAS_TO_AVERAGE,
       536870912, 536870911},
      {"a buffer of two-word points", multimeter(1073741822, -1, -1, kCodes.standard, 1, 1, 0.1), true,
       QXDMM_ATTR_BUFFER_SIZE, 1073741822, 536870911},
      {"a buffer of doubles", multimeter(300000000, -1, -1, kCodes.threeWord, 1, 1, 0.1), true,
       QXDMM_ATTR_BUFFER_SIZE, 300000000, 238609294},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tAcquisitionPlan plan;
    const tPlanResult planned = planAcquisition(c.settings, kCodes, plan);
    tSizeLimit limit;
    if (c.buffer) {
      ASSERT_EQ(planned, tPlanResult::ok);
      uint32_t bytes = 0;
      ASSERT_EQ(streamBufferSize(c.settings, kCodes, plan, 2, bytes), tPlanResult::sizeTooLarge);
      limit = bufferSizeLimit(c.settings, kCodes, plan);
    } else {
      ASSERT_EQ(planned, tPlanResult::sizeTooLarge);
      limit = planSizeLimit(c.settings, kCodes);
    }
    EXPECT_EQ(limit.attribute, c.attribute);
    EXPECT_EQ(limit.value, c.value);
    EXPECT_EQ(limit.largest, c.largest);
  }
}

// The DC noise rejection filters serve waveform rates up to 200000 samples
// per second; without a filter any rate is served.
TEST(AcquisitionPlanLimits, WaveformRatesTheNoiseRejectionServes) {
  const struct {
    double rate;
    int32_t rejection;
    bool served;
  } cases[] = {
      {200000.0, 2, true},   {200001.0, 2, false},  {200000.0, 1, true},    {200000.5, 1, false},
      {1800000.0, 2, false}, {200001.0, 0, true},   {200001.0, -1, true},   {1800000.0, 3, true},
      {10.0, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(waveformRateServesRejection(c.rate, c.rejection), c.served) << c.rate << " rejection " << c.rejection;
  }
}

}  // namespace
