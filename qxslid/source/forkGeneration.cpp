#include "forkGeneration.h"

#include <pthread.h>

#include <atomic>

namespace qxslid {
namespace {

std::atomic<uint32_t> gGeneration{0};
pthread_mutex_t gAdoption = PTHREAD_MUTEX_INITIALIZER;

void beforeFork() { pthread_mutex_lock(&gAdoption); }
void afterForkInParent() { pthread_mutex_unlock(&gAdoption); }
void afterForkInChild() {
  // The child has one thread; the copy of the mutex is taken by it.
  pthread_mutex_unlock(&gAdoption);
  gGeneration.fetch_add(1, std::memory_order_relaxed);
}

// Registered when the library loads; glibc drops the handlers when it unloads.
const int gRegistered = pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);

}  // namespace

uint32_t forkGeneration() noexcept {
  static_cast<void>(gRegistered);
  return gGeneration.load(std::memory_order_relaxed);
}

tAdoptionGuard::tAdoptionGuard() noexcept { pthread_mutex_lock(&gAdoption); }
tAdoptionGuard::~tAdoptionGuard() { pthread_mutex_unlock(&gAdoption); }

}  // namespace qxslid
