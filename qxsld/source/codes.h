#pragma once
// Status codes the scan-list device library reports itself, with component
// "qxsldu".

#include <cstdint>

namespace nQXSLD110 {

// An operation needs something the object does not have yet (a driver
// proxy, a runtime, a capability record).
inline constexpr int32_t kMissingResource = -50150;
// An EEPROM access reaches past the 65536-byte EEPROM.
inline constexpr int32_t kEEPROMRangeExceeded = -50175;
inline constexpr int32_t kMemoryFull = -50352;
// The device attribute is not one the client answers.
inline constexpr int32_t kAttributeNotSupported = -200197;
// The EEPROM layout version or field is not one the controller knows.
inline constexpr int32_t kEEPROMFieldNotSupported = -223903;
// No EEPROM controller for the product (no capability record).
inline constexpr int32_t kNoEEPROMController = -223911;
// The device's kernel driver speaks a regi marshal version this library does
// not.
inline constexpr int32_t kDriverIncompatible = -240001;
// A byte range for a regi resource is longer than 32 bits can count.
inline constexpr int32_t kRegiLengthTooLarge = -240036;

}  // namespace nQXSLD110
