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
  virtual void unlock() noexcept;

 private:
  friend class CqxCSInspector;  // tests only

  tMutexHolder* _holder;
};

}  // namespace Kodrel
