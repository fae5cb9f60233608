/*
 * Checks unit conversion, the two timebases, the stopwatch built on a timebase, and the pauses of
 * tThreadUtility. Most tests install a test clock that hands out scripted or evenly stepped
 * readings, so elapsed times are exact and the number of readings can be checked. Under that clock
 * a sleep moves the time on and is recorded instead of waiting. The last two tests use the
 * platform's real clock, and the fixture removes the test clock after each test so that none
 * inherits it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "qxpalu/standin.h"
#include "qxpalu/testing.h"
#include "qxpalu/timer.h"
#include "signalStorm.h"

namespace {

constexpr uint64_t kMs = 1000000;

// The clock moves on by the step before it answers: from 0 with a step of 10 ms the first reading
// is 10 ms, the second 20 ms.
qxpalu_test::tTestClock steppingClock(uint64_t start, uint64_t step) {
  qxpalu_test::tTestClock clock;
  clock.startNanoseconds = start;
  clock.stepNanoseconds = step;
  return clock;
}

class Timer : public ::testing::Test {
 protected:
  void TearDown() override { qxpalu_test::removeTestClock(); }
};

TEST_F(Timer, ConvertKeepsWholeUnitsAndSaturates) {
  struct tCase {
    uint64_t value;
    tTimerTimeUnit from;
    tTimerTimeUnit to;
    uint64_t result;
  };
  // Conversion to a coarser unit rounds down, so 499999999 ns are 499 ms. Half of the 64-bit range
  // in seconds does not fit when expressed in nanoseconds and gives the largest value instead of
  // wrapping.
  const tCase cases[] = {
      {499999999, kTimerUnitNanoseconds, kTimerUnitMilliseconds, 499},
      {500000000, kTimerUnitNanoseconds, kTimerUnitMilliseconds, 500},
      {5, kTimerUnitMilliseconds, kTimerUnitNanoseconds, 5 * kMs},
      {3, kTimerUnitSeconds, kTimerUnitMicroseconds, 3000000},
      {UINT64_MAX / 2, kTimerUnitSeconds, kTimerUnitNanoseconds, UINT64_MAX},
      {7, kTimerUnitMilliseconds, kTimerUnitMilliseconds, 7},
  };
  for (const tCase& c : cases) EXPECT_EQ(tTimerUtility::convert(c.value, c.from, c.to), c.result);
}

TEST_F(Timer, TheEfficientTimebaseCountsWholeMillisecondsOfThePreciseCounter) {
  qxpalu_test::tTestClock clock;
  clock.readings = {1999999, 2000000, 7500000};
  // The three scripted readings succeed and the fourth call fails. The fifth call finds the error
  // in the status and reads nothing, so the count of readings stays at 4.
  clock.failFromReading = 4;
  qxpalu_test::installTestClock(clock);
  tTimerTimebaseEfficient timebase;
  EXPECT_EQ(tTimerTimebaseEfficient::kTickUnit, kTimerUnitMilliseconds);
  EXPECT_EQ(timebase.getResolution(), 1u);
  int32_t status = 0;
  EXPECT_EQ(timebase.getCounter(status), 1u);
  EXPECT_EQ(timebase.getCounter(status), 2u);
  EXPECT_EQ(timebase.getCounter(status), 7u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(timebase.getCounter(status), 0u);
  EXPECT_EQ(status, kTimerCounterUnavailable);
  EXPECT_EQ(timebase.getCounter(status), 0u) << "nothing is read on an error status";
  EXPECT_EQ(qxpalu_test::testClockReadings(), 4u);
}

TEST_F(Timer, TheStopwatchAccumulatesRunsOnTheTestClock) {
  // The readings are 10 ms at the start, 20 for the elapsed time, 30 at the stop, 40 and 50 for
  // the second run: 20 + 10 = 30 ms in five readings. A refused start, a second stop and asking a
  // stopped watch take no reading, or these sums would shift.
  qxpalu_test::installTestClock(steppingClock(0, 10 * kMs));
  tTimerTimebasePrecise timebase;
  tTimerStopwatch watch(timebase);
  int32_t status = 0;
  EXPECT_EQ(watch.getElapsedTime(kTimerUnitMilliseconds, status), 0u);
  watch.start(status);  // 10 ms
  EXPECT_EQ(watch.getElapsedTime(kTimerUnitMilliseconds, status), 10u);
  watch.start(status);
  EXPECT_EQ(status, kTimerAlreadyRunning);
  status = 0;
  watch.stop(status);   // 30 ms: a run of 20
  watch.stop(status);   // stopped: no reading
  watch.start(status);  // 40 ms
  watch.stop(status);   // 50 ms
  EXPECT_EQ(status, 0);
  EXPECT_EQ(watch.getElapsedTime(kTimerUnitMilliseconds, status), 30u);
  EXPECT_EQ(qxpalu_test::testClockReadings(), 5u);
}

TEST_F(Timer, ACounterBeforeTheStartWarnsAndAFailingCounterFails) {
  qxpalu_test::tTestClock clock = steppingClock(0, kMs);
  // After the two scripted readings the clock steps on from the last one, so the third is 91 ms,
  // still before the start at 100 ms. Elapsed time is then 0 with a warning rather than a huge
  // unsigned difference.
  clock.readings = {100 * kMs, 90 * kMs};
  clock.failFromReading = 4;
  clock.failCode = -7;
  qxpalu_test::installTestClock(clock);
  tTimerTimebasePrecise timebase;
  tTimerStopwatch watch(timebase);
  int32_t status = 0;
  watch.start(status);                                                  // 100 ms
  EXPECT_EQ(watch.getElapsedTime(kTimerUnitMilliseconds, status), 0u);  // 90 ms
  EXPECT_EQ(status, kTimerCounterWentBack);
  status = 0;
  EXPECT_EQ(watch.getElapsedTime(kTimerUnitMilliseconds, status), 0u);  // 91 ms
  EXPECT_EQ(status, kTimerCounterWentBack);
  status = 0;
  EXPECT_EQ(watch.getElapsedTime(kTimerUnitMilliseconds, status), 0u);  // fails
  EXPECT_EQ(status, -7);
  // An error status reads nothing.
  watch.stop(status);
  // The stop was skipped because the status still held -7, so the watch goes on running.
  EXPECT_TRUE(watch.isRunning());
  EXPECT_EQ(qxpalu_test::testClockReadings(), 4u);
}

TEST_F(Timer, UnderTheTestClockPausesAreRecordedAndMoveTheClock) {
  // With a step of 0, readings do not move the clock and the sleeps alone do: 5 ns at the start
  // plus 5 ms and 1000 ms. The yield is counted but adds no time.
  qxpalu_test::installTestClock(steppingClock(5, 0));
  uint64_t before = qxpalu_standin::nextEventSequence();
  tThreadUtility::sleep(5, kTimerUnitMilliseconds);
  tThreadUtility::yield();
  tThreadUtility::sleep(1, kTimerUnitSeconds);
  auto sleeps = qxpalu_test::sleeps();
  ASSERT_EQ(sleeps.size(), 2u);
  EXPECT_GT(sleeps[0].sequence, before);
  EXPECT_LT(sleeps[0].sequence, sleeps[1].sequence);
  EXPECT_EQ(sleeps[0].nanoseconds, 5 * kMs);
  EXPECT_EQ(sleeps[1].nanoseconds, 1000 * kMs);
  EXPECT_EQ(qxpalu_test::yields(), 1u);
  EXPECT_EQ(qxpalu_standin::clockNow(), 5 + 1005 * kMs);
}

// The platform's own clock and pauses, with a loose bound.
TEST_F(Timer, WithoutTheTestClockTheCounterRunsAndSleepsWait) {
  tTimerTimebasePrecise timebase;
  int32_t status = 0;
  // Read before the pause begins, so that the counter's difference covers the whole of it.
  uint64_t first = timebase.getCounter(status);
  auto start = std::chrono::steady_clock::now();
  tThreadUtility::sleep(2, kTimerUnitMilliseconds);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
  EXPECT_GE(timebase.getCounter(status) - first, 2 * kMs);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(qxpalu_test::sleeps().empty());
}

// A host's signal timer interrupts the pause every millisecond: it still ends
// at its deadline, not later by what each restart would add (the storm's
// slack, so a pause restarted with the time left would never shrink).
TEST_F(Timer, APauseInterruptedByFrequentSignalsEndsAtItsDeadline) {
  using std::chrono::milliseconds;
  const milliseconds pause{200};
  std::chrono::steady_clock::duration took{};
  uint64_t signals = 0;
  {
    // The storm lives in a block of its own, so the signals have ended before the results are
    // checked; the number handled must be read while it still exists.
    qxtest::tSignalStorm storm(std::chrono::microseconds(1000), std::chrono::microseconds(2000), milliseconds(5000));
    ASSERT_TRUE(storm.armed());
    const auto start = std::chrono::steady_clock::now();
    tThreadUtility::sleep(pause.count(), kTimerUnitMilliseconds);
    took = std::chrono::steady_clock::now() - start;
    signals = storm.handled();
  }
  // Without at least one signal the pause was never disturbed, and the time limit below would
  // prove nothing.
  EXPECT_GT(signals, 0u);
  EXPECT_GE(took, pause);
  // Generous: a loaded machine still meets it; restarts with the time left
  // run on as long as the storm lasts and beyond.
  EXPECT_LT(took, pause + milliseconds(4000)) << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
}

}  // namespace
