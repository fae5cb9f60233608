// The V31x driver's pure rules: fetch budgets and results, acquisition sizes,
// the session state table and the calibration records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxdmm20/acquisitionPlan.h"
#include "driverCommon/calibrationRecord.h"
#include "driverCommon/fetchRules.h"
#include "driverCommon/sessionStateTable.h"
#include "qxdmm20/waveformLatency.h"
#include "qxdmmcaps/lookups.h"
#include "streams/streamSupport.h"
#include "timeZone.h"

namespace {

using namespace nQXDMM220;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- budgets

TEST(FetchBudget, AutomaticPointBudget) {
  const struct {
    double first;
    double period;
    int32_t count;
    double margin;
    uint32_t milliseconds;
  } cases[] = {
      {0.05, 0.1, 10, kV31xPeriodMargin, 5400},        // ((0.1 + 0.01) * 4 * 10 + 1) s
      {0.1, 0.05, 10, kV31xPeriodMargin, 5400},        // the longer period counts
      {0.02, 0.01, 10, kV31xPeriodMargin, 2200},
      {0.02, 0.01, 10, kV22APeriodMargin, 2400},       // ((0.02 + 0.015) * 4 * 10 + 1) s
      {0.0, 0.0, 1, kV31xPeriodMargin, 1040},
      {0.0, 0.0, 0, kV31xPeriodMargin, 1000},
      {1.0, 1.0, 2147483647, kV31xPeriodMargin, kMaxBudgetMilliseconds},  // cut to a day
      {1.0, 1.0, 2147483647, kV22APeriodMargin, kMaxBudgetMilliseconds},
      {-1.0, -1.0, 10, kV31xPeriodMargin, 0},          // never negative
      {kNaN, kNaN, 5, kV22APeriodMargin, kMaxBudgetMilliseconds},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(automaticPointBudget(c.first, c.period, c.count, c.margin), c.milliseconds)
        << c.first << " " << c.period << " " << c.count << " +" << c.margin;
  }
}

// Every budget a driver computes is clamped before it becomes an integer.
TEST(FetchBudget, ClampBudget) {
  const struct {
    double milliseconds;
    uint32_t budget;
  } cases[] = {
      {0.0, 0}, {-5.0, 0}, {-1e300, 0}, {2400.9, 2400}, {86400000.0, kMaxBudgetMilliseconds},
      {4.5e12, kMaxBudgetMilliseconds}, {kNaN, kMaxBudgetMilliseconds},
      {std::numeric_limits<double>::infinity(), kMaxBudgetMilliseconds},
  };
  for (const auto& c : cases) EXPECT_EQ(clampBudget(c.milliseconds), c.budget) << c.milliseconds;
}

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

TEST(FetchBudget, CallersMaximumTime) {
  uint32_t budget = 0;
  EXPECT_TRUE(fetchBudget(-1, 5400, budget));
  EXPECT_EQ(budget, 5400u);
  EXPECT_TRUE(fetchBudget(0, 5400, budget));
  EXPECT_EQ(budget, 0u);
  EXPECT_TRUE(fetchBudget(2147483647, 5400, budget));
  EXPECT_EQ(budget, kMaxBudgetMilliseconds);
  budget = 77;
  EXPECT_FALSE(fetchBudget(-2, 5400, budget));
  EXPECT_EQ(budget, 77u);
}

// ---- results

TEST(FetchResult, PointReadsMapByHardwareStatusThenReadCode) {
  const struct {
    int32_t hardware;
    int32_t read;
    int32_t result;
    bool fill;
  } cases[] = {
      {0, 0, 0, false},
      {0, kDeviceTimeout, kMaxTimeExceeded, false},
      {0, -223908, -223908, false},
      {0, 128, kUnderRangeWarning, true},
      {0, 5, kOverRangeWarning, false},
      {0, kUnderRangeWarning, kOverRangeWarning, false},  // only 128 is the hardware's under range
      {kOverRangeWarning, 0, kOverRangeWarning, false},
      {kUnderRangeWarning, 0, kUnderRangeWarning, false},
      {kOverRangeWarning, 128, kOverRangeWarning, false},
      {kUnderRangeWarning, 5, kUnderRangeWarning, false},
      {-10, 0, 0, false},  // other hardware statuses reach the result through the read
      {7, 128, kUnderRangeWarning, true},
  };
  for (const auto& c : cases) {
    const tReadResult r = mapPointReadResult(c.hardware, c.read);
    EXPECT_EQ(r.code, c.result) << c.hardware << " / " << c.read;
    EXPECT_EQ(r.fillNegativeInfinity, c.fill) << c.hardware << " / " << c.read;
  }
}

TEST(FetchResult, WaveformReads) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0}, {kDeviceTimeout, kMaxTimeExceeded}, {-5, -5}, {128, kUnderRangeWarning}, {1, kOverRangeWarning},
  };
  for (auto [read, result] : cases) EXPECT_EQ(mapWaveformReadResult(read), result) << read;
}

// The V22A fetch maps only the device time-out; warnings and errors pass.
TEST(FetchResult, ReadTimeout) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0}, {kDeviceTimeout, kMaxTimeExceeded}, {-50401, -50401}, {kOverRangeWarning, kOverRangeWarning},
  };
  for (auto [read, result] : cases) EXPECT_EQ(mapReadTimeout(read), result) << read;
}

TEST(FetchResult, AcquisitionEnd) {
  EXPECT_TRUE(acquisitionComplete(10, 2, 5));
  EXPECT_FALSE(acquisitionComplete(9, 2, 5));
  EXPECT_FALSE(acquisitionComplete(1000, 0, 5)) << "continuous";
  EXPECT_FALSE(acquisitionComplete(1000, 5, 0)) << "continuous";
  // 65536 x 65536 is no 0 in 64 bits.
  EXPECT_FALSE(acquisitionComplete(2147483647, 65536, 65536));
  EXPECT_TRUE(acquisitionComplete(int64_t{1} << 32, 65536, 65536));
}

TEST(MeasurementPeriod, LCMeasurementsAverage) {
  EXPECT_DOUBLE_EQ(measurementPeriod(0.5, 0.1, true, 20, 1, 1), 19 * 0.1 + 0.5);
  EXPECT_DOUBLE_EQ(measurementPeriod(0.5, 0.1, true, 20, 2, 1), 20 * 0.1);
  EXPECT_DOUBLE_EQ(measurementPeriod(0.5, 0.1, true, 20, 65536, 65536), 20 * 0.1);
  EXPECT_DOUBLE_EQ(measurementPeriod(0.5, 0.1, false, 20, 1, 1), 0.1);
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

// ---- session state table

// Where an engine control code takes the runtime.
int32_t stateAfter(tQXGEL::_tControlCode code) {
  switch (code) {
    case tQXGEL::kControlReserve: return tQXGEL::kRuntimeReserved;
    case tQXGEL::kControlCommit: return tQXGEL::kRuntimeCommitted;
    case tQXGEL::kControlStart: return tQXGEL::kRuntimeRunning;
    case tQXGEL::kControlStop: return tQXGEL::kRuntimeCommitted;
    case tQXGEL::kControlUncommit: return tQXGEL::kRuntimeReserved;
    case tQXGEL::kControlUnreserve: return tQXGEL::kRuntimeUnreserved;
  }
  return -1;
}

TEST(SessionStateTable, EveryStateHasOneRowThatReachesTheActionsGoal) {
  for (uint32_t a = tQXGEL::kControlReserve; a <= tQXGEL::kControlUnreserve; ++a) {
    const auto action = static_cast<tQXGEL::_tControlCode>(a);
    for (int32_t s = 0; s <= 3; ++s) {
      for (int32_t p = -1; p <= 3; ++p) {
        const tStateTransition* row = findStateTransition(action, s, p);
        ASSERT_NE(row, nullptr) << action << " " << s << " " << p;
        // The codes walk the runtime one state at a time from S.
        int32_t state = s;
        for (uint8_t i = 0; i < row->codeCount; ++i) {
          const bool up = row->codes[i] <= tQXGEL::kControlStart;
          // Forward codes equal the state they leave; undo codes leave 3, 2, 1.
          EXPECT_EQ(int32_t(row->codes[i]), up ? state : 6 - state) << "code " << i << " from " << state;
          state = stateAfter(row->codes[i]);
        }
        EXPECT_EQ(row->kind == tStepKind::forward, row->codeCount > 0 && row->codes[0] <= tQXGEL::kControlStart);
        EXPECT_EQ(row->kind == tStepKind::undo, row->codeCount > 0 && row->codes[0] >= tQXGEL::kControlStop);
        const int32_t newS = row->newS == kKeepState ? s : row->newS;
        EXPECT_EQ(newS, state) << "the recorded state is where the codes end";
        // A forward action reaches its goal; stop undoes what the start did
        // implicitly (P), uncommit what the commit did.
        int32_t goal = s;
        switch (action) {
          case tQXGEL::kControlReserve: goal = s > 0 ? s : 1; break;
          case tQXGEL::kControlCommit: goal = s > 1 ? s : 2; break;
          case tQXGEL::kControlStart: goal = 3; break;
          case tQXGEL::kControlStop: goal = s < 3 ? s : (p <= 0 ? 0 : (p == 1 ? 1 : 2)); break;
          case tQXGEL::kControlUncommit: goal = s <= 1 ? s : (p > 0 ? 1 : 0); break;
          case tQXGEL::kControlUnreserve: goal = 0; break;
        }
        EXPECT_EQ(newS, goal) << "action " << action << " from " << s << " with P " << p;
        const bool acts = row->codeCount > 0 || (action == tQXGEL::kControlStart && s == 3);
        EXPECT_EQ(row->newP, acts ? kOldState : kKeepState);
      }
    }
  }
  // Codes that are no action change nothing.
  EXPECT_EQ(findStateTransition(static_cast<tQXGEL::_tControlCode>(6), 0, 0), nullptr);
  EXPECT_EQ(findStateTransition(static_cast<tQXGEL::_tControlCode>(-1), 0, 0), nullptr);
}

// ---- calibration records

TEST(CalibrationRecord, TemperatureFromSevenBcdDigits) {
  const uint8_t positive[4] = {0x00, 0x25, 0x34, 0x50};
  const uint8_t negative[4] = {0x80, 0x25, 0x34, 0x50};
  const uint8_t large[4] = {0x01, 0x23, 0x45, 0x67};
  EXPECT_DOUBLE_EQ(calibrationTemperature(positive), 25.345);
  EXPECT_DOUBLE_EQ(calibrationTemperature(negative), -25.345);
  EXPECT_DOUBLE_EQ(calibrationTemperature(large), 123.4567);
}

TEST(CalibrationRecord, DateFromUtcToLocalTime) {
  const uint8_t bytes[6] = {0x15, 0x07, 0x20, 0x22, 0x13, 0x30};
  {
    qxtest::tTimeZoneScope zone("XXX-1");  // UTC+1, no daylight saving
    const tLocalDateTime t = calibrationDateToLocal(bytes);
    EXPECT_EQ(t.month, 7);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.year, 2022);
    EXPECT_EQ(t.hour, 14);
    EXPECT_EQ(t.minute, 30);
  }
  {
    qxtest::tTimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");  // daylight saving in July
    EXPECT_EQ(calibrationDateToLocal(bytes).hour, 15);
  }
  {
    qxtest::tTimeZoneScope zone("XXX+5");  // UTC-5: the day before
    const uint8_t early[6] = {0x01, 0x01, 0x20, 0x23, 0x02, 0x00};
    const tLocalDateTime t = calibrationDateToLocal(early);
    EXPECT_EQ(t.year, 2022);
    EXPECT_EQ(t.month, 12);
    EXPECT_EQ(t.day, 31);
    EXPECT_EQ(t.hour, 21);
  }
}

}  // namespace
