#pragma once
// The resolution conversions behind the formatting exports.

#include "qxivi/types.h"

namespace qxdmmPAL {

// Digits of resolution from an absolute resolution. Ids 0 and 282, 365, 366
// follow fixed rules (0 for a range or resolution that is not finite or not
// above 0); the others ask their capability record: range coercion, then its
// conversion. An unknown id gives 0.
double absoluteToDigits(ViInt32 deviceId, ViInt32 function, double range, double absoluteResolution) noexcept;
// Absolute resolution from digits: range / 10^digits for the fixed ids.
double digitsToAbsolute(ViInt32 deviceId, ViInt32 function, double range, double digits) noexcept;

}  // namespace qxdmmPAL
