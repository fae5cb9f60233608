#pragma once
// How both family drivers' self_test entry points report: a message buffer of
// 256 bytes, the engine's own text for a failed test with a result, -1 for a
// failure without one, and the localized "passed" text for a test that
// passed.

#include <cstddef>
#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

// The caller's message buffer, terminator included.
inline constexpr size_t kSelfTestMessageSize = 256;
// The line a failed look-up of the "passed" text is recorded with, in the
// caller's unit.
inline constexpr int32_t kLineSelfTestPassed = 279;

// Fills `result` and `message` from the test's result code and the text it
// collected; on success looks up the "passed" text, a failed look-up is
// recorded through `setCode`.
void reportSelfTest(ViSession vi, int16_t code, const char* collected, ViInt16* result, ViChar* message,
                    const qxrt::tUnitStatus& setCode, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
