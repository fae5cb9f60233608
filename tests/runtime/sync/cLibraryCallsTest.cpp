// The C library calls whose own lock a fork does not renew, made beside a
// fork: threads make one over and over while the test forks children that
// make it once each. A child forked while a thread was inside the C
// library's lock would wait for it for ever; under the library's fork-held
// lock the fork waits for the thread to leave instead.
#include "qxrt/cLibraryCalls.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <string>

#include "forkParking.h"
#include "qxerr/tFixedStatus.h"
#include "qxrt/tSemaphore.h"

// Not built with the address sanitizer: its allocator takes no lock around a
// fork, and the semaphore calls allocate.
#if !defined(__SANITIZE_ADDRESS__)
namespace {

bool localCalendarCall() {
  std::tm fields{};
  return qxrt::localCalendar(std::time(nullptr), fields);
}

bool localSecondsCall() {
  std::tm fields{};
  fields.tm_year = 126;
  fields.tm_mon = 11;
  fields.tm_mday = 17;
  fields.tm_hour = 12;
  fields.tm_isdst = -1;
  return qxrt::localSeconds(fields) != static_cast<std::time_t>(-1);
}

// A semaphore of the calling thread's own, created and removed.
bool semaphoreCall() {
  static std::atomic<int> counter{0};
  const std::string name = "qxtest_fork_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
  tFixedStatus status = tFixedStatus::make();
  tSemaphore semaphore;
  semaphore.open(0, name.c_str(), tSemaphore::kCreateExclusive, status, 0600);
  const bool opened = semaphore.isOpen();
  semaphore.close();
  return opened;
}

struct tCallRow {
  const char* name;
  bool (*call)();
};

const tCallRow kCallRows[] = {
    {"local calendar (localtime_r)", &localCalendarCall},
    {"local seconds (tzset, mktime)", &localSecondsCall},
    {"named semaphore (sem_open, sem_close)", &semaphoreCall},
};

TEST(CLibraryCallsBesideAFork, EveryChildMakesTheCallWhileTheParentsThreadsMakeItToo) {
  for (const tCallRow& row : kCallRows) {
    ASSERT_TRUE(row.call()) << row.name;
    EXPECT_EQ(qxtest::forkBesideThreadsRunning(row.call), "") << row.name;
  }
}

}  // namespace
#endif
