#pragma once
// The library's locks: recursive mutexes with priority inheritance, and a
// readers/writer lock that prefers readers. Creation failures go into a
// tFixedStatus (-52003 for a mutex, by errno for the semaphore); the owner
// decides whether to throw them.

#include <pthread.h>

#include <cstdint>

#include "qxerr/tFixedStatus.h"
#include "qxrt/tSemaphore.h"

namespace mwivi {

// Makes `mutex` recursive with priority inheritance; nothing when `status`
// already holds an error. False, with -52003 recorded, when it could not be
// made.
bool createRecursivePiMutex(pthread_mutex_t& mutex, tFixedStatus& status) noexcept;

// Holds a mutex of the library for a scope; the mutex says how forks treat it.
class tMutexHold {
 public:
  explicit tMutexHold(pthread_mutex_t& mutex) noexcept : _mutex(mutex) { pthread_mutex_lock(&_mutex); }
  ~tMutexHold() { pthread_mutex_unlock(&_mutex); }
  tMutexHold(const tMutexHold&) = delete;
  tMutexHold& operator=(const tMutexHold&) = delete;

 private:
  pthread_mutex_t& _mutex;
};

// Readers run side by side and nest; a writer excludes readers and other
// writers. Readers are preferred: a writer may wait while readers keep
// overlapping. A thread that holds the reader side must not ask for the
// writer side (it would wait for itself). A lock whose creation failed does
// nothing; its owner reports the failure instead of using it.
class tReadersWriterLock {
 public:
  explicit tReadersWriterLock(tFixedStatus& status) noexcept;
  ~tReadersWriterLock();
  tReadersWriterLock(const tReadersWriterLock&) = delete;
  tReadersWriterLock& operator=(const tReadersWriterLock&) = delete;

  void acquireReader() noexcept;
  void releaseReader() noexcept;
  void acquireWriter() noexcept;
  void releaseWriter() noexcept;

  // Around a fork: the writer side, so that no reader or writer is under
  // way; after it the parent releases it, and the child, whose one thread
  // holds it, makes the lock afresh (a reader that was waiting for the
  // writer side held the mutex and counted itself in). tryBeforeFork takes
  // the writer side when that needs no wait, else nothing (false).
  void beforeFork() noexcept { acquireWriter(); }
  bool tryBeforeFork() noexcept;
  void afterForkInParent() noexcept { releaseWriter(); }
  void afterForkInChild() noexcept;

 private:
  bool usable() const noexcept { return _mutexCreated && _semaphore.isOpen(); }

  int32_t _readers;
  // Forks: the lock's own; its owner's fork handlers hold the writer side.
  pthread_mutex_t _mutex;
  bool _mutexCreated;
  // Held by the first reader for all readers, or by the writer.
  tSemaphore _semaphore;
};

// One side of a readers/writer lock for the length of a scope.
template <void (tReadersWriterLock::*Acquire)() noexcept, void (tReadersWriterLock::*Release)() noexcept>
class tLockSideHold {
 public:
  explicit tLockSideHold(tReadersWriterLock& lock) noexcept : _lock(lock) { (_lock.*Acquire)(); }
  ~tLockSideHold() { (_lock.*Release)(); }
  tLockSideHold(const tLockSideHold&) = delete;
  tLockSideHold& operator=(const tLockSideHold&) = delete;

 private:
  tReadersWriterLock& _lock;
};

using tReaderHold = tLockSideHold<&tReadersWriterLock::acquireReader, &tReadersWriterLock::releaseReader>;
using tWriterHold = tLockSideHold<&tReadersWriterLock::acquireWriter, &tReadersWriterLock::releaseWriter>;

}  // namespace mwivi
