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

// A register with its upper 32 bits clear keeps them clear: the shift brings
// a clear bit in at the top and the taps reach bit 31 at most. Every start
// second from 1970 to 2106 (and the register after reset) runs there, so the
// values come from 32-bit tables: kJumpTables[j] advances a register j + 1
// values at once, which lets four values be made side by side instead of one
// after the other.
constexpr int kJumps = 4;
using tJumpTables = std::array<std::array<std::array<uint32_t, 256>, 4>, kJumps>;

constexpr tJumpTables makeJumpTables() {
  tJumpTables tables{};
  std::array<uint64_t, 32> images{};
  for (int bit = 0; bit < 32; ++bit) images[bit] = uint64_t{1} << bit;
  int64_t constant = 0;
  for (int j = 0; j < kJumps; ++j) {
    for (uint64_t& image : images) image = linearAdvance(image);
    constant = static_cast<int64_t>(linearAdvance(static_cast<uint64_t>(constant)) ^
                                    static_cast<uint64_t>(kAdvanceConstant));
    for (int b = 0; b < 4; ++b) {
      for (int v = 0; v < 256; ++v) {
        uint64_t image = 0;
        for (int k = 0; k < 8; ++k) {
          if ((v >> k) & 1) image ^= images[8 * b + k];
        }
        tables[j][b][v] = static_cast<uint32_t>(image);
      }
    }
    // The affine part rides on the lowest byte's table.
    for (uint32_t& entry : tables[j][0]) entry ^= static_cast<uint32_t>(constant);
  }
  return tables;
}

constexpr tJumpTables kJumpTables = makeJumpTables();

inline uint32_t jump(const std::array<std::array<uint32_t, 256>, 4>& t, uint32_t s) noexcept {
  return t[0][s & 0xFF] ^ t[1][(s >> 8) & 0xFF] ^ t[2][(s >> 16) & 0xFF] ^ t[3][s >> 24];
}

constexpr bool runsIn32Bits(int64_t state) noexcept { return (static_cast<uint64_t>(state) >> 32) == 0; }

// Advances a 32-bit register `count` values and hands each new state with its
// index to `emit`; returns the last state.
template <class tEmit>
uint32_t runRegister(uint32_t s, uint64_t count, tEmit&& emit) noexcept {
  uint64_t i = 0;
  for (; i + kJumps <= count; i += kJumps) {
    const uint32_t a = jump(kJumpTables[0], s);
    const uint32_t b = jump(kJumpTables[1], s);
    const uint32_t c = jump(kJumpTables[2], s);
    const uint32_t d = jump(kJumpTables[3], s);
    emit(i, a);
    emit(i + 1, b);
    emit(i + 2, c);
    emit(i + 3, d);
    s = d;
  }
  for (; i < count; ++i) {
    s = jump(kJumpTables[0], s);
    emit(i, s);
  }
  return s;
}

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
  restartAt(static_cast<int64_t>(std::time(nullptr)), status);
}

void tSimulStreamGenerator::restartAt(int64_t calendarSeconds, nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  int32_t read = 0;
  const uint64_t now = _timer.readTimebaseTime(kTimerUnitMilliseconds, read);
  _startMilliseconds = read < 0 ? 0 : now;
  _state = calendarSeconds;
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

void tSimulStreamGenerator::waitFor(uint64_t milliseconds) noexcept {
  int32_t status = 0;
  _timer.start(milliseconds, kTimerUnitMilliseconds, true, &status);
  _timer.sleepUntilExpired(&status);
}

void tSimulStreamGenerator::generate(double* values, uint64_t count) noexcept {
  const double step = _range / std::pow(10.0, _resolutionDigits);
  const double base = 0.5 * _range;
  const bool fixed = _function == kFunctionTemperature || _function == kFunctionDeviceTemperature;
  const double fixedValue = _function == kFunctionTemperature ? 25.0 : 0.0;
  uint64_t i = 0;
  // A register beyond 32 bits takes the 64-bit step until it runs in 32 bits
  // (one that is negative never does).
  for (; i < count && !runsIn32Bits(_state); ++i) {
    _state = simulatedGeneratorAdvance(_state);
    values[i] = fixed ? fixedValue : base + static_cast<double>(_state % 10) * step;
  }
  if (i == count) return;
  double* out = values + i;
  const uint64_t rest = count - i;
  uint32_t s = static_cast<uint32_t>(_state);
  if (fixed) {
    s = runRegister(s, rest, [&](uint64_t k, uint32_t) { out[k] = fixedValue; });
  } else {
    std::array<double, 10> grid{};
    for (uint32_t k = 0; k < grid.size(); ++k) grid[k] = base + static_cast<double>(k) * step;
    s = runRegister(s, rest, [&](uint64_t k, uint32_t state) { out[k] = grid[state % 10]; });
  }
  _state = s;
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
    waitFor(waitMilliseconds);
  } else if (isShort) {
    waitFor(timeout);
  }

  generate(values, want);
  _delivered += want;
  if (isShort) {
    for (uint64_t i = want; i < count; ++i) values[i] = 0.0;
    if (status.isNotFatal()) setCode(status, kMaxTimeExceeded, kLineShortRead);
  }
  return static_cast<uint32_t>(want);
}

}  // namespace nQXDMM220
