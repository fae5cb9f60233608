#pragma once
// Status codes the plug-in front end returns and the codes its logic
// branches on.

#include <cstdint>

#include "qxivi/types.h"

namespace qxdmmPAL {

// IVI errors.
inline constexpr ViStatus kIviError = static_cast<ViStatus>(0xBFFA0000);
inline constexpr ViStatus kDriverLoadFailed = static_cast<ViStatus>(0xBFFA000A);
inline constexpr ViStatus kAttributeNotSupported = static_cast<ViStatus>(0xBFFA000C);
inline constexpr ViStatus kNullPointer = static_cast<ViStatus>(0xBFFA000F);
inline constexpr ViStatus kInvalidValue = static_cast<ViStatus>(0xBFFA0010);
inline constexpr ViStatus kFunctionNotSupported = static_cast<ViStatus>(0xBFFA0011);
inline constexpr ViStatus kBadOptionValue = static_cast<ViStatus>(0xBFFA004C);
inline constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFA0056);
inline constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190);
inline constexpr ViStatus kOutOfMemoryIvi = static_cast<ViStatus>(0xBFFF003C);
// The class driver's "maximum time exceeded".
inline constexpr ViStatus kMaxTimeExceeded = static_cast<ViStatus>(0xBFFA2003);
// Driver errors.
inline constexpr ViStatus kDeviceNotFound = static_cast<ViStatus>(0xBFFA4000);
inline constexpr ViStatus kEmptyResourceName = static_cast<ViStatus>(0xBFFA4001);
inline constexpr ViStatus kUnknownModel = static_cast<ViStatus>(0xBFFA4002);
inline constexpr ViStatus kInternalDriverError = static_cast<ViStatus>(0xBFFA4006);
inline constexpr ViStatus kResourceReserved = static_cast<ViStatus>(0xBFFA4011);
inline constexpr ViStatus kWrongOperationMode = static_cast<ViStatus>(0xBFFA4016);
// Warning of the message service for a code it does not know.
inline constexpr ViStatus kUnknownStatusCode = static_cast<ViStatus>(0x3FFF0085);

// Internal codes.
inline constexpr int32_t kStatus2MemoryFull = -50352;
inline constexpr int32_t kDynamicLoadFailed = -52005;

// The guard module, which has no measurement configuration of its own.
inline constexpr int32_t kGuardModuleProduct = 29180;

// IVI option flags of the front end's attribute writes.
inline constexpr ViInt32 kOptionNone = 0;
inline constexpr ViInt32 kOptionDirectUserCall = 1;
inline constexpr ViInt32 kOptionDontMarkAsSetByUser = 4;

}  // namespace qxdmmPAL
