#pragma once
// The numbers of self-calibration: the magic number of a raw reference
// waveform and the new constant set computed from the 38 measured
// configurations, the stored references and the current constants. Pure
// computation on memory; every operation does nothing when the status
// already holds an error.

#include <cstdint>

#include "qxdmm20/selfCalV31xDataStructures.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// The configurations a V31x self-calibration measures; the measurement array
// holds two entries per configuration.
inline constexpr int32_t kSelfCalConfigurations = 38;
inline constexpr int32_t kSelfCalMeasurementEntries = 2 * kSelfCalConfigurations;

// Half the distance between the mean positive and the mean negative sample,
// plus one, rounded half up. Without a positive or without a negative
// sample, or for a result outside int32, -50150 and `magic` keeps its value.
void computeMagicNumber(int32_t count, const int32_t* samples, int32_t& magic, nQXMDBG100::tStatus2& status) noexcept;

// True when the EEPROM form of a slope, float(magic x slope), is finite.
bool slopeIsStorable(int32_t magic, double slope) noexcept;

// The new constant set `out` (created with the counts of `cur`) from the
// measurements and the three references. The AC voltage, AC voltage with DC
// coupling and DC current slopes of `cur` are scaled in place on the way.
// Records -50150 for a zero denominator of the 4-wire steps, a DC-current
// count other than 3 or 8, sets or measurements whose counts the steps do
// not fit, and counts of `out` that differ from `cur`; 0xBFFA4013 when an
// entry of the result, or the EEPROM form of its slope under `magic`, is not
// finite. `out` is written only on success.
void processCalibrationData(int32_t magic, tSelfCalConstantSet& cur, const tSelfCalMeasurementArray& measurements,
                            tSelfCalConstantSet& out, double vRef, double rRef100uA, double rRef10uA,
                            nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
