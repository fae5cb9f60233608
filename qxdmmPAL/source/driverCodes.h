/*
 * Gives names to negative 32-bit status values, so that callers can return them as a ViStatus and
 * a test for a result below zero sees an error.
 */
#pragma once
// Status codes the family drivers and the device engine record themselves.

#include <cstdint>

namespace nQXDMM220 {

// IVI errors.
inline constexpr int32_t kInvalidValue = static_cast<int32_t>(0xBFFA0010);
// The hex form does not fit a signed 32-bit integer, so the cast keeps the bit pattern and makes
// it negative: 0xBFFA0018 becomes -1074135016.
inline constexpr int32_t kNoRangeAttribute = static_cast<int32_t>(0xBFFA0018);
inline constexpr int32_t kOutOfMemory = static_cast<int32_t>(0xBFFA003C);
// Driver errors.
inline constexpr int32_t kInvalidSetting = static_cast<int32_t>(0xBFFA4006);
inline constexpr int32_t kWaveformPointsInvalid = static_cast<int32_t>(0xBFFA4019);
inline constexpr int32_t kAveragingNotAllowed = static_cast<int32_t>(0xBFFA4020);
inline constexpr int32_t kEEPROMNotReserved = static_cast<int32_t>(0xBFFA4324);
// Internal codes.
inline constexpr int32_t kStatus2MemoryFull = -50352;
// These codes are written as negative decimals and need no cast.
inline constexpr int32_t kUnsupportedMode = -50150;
inline constexpr int32_t kNoDriverClient = -89000;
inline constexpr int32_t kDeviceLoaderNotReady = -200324;
inline constexpr int32_t kScanListTooLong = -223906;
inline constexpr int32_t kAveragingNeedsAutoZero = -223909;
inline constexpr int32_t kTimingAboveLimit = -223910;
inline constexpr int32_t kInvalidControlCode = -223911;
inline constexpr int32_t kAutomaticAveragingNeedsAutoZero = -223912;

}  // namespace nQXDMM220
