#pragma once
// What drives both family drivers' session state machine (the rows are in
// sessionStateTable): one action run on the engine, the states it leaves in
// the session's private attributes, and the pipeline head a session drops.

#include "driverCommon/qxdmmValues.h"
#include "gel/tQXGEL.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/unitStatus.h"
#include "streams/iStreamReader.h"

namespace nQXDMM220 {

// The line a missing engine is recorded with, in the caller's unit.
inline constexpr int32_t kLineStateMachineNoEngine = 40;

// The session's state and previous state (status-folding reads).
void readSessionStates(ViSession vi, ViInt32& state, ViInt32& previous, nQXMDBG100::tStatus2& status) noexcept;

// The session's pipeline head (null when none is built).
iStreamReader* sessionStreamHead(ViSession vi, nQXMDBG100::tStatus2& status) noexcept;

// Runs one action of the state machine. Forward steps run on the status;
// each undo step on a fresh status merged into it, so every undo step runs.
// The state attributes change only when no error occurred. Nothing on an
// error status. A row with engine steps (or a start) and no engine records
// kMissingObject through `setCode`, the caller's unit. A start of a
// simulated session restarts its generator's clock. Test builds trace every
// control code sent to the engine as "engine control <code>".
void runSessionAction(ViSession vi, tQXGEL* engine, tQXGEL::_tControlCode action, const qxrt::tUnitStatus& setCode,
                      nQXMDBG100::tStatus2& status);

// Destroys the session's pipeline and clears its attribute; the IVI code of
// a failing access.
ViStatus destroyStreamPipeline(ViSession vi) noexcept;

}  // namespace nQXDMM220
