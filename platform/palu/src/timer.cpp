/*
 * Gives the platform layer its clock, sleep, yield and stopwatch, served by the system's monotonic
 * clock or by a test clock that stands in for it. A single locked state says whether a test clock
 * is installed; readings, sleeps and yields look there first and turn to the system, with the lock
 * dropped, when it is not. The stopwatch builds on the precise counter, and so does the efficient
 * one, so both follow the test clock too. Errors travel through the caller's status: once it is
 * negative, the counters and the stopwatch do nothing more.
 */
#include "qxpalu/timer.h"

#include <sched.h>
#include <time.h>

#include <mutex>

#include "qxneutral/monotonicSleep.h"
#include "qxpalu/fork.h"
#include "qxpalu/standin.h"
#include "qxpalu/testing.h"

namespace {

struct tClockState {
  tPalForkMutex mutex{"test clock"};
  bool installed = false;
  uint64_t now = 0;
  uint64_t step = 0;
  qxpalu_standin::tVector<uint64_t> readings;
  size_t nextReading = 0;
  uint64_t readCount = 0;
  // Counts from 1, and 0 turns failing off: with 3, two readings succeed and the third and later
  // ones fail.
  uint64_t failFrom = 0;
  int32_t failCode = 0;
  qxpalu_standin::tVector<qxpalu_test::tSleep> sleeps;
  uint64_t yields = 0;
};

tClockState& clockState() {
  static tClockState* s = qxpalu_standin::createImmortal<tClockState>();
  return *s;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (clockState(), true);

// The first failure stays, and a failure displaces a positive code: status 5 with code -3 becomes
// -3, while -3 with code -7 stays -3.
void takeCode(int32_t& status, int32_t code) noexcept {
  if (code != 0 && (status == 0 || (code < 0 && status > 0))) status = code;
}

bool readPlatformClock(uint64_t& nanoseconds) noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return false;
  nanoseconds = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
  return true;
}

constexpr uint64_t kNanosecondsPer[] = {1, 1000, 1000000, 1000000000};

// An unknown unit counts as nanoseconds; the unsigned cast lets one comparison catch negative
// values as well.
uint64_t nanosecondsPer(tTimerTimeUnit unit) noexcept {
  auto index = static_cast<uint32_t>(unit);
  return index < 4 ? kNanosecondsPer[index] : 1;
}

}  // namespace

// Rounds down when going to a coarser unit (1999 ns is 1 us) and stops at UINT64_MAX instead of
// wrapping when going to a finer one.
uint64_t tTimerUtility::convert(uint64_t value, tTimerTimeUnit from, tTimerTimeUnit to) noexcept {
  uint64_t fromScale = nanosecondsPer(from);
  uint64_t toScale = nanosecondsPer(to);
  if (fromScale >= toScale) {
    uint64_t factor = fromScale / toScale;
    return value > UINT64_MAX / factor ? UINT64_MAX : value * factor;
  }
  return value / (toScale / fromScale);
}

void tThreadUtility::sleep(uint64_t duration, tTimerTimeUnit unit) noexcept {
  uint64_t nanoseconds = tTimerUtility::convert(duration, unit, kTimerUnitNanoseconds);
  {
    tClockState& s = clockState();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    if (s.installed) {
      qxpalu_standin::ranShort([&] {
        s.sleeps.push_back(qxpalu_test::tSleep{qxpalu_standin::nextEventSequence(), nanoseconds});
      });
      // Moves the clock even when the record above was lost, without blocking the caller.
      s.now += nanoseconds;
      return;
    }
  }
  qxneutral::sleepFor(nanoseconds);
}

void tThreadUtility::yield() noexcept {
  {
    tClockState& s = clockState();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    if (s.installed) {
      ++s.yields;
      return;
    }
  }
  sched_yield();
}

uint64_t tTimerTimebasePrecise::getCounter(int32_t& status) const noexcept {
  if (status < 0) return 0;
  {
    tClockState& s = clockState();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    if (s.installed) {
      // Counted before the failure test, so failing readings count too, though they use up no
      // scripted reading and no step.
      ++s.readCount;
      if (s.failFrom != 0 && s.readCount >= s.failFrom) {
        takeCode(status, s.failCode);
        return 0;
      }
      // Scripted readings come first and may go backwards; afterwards each call adds the step.
      // Readings {500} with step 10 give 500, 510, 520.
      s.now = s.nextReading < s.readings.size() ? s.readings[s.nextReading++] : s.now + s.step;
      return s.now;
    }
  }
  uint64_t now = 0;
  if (!readPlatformClock(now)) takeCode(status, kTimerCounterUnavailable);
  return now;
}

uint64_t tTimerTimebaseEfficient::getCounter(int32_t& status) const noexcept {
  if (status < 0) return 0;
  uint64_t nanoseconds = tTimerTimebasePrecise().getCounter(status);
  if (status < 0) return 0;
  return tTimerUtility::convert(nanoseconds, tTimerTimebasePrecise::kTickUnit, kTickUnit);
}

// Keeps the ticks of earlier runs, so starting again after a stop adds to the total.
void tTimerStopwatch::start(int32_t& status) noexcept {
  if (status < 0) return;
  if (_running) return takeCode(status, kTimerAlreadyRunning);
  uint64_t now = _timebase.getCounter(status);
  if (status < 0) return;
  _startTicks = now;
  _running = true;
}

uint64_t tTimerStopwatch::currentRun(int32_t& status) const noexcept {
  uint64_t now = _timebase.getCounter(status);
  if (status < 0) return 0;
  // The unsigned difference below would wrap to a huge value.
  if (now < _startTicks) {
    takeCode(status, kTimerCounterWentBack);
    return 0;
  }
  return now - _startTicks;
}

void tTimerStopwatch::stop(int32_t& status) noexcept {
  if (status < 0 || !_running) return;
  uint64_t run = currentRun(status);
  // A failed reading leaves the watch running and its total unchanged, so stop can be tried again.
  if (status < 0) return;
  _elapsedTicks += run;
  _running = false;
}

// Includes a run still under way without ending it. Converting only the sum loses less: two runs
// of 600 ns give 1 us, not 0.
uint64_t tTimerStopwatch::getElapsedTime(tTimerTimeUnit unit, int32_t& status) const noexcept {
  if (status < 0) return 0;
  uint64_t ticks = _elapsedTicks;
  if (_running) ticks += currentRun(status);
  if (status < 0) return 0;
  return tTimerUtility::convert(ticks, tTimerTimebasePrecise::kTickUnit, unit);
}

namespace qxpalu_standin {

// Peeks at the test clock: unlike getCounter, it neither advances the clock nor counts as a
// reading.
uint64_t clockNow() noexcept {
  {
    tClockState& s = clockState();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    if (s.installed) return s.now;
  }
  uint64_t now = 0;
  readPlatformClock(now);
  return now;
}

}  // namespace qxpalu_standin

namespace qxpalu_test {

void installTestClock(const tTestClock& clock) {
  tClockState& s = clockState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.installed = true;
  s.now = clock.startNanoseconds;
  s.step = clock.stepNanoseconds;
  s.readings.assign(clock.readings.begin(), clock.readings.end());
  s.nextReading = 0;
  s.readCount = 0;
  s.failFrom = clock.failFromReading;
  s.failCode = clock.failCode;
  s.sleeps.clear();
  s.yields = 0;
}

// Recorded sleeps go with the clock, so fetch them before this call; the reading and yield counts
// stay until the next installation.
void removeTestClock() {
  tClockState& s = clockState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.installed = false;
  s.readings.clear();
  s.sleeps.clear();
}

bool testClockInstalled() {
  tClockState& s = clockState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return s.installed;
}

uint64_t testClockReadings() {
  tClockState& s = clockState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return s.readCount;
}

std::vector<tSleep> sleeps() {
  tClockState& s = clockState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return std::vector<tSleep>(s.sleeps.begin(), s.sleeps.end());
}

uint64_t yields() {
  tClockState& s = clockState();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return s.yields;
}

}  // namespace qxpalu_test
