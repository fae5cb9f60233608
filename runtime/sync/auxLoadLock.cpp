// The auxiliary library's set links no platform library: its loads and
// unloads (the translator manager) are made under a lock of its own, and it
// keeps its own list of the locks a fork holds. A fork takes the load lock
// first, then the list's locks, and releases them after it (pthread_atfork).
// The load lock is recursive, so that a load made inside one may take it
// again; the child's one thread, whose thread id is not the one that took
// it, gets it afresh.
#include <pthread.h>

#include "qxdynlib/dynload.h"

namespace {

// Forks: every fork takes it first (beforeFork).
pthread_mutex_t gAuxLoads = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

constinit qxneutral::tForkList gAuxForkList;

constexpr char kLoadLockName[] = "load lock";

void beforeFork() noexcept {
  if (pthread_mutex_trylock(&gAuxLoads) != 0) {
    gAuxForkList.observe(kLoadLockName);
    pthread_mutex_lock(&gAuxLoads);
  }
  gAuxForkList.holdAll();
}

void afterForkInParent() noexcept {
  gAuxForkList.releaseInParent();
  pthread_mutex_unlock(&gAuxLoads);
}

void afterForkInChild() noexcept {
  gAuxForkList.releaseInChild();
  // Forks: the child's lock, free.
  const pthread_mutex_t fresh = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
  gAuxLoads = fresh;
}

const int gAuxForkHandlers = pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);

}  // namespace

void dynlibLockLoads() noexcept { pthread_mutex_lock(&gAuxLoads); }

void dynlibUnlockLoads() noexcept { pthread_mutex_unlock(&gAuxLoads); }

void dynlibRegisterForkHandlers(qxneutral::tForkHandlers& handlers) noexcept { gAuxForkList.add(handlers); }

void dynlibUnregisterForkHandlers(qxneutral::tForkHandlers& handlers) noexcept { gAuxForkList.remove(handlers); }

qxneutral::tForkList& dynlibAuxForkList() noexcept { return gAuxForkList; }
