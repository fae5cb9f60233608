#pragma once
// Status codes the family drivers record themselves. IVI engine codes come
// back unchanged and are named in qxivi/codes.h.

#include "qxivi/types.h"

namespace qxdmm {

// The driver framework could not load the device's driver (-50651 to -50000 of
// device creation).
inline constexpr ViStatus kErrorDriverLoad = static_cast<ViStatus>(0xBFFA000A);
// No range attribute for the function or transducer type.
inline constexpr ViStatus kErrorNoRangeAttribute = static_cast<ViStatus>(0xBFFA0018);
// No automatic time for the configuration.
inline constexpr ViStatus kErrorNoAutomaticTime = static_cast<ViStatus>(0xBFFA001A);
// A required object or output is missing.
inline constexpr ViStatus kErrorMissingObject = static_cast<ViStatus>(0xBFFA003C);
// A session opened in simulation cannot leave it.
inline constexpr ViStatus kErrorCannotLeaveSimulation = static_cast<ViStatus>(0xBFFA0062);
// The capability record names a model this driver does not handle.
inline constexpr ViStatus kErrorUnknownModel = static_cast<ViStatus>(0xBFFA4000);
// A selector, type or key without an entry.
inline constexpr ViStatus kErrorUnknownSelection = static_cast<ViStatus>(0xBFFA4006);
// The capability library cannot convert the resolution.
inline constexpr ViStatus kErrorResolutionNotConvertible = static_cast<ViStatus>(0xBFFA400E);
// Absolute resolution asked for a temperature measurement.
inline constexpr ViStatus kErrorNoAbsoluteResolution = static_cast<ViStatus>(0xBFFA4024);
// Writing calibration data needs an open external calibration.
inline constexpr ViStatus kErrorExtCalNotOpen = static_cast<ViStatus>(0xBFFA4202);
// The session was closed with an external calibration still open.
inline constexpr ViStatus kErrorExtCalLeftOpen = static_cast<ViStatus>(0xBFFA4207);

}  // namespace qxdmm
