// The auxiliary library's set links no platform library: its loads and
// unloads (the translator manager) are made under a lock of its own, which a
// fork takes first and releases after it. A recursive mutex, so that a load
// made inside one may take it again; the child's one thread, whose thread id
// is not the one that took it, gets it afresh.
#include <pthread.h>

#include "qxdynlib/dynload.h"

namespace {

pthread_mutex_t gAuxLoads = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

void renewInChild() noexcept {
  const pthread_mutex_t fresh = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
  gAuxLoads = fresh;
}

const int gAuxLoadForkHandlers = pthread_atfork(dynlibLockLoads, dynlibUnlockLoads, renewInChild);

}  // namespace

void dynlibLockLoads() noexcept { pthread_mutex_lock(&gAuxLoads); }

void dynlibUnlockLoads() noexcept { pthread_mutex_unlock(&gAuxLoads); }
