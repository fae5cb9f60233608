#pragma once
// The V31x library's exports of calibration data in the EEPROM: the filter
// coefficients and the cable-compensation data with its date, all in the
// self-calibration section. Counts are checked before anything is reserved
// or allocated: below 1 or beyond the field gives 0xBFFA0010. Null arrays
// and out pointers give 0xBFFA000F, a session without engine 0xBFFA003C.

#include <cstdint>
#include <ctime>

#include "qxdmm20/exports.h"

namespace nQXDMM220 {

// The compensation data field is the last field of its 0x2000-byte
// calibration section: it starts at offset 0x1704 and holds at most
// (0x2000 - 0x1704) / 8 doubles.
inline constexpr int32_t kCompensationDataMaxCount = (0x2000 - 0x1704) / 8;

QXDMM20_EXPORT ViStatus qxDMM_ReadFilterData(ViUInt32 vi, ViInt32 function, ViReal64 range, ViInt32 count,
                                             ViReal64* values);
// Needs an open external calibration (0xBFFA4202 without one) and uses its
// EEPROM reservation.
QXDMM20_EXPORT ViStatus qxDMM_WriteFilterData(ViUInt32 vi, ViInt32 function, ViReal64 range, ViInt32 count,
                                              const ViReal64* values);
QXDMM20_EXPORT ViStatus qxDMM_ReadCompData(ViUInt32 vi, ViInt32 count, ViReal64* values, ViInt32* month,
                                           ViInt32* day, ViInt32* year);
// Stamps the data with today's local date.
QXDMM20_EXPORT ViStatus qxDMM_WriteCompData(ViUInt32 vi, ViInt32 count, const ViReal64* values);

// The four date bytes of compensation data: day, month, century, year in
// the century, each packed BCD; all 0 without a date.
void compensationDateBytes(const std::tm* date, uint8_t (&bytes)[4]) noexcept;

}  // namespace nQXDMM220

extern "C" {
// Loads a DSP program file into the device; the waveform over-range check
// goes off whatever the load gave.
QXDMM20_EXPORT ViStatus qxDMM_CustomLoader(ViUInt32 vi, ViConstString path);
}
