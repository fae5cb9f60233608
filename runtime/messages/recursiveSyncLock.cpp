/*
 * A recursive lock that makes no system wait while uncontended. `_contenders` counts the owner
 * plus the waiters: whoever raises it from 0 owns the lock, and later threads wait until an unlock
 * hands it over. If no sync object could be opened, a counter of hand-offs and yielding take its
 * place.
 */
#include <sched.h>

#include <atomic>

#include "qxmsg/tRecursiveSyncLock.h"

namespace {

// A process-wide number of the calling thread, taken at its first lock (a
// system call on every lock would cost more than the lock); never 0, which
// means "no owner".
uint32_t currentThreadId() noexcept {
  static std::atomic<uint32_t> next{0};
  thread_local uint32_t id = 0;
  while (id == 0) id = next.fetch_add(1, std::memory_order_relaxed) + 1;
  return id;
}

}  // namespace

bool tRecursiveSyncLock::open() noexcept {
  if (_sync == nullptr) _sync = syncOpen(nullptr);
  return _sync != nullptr;
}

void tRecursiveSyncLock::close() noexcept {
  syncClose(_sync);
  _sync = nullptr;
}

void tRecursiveSyncLock::renewAfterFork() noexcept {
  // The inherited sync object is set aside rather than closed, and all counts restart from 0.
  if (_sync != nullptr) _leftByFork = _sync;
  _sync = nullptr;
  open();
  _owner.set(0);
  _contenders.set(0);
  _recursion.set(0);
  _handOffs.set(0);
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

bool tRecursiveSyncLock::tryLock() noexcept {
  uint32_t self = currentThreadId();
  if (_owner.get() == self) {
    _recursion.increment();
    return true;
  }
  // Takes the lock only when nobody holds or awaits it, so it never joins the waiters.
  if (!_contenders.compareAndSwap(0, 1)) return false;
  _owner.set(self);
  _recursion.set(1);
  return true;
}

void tRecursiveSyncLock::unlock() noexcept {
  if (_recursion.decrement() != 0) return;
  // The owner must be cleared before the count drops: after that another thread may already have
  // stored its own id.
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
    // Consumes exactly one hand-off, so one unlock releases one waiter.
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
