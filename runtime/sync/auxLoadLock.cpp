// The auxiliary library's set links no platform library: its loads and
// unloads (the translator manager) are made under a lock of its own, which a
// fork takes first and releases after, in the parent and in the child. A
// plain mutex and the depth of the calling thread's hold, so that a child's
// one thread releases what it took before the fork.
#include <pthread.h>

#include <mutex>

#include "qxdynlib/dynload.h"

namespace {

constinit std::mutex gAuxLoads;
thread_local unsigned tAuxLoadsHeld = 0;

const int gAuxLoadForkHandlers = pthread_atfork(dynlibLockLoads, dynlibUnlockLoads, dynlibUnlockLoads);

}  // namespace

void dynlibLockLoads() noexcept {
  if (tAuxLoadsHeld++ == 0) gAuxLoads.lock();
}

void dynlibUnlockLoads() noexcept {
  if (tAuxLoadsHeld > 0 && --tAuxLoadsHeld == 0) gAuxLoads.unlock();
}
