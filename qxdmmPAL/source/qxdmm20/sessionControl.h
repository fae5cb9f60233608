#pragma once
// The session state machine and what runs before a commit. The session's
// state (0 idle, 1 reserved, 2 committed, 3 running) and previous state live
// in private attributes; the engine moves the device runtime.

#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

class tQXGEL;

// Runs one action of the state machine (0 reserve, 1 commit, 2 start, 3 stop,
// 4 uncommit, 5 unreserve). Forward steps run on the status; each undo step
// on a fresh status merged into it, so every undo step runs. The state
// attributes change only when no error occurred. Nothing on an error status.
void qxdmm20_SessionStateAction(ViSession vi, tQXGEL* engine, int32_t action, nQXMDBG100::tStatus2& status);

// Commit preparation, in this order.
void qxdmm20_ConfigureTriggerRouting(ViSession vi, nQXMDBG100::tStatus2& status);
ViStatus qxdmm20_ConfigureAcquisition(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status);
ViStatus qxdmm20_BuildStreamPipeline(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status);
void qxdmm20_UpdateRangeBookkeeping(ViSession vi, nQXMDBG100::tStatus2& status);

// Destroys the session's pipeline and clears its attribute; the IVI code of
// a failing access.
ViStatus destroyStreamPipeline(ViSession vi) noexcept;

}  // namespace nQXDMM220
