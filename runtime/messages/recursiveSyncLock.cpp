#include <sched.h>
#include <unistd.h>

#include "qxmsg/tRecursiveSyncLock.h"

namespace {

// Linux thread ids are positive and fit 32 bits, so 0 can mean "no owner".
uint32_t currentThreadId() noexcept { return static_cast<uint32_t>(gettid()); }

}  // namespace

bool tRecursiveSyncLock::open() noexcept {
  if (_sync == nullptr) _sync = syncOpen(nullptr);
  return _sync != nullptr;
}

void tRecursiveSyncLock::close() noexcept {
  syncClose(_sync);
  _sync = nullptr;
}

void tRecursiveSyncLock::lock() noexcept {
  uint32_t self = currentThreadId();
  if (_owner.get() == self) {
    _recursion.increment();
    return;
  }
  if (_contenders.increment() != 1) waitForHandOff();
  _owner.set(self);
  _recursion.set(1);
}

void tRecursiveSyncLock::unlock() noexcept {
  if (_recursion.decrement() != 0) return;
  _owner.set(0);
  if (_contenders.decrement() != 0) handOff();
}

void tRecursiveSyncLock::waitForHandOff() noexcept {
  if (_sync != nullptr) {
    syncWait(_sync);
    return;
  }
  for (;;) {
    uint32_t pending = _handOffs.get();
    if (pending != 0 && _handOffs.compareAndSwap(pending, pending - 1)) return;
    sched_yield();
  }
}

void tRecursiveSyncLock::handOff() noexcept {
  if (_sync != nullptr) {
    syncSignal(_sync);
  } else {
    _handOffs.increment();
  }
}
