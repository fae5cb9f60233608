#pragma once
// The session state machine and what runs before a commit. The session's
// state and previous state live in private attributes; the engine moves the
// device runtime.

#include <cstdint>

#include "driverCommon/sessionStateMachine.h"
#include "gel/tQXGEL.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// Runs one action of the state machine (runSessionAction), recording under
// this driver's unit.
void sessionStateAction(ViSession vi, tQXGEL* engine, tQXGEL::_tControlCode action, nQXMDBG100::tStatus2& status);

// Commit preparation, in this order.
void configureTriggerRouting(ViSession vi, nQXMDBG100::tStatus2& status);
ViStatus configureAcquisition(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status);
ViStatus buildStreamPipeline(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status);
void updateRangeBookkeeping(ViSession vi, nQXMDBG100::tStatus2& status);

}  // namespace nQXDMM220
