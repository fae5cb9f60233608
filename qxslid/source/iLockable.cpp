/*
 * Holds an iLockable for a scope: unlock runs at most once, and only if lock left the status
 * without an error.
 */
#include "qxslid/iLockable.h"

#include "qxerr/Status.h"

namespace qxslid {

ScopedLock::ScopedLock(iLockable& lockable, qxerr::Status& status) noexcept : _lockable(&lockable), _locked(false) {
  lockable.lock(status);
  _locked = !status.isError();
}

ScopedLock::~ScopedLock() { release(); }

void ScopedLock::release() noexcept {
  if (!_locked) return;
  _locked = false;
  _lockable->unlock();
}

}  // namespace qxslid
