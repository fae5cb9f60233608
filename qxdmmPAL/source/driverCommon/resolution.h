#pragma once
// Resolution conversions of a session's model, exported by the family
// drivers. Each reads QXDMM_ATTR_CONFIG_PRODUCT_NUMBER and converts through
// the capability library for that product; the output is written only when
// no error was recorded. A null output gives 0xBFFA000F.

#include <cstdint>

#include "qxivi/types.h"

#define QXDMM_RESOLUTION_EXPORT __attribute__((visibility("default")))

namespace nQXDMM220 {

// Digits of an absolute resolution on (device mode, range code); 0xBFFA400E
// when the capability library has no such resolution.
QXDMM_RESOLUTION_EXPORT ViStatus qxDMM_GetResolutionInDigits(ViUInt32 vi, uint32_t function, uint32_t range,
                                                             ViReal64 absoluteResolution, ViReal64* digits);
// The absolute resolution of a number of digits on (device mode, range code).
QXDMM_RESOLUTION_EXPORT ViStatus qxDMM_GetResolutionInAbsoluteUnits(ViUInt32 vi, uint32_t function, uint32_t range,
                                                                    ViReal64 digits, ViReal64* absoluteResolution);

}  // namespace nQXDMM220
