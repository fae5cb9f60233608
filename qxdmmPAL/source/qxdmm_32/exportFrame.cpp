#include "exportFrame.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxivi/engine.h"
#include "remote/tRemoteSessionManager.h"
#include "statusMapping.h"

namespace qxdmmPAL {

ViStatus getSublibFuncs(ViSession session, const qxdmmSublibFuncs** table) noexcept {
  ViAddr value = nullptr;
  ViStatus status = Ivi_GetAttributeViAddr(session, nullptr, QXDMM_ATTR_SUBLIB_FUNCS, kOptionNone, &value);
  if (status >= 0 && value == nullptr) status = kInvalidSession;
  if (status < 0) {
    setIviErrorFromStatus(session, status);
    *table = nullptr;
    return status;
  }
  *table = static_cast<const qxdmmSublibFuncs*>(value);
  return VI_SUCCESS;
}

ViStatus checkRemoteSessionControl(ViSession session) noexcept {
  ViAddr value = nullptr;
  ViStatus status =
      Ivi_GetAttributeViAddr(session, nullptr, QXDMM_ATTR_REMOTE_SESSION_MANAGER_PTR, kOptionNone, &value);
  if (status < 0) return status;
  auto* manager = static_cast<tRemoteSessionManager*>(value);
  if (manager == nullptr || !manager->serverAllocated()) return VI_SUCCESS;
  return manager->revoke();
}

tExportFrame::tExportFrame(ViSession session, tRemoteCheck check) noexcept : _session(session) {
  ViStatus locked = Ivi_LockSession(session, nullptr);
  _locked = locked >= 0;
  take(locked);
  if (check == kWithRemoteCheck && running()) take(checkRemoteSessionControl(session));
}

tExportFrame::~tExportFrame() {
  if (!_finished && _locked) Ivi_UnlockSession(_session, nullptr);
}

void tExportFrame::take(ViStatus result) noexcept {
  if (_status == 0 && result < 0) _status = result;
}

bool tExportFrame::checkPointer(const void* pointer, ViInt32 position, const char* text) noexcept {
  if (!running() || pointer != nullptr) return true;
  failAtPosition(kNullPointer, position, text);
  return false;
}

void tExportFrame::failAtPosition(ViStatus code, ViInt32 position, const char* elaboration) noexcept {
  if (!running()) return;
  _status = code;
  Ivi_SetErrorInfo(_session, VI_FALSE, code, Ivi_ParamPositionError(position), elaboration);
  _recorded = true;
}

const qxdmmSublibFuncs* tExportFrame::table() noexcept {
  if (!running()) return nullptr;
  if (_table == nullptr) {
    ViStatus status = getSublibFuncs(_session, &_table);
    if (status != 0) {
      _status = status;
      _recorded = true;
    }
  }
  return _table;
}

ViStatus tExportFrame::finish() noexcept {
  if (_status != 0 && !_recorded) setIviErrorFromStatus(_session, _status);
  if (_locked) Ivi_UnlockSession(_session, nullptr);
  _finished = true;
  return _status;
}

}  // namespace qxdmmPAL
