#pragma once
// Status codes and special values of the measurement pipeline, beside the
// drivers' own (driverCodes.h). Requests beyond 32 bits are kInvalidValue;
// a transfer mode, operation mode or decoder the pipeline has no object for
// is kUnsupportedMode; a thermocouple type without a table kInvalidSetting.

#include <cstdint>

#include "driverCommon/driverCodes.h"

namespace nQXDMM220 {

// IviDmm: the maximum time of a fetch ran out.
inline constexpr int32_t kMaxTimeExceeded = static_cast<int32_t>(0xBFFA2003);
// Measurement warnings: a reading above or below its range.
inline constexpr int32_t kOverRangeWarning = static_cast<int32_t>(0x3FFA2001);
inline constexpr int32_t kUnderRangeWarning = static_cast<int32_t>(0x3FFA4F80);
// The FIFO answered with another word count than asked for.
inline constexpr int32_t kFifoCountMismatch = -223908;
// The device reported a time-out of its own.
inline constexpr int32_t kDeviceTimeout = -50400;
// Compensation values missing at construction of a compensation filter.
inline constexpr int32_t kCompensationValueNotSet = static_cast<int32_t>(0xBFFA401E);

// Every reading the data path cannot give: a quiet not-a-number with this
// exact bit pattern.
inline constexpr uint64_t kNotANumberBits = 0xFFF8000000000001ull;

// Longest time budget of a read, in milliseconds (one day).
inline constexpr uint32_t kMaxBudgetMilliseconds = 86400000;

}  // namespace nQXDMM220
