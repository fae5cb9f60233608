#pragma once
// The IVI session lock for the length of a scope, taken through the facade:
// the constructor throws when the engine refuses it, the destructor releases
// it and drops whatever the release throws. With `callerHasLock` the engine's
// caller-has-lock protocol applies (a caller that holds the lock already is
// not locked again, and the flag tells what to release). Take it before any
// registry lock, never after.

#include "mwivi/iviwrapper/IviWrapperInterface.h"

namespace mwivi {

class IviSessionLock {
 public:
  explicit IviSessionLock(IviWrapperInterface* wrapper, ViBoolean* callerHasLock = nullptr);
  ~IviSessionLock();
  IviSessionLock(const IviSessionLock&) = delete;
  IviSessionLock& operator=(const IviSessionLock&) = delete;

 private:
  IviWrapperInterface* _wrapper;
  ViBoolean* _callerHasLock;
};

}  // namespace mwivi
