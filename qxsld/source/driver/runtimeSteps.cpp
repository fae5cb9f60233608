/*
 * Carries out the short steps that drive a private runtime: one control call per operation, and
 * two stages each for reserving and unreserving. The reserving stages share the caller's status,
 * while each unreserving stage gets a fresh one, so the second is still attempted in full after
 * the first has failed.
 */
#include "driver/runtimeSteps.h"

#include "qxmrl/controlParameterBlock.h"

namespace nQXSLD110 {

void runRuntimeOperation(nQXMRL110::iRuntime& runtime, uint32_t id, uint32_t operation,
                         nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  nQXMRL100::tFixedSizeControlParameterBlock block(8, status);
  block.writeU32(id, status);
  block.writeU32(operation, status);
  runtime.control(block, nullptr, nullptr, status);
}

void reserveRuntime(nQXMRL110::iRuntime& runtime, nQXMDBG100::tStatus2& status) noexcept {
  runtime.prepareReserve(status);
  runtime.reserve(status);
}

void unreserveRuntime(nQXMRL110::iRuntime& runtime, nQXMDBG100::tStatus2& status) noexcept {
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { runtime.prepareUnreserve(fresh); });
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { runtime.unreserve(fresh); });
}

}  // namespace nQXSLD110
