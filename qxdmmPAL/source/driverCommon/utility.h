#pragma once
// Utilities both family drivers share. Statuses they record name the source
// "source/utility". The self-test usage lookup is declared with the engine's
// family seam (gel/familySeam.h).

#include <cstdint>

#include "qxdmmcaps/compareToDigits.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXDMM220 {

// The QXDMM_ATTR_FUNCTION value of a device mode, by the record's named mode
// values compared in this order: DC volts, waveform voltage, waveform
// current, AC volts, AC volts DC-coupled, DC current, AC current, 2-wire and
// 4-wire resistance, diode, capacitance, inductance, device temperature,
// frequency, period. -1 with 0xBFFA003C
// without a record, with 0xBFFA4006 for a mode without a function, and when
// the status holds an error on entry.
int32_t functionFromDeviceMode(const nQXDMMCAPS000::tDMMCaps* caps, int32_t mode,
                               nQXMDBG100::tStatus2& status) noexcept;

// Whether a and b agree to n digits (relative difference below 10^(1-n)):
// order 0, else -1 when a < b and 1 otherwise.
inline nQXDMMCAPS000::tDigitsComparison compareAtDigits(int32_t n, double a, double b) noexcept {
  return nQXDMMCAPS000::compareToDigits(n, a, b);
}

// The device codes of an external-calibration mode (a row of the record's
// calibration plan): mode, range and third code, the range as a value and
// the mode's function. 0xBFFA003C without a record; 0xBFFA4006 for an index
// at or above the record's count of external-calibration modes.
void getExtCalModeSettings(const nQXDMMCAPS000::tDMMCaps* caps, uint32_t index, int32_t& mode, int32_t& range,
                           int32_t& third, int32_t& function, double& rangeValue,
                           nQXMDBG100::tStatus2& status) noexcept;

// The actual mode, range and input-impedance codes of the present
// configuration, as the session's engine works them out into its first
// measurement information; -2 when the status holds an error.
int32_t getActualModeCode(ViSession vi, ViConstString channel, nQXMDBG100::tStatus2& status) noexcept;
int32_t getActualRangeCode(ViSession vi, ViConstString channel, nQXMDBG100::tStatus2& status) noexcept;
int32_t getActualInputZCode(ViSession vi, ViConstString channel, nQXMDBG100::tStatus2& status) noexcept;

// Sets function, range and input resistance (option flags 0) and takes the
// mode, range and input-impedance codes they give, each checked against the
// record's counts (0xBFFA4006 at or above them). Returns the status code.
ViStatus getCalibrationConstantCodes(ViSession vi, ViConstString channel, ViInt32 function, int32_t& mode,
                                     int32_t& range, int32_t& inputZ, ViReal64 rangeValue, ViReal64 inputResistance,
                                     nQXMDBG100::tStatus2& status) noexcept;


}  // namespace nQXDMM220
