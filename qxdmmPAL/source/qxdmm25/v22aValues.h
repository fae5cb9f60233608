#pragma once
// Named values of the V22A driver and its engine variant that no other
// driver uses: the potentiometer setting and control, and the aperture
// constants. The values both drivers share are in driverCommon/qxdmmValues.h.

#include <cstdint>

#include "driverCommon/settingLimit.h"
#include "qxivi/types.h"

namespace nQXDMM220::v22a {

// The bytes of one value in the stream buffer, and the largest
// QXDMM_ATTR_BUFFER_SIZE a commit can take (readings of one value each),
// which its range table holds.
inline constexpr int64_t kBytesPerValue = 4;
inline constexpr uint64_t kLargestBufferSize = kLargestEngineSize / kBytesPerValue;

// QXDMM_ATTR_NUMBER_OF_AVERAGES and QXDMM_ATTR_MEAS_COMPLETE_DEST -1: none
// given.
inline constexpr ViInt32 kNotGiven = -1;
// A time of -1: automatic.
inline constexpr ViReal64 kAutomaticTime = -1.0;
// QXDMM_ATTR_DIG_POT_ADJUST -1: leave the potentiometer alone; a setting is
// 0 to kLargestPotentiometerSetting.
inline constexpr ViInt32 kPotentiometerUnchanged = -1;
inline constexpr ViInt32 kLargestPotentiometerSetting = 0xFFFF;
// The engine's driver control that sets the digital potentiometer.
inline constexpr uint32_t kDigitalPotControl = 15;

// Input resistances in ohm.
inline constexpr ViReal64 k10MOhm = 1e7;

// The aperture constants, as the capability records hold them (a test
// compares them): the short apertures t1 and t2, the tolerance factor k a
// requested aperture may exceed them by, the unit u of the long apertures
// and the longest aperture T, all in seconds.
struct tApertureConstants {
  double t1;
  double k;
  double u;
  double t2;
  double longest;
};
inline constexpr tApertureConstants kApertureConstants = {1.0 / 3000, 1.035, 1.0 / 900, 1.0 / 1500, 72.8};

}  // namespace nQXDMM220::v22a
