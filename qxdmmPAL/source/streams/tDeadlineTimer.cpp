/*
 * Converts a requested duration into a deadline counted in timebase units and tells whether it has
 * passed or how much is left. start() arms the timer; expired(), sleepUntilExpired() and
 * remaining() then compare that deadline with one fresh reading of the time since the start stamp.
 * The stored deadline is a length measured from the start stamp, not an absolute counter value.
 * When the counter cannot be read the timer counts as expired, so a polling loop ends instead of
 * hanging.
 */
#include "streams/tDeadlineTimer.h"

#include "streams/streamTimebase.h"

namespace nQXDMM220 {

void tDeadlineTimer::start(uint64_t duration, tTimerTimeUnit unit, bool rememberStart, int32_t* status) noexcept {
  int32_t local = 0;
  int32_t& st = status != nullptr ? *status : local;
  if (st < 0) return;
  // Disarmed until the last line, so an early return on a counter failure leaves a timer that
  // reads as expired.
  _valid = false;
  _unit = tStreamTimebase::kUnit;
  const uint64_t converted = tTimerUtility::convert(duration, unit, _unit);
  const uint64_t step = tStreamTimebase::resolution();
  // Saturates instead of wrapping: with a step of 1, a converted duration of UINT64_MAX would wrap
  // to 0 and expire at once.
  _deadline = converted > UINT64_MAX - step ? UINT64_MAX : converted + step;
  if (rememberStart || !_started) {
    int32_t read = 0;
    const uint64_t now = tStreamTimebase::counter(read);
    if (read < 0) {
      st = read;
      return;
    }
    _start = now;
    _started = true;
  }
  _valid = true;
}

bool tDeadlineTimer::elapsedSinceStart(uint64_t& elapsed, int32_t& status) const noexcept {
  int32_t read = 0;
  const uint64_t now = tStreamTimebase::counter(read);
  if (read < 0) {
    status = read;
    return false;
  }
  // Without this branch the unsigned subtraction below would wrap to a huge elapsed time and end
  // the wait early.
  if (now < _start) {
    if (status == 0) status = kTimerCounterWentBack;
    elapsed = 0;
    return true;
  }
  elapsed = now - _start;
  return true;
}

bool tDeadlineTimer::expired(int32_t* status) noexcept {
  int32_t local = 0;
  int32_t& st = status != nullptr ? *status : local;
  if (st < 0 || !_valid) return true;
  uint64_t elapsed = 0;
  if (!elapsedSinceStart(elapsed, st)) return true;
  return elapsed >= _deadline;
}

void tDeadlineTimer::sleepUntilExpired(int32_t* status) noexcept {
  int32_t local = 0;
  int32_t& st = status != nullptr ? *status : local;
  if (st < 0 || !_valid) return;
  uint64_t elapsed = 0;
  if (!elapsedSinceStart(elapsed, st)) return;
  if (elapsed < _deadline) tThreadUtility::sleep(_deadline - elapsed, _unit);
}

uint64_t tDeadlineTimer::remaining(tTimerTimeUnit unit, int32_t* status) noexcept {
  int32_t local = 0;
  int32_t& st = status != nullptr ? *status : local;
  if (st < 0 || !_valid) return 0;
  uint64_t elapsed = 0;
  if (!elapsedSinceStart(elapsed, st) || elapsed >= _deadline) return 0;
  const uint64_t left = _deadline - elapsed;
  // With a millisecond timebase and 1500 left, a request in seconds converts to 1; back-converted
  // that is 1000, less than 1500, so 2 is returned.
  const uint64_t converted = tTimerUtility::convert(left, _unit, unit);
  // Whole units of a coarser unit would answer 0 before the deadline; a
  // finer unit saturates.
  if (converted != UINT64_MAX && tTimerUtility::convert(converted, unit, _unit) < left) return converted + 1;
  return converted;
}

uint64_t tDeadlineTimer::readTimebaseTime(tTimerTimeUnit unit, int32_t& status) const noexcept {
  if (status < 0) return 0;
  int32_t read = 0;
  const uint64_t now = tStreamTimebase::counter(read);
  if (read < 0) {
    status = read;
    return 0;
  }
  return tTimerUtility::convert(now, tStreamTimebase::kUnit, unit);
}

}  // namespace nQXDMM220
