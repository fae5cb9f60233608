#pragma once
// Status codes the runtime records, with their error-constant names.

#include <cstdint>

namespace qxrt {

inline constexpr int32_t kMemoryFull = -52000;        // "qxapalerr_memoryFull"
inline constexpr int32_t kNotAscii = -52002;          // text conversion: non-ASCII text refused
inline constexpr int32_t kSoftwareFault = -52003;     // "qxapalerr_softwareFaultAPALInternalUseOnly"
inline constexpr int32_t kInvalidParameter = -52005;  // "qxapalerr_invalidParameter"
inline constexpr int32_t kResourceNotFound = -52006;  // "qxapalerr_resourceNotFound"
inline constexpr int32_t kTimeout = -52007;
inline constexpr int32_t kOsFault = -52008;              // "qxapalerr_osFault"
inline constexpr int32_t kObjectNotFound = -52010;       // a named object to open does not exist
inline constexpr int32_t kObjectNameCollision = -52013;  // "qxapalerr_objectNameCollision"
inline constexpr int32_t kWaitFailed = -52015;
inline constexpr int32_t kThreadRunning = -52016;
inline constexpr int32_t kBufferTooShort = -52019;
inline constexpr int32_t kInvalidMultibyte = -52027;
inline constexpr int32_t kUnsupportedFormat = -52029;    // "qxapalerr_unsupportedFormat"
inline constexpr int32_t kTextNotConvertible = -200811;  // invalid input of a text conversion
// "qxapalerr_featureUnsupported": a system call the platform lacks.
inline constexpr int32_t kFeatureUnsupported = -52002;

// Codes of the status library's world (tStatus2).
inline constexpr int32_t kStatus2MemoryFull = -50352;  // "nQXAPALS100_tStatus_kMemoryFull"
inline constexpr int32_t kReadPastEnd = 88800;         // warning: a reader ran out of bytes

// The driver's code for a resource name that names no present device: what
// the device lookup reports and the plug-in returns.
inline constexpr int32_t kDeviceNotFound = static_cast<int32_t>(0xBFFA4000u);

inline constexpr const char kMemoryFullConstant[] = "qxapalerr_memoryFull";
inline constexpr const char kSoftwareFaultConstant[] = "qxapalerr_softwareFaultAPALInternalUseOnly";
inline constexpr const char kInvalidParameterConstant[] = "qxapalerr_invalidParameter";
inline constexpr const char kResourceNotFoundConstant[] = "qxapalerr_resourceNotFound";
inline constexpr const char kOsFaultConstant[] = "qxapalerr_osFault";
inline constexpr const char kObjectNameCollisionConstant[] = "qxapalerr_objectNameCollision";
inline constexpr const char kUnsupportedFormatConstant[] = "qxapalerr_unsupportedFormat";

// The merge rule shared by every status record: the first error wins, an
// error replaces a warning, a warning replaces only success, 0 is never taken.
constexpr bool takesCode(int32_t held, int32_t incoming) {
  return (held == 0 && incoming != 0) || (incoming < 0 && held > 0);
}

}  // namespace qxrt
