#include "streams/tDeadlineTimer.h"

#include "streams/streamTimebase.h"

namespace nQXDMM220 {

void tDeadlineTimer::start(uint64_t duration, tTimerTimeUnit unit, bool rememberStart, int32_t* status) noexcept {
  int32_t local = 0;
  int32_t& st = status != nullptr ? *status : local;
  if (st < 0) return;
  _valid = false;
  _unit = tStreamTimebase::kUnit;
  const uint64_t converted = tTimerUtility::convert(duration, unit, _unit);
  const uint64_t step = tStreamTimebase::resolution();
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

bool tDeadlineTimer::expired(int32_t* status) noexcept {
  int32_t local = 0;
  int32_t& st = status != nullptr ? *status : local;
  if (st < 0 || !_valid) return true;
  int32_t read = 0;
  const uint64_t now = tStreamTimebase::counter(read);
  if (read < 0) {
    st = read;
    return true;
  }
  if (now < _start) {
    if (st == 0) st = kTimerCounterWentBack;
    return false;
  }
  return now - _start >= _deadline;
}

void tDeadlineTimer::sleepUntilExpired(int32_t* status) noexcept {
  int32_t local = 0;
  int32_t& st = status != nullptr ? *status : local;
  if (st < 0 || !_valid) return;
  int32_t read = 0;
  const uint64_t now = tStreamTimebase::counter(read);
  if (read < 0) {
    st = read;
    return;
  }
  uint64_t elapsed = now - _start;
  if (now < _start) {
    if (st == 0) st = kTimerCounterWentBack;
    elapsed = 0;
  }
  if (elapsed < _deadline) tThreadUtility::sleep(_deadline - elapsed, _unit);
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
