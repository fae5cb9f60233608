#pragma once
// Steps of the private runtimes the driver clients run for a moment (self
// tests, the V22A front-end configuration) and the EEPROM controller keeps.

#include <cstdint>

#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/changeList.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/runtime.h"
#include "qxorb/tGUID.h"
#include "qxrt/unitStatus.h"
#include "qxsld/tFIFOPrimitiveSettings.h"

namespace nQXSLD110 {

// Environment kind and identifier instance the framework expects for the
// private runtimes' primitives; their meaning is the framework's.
inline constexpr uint32_t kPrivateEnvironmentKind = 2;
inline constexpr uint32_t kIdentifierInstance = 1;

// Runs a clean-up step on a fresh status; its code reaches `status` under
// the merge rule, so a clean-up never hides an earlier error.
template <class Step>
void cleanUp(nQXMDBG100::tStatus2& status, Step step) {
  nQXMDBG100::tStatus2 fresh;
  step(fresh);
  status.merge(fresh);
}

// Runtime operation `operation` on primitive `id`: the runtime's control
// call with the block {U32 id, U32 operation} and the given input and output
// (either may be null). Nothing on an error status.
void runRuntimeOperation(nQXMRL110::iRuntime& runtime, uint32_t id, uint32_t operation,
                         nQXMRL100::iControlParameterBlock* input, nQXMRL100::iControlParameterBlock* output,
                         nQXMDBG100::tStatus2& status) noexcept;
// The same without input or output.
void runRuntimeOperation(nQXMRL110::iRuntime& runtime, uint32_t id, uint32_t operation,
                         nQXMDBG100::tStatus2& status) noexcept;

// The runtime's two reservation steps, in order.
void reserveRuntime(nQXMRL110::iRuntime& runtime, nQXMDBG100::tStatus2& status) noexcept;
// The two un-reservation steps, each a clean-up step.
void unreserveRuntime(nQXMRL110::iRuntime& runtime, nQXMDBG100::tStatus2& status) noexcept;

// Creates a private runtime and its change list. When either cannot be
// created, the other is destroyed again, `status` gets -50352 at the calling
// unit's `noRuntimeLine` or `noChangeListLine`, and false is returned.
bool createPrivateRuntime(nQXMRL110::iRuntime*& runtime, nQXMRL100::iRuntimeSpecificationChangeList*& changeList,
                          const qxrt::tUnitStatus& unit, int32_t noRuntimeLine, int32_t noChangeListLine,
                          nQXMDBG100::tStatus2& status) noexcept;

// Gives primitive settings their runtime id `id`, the device and the
// identifier of the device's primitive of class `className`.
template <class Settings>
void identifyPrimitive(Settings& settings, uint32_t id, const nQXORB100::tGUID& device, const char* className,
                       nQXMDBG100::tStatus2& status) {
  settings.setRuntimePrimitiveID(id, status);
  settings.setDeviceGUID(device, status);
  settings.setIdentifier(nQXMRL100::tGeneralIdentifier(device, className, kIdentifierInstance), status);
}

// Points a FIFO primitive with runtime id `id` at the device's FIFO.
void identifyFIFO(tFIFOPrimitiveSettings& fifo, uint32_t id, const nQXORB100::tGUID& device,
                  const nQXDMMCAPS000::tDMMCaps& record, nQXMDBG100::tStatus2& status);

}  // namespace nQXSLD110
