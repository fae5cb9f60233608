#pragma once
// A deadline over the platform timebase, for waits that poll it or sleep
// until it passes. The deadline is never shorter than the duration asked
// for: the duration is converted into the timebase's unit and one step of it
// is added.
//
// Statuses are the platform's int32 codes; a null status pointer stands for a
// local one. Every operation does nothing on an error status, and the timer
// counts as expired then.

#include <cstdint>

#include "qxpalu/timer.h"

namespace nQXDMM220 {

class tDeadlineTimer {
 public:
  // Arms the deadline `duration` units from the start stamp. With
  // `rememberStart` (or on the first start) the start stamp is taken now;
  // otherwise the previous start stays.
  void start(uint64_t duration, tTimerTimeUnit unit, bool rememberStart, int32_t* status) noexcept;
  // True once the time since the start reaches the deadline, when the timer
  // was never armed, or when the status holds an error. A counter that went
  // back behind the start counts as no time and records kTimerCounterWentBack
  // (a warning) in a clean status.
  bool expired(int32_t* status) noexcept;
  // Blocks until expired() would answer true, sleeping for the time left
  // instead of polling: the platform's sleep lasts at least what it is asked
  // on the timebase's clock, so one sleep reaches the deadline. Reads the
  // timebase once (a counter behind the start counts as no time, as above).
  void sleepUntilExpired(int32_t* status) noexcept;
  // The time from now to the deadline in `unit`, 0 exactly when expired()
  // would answer true: the deadline keeps its extra step, and a coarser unit
  // than the timebase's is rounded up. Reads the timebase once (a counter
  // behind the start counts as no time, as above).
  uint64_t remaining(tTimerTimeUnit unit, int32_t* status) noexcept;
  // The timebase's current time in `unit`.
  uint64_t readTimebaseTime(tTimerTimeUnit unit, int32_t& status) const noexcept;

 private:
  // The time since the start in the timebase's unit; false, with the
  // timebase's code in `status`, when it cannot be read.
  bool elapsedSinceStart(uint64_t& elapsed, int32_t& status) const noexcept;

  uint64_t _start = 0;
  bool _started = false;
  uint64_t _deadline = 0;
  tTimerTimeUnit _unit = kTimerUnitMilliseconds;
  bool _valid = false;
};

}  // namespace nQXDMM220
