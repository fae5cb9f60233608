/*
 * Runs calendar and named semaphore calls of the C library one at a time under gCalls. The mutex
 * is registered with the fork handlers, so a fork through them does not catch such a call halfway,
 * with the library's internal locks held in the child.
 */
#include "qxrt/cLibraryCalls.h"

#include <fcntl.h>

#include <cerrno>
#include <mutex>

#include "qxdynlib/dynload.h"

namespace {

// Forks: held through gCallsRecord.
constinit std::mutex gCalls;

// Ties the registration to the lifetime of gCallsRecord; gCalls itself is initialised at compile
// time and usable before that.
struct tCallsRecord {
  tCallsRecord() noexcept { dynlibRegisterForkHandlers(handlers); }
  ~tCallsRecord() { dynlibUnregisterForkHandlers(handlers); }
  qxneutral::tForkHandlers handlers{&qxneutral::holdMutex,    &qxneutral::tryHoldMutex, &qxneutral::releaseMutex,
                                    &qxneutral::releaseMutex, &gCalls,                  qxrt::kCLibraryCallsLockName};
};

tCallsRecord gCallsRecord;

// Runs `call` under gCalls and keeps the errno it left.
template <class Call>
auto underForkHeldLock(Call&& call) noexcept {
  gCalls.lock();
  const auto result = call();
  // Read before unlocking, which may change errno; tSemaphore::open picks its code from it.
  const int error = errno;
  gCalls.unlock();
  errno = error;
  return result;
}

}  // namespace

namespace qxrt {

bool localCalendar(std::time_t seconds, std::tm& fields) noexcept {
  return underForkHeldLock([&] { return localtime_r(&seconds, &fields) != nullptr; });
}

std::time_t localSeconds(std::tm& fields) noexcept {
  return underForkHeldLock([&] {
    tzset();
    return std::mktime(&fields);
  });
}

sem_t* openNamedSemaphore(const char* name, int flags, mode_t mode, unsigned int value) noexcept {
  return underForkHeldLock([&] { return sem_open(name, flags, mode, value); });
}

int closeNamedSemaphore(sem_t* semaphore) noexcept {
  return underForkHeldLock([&] { return sem_close(semaphore); });
}

}  // namespace qxrt
