/*
 * Moves a session between its engine states and tears down its stream pipeline. An action reads
 * the two state attributes, finds the matching table row, runs that row's control codes on the
 * engine through a callback and writes the new states back, so the next action starts from them.
 * The pipeline head is reached through the session context, which keeps accesses and removal in
 * step within a frame.
 */
#include "driverCommon/sessionStateMachine.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/sessionStateTable.h"
#include "driverCommon/tIVIStatusWrapper.h"
#ifdef QX_TRACE_ENGINE_CONTROL
#include "qxmdbg/tTrace.h"
#endif
#include "qxrt/component.h"
#include "streams/tSimulStreamGenerator.h"

namespace nQXDMM220 {

namespace {

#ifdef QX_TRACE_ENGINE_CONTROL
// Test builds trace every control code sent to the engine as the line
// "engine control <code>" (nothing without a trace sink).
void traceEngineControl(const char* file, uint32_t code) noexcept {
  nQXMDBG100::tTrace& trace = nQXMDBG100::tTrace::getInstance();
  if (!trace.enabled()) return;
  trace.putPrefix(qxrt::kComponent, 0, file, __LINE__, 0).put("engine control ").put(code).endl();
}
#endif

}  // namespace

void readSessionStates(ViSession vi, ViInt32& state, ViInt32& previous, nQXMDBG100::tStatus2& status) noexcept {
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state, status);
  tIVIStatusWrapper::getAttributeViInt32(vi, "", QXDMM_ATTR_PREVIOUS_SESSION_STATE, 0, &previous, status);
}

iStreamReader* sessionStreamHead(ViSession vi, nQXMDBG100::tStatus2& status) noexcept {
  ViAddr head = nullptr;
  tIVIStatusWrapper::getSessionObject(vi, qxdmm::tSessionObject::kPipelineHead, &head, status);
  return static_cast<iStreamReader*>(head);
}

void runSessionAction(ViSession vi, tQXGEL* engine, tQXGEL::_tControlCode action, const qxrt::tUnitStatus& setCode,
                      nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  ViInt32 state = 0;
  ViInt32 previous = 0;
  readSessionStates(vi, state, previous, status);
  if (status.isFatal()) return;
  const tStateTransition* row = findStateTransition(action, state, previous);
  // No row means no change and no error: a start in state 4, for example, matches nothing and
  // returns here.
  if (row == nullptr) return;
  // A row without engine steps needs no engine (a closed session's abort).
  if (engine == nullptr && (row->codeCount > 0 || action == tQXGEL::kControlStart)) {
    setCode(status, kMissingObject, kLineStateMachineNoEngine);
    return;
  }
  // The engine steps run inside this call, and the new states come back as a value that is written
  // further down. A commit in state 0 sends reserve and commit, then yields S 2 and P 0.
  const tStateUpdate update = runStateTransition(
      *row, state,
      [engine, &setCode](tQXGEL::_tControlCode code, nQXMDBG100::tStatus2& st) {
#ifdef QX_TRACE_ENGINE_CONTROL
        traceEngineControl(setCode.file, static_cast<uint32_t>(code));
#else
        (void)setCode;
#endif
        engine->control(code, st);
      },
      status);
  // The engine cannot be null here, because a start without one has already returned. A start in
  // state 3 sends no control code but still reaches this point, so it restarts the simulated clock
  // as well. A head that is null or of another type is skipped by the cast.
  if (action == tQXGEL::kControlStart && status.isNotFatal() && engine->getIsSimulated(status) != 0) {
    // A simulated acquisition's clock starts with the start.
    if (auto* generator = dynamic_cast<tSimulStreamGenerator*>(sessionStreamHead(vi, status))) generator->restart(status);
  }
  // Checked again because the simulation query and the restart may record an error after `update`
  // was computed; the attributes then keep the old states.
  if (status.isFatal()) return;
  if (update.writeS) {
    tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, kOptionDontMarkAsSetByUser, update.s,
                                           status);
  }
  if (update.writeP) {
    tIVIStatusWrapper::setAttributeViInt32(vi, "", QXDMM_ATTR_PREVIOUS_SESSION_STATE, kOptionDontMarkAsSetByUser,
                                           update.p, status);
  }
}

ViStatus destroyStreamPipeline(ViSession vi) noexcept {
  ViAddr head = nullptr;
  const ViStatus read = qxdmm::readSessionObject(vi, qxdmm::tSessionObject::kPipelineHead, head);
  // Any nonzero result, a warning included, returns before the delete and leaves the pipeline in
  // place.
  if (read != 0) return read;
  if (head == nullptr) return 0;
  delete static_cast<iStreamReader*>(head);
  // The context must not keep the deleted head, whatever the write gives.
  qxdmm::forgetSessionObject(vi, qxdmm::tSessionObject::kPipelineHead);
  // A successful write makes an open context keep null, so later reads in the same frame find no
  // pipeline.
  return qxdmm::setSessionObject(vi, qxdmm::tSessionObject::kPipelineHead, kOptionDontMarkAsSetByUser, nullptr);
}

}  // namespace nQXDMM220
