#pragma once
// The arithmetic of both family drivers' fetch entry points, apart from the
// session: time budgets, the result a read maps to and the end of a finite
// acquisition.

#include <cstdint>

#include "qxivi/types.h"

namespace nQXDMM220 {

// The margin each family adds to a point's period in the automatic budget.
inline constexpr double kV31xPeriodMargin = 0.01;
inline constexpr double kV22APeriodMargin = 0.015;

// A budget in ms as it may be waited for: every budget lies in
// 0..86400000 ms; a NaN gives the longest.
uint32_t clampBudget(double milliseconds) noexcept;

// Automatic budget of a point fetch: the longer of the first-sample period
// and the point period m gives ((m + margin) * 4 * n + 1) s, in whole ms,
// clamped.
uint32_t automaticPointBudget(double firstSamplePeriod, double period, int32_t count, double margin) noexcept;

// Automatic budget of a waveform fetch: (n / rate + settle + latency + delay
// + 1) s in whole ms; a negative delay counts as 0 and a negative settle time
// as 1 s.
uint32_t automaticWaveformBudget(int32_t count, double rate, double delay, double settle, double latency) noexcept;

// A caller's maximum time (ms) as the budget of the read: -1 is automatic
// (`automatic`), other negative values are refused (false), longer budgets
// are cut to 86400000.
bool fetchBudget(int32_t maximumTime, uint32_t automatic, uint32_t& budget) noexcept;

struct tReadResult {
  int32_t code;
  bool fillNegativeInfinity;  // the values just read become minus infinity
};

// Result of a point fetch from the hardware status of the last point and the
// read's status code: an over- or under-range hardware status is the result
// itself; otherwise a device time-out becomes the IVI maximum-time error,
// 128 the under-range warning with the values replaced, any other warning
// the over-range warning; errors pass.
tReadResult mapPointReadResult(int32_t hardwareStatus, int32_t readCode) noexcept;

// The same for a waveform fetch, without the hardware-status rule and
// without replacing values.
int32_t mapWaveformReadResult(int32_t readCode) noexcept;

// A device time-out (-50400) as the IVI maximum-time error; other codes pass.
int32_t mapReadTimeout(int32_t readCode) noexcept;

// The points fetched this acquisition after `read` more, kept within the
// attribute's type.
int32_t addFetched(int32_t fetched, uint32_t read) noexcept;

// A finite acquisition (trigger count x sample count not 0) is complete once
// that many points are fetched.
bool acquisitionComplete(int64_t fetched, int32_t triggerCount, int32_t sampleCount) noexcept;

// Period of a measurement from the scan list's first-sample period F and
// point period P: an LC measurement averages n readings, so it takes
// (n - 1) * P + F for a single point and n * P otherwise.
double measurementPeriod(double firstSamplePeriod, double period, bool lcMode, int32_t lcAverages,
                         int32_t triggerCount, int32_t sampleCount) noexcept;

// Arguments a direct caller of a fetch may get wrong: no result pointer
// (kNullPointer), a negative array size or a negative time other than the
// automatic one (kInvalidValue); 0 otherwise.
ViStatus checkFetchArguments(ViInt32 maximumTime, ViInt32 count, const ViReal64* values,
                             const ViInt32* actual) noexcept;

}  // namespace nQXDMM220
