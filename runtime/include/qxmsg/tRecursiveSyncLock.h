#pragma once
// A recursive lock built from three platform counters and a platform
// synchronization object. The owner re-enters by counting up; another thread
// counts itself in as a contender and, when it was not the first, waits
// without a time limit until a releasing owner hands the lock over.
//
// The lock starts without a synchronization object; open() adds one. Without
// one (not opened, or syncOpen failed) contenders yield until they are
// handed the lock instead of blocking, so the lock is correct either way.
// open() and close() must not run while another thread uses the lock.

#include <cstdint>

#include "qxpalu/sync.h"

class tRecursiveSyncLock {
 public:
  constexpr tRecursiveSyncLock() noexcept = default;
  ~tRecursiveSyncLock() { close(); }
  tRecursiveSyncLock(const tRecursiveSyncLock&) = delete;
  tRecursiveSyncLock& operator=(const tRecursiveSyncLock&) = delete;

  // False when the platform could not provide the object.
  bool open() noexcept;
  void close() noexcept;
  bool hasSyncObject() const noexcept { return _sync != nullptr; }

  void lock() noexcept;
  // Takes the lock when it is free or the caller's already; false, with
  // nothing taken, when another thread holds it or waits for it.
  bool tryLock() noexcept;
  void unlock() noexcept;

  // In a forked child whose one thread took the lock before the fork: the
  // lock is free again. The parent's threads that waited for it are not in
  // the child, so the counts start afresh with an object of its own; the old
  // object, on which they waited, is kept as it is (it cannot be destroyed).
  void renewAfterFork() noexcept;

 private:
  void waitForHandOff() noexcept;
  void handOff() noexcept;

  tSyncObject* _sync = nullptr;
  tSyncObject* _leftByFork = nullptr;
  tSyncAtomicU32 _owner;       // thread id of the owner, 0 when free
  tSyncAtomicU32 _contenders;  // the owner and the threads waiting for it
  tSyncAtomicU32 _recursion;   // the owner's depth
  tSyncAtomicU32 _handOffs;    // pending hand-overs while there is no object
};

class tRecursiveSyncLockGuard {
 public:
  explicit tRecursiveSyncLockGuard(tRecursiveSyncLock& lock) noexcept : _lock(lock) { _lock.lock(); }
  ~tRecursiveSyncLockGuard() { _lock.unlock(); }
  tRecursiveSyncLockGuard(const tRecursiveSyncLockGuard&) = delete;
  tRecursiveSyncLockGuard& operator=(const tRecursiveSyncLockGuard&) = delete;

 private:
  tRecursiveSyncLock& _lock;
};
