#pragma once
// Timers and pauses of the platform layer.
//
// tTimerTimebasePrecise reads the platform's precise monotonic counter, whose
// ticks are nanoseconds. tTimerTimebaseEfficient reads the same counter in
// whole milliseconds, for code that waits or budgets in milliseconds. tTimerStopwatch measures over it: it starts stopped
// with no elapsed time; start and stop read the counter, and the time of each
// run is added to the elapsed time when the run stops.
//
// Statuses are int32 codes (negative error, positive warning). A new code
// reaches a status that holds 0, or a warning when the code is an error.
// Every operation does nothing on an error status.
//
// Under the test clock of qxpalu/testing.h the counter and the pauses are
// the test's: nothing sleeps.

#include <cstdint>

#include "qxpalu/export.h"

// The stopwatch was started while it was running.
inline constexpr int32_t kTimerAlreadyRunning = -50006;
// The precise counter could not be read.
inline constexpr int32_t kTimerCounterUnavailable = -50008;
// A counter reading lay before the start of the run (a warning; the run then
// counts as no time).
inline constexpr int32_t kTimerCounterWentBack = 50202;

enum tTimerTimeUnit : int32_t {
  kTimerUnitNanoseconds = 0,
  kTimerUnitMicroseconds = 1,
  kTimerUnitMilliseconds = 2,
  kTimerUnitSeconds = 3,
};

class QXPALU_API tTimerUtility {
 public:
  // The value in another unit; conversions to a coarser unit keep whole
  // units only, and a result beyond 64 bits saturates.
  static uint64_t convert(uint64_t value, tTimerTimeUnit from, tTimerTimeUnit to) noexcept;
};

class QXPALU_API tThreadUtility {
 public:
  // Blocks the calling thread for at least the duration.
  static void sleep(uint64_t duration, tTimerTimeUnit unit) noexcept;
  // Lets other threads run.
  static void yield() noexcept;
};

class QXPALU_API tTimerTimebasePrecise {
 public:
  static constexpr tTimerTimeUnit kTickUnit = kTimerUnitNanoseconds;

  // The counter in ticks; 0 and kTimerCounterUnavailable (or the test
  // clock's failure) when it cannot be read.
  uint64_t getCounter(int32_t& status) const noexcept;
};

class QXPALU_API tTimerTimebaseEfficient {
 public:
  static constexpr tTimerTimeUnit kTickUnit = kTimerUnitMilliseconds;

  // The precise counter in whole milliseconds; 0 and the precise counter's
  // failure when it cannot be read.
  uint64_t getCounter(int32_t& status) const noexcept;
  // The smallest step the counter makes, in ticks.
  uint64_t getResolution() const noexcept { return 1; }
};

class QXPALU_API tTimerStopwatch {
 public:
  explicit tTimerStopwatch(const tTimerTimebasePrecise& timebase) noexcept : _timebase(timebase) {}

  // kTimerAlreadyRunning while running.
  void start(int32_t& status) noexcept;
  // Adds the run to the elapsed time; nothing when stopped.
  void stop(int32_t& status) noexcept;
  // Elapsed time in whole units, the current run included.
  uint64_t getElapsedTime(tTimerTimeUnit unit, int32_t& status) const noexcept;
  bool isRunning() const noexcept { return _running; }

 private:
  // Ticks of the current run up to now; kTimerCounterWentBack when the
  // counter lies before the start.
  uint64_t currentRun(int32_t& status) const noexcept;

  const tTimerTimebasePrecise& _timebase;
  bool _running = false;
  uint64_t _startTicks = 0;
  uint64_t _elapsedTicks = 0;
};
