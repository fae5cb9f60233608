#pragma once
// The plausibility checks of the V22A external-calibration constants, which
// guard the linearization adjustment and make up the verification text
// (qxdmm25_VerifyCalibration, declared with the calibration entry points in
// extcal.h). Each check records its code in the status under the status
// rule (the first error wins) and does nothing when the status already
// holds an error.

#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// The first `count` coefficients (at most 16, lowest power first) against
// their bands; one outside its band or not finite records 0xBFFA420E.
// Nothing for a count below 1.
void checkLinearizationCoefficients(int32_t count, const float* coefficients, nQXMDBG100::tStatus2& status) noexcept;

// A DC gain against the nominal gain of its function and range (DC volts or
// DC current; any other function 0xBFFA4006). The band is one-sided: a gain
// whose ratio to the nominal is too large fails with 0xBFFA420B, a smaller
// one passes unless it is 0 or not a number.
void checkDCGain(ViInt32 function, nQXMDBG100::tStatus2& status, double range, double gain) noexcept;
// An offset of magnitude above 0.45, or not a number: 0xBFFA420F.
void checkOffset(ViInt32 function, nQXMDBG100::tStatus2& status, double range, double offset) noexcept;
// AC volts or AC current (any other function 0xBFFA4006): the gain within
// 17 % of its nominal and finite constants (else 0xBFFA420B), then both
// offsets.
void checkACConstants(ViInt32 function, nQXMDBG100::tStatus2& status, double range, double gain, double offset,
                      double offsetRMS) noexcept;
// Resistance: the gain within 20 % of its nominal and finite constants
// (else 0xBFFA420B), the offset, and a positive reference resistance not
// below the least of its range (else 0xBFFA4209); a reference of 0 passes.
void checkResistanceConstants(ViInt32 function, nQXMDBG100::tStatus2& status, double range, double gain,
                              double offset, double referenceResistance) noexcept;

}  // namespace nQXDMM220
