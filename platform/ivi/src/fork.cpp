/*
 * Keeps the engine's list of fork-held locks and ties it to pthread_atfork, so the locks are taken
 * before a fork and released afterwards in both parent and child. The test exports count, name and
 * hold entries of the same list and watch waits on it.
 */
#include "fork.h"

#include <pthread.h>

#include <atomic>

#include "qxivi/testing.h"

namespace qxivi {
namespace {

constinit qxneutral::tForkList gForkList;

void beforeFork() noexcept { gForkList.holdAll(); }
void afterForkInParent() noexcept { gForkList.releaseInParent(); }
void afterForkInChild() noexcept { gForkList.releaseInChild(); }

// Registered when the library loads; the C library drops it when the library
// unloads.
const int gForkHandlers = pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);

std::atomic<qxivi_tForkWaitObserver> gObserver{nullptr};

void observeWait(const char* name) noexcept {
  // Loaded once into a local, so an observer removed by another thread between test and call
  // cannot lead to a null call.
  if (qxivi_tForkWaitObserver observer = gObserver.load()) observer(name);
}

}  // namespace

qxneutral::tForkList& forkList() noexcept {
  static_cast<void>(gForkHandlers);
  return gForkList;
}

}  // namespace qxivi

extern "C" ViInt32 qxivi_testForkHeldLockCount(void) {
  ViInt32 count = 0;
  qxivi::forkList().forEachName([&count](const char*) { ++count; });
  return count;
}

extern "C" const char* qxivi_testForkHeldLockName(ViInt32 index) {
  const char* found = nullptr;
  ViInt32 at = 0;
  qxivi::forkList().forEachName([&](const char* name) {
    // The walk does not stop at the match; an index out of range leaves the result null.
    if (at++ == index) found = name;
  });
  return found;
}

extern "C" ViBoolean qxivi_testHoldForkHeldLock(const char* name, void (*whileHeld)(void* context), void* context) {
  if (name == nullptr || whileHeld == nullptr) return VI_FALSE;
  return qxivi::forkList().holdNamed(name, [&] { whileHeld(context); }) ? VI_TRUE : VI_FALSE;
}

extern "C" qxivi_tForkWaitObserver qxivi_testObserveForkWaits(qxivi_tForkWaitObserver observer) {
  qxivi::forkList().observeWaits(observer != nullptr ? &qxivi::observeWait : nullptr);
  return qxivi::gObserver.exchange(observer);
}
