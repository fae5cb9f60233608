/*
 * Wraps a POSIX semaphore, either named and shared through the system or unnamed inside the
 * object, and turns errno values into the runtime's codes by table. open and initUnnamed first
 * close what the object held, then point _sem at the new semaphore; wait and post work through
 * _sem alone. An object that created its name exclusively owns it and removes it on close.
 */
#include "qxrt/tSemaphore.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "qxneutral/monotonicSleep.h"
#include "qxrt/cLibraryCalls.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"

#ifdef QX_RUNTIME_TESTING
#include <atomic>

#include "qxrt/semaphoreTesting.h"
#endif

namespace {

constexpr qxrt::tUnitStatus setCode{"tSemaphore"};
// "/" + name + NUL must fit in 251 bytes.
constexpr size_t kMaxNameBytes = 251;

struct tOpenErrno {
  int error;
  int32_t codeOpening;   // mode 0 and unknown modes
  int32_t codeCreating;  // modes 1 and 2
};

// sem_open failures; anything else is -52008.
constexpr tOpenErrno kOpenErrors[] = {
    {EPERM, qxrt::kSoftwareFault, qxrt::kSoftwareFault},
    {ENOENT, qxrt::kObjectNotFound, qxrt::kInvalidParameter},
    {EEXIST, qxrt::kObjectNameCollision, qxrt::kObjectNameCollision},
    {EINVAL, qxrt::kInvalidParameter, qxrt::kInvalidParameter},
    {ENAMETOOLONG, qxrt::kInvalidParameter, qxrt::kInvalidParameter},
    {ENFILE, qxrt::kOsFault, qxrt::kOsFault},
    {EMFILE, qxrt::kOsFault, qxrt::kOsFault},
    {ENOSPC, qxrt::kOsFault, qxrt::kOsFault},
    {ENOSYS, qxrt::kFeatureUnsupported, qxrt::kFeatureUnsupported},
};

struct tInitErrno {
  int error;
  int32_t code;
};

// sem_init failures; anything else is -52008.
constexpr tInitErrno kInitErrors[] = {
    {EPERM, qxrt::kSoftwareFault},
    {EINVAL, qxrt::kInvalidParameter},
    {ENOSPC, qxrt::kOsFault},
    {ENOSYS, qxrt::kFeatureUnsupported},
};

struct tWaitErrno {
  int error;
  int32_t code;
};

// sem_wait, sem_trywait and sem_clockwait failures; anything else (an
// interrupted try included) is -52015.
constexpr tWaitErrno kWaitErrors[] = {
    {ETIMEDOUT, qxrt::kTimeout},         {EAGAIN, qxrt::kTimeout},        {EINVAL, qxrt::kInvalidParameter},
    {ENOSYS, qxrt::kFeatureUnsupported}, {EDEADLK, qxrt::kSoftwareFault},
};

// The mode matters for ENOENT: a plain open means the object is not there (kObjectNotFound), while
// a creating open can only blame the name (kInvalidParameter).
int32_t openCode(int error, int32_t mode) {
  for (const auto& row : kOpenErrors) {
    if (row.error != error) continue;
    bool creating = mode == tSemaphore::kOpenOrCreate || mode == tSemaphore::kCreateExclusive;
    return creating ? row.codeCreating : row.codeOpening;
  }
  return qxrt::kOsFault;
}

int32_t initCode(int error) {
  for (const auto& row : kInitErrors) {
    if (row.error == error) return row.code;
  }
  return qxrt::kOsFault;
}

int32_t waitCode(int error) {
  for (const auto& row : kWaitErrors) {
    if (row.error == error) return row.code;
  }
  return qxrt::kWaitFailed;
}

// Modes other than the two creating ones open an existing semaphore only.
int openFlags(int32_t mode) {
  switch (mode) {
    case tSemaphore::kOpenOrCreate:
      return O_CREAT;
    case tSemaphore::kCreateExclusive:
      return O_CREAT | O_EXCL;
    default:
      return 0;
  }
}

#ifdef QX_RUNTIME_TESTING
tSemaphoreDeadlineObserver gDeadlineObserver = nullptr;
std::atomic<tSemaphoreOpenObserver> gOpenObserver{nullptr};
#endif

// A deadline on the monotonic clock: setting the wall clock neither
// lengthens nor ends the wait, and an interrupted wait goes on to the same
// deadline.
int timedWait(sem_t* sem, uint32_t ms) {
  constexpr clockid_t kClock = CLOCK_MONOTONIC;
  // Widened to 64 bits before multiplying: from 4295 ms on, the nanoseconds no longer fit in 32
  // bits.
  const timespec deadline = qxneutral::monotonicDeadline(uint64_t{ms} * 1000000u);
#ifdef QX_RUNTIME_TESTING
  if (gDeadlineObserver != nullptr) gDeadlineObserver(kClock, deadline);
#endif
  int result;
  while ((result = sem_clockwait(sem, kClock, &deadline)) != 0 && errno == EINTR) {
  }
  return result;
}

}  // namespace

#ifdef QX_RUNTIME_TESTING
void observeSemaphoreDeadlinesForTesting(tSemaphoreDeadlineObserver observer) noexcept { gDeadlineObserver = observer; }
void observeSemaphoreOpensForTesting(tSemaphoreOpenObserver observer) noexcept {
  gOpenObserver.store(observer, std::memory_order_release);
}
#endif

tSemaphore::tSemaphore() noexcept : _unnamed(), _sem(nullptr), _name(nullptr), _owner(false) {}

tSemaphore::~tSemaphore() { close(); }

void tSemaphore::open(uint32_t initialCount, const char* name, int32_t mode, tFixedStatus& status,
                      mode_t permissions) noexcept {
  if (status.isError()) return;
  close();
  _owner = mode == kCreateExclusive;
  // The 2 stands for the slash and the NUL, so a name of 249 bytes passes and one of 250 is
  // refused.
  if (name == nullptr || std::strlen(name) + 2 > kMaxNameBytes) {
    setCode(status, qxrt::kInvalidParameter, 122);
    return;
  }
  size_t length = std::strlen(name);
  _name = static_cast<char*>(memAllocate(length + 2));
  if (_name == nullptr) {
    setCode(status, qxrt::kMemoryFull, 128);
    return;
  }
  _name[0] = '/';
  std::memcpy(_name + 1, name, length + 1);
#ifdef QX_RUNTIME_TESTING
  if (auto observer = gOpenObserver.load(std::memory_order_acquire); observer != nullptr) observer(_name);
#endif
  sem_t* opened = qxrt::openNamedSemaphore(_name, openFlags(mode), permissions, initialCount);
  if (opened == SEM_FAILED) {
    int error = errno;
    // The name may belong to another creator, as with EEXIST; close must not unlink it.
    _owner = false;
    setCode(status, openCode(error, mode), 137);
    return;
  }
  _sem = opened;
}

bool tSemaphore::initUnnamed(int32_t count, tFixedStatus& status) noexcept {
  if (status.isError()) return false;
  close();
  tFixedStatus local = tFixedStatus::make();
  // The count goes to sem_init as given: a negative one is beyond
  // SEM_VALUE_MAX and refused there.
  if (sem_init(&_unnamed, 0, static_cast<unsigned int>(count)) == 0) {
    // _sem now points into this object, so the object must stay at its address while the semaphore
    // is in use. close recognises the unnamed kind by this address.
    _sem = &_unnamed;
  } else {
    setCode(local, initCode(errno), 152);
  }
  return status.merge(local);
}

// A timeout of 0 tries once, kWaitForever has no limit, and other values are milliseconds. A
// failed try gives EAGAIN, which the table maps to kTimeout, so callers see the same code as after
// a wait that ran out.
bool tSemaphore::wait(uint32_t timeoutMs, tFixedStatus& status) noexcept {
  if (status.isError()) return false;
  int result;
  if (_sem == nullptr) {
    result = -1;
    // Set by hand so that waitCode reports a semaphore that is not open as kInvalidParameter.
    errno = EINVAL;
  } else if (timeoutMs == 0) {
    result = sem_trywait(_sem);
  } else if (timeoutMs == kWaitForever) {
    while ((result = sem_wait(_sem)) != 0 && errno == EINTR) {
    }
  } else {
    result = timedWait(_sem, timeoutMs);
  }
  if (result == 0) return true;
  setCode(status, waitCode(errno), 174);
  return false;
}

// Returns at once when nothing is open, and also on an error other than an interruption; the
// caller is not told.
void tSemaphore::waitForever() noexcept {
  if (_sem == nullptr) return;
  while (sem_wait(_sem) != 0 && errno == EINTR) {
  }
}

// The -1 for a semaphore that is not open comes without an errno.
int tSemaphore::post() noexcept { return _sem != nullptr ? sem_post(_sem) : -1; }

// May be called repeatedly, as each step resets what it released. No thread may still be waiting
// on an unnamed semaphore here, since sem_destroy leaves that case undefined.
void tSemaphore::close() noexcept {
  if (_sem != nullptr) {
    if (_sem == &_unnamed) {
      sem_destroy(_sem);
    } else {
      qxrt::closeNamedSemaphore(_sem);
    }
    _sem = nullptr;
  }
  // Needs _name, so it comes before the name is freed.
  if (_owner) unlinkName();
  memFree(_name);
  _name = nullptr;
}

// Takes the name away, while those who have the semaphore open can go on using it. Clearing _owner
// keeps a later close from unlinking the name again, when it might already belong to a newly
// created semaphore.
void tSemaphore::unlinkName() noexcept {
  _owner = false;
  if (_name != nullptr) sem_unlink(_name);
}
