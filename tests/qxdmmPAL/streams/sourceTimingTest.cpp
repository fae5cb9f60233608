// The deadline timer and the simulated generator on the platform's test
// clock: nothing here waits in real time but the read under a host's signal
// timer, which waits out its budget on the platform's own clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxpalu/testing.h"
#include "scriptedWordReader.h"
#include "signalStorm.h"
#include "streams/tDeadlineTimer.h"
#include "streams/tSimulStreamGenerator.h"
#include "streams/wordDecoders.h"

namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;

constexpr uint64_t kMillisecond = 1000000;

class TestClock : public ::testing::Test {
 protected:
  void install(std::vector<uint64_t> readings = {}, uint64_t step = kMillisecond, uint64_t failFrom = 0) {
    qxpalu_test::tTestClock clock;
    clock.startNanoseconds = 0;
    clock.stepNanoseconds = step;
    clock.readings = std::move(readings);
    clock.failFromReading = failFrom;
    qxpalu_test::installTestClock(clock);
  }
  void SetUp() override { install(); }
  void TearDown() override { qxpalu_test::removeTestClock(); }

  static uint64_t nowMilliseconds() {
    int32_t status = 0;
    return tDeadlineTimer().readTimebaseTime(kTimerUnitMilliseconds, status);
  }
};

using DeadlineTimer = TestClock;

TEST_F(DeadlineTimer, NeverExpiresBeforeTheDuration) {
  tDeadlineTimer timer;
  int32_t status = 0;
  timer.start(10, kTimerUnitMilliseconds, true, &status);  // start stamp at 1 ms
  int polls = 0;
  while (!timer.expired(&status)) ++polls;
  // Polls read 2, 3, ... ms; 11 ms is the first past 10 ms plus one step.
  EXPECT_EQ(polls, 10);
  EXPECT_EQ(status, 0);

  // Re-armed without a new start stamp: measured from the old start.
  timer.start(5, kTimerUnitMilliseconds, false, &status);
  EXPECT_TRUE(timer.expired(&status));
}

TEST_F(DeadlineTimer, ACounterThatRunsBackwardsWarns) {
  install({5 * kMillisecond, 3 * kMillisecond});
  tDeadlineTimer timer;
  int32_t status = 0;
  timer.start(1, kTimerUnitMilliseconds, true, &status);
  EXPECT_FALSE(timer.expired(&status));
  EXPECT_EQ(status, kTimerCounterWentBack);
  while (!timer.expired(&status)) {
  }
  EXPECT_EQ(status, kTimerCounterWentBack);
}

TEST_F(DeadlineTimer, ErrorsExpireAndStopEverything) {
  install({}, kMillisecond, 2);
  tDeadlineTimer timer;
  int32_t status = 0;
  timer.start(1000, kTimerUnitSeconds, true, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(timer.expired(&status));
  EXPECT_EQ(status, kTimerCounterUnavailable);

  tDeadlineTimer never;
  int32_t clean = 0;
  EXPECT_TRUE(never.expired(&clean)) << "a timer never started has nothing to wait for";
  int32_t failed = -7;
  never.start(1, kTimerUnitSeconds, true, &failed);
  EXPECT_TRUE(never.expired(nullptr));
  EXPECT_EQ(failed, -7);
}

TEST_F(DeadlineTimer, ReadsTheTimebaseInAnyUnit) {
  install({2500 * kMillisecond});
  tDeadlineTimer timer;
  int32_t status = 0;
  EXPECT_EQ(timer.readTimebaseTime(kTimerUnitSeconds, status), 2u);
  EXPECT_EQ(timer.readTimebaseTime(kTimerUnitMilliseconds, status), 2501u);
  timer.start(55, kTimerUnitSeconds, true, nullptr);
  EXPECT_FALSE(timer.expired(nullptr));
}

TEST_F(DeadlineTimer, RemainingCountsDownToTheSameDeadline) {
  // The counter stands still between the listed readings; each query reads
  // it once. Started at 2 ms for 10 ms: the deadline is 13 ms (one step on).
  struct tCase {
    uint64_t nowMilliseconds;
    uint64_t remainingMilliseconds;
  };
  const tCase cases[] = {{2, 11}, {5, 8}, {12, 1}, {13, 0}, {40, 0}};
  std::vector<uint64_t> readings = {2 * kMillisecond};
  for (const tCase& c : cases) {
    readings.push_back(c.nowMilliseconds * kMillisecond);
    readings.push_back(c.nowMilliseconds * kMillisecond);
  }
  install(readings, 0);
  tDeadlineTimer timer;
  int32_t status = 0;
  timer.start(10, kTimerUnitMilliseconds, true, &status);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.nowMilliseconds);
    EXPECT_EQ(timer.remaining(kTimerUnitMilliseconds, &status), c.remainingMilliseconds);
    EXPECT_EQ(timer.expired(&status), c.remainingMilliseconds == 0) << "one deadline for both";
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(qxpalu_test::testClockReadings(), 1u + 2u * std::size(cases)) << "no second timer";
}

TEST_F(DeadlineTimer, RemainingInOtherUnitsAndOnFailures) {
  // 501 ms left: whole seconds round up, finer units are exact.
  install({0, 9500 * kMillisecond}, 0);
  tDeadlineTimer timer;
  int32_t status = 0;
  timer.start(10, kTimerUnitSeconds, true, &status);
  EXPECT_EQ(timer.remaining(kTimerUnitSeconds, &status), 1u);
  EXPECT_EQ(timer.remaining(kTimerUnitMicroseconds, &status), 501000u);
  EXPECT_EQ(status, 0);

  // A counter behind the start counts as no time, with the warning.
  install({5 * kMillisecond, 3 * kMillisecond}, 0);
  timer.start(20, kTimerUnitMilliseconds, true, &status);
  EXPECT_EQ(timer.remaining(kTimerUnitMilliseconds, &status), 21u);
  EXPECT_EQ(status, kTimerCounterWentBack);

  // No time is left on an error, a timer never started or a clock that fails.
  int32_t failed = -7;
  EXPECT_EQ(timer.remaining(kTimerUnitMilliseconds, &failed), 0u);
  EXPECT_EQ(failed, -7);
  int32_t clean = 0;
  EXPECT_EQ(tDeadlineTimer().remaining(kTimerUnitMilliseconds, &clean), 0u);
  EXPECT_EQ(clean, 0);
  install({}, kMillisecond, 2);
  tDeadlineTimer broken;
  broken.start(100, kTimerUnitMilliseconds, true, &clean);
  EXPECT_EQ(broken.remaining(kTimerUnitMilliseconds, &clean), 0u);
  EXPECT_EQ(clean, kTimerCounterUnavailable);
}

// ---- generator register

TEST(SimulatedGenerator, RegisterStepsFromZeroToOne) { EXPECT_EQ(simulatedGeneratorStep(0), 1); }

TEST(SimulatedGenerator, TheTableAdvanceEqualsThirtyTwoSteps) {
  std::mt19937_64 random(20240611);
  std::vector<int64_t> states = {0, 1, -1, INT64_MIN, INT64_MAX, 0x80000057, 1718000000};
  for (int i = 0; i < 2000; ++i) states.push_back(static_cast<int64_t>(random()));
  for (int64_t s : states) {
    int64_t stepwise = s;
    for (int k = 0; k < 32; ++k) stepwise = simulatedGeneratorStep(stepwise);
    ASSERT_EQ(simulatedGeneratorAdvance(s), stepwise) << s;
  }
}

// ---- generator

using SimulatedStream = TestClock;

TEST_F(SimulatedStream, ValuesLieOnTheResolutionGrid) {
  for (double digits : {6.5, 5.5}) {
    install({}, 1000 * kMillisecond);  // a second per reading: every point due
    tSimulStreamGenerator generator(10, 1, nullptr, nullptr, 10.0, digits, 0.001);
    tStatus2 status;
    generator.reset(status);
    generator.restart(status);
    double values[10] = {};
    ASSERT_EQ(generator.read(values, 10, 1000, status), 10u);
    EXPECT_EQ(status.code, 0);
    const double step = 10.0 / std::pow(10.0, digits);
    for (double v : values) {
      const double k = (v - 5.0) / step;
      EXPECT_NEAR(k, std::round(k), 1e-6);
      EXPECT_GE(std::round(k), 0.0);
      EXPECT_LE(std::round(k), 9.0);
    }
  }
}

TEST_F(SimulatedStream, TemperatureFunctionsGiveFixedValues) {
  install({}, 1000 * kMillisecond);
  for (auto [function, expected] :
       {std::pair{kFunctionTemperature, 25.0}, std::pair{kFunctionDeviceTemperature, 0.0}}) {
    tSimulStreamGenerator generator(3, function, nullptr, nullptr, 10.0, 5.5, 0.001);
    tStatus2 status;
    double values[3] = {-1, -1, -1};
    EXPECT_EQ(generator.read(values, 3, 100, status), 3u);
    for (double v : values) EXPECT_EQ(v, expected);
  }
}

TEST_F(SimulatedStream, AFiniteAcquisitionFetchedTooFarZeroFillsAfterTheBudget) {
  tSimulStreamGenerator generator(10, 1, nullptr, nullptr, 10.0, 5.5, 0.001);
  tStatus2 status;
  generator.restart(status);
  double values[15];
  for (double& v : values) v = -1.0;
  const uint64_t before = nowMilliseconds();
  EXPECT_EQ(generator.read(values, 15, 40, status), 10u);
  EXPECT_GE(nowMilliseconds() - before, 40u) << "the whole budget was waited";
  for (int i = 10; i < 15; ++i) EXPECT_EQ(values[i], 0.0);
  EXPECT_NE(values[9], 0.0);
  EXPECT_EQ(status.code, kMaxTimeExceeded);
}

TEST_F(SimulatedStream, PointsArriveAtThePeriod) {
  tSimulStreamGenerator generator(0, 1, nullptr, nullptr, 10.0, 5.5, 0.010);  // continuous, 10 ms
  tStatus2 status;
  generator.restart(status);  // start at 1 ms
  uint32_t available = 99;
  generator.getAcqStatus(nullptr, &available, status);
  EXPECT_EQ(available, 0u);
  double values[5];
  EXPECT_EQ(generator.read(values, 5, 1000, status), 5u);
  EXPECT_EQ(status.code, 0) << "a continuous acquisition waits for its points";
  EXPECT_GE(nowMilliseconds(), 51u);
  EXPECT_EQ(generator.delivered(), 5u);
}

// A read waits for points not yet due by sleeping on the platform clock,
// not by polling it: a handful of clock readings, one pause of the time left,
// and the clock ends where the points are due (as a poll of every
// millisecond would have left it).
TEST_F(SimulatedStream, AReadSleepsUntilItsPointsAreDue) {
  struct tCase {
    uint32_t total;  // 0: continuous
    uint32_t count;
    uint32_t timeout;
    uint64_t sleptMilliseconds;
    uint64_t endMilliseconds;
  };
  const tCase cases[] = {
      // Start at 1 ms; at 2 ms the first point is 9 ms away: 49 ms more for
      // five points, plus the deadline's step.
      {0, 5, 1000, 49, 53},
      // Past the end of a finite acquisition the whole budget is waited.
      {3, 5, 40, 40, 44},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " points, read " << c.count);
    install();
    tSimulStreamGenerator generator(c.total, 1, nullptr, nullptr, 10.0, 5.5, 0.010);
    tStatus2 status;
    generator.restart(status);
    double values[5];
    generator.read(values, c.count, c.timeout, status);
    EXPECT_EQ(status.code, c.total == 0 ? 0 : kMaxTimeExceeded);
    const std::vector<qxpalu_test::tSleep> sleeps = qxpalu_test::sleeps();
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0].nanoseconds, c.sleptMilliseconds * kMillisecond);
    EXPECT_LE(qxpalu_test::testClockReadings(), 4u) << "no polling";
    int32_t clock = 0;
    EXPECT_EQ(tDeadlineTimer().readTimebaseTime(kTimerUnitMilliseconds, clock), c.endMilliseconds + 1);
  }
}

TEST_F(SimulatedStream, ABudgetTooShortDeliversWhatItProduces) {
  tSimulStreamGenerator generator(0, 1, nullptr, nullptr, 10.0, 5.5, 0.010);
  tStatus2 status;
  generator.restart(status);
  double values[10];
  for (double& v : values) v = -1.0;
  // 10 points need about 100 ms; 35 ms produce three.
  EXPECT_EQ(generator.read(values, 10, 35, status), 3u);
  EXPECT_EQ(status.code, kMaxTimeExceeded);
  EXPECT_EQ(values[3], 0.0);
  EXPECT_EQ(values[9], 0.0);
}

TEST_F(SimulatedStream, APeriodThatIsNoPositiveNumberMakesEveryPointDue) {
  for (double period : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    install();
    tSimulStreamGenerator generator(1000, 1, nullptr, nullptr, 10.0, 5.5, period);
    tStatus2 status;
    generator.restart(status);
    uint32_t available = 0;
    generator.getAcqStatus(nullptr, &available, status);
    EXPECT_EQ(available, 1000u) << period;
    std::vector<double> values(1000);
    EXPECT_EQ(generator.read(values.data(), 1000, 50, status), 1000u) << period;
    EXPECT_EQ(status.code, 0) << period;
    EXPECT_LT(qxpalu_test::testClockReadings(), 10u) << "no waiting";
  }
}

// The simulated sequence is fixed by its start second: two seconds of points
// at 1 ms come out bit for bit as the generator has always made them,
// whatever sizes fetch them. Each row's figures are a hash of the values' bit
// patterns and the register after the last value.
TEST_F(SimulatedStream, AStartSecondGivesTheSameSequenceForEveryFetchSize) {
  constexpr uint32_t kPoints = 2000;
  struct tGolden {
    int64_t startSecond;
    int32_t function;
    double digits;
    uint64_t hash;
    int64_t state;
  };
  const tGolden golden[] = {
      {0, 1, 5.5, 0x0FBE596ECA9D1288u, 2173822170},  // the register after reset
      {1718000000, 1, 6.5, 0x7B7FFC65296E190Eu, 3145243564},
      {1718000001, 1, 5.5, 0xAEB5B3BDC07023B4u, 2049019162},
      {4102444800, 1, 5.5, 0xCDD7B1A9876E7872u, 1330832535},      // 2100: bit 31 set
      {int64_t{1} << 40, 1, 5.5, 0x6CD03C05017CF3E9u, 3721827679},  // beyond 32 bits
      {-1718000000, 1, 5.5, 0xDE88144550FC5B6Cu, -1938480404},    // a clock before 1970
      {1718000000, 108, 5.5, 0x6BA71E179F8BD825u, 3145243564},    // fixed values, the register runs
  };
  const std::vector<std::vector<uint32_t>> patterns = {{kPoints}, {1, 2, 3, 5, 8, 13}, {7}, {999, 1001}, {64, 1}};
  for (const tGolden& g : golden) {
    for (const std::vector<uint32_t>& pattern : patterns) {
      SCOPED_TRACE(testing::Message() << g.startSecond << " function " << g.function << " fetches of "
                                      << testing::PrintToString(pattern));
      install();
      tSimulStreamGenerator generator(kPoints, g.function, nullptr, nullptr, 10.0, g.digits, 0.001);
      tStatus2 status;
      generator.reset(status);
      generator.restartAt(g.startSecond, status);
      std::vector<double> values(kPoints, -1.0);
      uint32_t at = 0;
      for (size_t i = 0; at < kPoints; ++i) {
        const uint32_t n = std::min(pattern[i % pattern.size()], kPoints - at);
        ASSERT_EQ(generator.read(values.data() + at, n, 100000, status), n) << at;
        ASSERT_EQ(status.code, 0) << at;
        at += n;
      }
      uint64_t hash = 14695981039346656037u;  // FNV-1a over the bytes of the values
      for (double v : values) {
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int b = 0; b < 64; b += 8) hash = (hash ^ ((bits >> b) & 0xFF)) * 1099511628211u;
      }
      EXPECT_EQ(hash, g.hash);
      EXPECT_EQ(generator.generatorState(), g.state);
    }
  }
}

TEST_F(SimulatedStream, ResetStartsOverAndIDsReachTheKeptReaders) {
  install({}, 1000 * kMillisecond);
  auto log = std::make_shared<qxtest::tWordReaderLog>();
  {
    tSimulStreamGenerator generator(4, 1, new qxtest::tScriptedWordReader(log), new tFloat32WordFilter, 10.0, 5.5,
                                    0.001);
    tStatus2 status;
    generator.restart(status);
    EXPECT_NE(generator.generatorState(), 0);
    double values[4];
    EXPECT_EQ(generator.read(values, 4, 10, status), 4u);
    generator.reset(status);
    EXPECT_EQ(generator.delivered(), 0u);
    EXPECT_EQ(generator.generatorState(), 0);
    generator.setDataPrimitiveID(5, status);
    EXPECT_TRUE(log->requests.empty()) << "the kept readers are never read";
  }
  EXPECT_EQ(log->dataID, 5u);
  EXPECT_TRUE(log->destroyed);
}

// A read past the end of a finite acquisition waits out its whole budget on
// the platform's clock: a host's signal timer that interrupts the wait every
// millisecond neither ends it early nor keeps it from ending at the budget.
TEST(SimulatedStreamUnderSignals, AReadEndsWhenItsBudgetRunsOut) {
  using std::chrono::milliseconds;
  constexpr uint32_t kBudgetMs = 300;
  tSimulStreamGenerator generator(3, 1, nullptr, nullptr, 10.0, 5.5, 0.010);
  tStatus2 status;
  generator.restart(status);
  double values[5];
  std::chrono::steady_clock::duration took{};
  {
    qxtest::tSignalStorm storm(std::chrono::microseconds(1000), std::chrono::microseconds(2000), milliseconds(5000));
    ASSERT_TRUE(storm.armed());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(generator.read(values, 5, kBudgetMs, status), 3u);
    took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(storm.handled(), 0u);
  }
  EXPECT_EQ(status.code, kMaxTimeExceeded);
  EXPECT_GE(took, milliseconds(kBudgetMs));
  // Generous, for a loaded machine.
  EXPECT_LT(took, milliseconds(kBudgetMs + 4000)) << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
}

}  // namespace
