#pragma once
// Calls whose lock inside the C library a fork does not renew: the
// time-zone lock (local calendar conversions) and the lock of the named
// semaphores' mappings. A child forked while another thread was inside one
// would wait for that lock for ever at its own first call. The libraries
// make these calls only here, under a lock of the calling library that every
// fork holds (qxdynlib/dynload.h), so a fork waits until no thread of the
// library is inside one. UTC conversions need no such call
// (qxneutral/utcCalendar.h).

#include <semaphore.h>
#include <sys/types.h>

#include <ctime>

namespace qxrt {

// localtime_r: the fields of `seconds` in the local time zone; false when
// they cannot be had.
bool localCalendar(std::time_t seconds, std::tm& fields) noexcept;
// tzset, then mktime: the time of local fields (normalized in place), or -1.
std::time_t localSeconds(std::tm& fields) noexcept;

// sem_open and sem_close; errno as they leave it.
sem_t* openNamedSemaphore(const char* name, int flags, mode_t mode, unsigned int value) noexcept;
int closeNamedSemaphore(sem_t* semaphore) noexcept;

// What the fork-held lock is called in the lists of such locks.
inline constexpr char kCLibraryCallsLockName[] = "C library time-zone and semaphore calls";

}  // namespace qxrt
