#include "mwivi/session/IviSessionLock.h"

namespace mwivi {

IviSessionLock::IviSessionLock(IviWrapperInterface* wrapper, ViBoolean* callerHasLock)
    : _wrapper(wrapper), _callerHasLock(callerHasLock) {
  _wrapper->Ivi_LockSession(_callerHasLock, 0);
}

IviSessionLock::~IviSessionLock() {
  try {
    _wrapper->Ivi_UnlockSession(_callerHasLock, 0);
  } catch (...) {
    // A release that fails leaves nothing to undo, and a destructor must not
    // throw.
  }
}

}  // namespace mwivi
