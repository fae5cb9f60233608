#pragma once
// The head of a simulated session's pipeline: produces plausible values at the
// pace of the configured point period, without a device. The readers and
// filters built for the configuration are kept (and destroyed with it) but
// never read.
//
// Values: 25.0 for temperature (108), 0.0 for the device temperature (1050),
// otherwise half the range plus a multiple 0..9 of one resolution step, the
// multiple taken from a 32-bit linear feedback shift register advanced 32
// steps per value. A read waits for points that are not due yet by sleeping
// on the platform timebase until they are.

#include "streams/iStreamFilter.h"
#include "streams/iStreamReader.h"
#include "streams/iStreamWordReader.h"
#include "streams/tDeadlineTimer.h"
#include "streams/tUpstreamOwner.h"

namespace nQXDMM220 {

// One step of the value generator's register.
constexpr int64_t simulatedGeneratorStep(int64_t state) noexcept {
  const bool out = (state & 1) != 0;
  return (state >> 1) ^ (out ? int64_t{0x80000057} : int64_t{1});
}

// Thirty-two steps at once; bit for bit the same as 32 single steps.
int64_t simulatedGeneratorAdvance(int64_t state) noexcept;

class tSimulStreamGenerator final : public tUpstreamOwner<iStreamReader> {
 public:
  // Takes ownership of the reader and the filter (either may be null).
  // `totalPoints` 0 means a continuous acquisition.
  tSimulStreamGenerator(uint32_t totalPoints, int32_t function, iStreamWordReader* upstream, iStreamFilter* filter,
                        double range, double resolutionDigits, double pointPeriodSeconds) noexcept;
  ~tSimulStreamGenerator() override;
  tSimulStreamGenerator(const tSimulStreamGenerator&) = delete;
  tSimulStreamGenerator& operator=(const tSimulStreamGenerator&) = delete;

  void reset(nQXMDBG100::tStatus2& status) override;
  uint32_t read(double* values, uint32_t count, uint32_t timeout, nQXMDBG100::tStatus2& status) override;
  // Leaves the state word as it is; the count is the points due and not yet
  // delivered.
  void getAcqStatus(int16_t* state, uint32_t* available, nQXMDBG100::tStatus2& status) override;

  // Starts the clock of a new acquisition and seeds the register with the
  // calendar time in seconds.
  void restart(nQXMDBG100::tStatus2& status);
  // The same with the calendar second given: one start second, one sequence.
  void restartAt(int64_t calendarSeconds, nQXMDBG100::tStatus2& status);

  iStreamFilter* filter() const noexcept { return _filter; }
  uint32_t totalPoints() const noexcept { return _totalPoints; }
  int32_t function() const noexcept { return _function; }
  double range() const noexcept { return _range; }
  double resolutionDigits() const noexcept { return _resolutionDigits; }
  double pointPeriod() const noexcept { return _pointPeriod; }
  uint64_t delivered() const noexcept { return _delivered; }
  int64_t generatorState() const noexcept { return _state; }

 private:
  // Points due since the start and not delivered; also sets the time to the
  // next point.
  uint64_t pointsDue() noexcept;
  // Sleeps until the milliseconds have passed on the platform timebase.
  void waitFor(uint64_t milliseconds) noexcept;
  // The next `count` values, advancing the register.
  void generate(double* values, uint64_t count) noexcept;

  uint32_t _totalPoints;
  int32_t _function;
  double _range;
  double _resolutionDigits;
  double _pointPeriod;
  iStreamFilter* _filter;
  uint64_t _startMilliseconds = 0;
  uint64_t _delivered = 0;
  int64_t _millisecondsToNext = 0;
  int64_t _state = 0;
  bool _continuous;
  tDeadlineTimer _timer;
};

}  // namespace nQXDMM220
