// Runtime control: the control codes and the six transitions of the runtime
// (reserve, commit, start, stop, uncommit, unreserve), the verification
// queries and the data-transfer mode.
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "gel/engineSupport.h"
#include "gel/tQXGEL.h"
#include "qxslgen/attributeIds.h"
#include "streams/iStreamReader.h"

namespace nQXDMM220 {

using gel::runFresh;
using gel::setCode;

namespace {

// Runtime primitive operations.
enum tPrimitiveOperation : uint32_t {
  // The operation is the second word of the control block that primitiveControl sends, so these
  // values are fixed by the runtime's primitives.
  kOpCommit = 1,
  kOpStart = 2,
  kOpStop = 3,
  kOpUncommit = 4,
  kOpAction = 256,  // the software trigger of the trigger primitive
};

constexpr tQXGEL::tTransferMode kProgrammedIO = nQXSLD110::tFIFOPrimitiveSettings::kTransferProgrammedIO;
constexpr tQXGEL::tTransferMode kDMA = nQXSLD110::tFIFOPrimitiveSettings::kTransferDMA;

}  // namespace

// The block is two 32-bit words, the primitive's ID and then the operation, which fill the 8 bytes
// exactly. A fatal status makes the call do nothing, so a row of calls stops at its first failure
// and callers need to test the status only once, at the end.
void tQXGEL::primitiveControl(uint32_t id, uint32_t operation, tStatus2& status) {
  if (status.isFatal()) return;
  if (_runtime == nullptr) return setCode(status, kMissingObject, 34);
  uint8_t bytes[8] = {};
  nQXMRL100::tFixedSizeControlParameterBlock block(bytes, sizeof bytes);
  block.writeU32(id, status);
  block.writeU32(operation, status);
  _runtime->control(block, nullptr, nullptr, status);
}

// Runs on a status of its own because callers arrive here with a fatal one. The state and both
// stages fall back to unreserved whatever the runtime reports, so the next control code begins
// with a new reserve.
void tQXGEL::recover(tStatus2& status) {
  if (_runtime != nullptr) runFresh(status, [&](tStatus2& fresh) { _runtime->recover(fresh); });
  _runtimeState = kRuntimeUnreserved;
  _dmaStage = kStageNone;
  _bufferStreamStage = kStageNone;
}

// The comparisons below rely on the state values rising from unreserved through reserved and
// committed to running. A code whose target state is already reached or passed returns without an
// error, except that commit on a committed runtime still checks for new settings.
void tQXGEL::control(_tControlCode code, tStatus2& status) {
  if (status.isFatal()) return;
  uint32_t verified = 0;
  getIsVerified(verified, status);
  // Verify and deploy; a committed runtime is uncommitted first, since new
  // settings reach it only through a new commit.
  auto verifyAndDeploy = [&] {
    if (verified == 0) verify(status);
    // Tested after verify, because entering a group in the change list is what sets this state to
    // not deployed.
    if (_primitiveSettingsState == kSettingsNotDeployed) {
      if (_runtimeState == kRuntimeCommitted) runFresh(status, [&](tStatus2& fresh) { uncommitRuntime(fresh); });
      deployPrimitiveSettings(status);
    }
  };
  // For the steps that take the runtime down: each gets its own status, so a failed stop does not
  // keep the uncommit or unreserve after it from being tried.
  auto fresh = [&](void (tQXGEL::*transition)(tStatus2&)) {
    runFresh(status, [&](tStatus2& own) { (this->*transition)(own); });
  };

  switch (code) {
    case kControlReserve:
      if (_runtimeState > kRuntimeUnreserved) return;
      if (verified == 0) verify(status);
      if (_primitiveSettingsState == kSettingsNotDeployed) deployPrimitiveSettings(status);
      reserveRuntime(status);
      return;
    case kControlCommit:
      if (_runtimeState > kRuntimeCommitted) return;
      // Must be read before verifyAndDeploy, which can itself take a committed runtime down to
      // reserved. With unchanged settings a committed runtime stays as it is, since commitRuntime
      // acts only on a reserved one.
      _stateBeforeCommit = _runtimeState;
      verifyAndDeploy();
      if (_runtimeState <= kRuntimeUnreserved) reserveRuntime(status);
      commitRuntime(status);
      return;
    case kControlStart:
      if (_runtimeState > kRuntimeCommitted) return;
      _stateBeforeStart = _runtimeState;
      verifyAndDeploy();
      // Looks at the state as verifyAndDeploy left it: a runtime that was committed may be only
      // reserved now and then needs its commit again.
      if (_runtimeState < kRuntimeReserved) {
        reserveRuntime(status);
        commitRuntime(status);
      } else if (_runtimeState == kRuntimeReserved) {
        commitRuntime(status);
      }
      startRuntime(status);
      return;
    case kControlStop:
      if (_runtimeState != kRuntimeRunning) return;
      fresh(&tQXGEL::stopRuntime);
      // Stop returns to the state that start found. Started from unreserved, it stops, uncommits
      // and unreserves; from reserved, it stops and uncommits; from committed, it only stops.
      if (_stateBeforeStart <= kRuntimeReserved) fresh(&tQXGEL::uncommitRuntime);
      if (_stateBeforeStart <= kRuntimeUnreserved) fresh(&tQXGEL::unreserveRuntime);
      return;
    case kControlUncommit:
      if (_runtimeState <= kRuntimeReserved) return;
      if (_runtimeState == kRuntimeRunning) fresh(&tQXGEL::stopRuntime);
      uncommitRuntime(status);
      // A failed uncommit recovers straight to unreserved, and then nothing is left to unreserve.
      if (_stateBeforeCommit <= kRuntimeUnreserved && _runtimeState != kRuntimeUnreserved) {
        fresh(&tQXGEL::unreserveRuntime);
      }
      return;
    case kControlUnreserve:
      if (_runtimeState <= kRuntimeUnreserved) return;
      if (_runtimeState == kRuntimeReserved) {
        fresh(&tQXGEL::unreserveRuntime);
        return;
      }
      if (_runtimeState == kRuntimeRunning) fresh(&tQXGEL::stopRuntime);
      fresh(&tQXGEL::uncommitRuntime);
      fresh(&tQXGEL::unreserveRuntime);
      return;
  }
  setCode(status, kInvalidControlCode, 117);
}

// If prepareReserve fails, nothing was reserved and the state stays as it was. If reserve itself
// fails, it may have got part of the way, so an unreserve follows on a fresh status.
void tQXGEL::reserveRuntime(tStatus2& status) {
  if (status.isFatal() || _runtimeState != kRuntimeUnreserved) return;
  if (_runtime == nullptr) return setCode(status, kMissingObject, 122);
  _runtime->prepareReserve(status);
  if (status.isFatal()) return;
  _runtime->reserve(status);
  if (status.isFatal()) {
    runFresh(status, [&](tStatus2& fresh) { _runtime->unreserve(fresh); });
    return;
  }
  _runtimeState = kRuntimeReserved;
  _dmaStage = kStageReserved;
  _bufferStreamStage = kStageReserved;
}

// The order is routes, buffer stream, DMA pair and the AI control last; startRuntime also leaves
// the AI control to the end, and stopRuntime begins with it. In programmed I/O both stages stay at
// reserved, which makes the later steps pass over the stream and the DMA pair.
void tQXGEL::commitRuntime(tStatus2& status) {
  if (status.isFatal() || _runtimeState != kRuntimeReserved) return;
  commitRoutes(status);
  if (_dataTransferMode != kProgrammedIO) {
    if (_bufferStreamStage == kStageReserved) {
      primitiveControl(_userModeStream.id, kOpCommit, status);
      if (status.isNotFatal()) _bufferStreamStage = kStageCommitted;
    }
    if (_dataTransferMode == kDMA && _dmaStage == kStageReserved) {
      primitiveControl(_dmaTap.id, kOpCommit, status);
      primitiveControl(_dmaCoordinator.id, kOpCommit, status);
      // One stage stands for both tap and coordinator, so it advances only when both took the
      // operation.
      if (status.isNotFatal()) _dmaStage = kStageCommitted;
    }
  }
  primitiveControl(_aiControl.id, kOpCommit, status);
  if (status.isFatal()) return recover(status);
  _runtimeState = kRuntimeCommitted;
}

void tQXGEL::startRuntime(tStatus2& status) {
  if (status.isFatal() || _runtimeState != kRuntimeCommitted) return;
  if (_dataTransferMode != kProgrammedIO && _bufferStreamStage == kStageCommitted) {
    // Nothing has been started yet, so this refusal needs no recover and the runtime stays
    // committed.
    if (_dataTransferMode != kDMA) return setCode(status, kUnsupportedMode, 157);
    primitiveControl(_userModeStream.id, kOpStart, status);
    if (status.isNotFatal()) _bufferStreamStage = kStageStarted;
  }
  if (_dataTransferMode == kDMA && _dmaStage == kStageCommitted) {
    primitiveControl(_dmaCoordinator.id, kOpStart, status);
    primitiveControl(_dmaTap.id, kOpStart, status);
    if (status.isNotFatal()) _dmaStage = kStageStarted;
  }
  primitiveControl(_aiControl.id, kOpStart, status);
  if (status.isFatal()) return recover(status);
  _runtimeState = kRuntimeRunning;
}

// Does not test the runtime state itself; control calls it only while running.
void tQXGEL::stopRuntime(tStatus2& status) {
  if (status.isFatal()) return;
  primitiveControl(_aiControl.id, kOpStop, status);
  // Asks the stage, not the transfer mode, because setDataTransferMode can change the mode in
  // between. A tap started for DMA is still stopped after a switch to programmed I/O.
  if (_dmaStage == kStageStarted) {
    primitiveControl(_dmaTap.id, kOpStop, status);
    primitiveControl(_dmaCoordinator.id, kOpStop, status);
    if (status.isNotFatal()) _dmaStage = kStageCommitted;
  }
  if (_bufferStreamStage == kStageStarted) {
    primitiveControl(_userModeStream.id, kOpStop, status);
    if (status.isNotFatal()) _bufferStreamStage = kStageCommitted;
  }
  if (status.isFatal()) return recover(status);
  _runtimeState = kRuntimeCommitted;
}

void tQXGEL::uncommitRuntime(tStatus2& status) {
  if (status.isFatal()) return;
  uncommitRoutes(status);
  primitiveControl(_aiControl.id, kOpUncommit, status);
  if (_dmaStage == kStageCommitted) {
    primitiveControl(_dmaTap.id, kOpUncommit, status);
    primitiveControl(_dmaCoordinator.id, kOpUncommit, status);
    if (status.isNotFatal()) _dmaStage = kStageReserved;
  }
  if (_bufferStreamStage == kStageCommitted) {
    primitiveControl(_userModeStream.id, kOpUncommit, status);
    if (status.isNotFatal()) _bufferStreamStage = kStageReserved;
  }
  if (status.isFatal()) return recover(status);
  _runtimeState = kRuntimeReserved;
}

// The unreserve is tried even when its preparation fails, and the state becomes unreserved
// whatever the outcome.
void tQXGEL::unreserveRuntime(tStatus2& status) {
  if (status.isFatal() || _runtimeState != kRuntimeReserved) return;
  if (_runtime == nullptr) return setCode(status, kMissingObject, 206);
  _runtime->prepareUnreserve(status);
  if (status.isFatal()) {
    runFresh(status, [&](tStatus2& fresh) { _runtime->unreserve(fresh); });
  } else {
    _runtime->unreserve(status);
  }
  _runtimeState = kRuntimeUnreserved;
  _dmaStage = kStageNone;
  _bufferStreamStage = kStageNone;
}

// Builds the groups and fills the change list but deploys nothing. Success shows in the cleared
// dirty marks that getIsVerified reads.
void tQXGEL::verify(tStatus2& status) {
  if (status.isFatal()) return;
  buildPrimitiveSettings(status);
}

void tQXGEL::populatePrimitiveSettings(tStatus2& status) { buildPrimitiveSettings(status); }

// The scan-list controller, the trigger and the AI control take nothing from the transfer mode or
// the buffer sizes, so they are left out.
void tQXGEL::markTransferGroupsDirty() noexcept {
  _fifo.dirty = 1;
  _kernelModeStream.dirty = 1;
  _userModeStream.dirty = 1;
  _dmaTap.dirty = 1;
  _dmaCoordinator.dirty = 1;
}

// On a fatal status the output is left untouched, so the caller must set it beforehand, as control
// does with 0.
void tQXGEL::getIsVerified(uint32_t& verified, tStatus2& status) {
  if (status.isFatal()) return;
  // A read that fails counts as dirty.
  bool clean = gel::readFlag(_session, "", QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, VI_TRUE) == VI_FALSE &&
               gel::readFlag(_session, "", QXDMM_ATTR_DEVICE_CONFIG_DIRTY, VI_TRUE) == VI_FALSE &&
               gel::readFlag(_session, "", QXDMM_ATTR_TRIGGER_CONFIG_DIRTY, VI_TRUE) == VI_FALSE;
  clean = clean && getOptimizeSwitchingDirty(status) == 0;
  // The trigger group's own flag is not asked: the trigger attribute stands
  // for it. Only a DMA build clears the marks of the DMA tap and coordinator,
  // so they count in DMA transfers only.
  clean = clean && _aiControl.dirty == 0 && _fifo.dirty == 0 && _scanListController.dirty == 0 &&
          _userModeStream.dirty == 0 && _kernelModeStream.dirty == 0;
  if (_dataTransferMode == kDMA) clean = clean && _dmaTap.dirty == 0 && _dmaCoordinator.dirty == 0;
  // Groups lose their dirty mark on entering the change list, before it is applied. After a failed
  // deployment this flag may therefore be the only sign that the runtime lacks the settings, and
  // it holds until startGroupsAnew has reset the groups.
  verified = clean && _deploymentFailed == 0 ? 1 : 0;
}

void tQXGEL::getAcqStatus(int16_t& state, uint32_t& count, tStatus2& status) {
  if (status.isFatal()) return;
  auto* head = static_cast<iStreamReader*>(gel::readAddr(_session, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, status, 243));
  if (status.isFatal()) return;
  if (head == nullptr) return setCode(status, kMissingObject, 245);
  head->getAcqStatus(&state, &count, status);
}

// Regenerates the scan list first if its attributes changed, so the periods match the current
// settings even before deployment. That marks the scan-list controller dirty, and the engine then
// counts as unverified until the next build.
void tQXGEL::getMeasurementPeriod(double& first, double& nth, tStatus2& status) {
  updateScanListSettings(status);
  if (status.isFatal()) return;
  if (_scanList == nullptr) return setCode(status, kMissingObject, 252);
  first = _scanList->getF64(nQXSLGEN300::kSLFirstMeasurementPeriod, status);
  nth = _scanList->getF64(nQXSLGEN300::kSLNthMeasurementPeriod, status);
}

void tQXGEL::sendSoftwareTrigger(tStatus2& status) { primitiveControl(_trigger.id, kOpAction, status); }

void tQXGEL::setDataTransferMode(tTransferMode mode, tStatus2& status) {
  if (status.isFatal()) return;
  // A simulated device has no DMA.
  if (_isSimulated != 0) mode = kProgrammedIO;
  if (mode != _dataTransferMode) markTransferGroupsDirty();
  _dataTransferMode = mode;
  // Self-calibration sizes its buffer from its own sample count, two words per sample, so 1000
  // samples need 2000 words. That size can change while the mode stays the same, hence the marking
  // without a comparison.
  if (_runningSelfCal != 0) markTransferGroupsDirty();
}

}  // namespace nQXDMM220
