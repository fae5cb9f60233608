#pragma once
// Utilities both family drivers share. Statuses they record name the source
// "source/utility". The self-test usage lookup is declared with the engine's
// family seam (gel/familySeam.h).

#include <cstdint>

namespace nQXDMM220 {

// The message id of a self-test code that has no row of its own.
inline constexpr int32_t kSelfTestDefaultMessageId = 3051;

}  // namespace nQXDMM220
