#pragma once
// Root of the in-house synchronization classes, and the recursive mutex record
// its critical sections are built on.

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace Kodrel {

class CqxSyncObject {
 public:
  CqxSyncObject() noexcept : _value(0) {}
  virtual ~CqxSyncObject();
  CqxSyncObject(const CqxSyncObject&) = delete;
  CqxSyncObject& operator=(const CqxSyncObject&) = delete;

  virtual void set(int32_t value) noexcept;

 protected:
  struct tMutexRecord {
    // 0 when free. Read by any thread, written only by the holder.
    std::atomic<pthread_t> ownerThread;
    // Forks: one per object; a process-wide section registers its fork
    // handlers itself (CqxCS::tryLock, renewAfterFork).
    pthread_mutex_t mutex;
    int32_t lockCount;  // nesting depth of the holder
  };
  struct tMutexHolder {
    tMutexRecord* record;
  };

  // Allocates the holder and the record; the mutex is recursive, and
  // priority-inheriting on a real-time kernel. When an allocation or the
  // initialisation fails there is no record (the holder may be null too), and
  // the operations below do nothing. Returns the attribute-destroy result, or
  // the failure's error number.
  static int createMutex(tMutexHolder*& holder) noexcept;
  // Locks and records the caller as owner; false (nothing locked) without a mutex.
  static bool lockMutex(tMutexHolder* holder) noexcept;
  // As lockMutex when that needs no wait; false (nothing locked) when another
  // thread holds it; true without a mutex.
  static bool tryLockMutex(tMutexHolder* holder) noexcept;
  // Only the owner unlocks: one level, and the mutex once.
  static void unlockMutex(tMutexHolder* holder) noexcept;
  static void destroyMutex(tMutexHolder*& holder) noexcept;

 private:
  int32_t _value;
};

}  // namespace Kodrel
