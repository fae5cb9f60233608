/*
 * Builds a readers/writer lock from a semaphore of count 1: a writer takes it directly, while
 * readers take it as a group, counted under a mutex. When the lock is not usable its operations do
 * nothing, so the creation status must be checked first.
 */
#include "mwivi/session/synchronization.h"

#include "qxrt/codes.h"
#include "qxrt/component.h"

namespace mwivi {

namespace {

constexpr char kSynchronizationUnit[] = "includes/mwivi/session/synchronization";
constexpr uint64_t kMutexFailedLine = 48;

}  // namespace

bool createRecursivePiMutex(pthread_mutex_t& mutex, tFixedStatus& status) noexcept {
  // A failure already recorded is kept and no mutex is made.
  if (status.isError()) return false;
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) {
    status.setCode(qxrt::kSoftwareFault, qxrt::kComponent, kSynchronizationUnit, kMutexFailedLine);
    return false;
  }
  int result = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  // A system without priority inheritance still gets a working mutex.
  pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  if (result == 0) result = pthread_mutex_init(&mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  if (result == 0) return true;
  status.setCode(qxrt::kSoftwareFault, qxrt::kComponent, kSynchronizationUnit, kMutexFailedLine);
  return false;
}

tReadersWriterLock::tReadersWriterLock(tFixedStatus& status) noexcept
    : _readers(0), _mutex(), _mutexCreated(createRecursivePiMutex(_mutex, status)) {
  _semaphore.initUnnamed(1, status);
}

tReadersWriterLock::~tReadersWriterLock() {
  _semaphore.close();
  if (_mutexCreated) pthread_mutex_destroy(&_mutex);
}

// A nested read on one thread, as when SessionRegistry::get calls find, moves the count from 1 to
// 2 without waiting on the semaphore again.
void tReadersWriterLock::acquireReader() noexcept {
  if (!usable()) return;
  tMutexHold hold(_mutex);
  // The first reader takes the semaphore for all of them, still holding the
  // mutex, so further readers queue on the mutex behind it.
  if (++_readers == 1) _semaphore.waitForever();
}

void tReadersWriterLock::releaseReader() noexcept {
  if (!usable()) return;
  tMutexHold hold(_mutex);
  // The last reader out may be another thread than the first one in; a semaphore, unlike a mutex,
  // allows that.
  if (--_readers == 0) _semaphore.post();
}

void tReadersWriterLock::acquireWriter() noexcept {
  if (usable()) _semaphore.waitForever();
}

void tReadersWriterLock::releaseWriter() noexcept {
  if (usable()) _semaphore.post();
}

bool tReadersWriterLock::tryBeforeFork() noexcept {
  if (!usable()) return true;
  tFixedStatus status = tFixedStatus::make();
  return _semaphore.wait(0, status);
}

void tReadersWriterLock::afterForkInChild() noexcept {
  if (!usable()) return;
  tFixedStatus status = tFixedStatus::make();
  // A thread that exists only in the parent may have held the mutex while waiting as first reader,
  // with the count at 1, so both start afresh.
  _mutexCreated = createRecursivePiMutex(_mutex, status);
  _readers = 0;
  _semaphore.post();
}

}  // namespace mwivi
