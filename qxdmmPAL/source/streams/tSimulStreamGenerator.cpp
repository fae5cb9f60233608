#include "streams/tSimulStreamGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "streams/streamSupport.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/streams/tSimulStreamGenerator"};
constexpr int32_t kLineShortRead = 150;

// One step is affine over GF(2): step(x) = L(x) ^ step(0) with L linear (the
// arithmetic shift copies bit 63, the tap mask depends on bit 0). So 32 steps
// are L^32(x) ^ step^32(0), and L^32 is applied a byte at a time from tables.
constexpr uint64_t linearStep(uint64_t x) noexcept {
  return static_cast<uint64_t>(simulatedGeneratorStep(static_cast<int64_t>(x))) ^
         static_cast<uint64_t>(simulatedGeneratorStep(0));
}

constexpr uint64_t linearAdvance(uint64_t x) noexcept {
  for (int i = 0; i < 32; ++i) x = linearStep(x);
  return x;
}

constexpr int64_t kAdvanceConstant = [] {
  int64_t s = 0;
  for (int i = 0; i < 32; ++i) s = simulatedGeneratorStep(s);
  return s;
}();

using tAdvanceTables = std::array<std::array<uint64_t, 256>, 8>;

constexpr tAdvanceTables makeAdvanceTables() {
  std::array<uint64_t, 64> images{};
  for (int bit = 0; bit < 64; ++bit) images[bit] = linearAdvance(uint64_t{1} << bit);
  tAdvanceTables tables{};
  for (int b = 0; b < 8; ++b) {
    for (int v = 0; v < 256; ++v) {
      uint64_t image = 0;
      for (int k = 0; k < 8; ++k) {
        if ((v >> k) & 1) image ^= images[8 * b + k];
      }
      tables[b][v] = image;
    }
  }
  return tables;
}

constexpr tAdvanceTables kAdvanceTables = makeAdvanceTables();

}  // namespace

int64_t simulatedGeneratorAdvance(int64_t state) noexcept {
  const auto x = static_cast<uint64_t>(state);
  uint64_t y = 0;
  for (int b = 0; b < 8; ++b) y ^= kAdvanceTables[b][(x >> (8 * b)) & 0xFF];
  return static_cast<int64_t>(y ^ static_cast<uint64_t>(kAdvanceConstant));
}

tSimulStreamGenerator::tSimulStreamGenerator(uint32_t totalPoints, int32_t function, iStreamWordReader* upstream,
                                             iStreamFilter* filter, double range, double resolutionDigits,
                                             double pointPeriodSeconds) noexcept
    : tUpstreamOwner(upstream),
      _totalPoints(totalPoints),
      _function(function),
      _range(range),
      _resolutionDigits(resolutionDigits),
      _pointPeriod(pointPeriodSeconds),
      _filter(filter),
      _continuous(totalPoints == 0) {}

tSimulStreamGenerator::~tSimulStreamGenerator() { delete _filter; }

void tSimulStreamGenerator::reset(nQXMDBG100::tStatus2&) {
  _delivered = 0;
  _startMilliseconds = 0;
  _state = 0;
  _millisecondsToNext = 0;
}

void tSimulStreamGenerator::restart(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  int32_t read = 0;
  const uint64_t now = _timer.readTimebaseTime(kTimerUnitMilliseconds, read);
  _startMilliseconds = read < 0 ? 0 : now;
  _state = static_cast<int64_t>(std::time(nullptr));
}

uint64_t tSimulStreamGenerator::pointsDue() noexcept {
  const double period = 1000.0 * _pointPeriod;
  uint64_t produced = UINT64_MAX;
  _millisecondsToNext = 0;
  // A period that is not a positive number makes every point due.
  if (period > 0.0 && std::isfinite(period)) {
    int32_t read = 0;
    const uint64_t now = _timer.readTimebaseTime(kTimerUnitMilliseconds, read);
    const uint64_t elapsed = read < 0 || now < _startMilliseconds ? 0 : now - _startMilliseconds;
    const double whole = std::floor(static_cast<double>(elapsed) / period);
    if (whole < 1.8e19) {
      produced = static_cast<uint64_t>(whole);
      _millisecondsToNext = static_cast<int64_t>((whole + 1.0) * period - static_cast<double>(elapsed));
    }
  }
  uint64_t due = produced > _delivered ? produced - _delivered : 0;
  if (!_continuous) {
    const uint64_t left = _totalPoints > _delivered ? _totalPoints - _delivered : 0;
    if (due > left) due = left;
  }
  return due;
}

void tSimulStreamGenerator::getAcqStatus(int16_t*, uint32_t* available, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const uint64_t due = pointsDue();
  if (available != nullptr) *available = due > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(due);
}

void tSimulStreamGenerator::busyWait(uint64_t milliseconds) noexcept {
  int32_t status = 0;
  _timer.start(milliseconds, kTimerUnitMilliseconds, true, &status);
  while (!_timer.expired(&status)) {
  }
}

uint32_t tSimulStreamGenerator::read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  const uint64_t available = pointsDue();
  uint64_t want = count;
  bool isShort = false;
  if (!_continuous && uint64_t{count} + _delivered > _totalPoints) {
    want = _totalPoints > _delivered ? _totalPoints - _delivered : 0;
    isShort = true;
  }
  if (want > available) {
    const double period = 1000.0 * _pointPeriod;
    const double wait =
        static_cast<double>(want - available) * period - (period - static_cast<double>(_millisecondsToNext));
    uint64_t waitMilliseconds = wait > 0.0 ? static_cast<uint64_t>(std::min(wait, 1.8e19)) : 0;
    if (wait > timeout) {
      // Only what the budget can produce arrives: the points due now and those
      // the budget adds.
      isShort = true;
      waitMilliseconds = timeout;
      const uint64_t more = static_cast<uint64_t>(std::min(std::floor(timeout / period), 1.8e19));
      if (want > available + more) want = available + more;
    } else if (isShort) {
      waitMilliseconds = timeout;
    }
    busyWait(waitMilliseconds);
  } else if (isShort) {
    busyWait(timeout);
  }

  const double step = _range / std::pow(10.0, _resolutionDigits);
  const double base = 0.5 * _range;
  for (uint64_t i = 0; i < want; ++i) {
    _state = simulatedGeneratorAdvance(_state);
    if (_function == kFunctionTemperature) {
      values[i] = 25.0;
    } else if (_function == kFunctionDeviceTemperature) {
      values[i] = 0.0;
    } else {
      values[i] = base + static_cast<double>(_state % 10) * step;
    }
  }
  _delivered += want;
  if (isShort) {
    for (uint64_t i = want; i < count; ++i) values[i] = 0.0;
    if (status.isNotFatal()) setCode(status, kMaxTimeExceeded, kLineShortRead);
  }
  return static_cast<uint32_t>(want);
}

}  // namespace nQXDMM220
