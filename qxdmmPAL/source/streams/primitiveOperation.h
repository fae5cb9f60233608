#pragma once
// One primitive operation through the driver framework's runtime: the
// operation block {U32 runtime primitive ID, U32 operation code} with the
// caller's input and output blocks. Nothing on an error status.

#include <cstdint>

#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/runtime.h"

namespace nQXDMM220 {

// The primitive's own action: a FIFO read, an acquisition-status query.
inline constexpr uint32_t kPrimitiveAction = 256;

inline void runPrimitiveOperation(nQXMRL110::iRuntime& runtime, uint32_t id, uint32_t operation,
                                  nQXMRL100::iControlParameterBlock* input, nQXMRL100::iControlParameterBlock* output,
                                  nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  uint32_t bytes[2] = {0, 0};
  nQXMRL100::tFixedSizeControlParameterBlock block(bytes, sizeof bytes);
  block.writeU32(id, status);
  block.writeU32(operation, status);
  runtime.control(block, input, output, status);
}

}  // namespace nQXDMM220
