#pragma once
// What both analog self-test routines share: the test-path record, one run's
// state (result code, status, detail text, setup result) and its operations:
// measuring a path, the limit checks of a path, a difference and a pair, the
// decay ratio, and the message a failed run leaves.

#include <cstddef>
#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

// One internal test path: what it measures and the limits its checked value
// must lie in (inclusive). Path -1 is a measurement without a check of its
// own. Limits and settle times are single-precision values widened to double.
struct tAnalogSelfTestPath {
  int32_t path;
  double upper;
  double lower;
  ViInt32 autoZero;
  ViInt32 function;
  double settleTime;  // s
  ViInt16 failureCode;
};

// True when the table's rows carry these path numbers in this order, so
// that a routine's named rows are the paths they name.
template <size_t N>
constexpr bool pathNumbersAre(const tAnalogSelfTestPath (&paths)[N], const int32_t (&numbers)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (paths[i].path != numbers[i]) return false;
  }
  return true;
}

// The two pairs of paths that are checked together with their ratio.
enum class tPathPair : uint8_t { paths9And10, paths11And12 };

// Per model: the pause between starting the decay measurement and its
// trigger, and the factor of its ratio.
struct tDecayTiming {
  uint32_t waitMilliseconds;
  double scale;
};

class tAnalogSelfTestRun {
 public:
  static constexpr size_t kTextSize = 256;

  tAnalogSelfTestRun(ViSession vi, ViInt16& result, nQXMDBG100::tStatus2& status,
                     const qxrt::tUnitStatus& unit) noexcept;

  // True for a verbose (full) test. A failed read is the setup result and
  // leaves the test quick.
  bool readVerbose() noexcept;
  // While the setup result is 0: one sample of one power-line cycle; the
  // first failure becomes the setup result.
  void configure() noexcept;
  // While the setup result is 0: the aperture in power-line cycles; its
  // failure becomes the setup result.
  void setAperture(ViReal64 cycles) noexcept;

  // The reading of one point of the path's configuration; 0 when a call
  // failed (recorded in the status) or the status already held an error.
  double measure(const tAnalogSelfTestPath& path) noexcept;
  // Fails the run with the path's code when the value lies outside its
  // limits, a value that is not a number included.
  void check(const tAnalogSelfTestPath& path, double value) noexcept;
  // Only the detail line of a value outside the limits; the run goes on.
  void note(const tAnalogSelfTestPath& path, double value) noexcept;
  // Measures the path and checks its reading; returns the reading.
  double run(const tAnalogSelfTestPath& path) noexcept;
  // Measures the path and checks its reading minus `base`.
  void runAgainst(const tAnalogSelfTestPath& path, double base) noexcept;
  // Measures p and q and checks both with their ratio p / q.
  void runPair(const tAnalogSelfTestPath& p, const tAnalogSelfTestPath& q, tPathPair pair) noexcept;
  // The decay measurement at an aperture of 4 power-line cycles: two points,
  // the second triggered after the model's pause, checked as
  // scale / (ln r0 - ln r1).
  void runDecay(const tAnalogSelfTestPath& path, const tDecayTiming& timing) noexcept;

  // The message of a failed path: its text, then with `withDetail` the
  // detail lines, all within 255 characters. Only after a limit failure.
  void buildMessage(ViChar* message, bool withDetail) noexcept;
  // A failed setup into the status (a limit failure stays first).
  void recordSetup() noexcept;

  bool failed() const noexcept { return _status.isFatal(); }
  ViInt16 result() const noexcept { return _result; }

 private:
  void fail(ViInt16 code, int32_t line) noexcept;
  void appendPathLine(const tAnalogSelfTestPath& path, double value) noexcept;
  void appendRatioLine(double ratio) noexcept;
  void setPath(const tAnalogSelfTestPath& path) noexcept;
  void take(ViStatus result, int32_t line) noexcept;
  void takeSetup(ViStatus result) noexcept;

  ViSession _vi;
  ViInt16& _result;
  nQXMDBG100::tStatus2& _status;
  const qxrt::tUnitStatus& _unit;
  ViStatus _setupResult = 0;
  char _detail[kTextSize] = {};
};

}  // namespace nQXDMM220
