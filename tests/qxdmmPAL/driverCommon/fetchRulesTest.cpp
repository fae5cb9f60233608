// The fetch rules both family drivers share: budgets, the results reads map
// to, the end of a finite acquisition and the measurement period.

#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "driverCommon/fetchRules.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "streams/streamSupport.h"

namespace fetchrulestest {

using namespace nQXDMM220;

// Checks the arithmetic and code mapping behind a fetch, with plain numbers and no session. Time
// budgets are worked out in double and cut to a range before they become whole milliseconds. Codes
// from the hardware and the read are then folded into one result. The remaining tests decide when
// a finite acquisition has ended and how long one measurement takes. NaN stands for a time that
// can't be computed and must give the longest budget, not an arbitrary one.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- budgets

TEST(FetchBudget, AutomaticPointBudget) {
  // The rule is (longer of the two times + margin) * 4 * count + 1 s. With 0.02, 0.01 and 10
  // points, a margin of 0.01 gives 0.03 * 40 + 1 = 2.2 s. No points still leave the fixed second,
  // and times of -1 give -38.6 s, which is cut to 0.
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
  // Converting a NaN or an out-of-range double to an integer is undefined in C++, so the cut must
  // come first. Fractions are dropped (2400.9 gives 2400), and the upper limit is 86400000 ms, one
  // day.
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

TEST(FetchBudget, CallersMaximumTime) {
  // -1 asks for the automatic budget, here 5400, and 0 means no waiting. Anything lower is refused
  // and leaves the output as it was, which the 77 below shows.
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
  // An over or under range warning from the hardware decides the result, whatever the read
  // returned. Otherwise the read decides: a time-out is renamed, other negative codes pass, 128 is
  // under range and other positive codes are over range. The fill is asked for only when under
  // range comes from the read's 128.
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
  // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. The count must therefore be 64 bits wide
  // to reach it.
  EXPECT_TRUE(acquisitionComplete(int64_t{1} << 32, 65536, 65536));
}

TEST(MeasurementPeriod, LCMeasurementsAverage) {
  // The first of 20 averaged measurements takes 0.5 and the other 19 take 0.1 each, 2.4 in total.
  // With more than one point the period is 20 * 0.1 = 2.0, and without averaging it stays 0.1.
  EXPECT_DOUBLE_EQ(measurementPeriod(0.5, 0.1, true, 20, 1, 1), 19 * 0.1 + 0.5);
  EXPECT_DOUBLE_EQ(measurementPeriod(0.5, 0.1, true, 20, 2, 1), 20 * 0.1);
  EXPECT_DOUBLE_EQ(measurementPeriod(0.5, 0.1, true, 20, 65536, 65536), 20 * 0.1);
  EXPECT_DOUBLE_EQ(measurementPeriod(0.5, 0.1, false, 20, 1, 1), 0.1);
}

}  // namespace fetchrulestest
