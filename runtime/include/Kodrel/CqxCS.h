#pragma once
// Recursive critical section that knows its owner thread: an unlock from any
// other thread does nothing.

#include "Kodrel/CqxSyncObject.h"

namespace Kodrel {

class CqxCS : public CqxSyncObject {
 public:
  CqxCS() noexcept;
  ~CqxCS() override;

  // False, locking nothing, when the section has no mutex (its allocation failed).
  virtual bool lock() noexcept;
  // Locks when that needs no wait; false, locking nothing, when another
  // thread holds the section. A section without a mutex has nothing to wait
  // for: true.
  bool tryLock() noexcept;
  virtual void unlock() noexcept;
  // In a forked child whose one thread locked the section before the fork:
  // the section starts afresh with a mutex of its own (its thread cannot
  // release the old one, which a thread id it does not have took); the old
  // one's storage is freed without destroying it.
  void renewAfterFork() noexcept;

 private:
  friend class CqxCSInspector;  // tests only

  tMutexHolder* _holder;
};

}  // namespace Kodrel
