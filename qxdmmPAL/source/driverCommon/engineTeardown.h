#pragma once
// The end of a session's device engine, shared by both family drivers'
// close and failed initialization.

#include "gel/tQXGEL.h"
#include "qxivi/types.h"

namespace nQXDMM220 {

// The engine goes with everything that holds it: its device is destroyed on
// a status of its own, the engine deleted (null is allowed), the attribute
// QXDMM_ATTR_QXGEL_PTR deleted (emptied where that fails, so it never names
// a freed engine) and the session context told; none of it needs memory.
// Returns the device destruction's code.
ViStatus takeDownEngine(ViSession vi, tQXGEL* engine) noexcept;

}  // namespace nQXDMM220
