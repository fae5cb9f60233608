#pragma once
// Status codes the family drivers and the device engine record themselves.
// IVI engine codes come back unchanged and are named in qxivi/codes.h.

#include <cstdint>

namespace nQXDMM220 {

// IVI errors.
// The driver framework could not load the device's driver (-50651 to -50000
// of device creation).
inline constexpr int32_t kDriverLoadFailed = static_cast<int32_t>(0xBFFA000A);
inline constexpr int32_t kInvalidValue = static_cast<int32_t>(0xBFFA0010);
inline constexpr int32_t kFunctionNotSupported = static_cast<int32_t>(0xBFFA0011);
inline constexpr int32_t kNoRangeAttribute = static_cast<int32_t>(0xBFFA0018);
// No automatic time for the configuration.
inline constexpr int32_t kNoAutomaticTime = static_cast<int32_t>(0xBFFA001A);
// An object could not be had: not allocated, or missing where required.
inline constexpr int32_t kOutOfMemory = static_cast<int32_t>(0xBFFA003C);
inline constexpr int32_t kMissingObject = kOutOfMemory;
// A session opened in simulation cannot leave it.
inline constexpr int32_t kCannotLeaveSimulation = static_cast<int32_t>(0xBFFA0062);
// Driver errors.
// The capability record names a model the driver does not handle.
inline constexpr int32_t kUnknownModel = static_cast<int32_t>(0xBFFA4000);
// A selector, type or key without an entry.
inline constexpr int32_t kInvalidSetting = static_cast<int32_t>(0xBFFA4006);
// The capability library cannot convert the resolution.
inline constexpr int32_t kResolutionNotConvertible = static_cast<int32_t>(0xBFFA400E);
inline constexpr int32_t kWaveformPointsInvalid = static_cast<int32_t>(0xBFFA4019);
inline constexpr int32_t kAveragingNotAllowed = static_cast<int32_t>(0xBFFA4020);
// Absolute resolution asked for a temperature measurement.
inline constexpr int32_t kNoAbsoluteResolution = static_cast<int32_t>(0xBFFA4024);
// Writing calibration data needs an open external calibration.
inline constexpr int32_t kExtCalNotOpen = static_cast<int32_t>(0xBFFA4202);
// The session was closed with an external calibration still open.
inline constexpr int32_t kExtCalLeftOpen = static_cast<int32_t>(0xBFFA4207);
inline constexpr int32_t kEEPROMNotReserved = static_cast<int32_t>(0xBFFA4324);
// Internal codes.
inline constexpr int32_t kStatus2MemoryFull = -50352;
inline constexpr int32_t kUnsupportedMode = -50150;
inline constexpr int32_t kNoDriverClient = -89000;
inline constexpr int32_t kDeviceLoaderNotReady = -200324;
// The EEPROM layout has no such field for the selectors.
inline constexpr int32_t kEEPROMFieldNotSupported = -223903;
inline constexpr int32_t kScanListTooLong = -223906;
inline constexpr int32_t kAveragingNeedsAutoZero = -223909;
inline constexpr int32_t kTimingAboveLimit = -223910;
inline constexpr int32_t kInvalidControlCode = -223911;
inline constexpr int32_t kAutomaticAveragingNeedsAutoZero = -223912;

}  // namespace nQXDMM220
