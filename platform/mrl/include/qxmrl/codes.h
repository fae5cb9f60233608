#pragma once
// Status codes of the driver framework. Codes it reports itself carry the
// component "qxmrlu".

#include <cstdint>

namespace nQXMRL100 {

inline constexpr int32_t kMemoryFull = -50352;
// A write ran past a fixed block's end; nothing of it was written.
inline constexpr int32_t kBlockOverflow = -242001;
// A read ran past the bytes a block holds; the value reads as 0.
inline constexpr int32_t kBlockOverRead = -242002;
// A driver-proxy control code the device's driver does not know.
inline constexpr int32_t kUnsupportedControl = -242003;
// The device store has no device of that identity (driver broker).
inline constexpr int32_t kUnknownDevice = -242010;
// The client catalogue names no class for the device's product number.
inline constexpr int32_t kNoClientClass = -242011;
// A location text other than the framework's one (nQXMRL120::kLocalLocation).
inline constexpr int32_t kUnknownLocation = -242012;
// A change list names a supervisor the framework does not have.
inline constexpr int32_t kUnknownSupervisor = -242020;
// Serialized settings do not match their supervisor's format (too short, too
// long, a primitive ID other than the one the settings report).
inline constexpr int32_t kMalformedSettings = -242021;
// A runtime primitive ID this runtime did not allocate, or whose primitive is
// not deployed.
inline constexpr int32_t kUnknownPrimitive = -242022;
// A runtime step out of order (reserve before its preparation, a primitive
// operation on an unreserved runtime, ...).
inline constexpr int32_t kRuntimeState = -242023;
// An operation block that is not {u32 ID, u32 operation}, or an operation's
// input block in the wrong layout.
inline constexpr int32_t kMalformedOperation = -242024;
// The runtime has no primitive IDs left.
inline constexpr int32_t kNoMoreIDs = -242025;
// A change list adds a primitive that is already deployed.
inline constexpr int32_t kAlreadyDeployed = -242026;
// An identifier without class name, or with one longer than its limit.
inline constexpr int32_t kInvalidIdentifier = -242027;
// A non-volatile-storage access reaches past the 65536-byte EEPROM.
inline constexpr int32_t kEEPROMOutOfRange = -242030;

// A regi command code the kernel driver does not know.
inline constexpr int32_t kRegiUnknownCommand = -242040;
// A regi command's input block is missing, cannot be decoded, or is given to
// a command that takes none; or its output block cannot take the answer.
inline constexpr int32_t kRegiMalformedInput = -242041;
// A regi resource name the kernel driver does not serve.
inline constexpr int32_t kRegiUnknownResource = -242042;

}  // namespace nQXMRL100
