/*
 * Implements a recursive lock on a pthread mutex, with a record of the owning thread and its depth
 * of locking. CqxCS creates the mutex in its constructor and passes its holder to the
 * CqxSyncObject functions, which do the work. If creation fails, the holder stays without a
 * record, and the other functions check for that.
 */
#include "Kodrel/CqxCS.h"

#include <cerrno>

#include "Kodrel/realtimeKernel.h"

namespace Kodrel {

CqxSyncObject::~CqxSyncObject() = default;

void CqxSyncObject::set(int32_t value) noexcept { _value = value; }

int CqxSyncObject::createMutex(tMutexHolder*& holder) noexcept {
  holder = new tMutexHolder{nullptr};
  if (holder == nullptr) return ENOMEM;
  auto* record = new tMutexRecord;
  if (record == nullptr) return ENOMEM;
  record->ownerThread.store(0, std::memory_order_relaxed);
  record->lockCount = 0;

  pthread_mutexattr_t attributes;
  int result = pthread_mutexattr_init(&attributes);
  if (result != 0) {
    delete record;
    return result;
  }
  result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  // On a realtime kernel a thread holding the lock inherits the priority of a more urgent waiter,
  // so that threads of middle priority cannot keep the waiter out.
  if (result == 0 && isRealtimeKernel()) result = pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  if (result == 0) result = pthread_mutex_init(&record->mutex, &attributes);
  int destroyed = pthread_mutexattr_destroy(&attributes);
  if (result != 0) {
    // Without an initialised mutex the section has none at all.
    delete record;
    return result;
  }
  holder->record = record;
  return destroyed;
}

// Owner and count are written only after the mutex is taken, so the mutex itself guards lockCount.
bool CqxSyncObject::lockMutex(tMutexHolder* holder) noexcept {
  if (holder == nullptr || holder->record == nullptr) return false;
  tMutexRecord& record = *holder->record;
  if (pthread_mutex_lock(&record.mutex) != 0) return false;
  record.ownerThread.store(pthread_self(), std::memory_order_relaxed);
  ++record.lockCount;
  return true;
}

// Without a mutex this answers true, where lockMutex answers false.
bool CqxSyncObject::tryLockMutex(tMutexHolder* holder) noexcept {
  if (holder == nullptr || holder->record == nullptr) return true;
  tMutexRecord& record = *holder->record;
  if (pthread_mutex_trylock(&record.mutex) != 0) return false;
  record.ownerThread.store(pthread_self(), std::memory_order_relaxed);
  ++record.lockCount;
  return true;
}

// A call from a thread that is not the owner does nothing. Relaxed order is enough for that test,
// since only the thread itself stores its own id. After two locks the first unlock leaves count 1
// and the owner; the second clears both.
void CqxSyncObject::unlockMutex(tMutexHolder* holder) noexcept {
  if (holder == nullptr || holder->record == nullptr) return;
  tMutexRecord& record = *holder->record;
  pthread_t owner = record.ownerThread.load(std::memory_order_relaxed);
  if (owner == 0 || !pthread_equal(owner, pthread_self())) return;
  if (record.lockCount > 0) --record.lockCount;
  // Must come before the mutex is released: afterwards the next owner may already have stored its
  // id, which this would wipe out.
  if (record.lockCount == 0) record.ownerThread.store(0, std::memory_order_relaxed);
  pthread_mutex_unlock(&record.mutex);
}

void CqxSyncObject::destroyMutex(tMutexHolder*& holder) noexcept {
  if (holder == nullptr) return;
  if (holder->record != nullptr) {
    pthread_mutex_destroy(&holder->record->mutex);
    delete holder->record;
  }
  delete holder;
  holder = nullptr;
}

CqxCS::CqxCS() noexcept : _holder(nullptr) { createMutex(_holder); }

CqxCS::~CqxCS() { destroyMutex(_holder); }

bool CqxCS::lock() noexcept { return lockMutex(_holder); }

bool CqxCS::tryLock() noexcept { return tryLockMutex(_holder); }

void CqxCS::unlock() noexcept { unlockMutex(_holder); }

void CqxCS::renewAfterFork() noexcept {
  // The old mutex stays locked by a thread the child does not have: its
  // storage goes without destroying it.
  tMutexHolder* old = _holder;
  _holder = nullptr;
  createMutex(_holder);
  if (old == nullptr) return;
  delete old->record;
  delete old;
}

}  // namespace Kodrel
