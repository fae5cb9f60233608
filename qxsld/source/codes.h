#pragma once
// Status codes the scan-list device library reports itself, with component
// "qxsldu".

#include <cstdint>

#include "qxrt/codes.h"
#include "qxrt/unitStatus.h"

namespace nQXSLD110 {

// Units record these codes through qxrt::tUnitStatus (qxrt/unitStatus.h)
// with this library's component, the unit's fixed file name and one of the
// unit's fixed line numbers (its kLine... constants): numbers callers and
// tests see, not the position of the call. -50352 is qxrt::kStatus2MemoryFull.

// An operation needs something the object does not have yet (a driver
// proxy, a runtime, a capability record).
inline constexpr int32_t kMissingResource = -50150;
// An EEPROM access reaches past the 65536-byte EEPROM.
inline constexpr int32_t kEEPROMRangeExceeded = -50175;
// The same code for a length or count that does not fit its 32-bit field.
inline constexpr int32_t kLengthTooLarge = -50175;
// A firmware payload was asked for before its file's header was checked.
inline constexpr int32_t kFirmwareNotParsed = -50104;
// The device attribute is not one the client answers.
inline constexpr int32_t kAttributeNotSupported = -200197;
// The device's self test failed; its description names the failed test by
// usage type.
inline constexpr int32_t kSelfTestFailed = -200020;
// A firmware file cannot be opened or read, or is no firmware container.
inline constexpr int32_t kFirmwareFileInvalid = -201166;
// The EEPROM layout version or field is not one the controller knows.
inline constexpr int32_t kEEPROMFieldNotSupported = -223903;
// No EEPROM controller for the product (no capability record).
inline constexpr int32_t kNoEEPROMController = -223911;
// The device's kernel driver speaks a regi marshal version this library does
// not.
inline constexpr int32_t kDriverIncompatible = -240001;
// A byte range for a regi resource is longer than 32 bits can count.
inline constexpr int32_t kRegiLengthTooLarge = -240036;
// A known benign answer of a V22A device to the control that follows its
// FPGA image; the initialization then ends as a success.
inline constexpr int32_t kV22AAfterImageBenign = -233905;

}  // namespace nQXSLD110
