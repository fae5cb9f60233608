#pragma once
// Sleeps and deadlines on the monotonic clock. A sleep runs to an absolute
// deadline: a signal that interrupts it restarts it towards the same
// deadline, so a signal neither lengthens nor shortens it. (A sleep restarted
// with the time left grows by the thread's timer slack and the handler's time
// at every signal, and under frequent signals never ends.)

#include <time.h>

#include <cerrno>
#include <cstdint>

namespace qxneutral {

// The monotonic clock `nanoseconds` from now; the farthest time there is
// when that lies beyond it.
inline timespec monotonicDeadline(uint64_t nanoseconds) noexcept {
  constexpr uint64_t kPerSecond = 1000000000u;
  constexpr uint64_t kLatestSecond = (uint64_t{1} << 62) - 1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t seconds = nanoseconds / kPerSecond;
  uint64_t fraction = static_cast<uint64_t>(now.tv_nsec) + nanoseconds % kPerSecond;
  if (fraction >= kPerSecond) {
    fraction -= kPerSecond;
    ++seconds;
  }
  const auto start = static_cast<uint64_t>(now.tv_sec);
  if (seconds > kLatestSecond - start) return timespec{static_cast<time_t>(kLatestSecond), 0};
  return timespec{static_cast<time_t>(start + seconds), static_cast<long>(fraction)};
}

// Returns once the monotonic clock has reached `deadline`.
inline void sleepUntil(const timespec& deadline) noexcept {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

inline void sleepFor(uint64_t nanoseconds) noexcept { sleepUntil(monotonicDeadline(nanoseconds)); }

}  // namespace qxneutral
