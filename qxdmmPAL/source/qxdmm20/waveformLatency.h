#pragma once
// The fixed latency a waveform fetch adds to its automatic budget: timing
// constant 14 of the capability record's device information (0.7 ms on the
// V31x models), whose seconds the capability library computes at load.

#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMM220 {

inline constexpr uint32_t kWaveformLatencyTimingConstant = 14;

inline double waveformLatencySeconds(const nQXDMMCAPS000::tDMMCaps& caps) noexcept {
  return caps.deviceInfo->timingConstant14.seconds;
}

}  // namespace nQXDMM220
