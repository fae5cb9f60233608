#pragma once
// The session state machine and what runs before a commit. The session's
// state and previous state live in private attributes; the engine moves the
// device runtime.

#include <cstdint>

#include "gel/tQXGEL.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// Runs one action of the state machine. Forward steps run on the status;
// each undo step on a fresh status merged into it, so every undo step runs.
// The state attributes change only when no error occurred. Nothing on an
// error status.
void sessionStateAction(ViSession vi, tQXGEL* engine, tQXGEL::_tControlCode action, nQXMDBG100::tStatus2& status);

// Commit preparation, in this order.
void configureTriggerRouting(ViSession vi, nQXMDBG100::tStatus2& status);
ViStatus configureAcquisition(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status);
ViStatus buildStreamPipeline(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status);
void updateRangeBookkeeping(ViSession vi, nQXMDBG100::tStatus2& status);

// Destroys the session's pipeline and clears its attribute; the IVI code of
// a failing access.
ViStatus destroyStreamPipeline(ViSession vi) noexcept;

}  // namespace nQXDMM220
