/*
 * Stands in for two C library creation calls and makes a chosen one fail. Both share one
 * countdown, armed by a call or by the environment; what is not refused goes on to the real
 * function.
 */
#include "syncCreationRefusal.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr char kEnvironmentVariable[] = "QX_TEST_REFUSE_SYNC_CREATION";

std::atomic<uint32_t> gCreations{0};
// Creations left until the refused one; 0 disarmed. Read from the
// environment at the first counted creation.
std::atomic<uint32_t> gCountdown{0};
std::atomic<bool> gEnvironmentRead{false};

bool refuse() {
  if (!gEnvironmentRead.exchange(true)) {
    if (const char* value = std::getenv(kEnvironmentVariable)) {
      gCountdown.store(static_cast<uint32_t>(std::strtoul(value, nullptr, 10)));
    }
  }
  gCreations.fetch_add(1);
  uint32_t left = gCountdown.load();
  while (left > 0) {
    // Only the caller that takes the count from 1 to 0 is refused: armed with 3, two creations
    // pass and the third fails. A failed exchange reloads `left` and tries again.
    if (gCountdown.compare_exchange_weak(left, left - 1)) return left == 1;
  }
  return false;
}

bool counted(const pthread_mutexattr_t* attributes) {
  if (attributes == nullptr) return false;
  int type = 0;
  int protocol = 0;
  return pthread_mutexattr_gettype(attributes, &type) == 0 && type == PTHREAD_MUTEX_RECURSIVE &&
         pthread_mutexattr_getprotocol(attributes, &protocol) == 0 && protocol == PTHREAD_PRIO_INHERIT;
}

template <class Function>
Function next(const char* name) {
  // RTLD_NEXT skips this object's own definition, which would otherwise call itself without end.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

namespace qxtest {

void refuseSyncCreation(uint32_t nth) {
  // Marks the variable as read, so the first counted creation cannot overwrite this count.
  gEnvironmentRead.store(true);
  gCountdown.store(nth);
}

uint32_t syncCreations() { return gCreations.load(); }

}  // namespace qxtest

extern "C" {

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t* attributes) noexcept {
  using tInit = int (*)(pthread_mutex_t*, const pthread_mutexattr_t*);
  static const tInit real = next<tInit>("pthread_mutex_init");
  // Tested in this order, an uncounted mutex never uses up the countdown.
  if (counted(attributes) && refuse()) return EAGAIN;
  return real(mutex, attributes);
}

int sem_init(sem_t* semaphore, int shared, unsigned int value) noexcept {
  using tInit = int (*)(sem_t*, int, unsigned int);
  static const tInit real = next<tInit>("sem_init");
  if (shared == 0 && refuse()) {
    errno = ENOSPC;
    return -1;
  }
  return real(semaphore, shared, value);
}
}
