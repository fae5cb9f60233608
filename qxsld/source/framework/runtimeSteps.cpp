/*
 * Holds the steps for working with a private runtime: creating it with its change list, describing
 * a FIFO primitive, reserving, running operations and unreserving. A caller creates first, applies
 * its change list, reserves, and later undoes these in reverse.
 */
#include "framework/runtimeSteps.h"

#include "codes.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxrt/component.h"

namespace nQXSLD110 {

void runRuntimeOperation(nQXMRL110::iRuntime& runtime, uint32_t id, uint32_t operation,
                         nQXMRL100::iControlParameterBlock* input, nQXMRL100::iControlParameterBlock* output,
                         nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return;
  // Eight bytes hold exactly two 32-bit words, the primitive's id first and the operation second.
  nQXMRL100::tFixedSizeControlParameterBlock block(8, status);
  block.writeU32(id, status);
  block.writeU32(operation, status);
  runtime.control(block, input, output, status);
}

void runRuntimeOperation(nQXMRL110::iRuntime& runtime, uint32_t id, uint32_t operation,
                         nQXMDBG100::tStatus2& status) noexcept {
  runRuntimeOperation(runtime, id, operation, nullptr, nullptr, status);
}

void reserveRuntime(nQXMRL110::iRuntime& runtime, nQXMDBG100::tStatus2& status) noexcept {
  runtime.prepareReserve(status);
  runtime.reserve(status);
}

// Each step has its own status, so a failed preparation does not keep the runtime from being
// unreserved.
void unreserveRuntime(nQXMRL110::iRuntime& runtime, nQXMDBG100::tStatus2& status) noexcept {
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { runtime.prepareUnreserve(fresh); });
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { runtime.unreserve(fresh); });
}

// On true the caller owns both objects and must destroy them; on false both have been dealt with
// here. The answer rests on the pointers alone, so the status needs its own check.
bool createPrivateRuntime(nQXMRL110::iRuntime*& runtime, nQXMRL100::iRuntimeSpecificationChangeList*& changeList,
                          const qxrt::tUnitStatus& unit, int32_t noRuntimeLine, int32_t noChangeListLine,
                          nQXMDBG100::tStatus2& status) noexcept {
  runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
  changeList = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  if (runtime != nullptr && changeList != nullptr) return true;
  // If both are missing, the runtime's line is the one reported.
  unit(status, qxrt::kStatus2MemoryFull, runtime == nullptr ? noRuntimeLine : noChangeListLine);
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) {
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList, fresh);
  });
  cleanUp(status, [&](nQXMDBG100::tStatus2& fresh) { nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, fresh); });
  return false;
}

void identifyFIFO(tFIFOPrimitiveSettings& fifo, uint32_t id, const nQXORB100::tGUID& device,
                  const nQXDMMCAPS000::tDMMCaps& record, nQXMDBG100::tStatus2& status) {
  identifyPrimitive(fifo, id, device, record.primitiveClassNames->fifo, status);
}

}  // namespace nQXSLD110
