#pragma once
// Steps of the private runtimes the driver clients run for a moment (self
// tests, the V22A front-end configuration).

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/runtime.h"

namespace nQXSLD110 {

// Runs a clean-up step on a fresh status; its code reaches `status` under
// the merge rule, so a clean-up never hides an earlier error.
template <class Step>
void cleanUp(nQXMDBG100::tStatus2& status, Step step) {
  nQXMDBG100::tStatus2 fresh;
  step(fresh);
  status.merge(fresh);
}

// Runtime operation `operation` on primitive `id`: the runtime's control
// call with the block {U32 id, U32 operation} and no input or output.
// Nothing on an error status.
void runRuntimeOperation(nQXMRL110::iRuntime& runtime, uint32_t id, uint32_t operation,
                         nQXMDBG100::tStatus2& status) noexcept;

// The runtime's two reservation steps, in order.
void reserveRuntime(nQXMRL110::iRuntime& runtime, nQXMDBG100::tStatus2& status) noexcept;
// The two un-reservation steps, each a clean-up step.
void unreserveRuntime(nQXMRL110::iRuntime& runtime, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXSLD110
