/*
 * Checks named and unnamed semaphores through their whole life: opening, waiting, posting, closing
 * and removing the name. Most tests take a fresh name, open a semaphore under it with a clean
 * status, and read the outcome from the status code and the object's state. Whoever creates a name
 * exclusively owns it, and closing then removes it, which lets tests look for the name in the
 * system afterwards. Timed waits are measured against a steady clock, and one test also observes
 * the deadline itself. Forked children stand in for other processes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "allocationSweep.h"
#include "qxrt/codes.h"
#include "qxrt/semaphoreTesting.h"
#include "qxrt/tSemaphore.h"
#include "runtimeCopy.h"
#include "signalStorm.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A name no other test or process uses; its semaphore is removed afterwards.
class tName {
 public:
  // The process id separates processes and the counter separates names within one. The name has no
  // leading slash: the direct sem_ calls here add it, while the class under test takes the name
  // without it.
  explicit tName(const std::string& base = "") {
    static int counter = 0;
    _name = "qxtest_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + base;
  }
  // The result is ignored, since the semaphore under test may have removed the name already.
  ~tName() { sem_unlink(("/" + _name).c_str()); }
  const char* c_str() const { return _name.c_str(); }
  bool exists() const {
    // Opened without O_CREAT, so looking for the name cannot create it.
    sem_t* s = sem_open(("/" + _name).c_str(), 0);
    if (s == SEM_FAILED) return false;
    sem_close(s);
    return true;
  }

 private:
  std::string _name;
};

long long elapsedMs(Clock::time_point since) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - since).count();
}

TEST(Semaphore, NamesUpTo249CharactersOpen) {
  tName prefix;
  std::string base(prefix.c_str());
  // Pads the unique prefix to exactly 249 characters, the longest name accepted; one more must be
  // refused.
  std::string longest = base + std::string(249 - base.size(), 'n');
  tSemaphore semaphore;
  tFixedStatus status = tFixedStatus::make();
  semaphore.open(0, longest.c_str(), tSemaphore::kCreateExclusive, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(semaphore.isOpen());
  semaphore.close();

  // 250 characters: refused before sem_open, so nothing is created.
  std::string tooLong = longest + "x";
  tFixedStatus refused = tFixedStatus::make();
  semaphore.open(0, tooLong.c_str(), tSemaphore::kOpenOrCreate, refused);
  EXPECT_EQ(refused.code, qxrt::kInvalidParameter);
  EXPECT_STREQ(refused.file, "tSemaphore");
  EXPECT_STREQ(refused.component, QX_TEST_FIXED_COMPONENT);
  EXPECT_FALSE(semaphore.isOpen());
  // On Linux a named semaphore appears as a file with the prefix "sem." in /dev/shm, so the
  // missing file shows that nothing was created.
  EXPECT_EQ(access(("/dev/shm/sem." + tooLong).c_str(), F_OK), -1);
  // Removes the name should the open have created it after all; the tName above knows only the
  // prefix.
  sem_unlink(("/" + tooLong).c_str());
}

// The name's copy comes from the platform allocator; refused, nothing is
// opened or created.
TEST(Semaphore, ARefusedNameCopyOpensNothing) {
  tName name;
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&name](qxtest::tFailPoint& fail) {
        tSemaphore semaphore;
        tFixedStatus status = tFixedStatus::make();
        fail.arm();
        semaphore.open(0, name.c_str(), tSemaphore::kCreateExclusive, status);
        fail.disarm();
        // The object is open exactly when no error was reported, whether or not the allocation was
        // refused.
        EXPECT_EQ(semaphore.isOpen(), status.code == 0);
        if (status.code != 0) {
          EXPECT_STREQ(status.file, "tSemaphore");
          EXPECT_FALSE(name.exists());
        }
        // The exclusive creator owns the name, so closing removes it. Without that, the next run
        // of the sweep would find the name taken.
        semaphore.close();
        return status.code;
      },
      {qxrt::kMemoryFull});
  // One failed run means that open makes a single allocation that can be refused: the copy of the
  // name.
  EXPECT_EQ(result.failedRuns, 1u);
}

TEST(Semaphore, OpenFailuresByErrno) {
  tName existing;
  // Keeps the name in existence while the rows run, so the exclusive creation has something to
  // collide with.
  tSemaphore holder;
  tFixedStatus status = tFixedStatus::make();
  holder.open(0, existing.c_str(), tSemaphore::kOpenOrCreate, status);
  ASSERT_EQ(status.code, 0);
  // Only a name: no semaphore is created under it, and the check at the end confirms that the
  // failed opens did not create one either.
  tName missing;

  struct tCase {
    const char* what;
    const char* name;
    int32_t mode;
    int32_t code;
  };
  const tCase cases[] = {
      {"exclusive on an existing name", existing.c_str(), tSemaphore::kCreateExclusive, qxrt::kObjectNameCollision},
      {"open a missing name", missing.c_str(), tSemaphore::kOpenExisting, qxrt::kObjectNotFound},
      {"unknown mode opens like mode 0", missing.c_str(), 7, qxrt::kObjectNotFound},
      {"slash inside the name", "a/b", tSemaphore::kOpenOrCreate, qxrt::kInvalidParameter},
      {"null name", nullptr, tSemaphore::kOpenOrCreate, qxrt::kInvalidParameter},
  };
  for (const auto& c : cases) {
    tSemaphore semaphore;
    tFixedStatus failed = tFixedStatus::make();
    semaphore.open(1, c.name, c.mode, failed);
    EXPECT_EQ(failed.code, c.code) << c.what;
    EXPECT_FALSE(semaphore.isOpen()) << c.what;
    EXPECT_FALSE(semaphore.owner()) << c.what;
  }
  EXPECT_FALSE(missing.exists());
}

TEST(Semaphore, WaitTriesOnceTimesOutOrTakes) {
  tName name;
  tSemaphore semaphore;
  tFixedStatus status = tFixedStatus::make();
  semaphore.open(0, name.c_str(), tSemaphore::kCreateExclusive, status);
  ASSERT_EQ(status.code, 0);

  // A timeout of 0 tries once: with a count of 0 it reports the timeout at once instead of
  // blocking.
  tFixedStatus once = tFixedStatus::make();
  auto start = Clock::now();
  EXPECT_FALSE(semaphore.wait(0, once));
  EXPECT_EQ(once.code, qxrt::kTimeout);
  EXPECT_LT(elapsedMs(start), 1000);

  tFixedStatus timed = tFixedStatus::make();
  start = Clock::now();
  EXPECT_FALSE(semaphore.wait(50, timed));
  long long waited = elapsedMs(start);
  EXPECT_EQ(timed.code, qxrt::kTimeout);
  // The lower bound allows 5 ms less than the 50 asked for, and the upper one leaves room for a
  // busy machine.
  EXPECT_GE(waited, 45);
  EXPECT_LT(waited, 2000);

  // Two posts raise the count to 2, and the two waits below take both, so the semaphore is empty
  // again.
  ASSERT_EQ(semaphore.post(), 0);
  ASSERT_EQ(semaphore.post(), 0);
  tFixedStatus taken = tFixedStatus::make();
  EXPECT_TRUE(semaphore.wait(0, taken));
  EXPECT_TRUE(semaphore.wait(tSemaphore::kWaitForever, taken));
  EXPECT_EQ(taken.code, 0);

  // A held error waits for nothing.
  semaphore.post();
  tFixedStatus held = tFixedStatus::make();
  held.setCode(-1, "c", "f", 1);
  EXPECT_FALSE(semaphore.wait(0, held));
  EXPECT_EQ(held.code, -1);
  // Takes the post from above. It returns only because the refused wait left that count alone;
  // otherwise it would block for ever.
  semaphore.waitForever();

  semaphore.close();
  tFixedStatus closed = tFixedStatus::make();
  // After close, waiting is an invalid parameter and posting returns -1; neither blocks.
  EXPECT_FALSE(semaphore.wait(0, closed));
  EXPECT_EQ(closed.code, qxrt::kInvalidParameter);
  EXPECT_EQ(semaphore.post(), -1);
}

// Whole nanoseconds, so that the observed deadline can be compared with plain integers.
int64_t monotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Filled by the observer, which captures nothing and so needs a global to write to. The clock
// starts at -1 because 0 is a real clock, CLOCK_REALTIME.
struct tObservedDeadline {
  int calls = 0;
  clockid_t clock = -1;
  int64_t nanoseconds = 0;
};
tObservedDeadline gObservedDeadline;

// A timed wait's deadline lies on the monotonic clock, so setting the wall
// clock neither lengthens the wait nor ends it; a host's frequent signals do
// neither either.
TEST(Semaphore, ATimedWaitRunsToADeadlineOnTheMonotonicClock) {
  tName name;
  tSemaphore semaphore;
  tFixedStatus status = tFixedStatus::make();
  semaphore.open(0, name.c_str(), tSemaphore::kCreateExclusive, status);
  ASSERT_EQ(status.code, 0);
  gObservedDeadline = {};
  observeSemaphoreDeadlinesForTesting([](clockid_t clock, const timespec& deadline) noexcept {
    ++gObservedDeadline.calls;
    gObservedDeadline.clock = clock;
    gObservedDeadline.nanoseconds = int64_t{deadline.tv_sec} * 1000000000 + deadline.tv_nsec;
  });
  constexpr int64_t kLimitMs = 300;
  tFixedStatus timed = tFixedStatus::make();
  // The deadline is the current time plus 300 ms, taken somewhere between this reading and the one
  // after the wait. Both readings plus 300 ms therefore enclose it.
  const int64_t before = monotonicNanoseconds();
  const auto start = Clock::now();
  {
    qxtest::tSignalStorm storm(std::chrono::microseconds(1000), std::chrono::microseconds(2000), milliseconds(5000));
    EXPECT_FALSE(semaphore.wait(kLimitMs, timed));
    // Proves that signals really arrived during the wait; without them the test would say nothing
    // about interruptions.
    EXPECT_GT(storm.handled(), 0u);
  }
  const long long waited = elapsedMs(start);
  const int64_t after = monotonicNanoseconds();
  // Taken away before the first ASSERT below, which could leave the test early with the observer
  // still in place.
  observeSemaphoreDeadlinesForTesting(nullptr);
  EXPECT_EQ(timed.code, qxrt::kTimeout);
  // One deadline for the whole wait: an interrupted wait goes on with the same one. A new deadline
  // after each signal would push the end back again and again.
  ASSERT_EQ(gObservedDeadline.calls, 1);
  EXPECT_EQ(gObservedDeadline.clock, CLOCK_MONOTONIC);
  EXPECT_GE(gObservedDeadline.nanoseconds, before + kLimitMs * 1000000);
  EXPECT_LE(gObservedDeadline.nanoseconds, after + kLimitMs * 1000000);
  EXPECT_GE(waited, kLimitMs);
  EXPECT_LT(waited, kLimitMs + 4000);
}

TEST(Semaphore, PostFromAnotherProcessEndsTheWait) {
  tName name;
  tSemaphore semaphore;
  tFixedStatus status = tFixedStatus::make();
  semaphore.open(0, name.c_str(), tSemaphore::kCreateExclusive, status);
  ASSERT_EQ(status.code, 0);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The peer finds the semaphore by name alone, as an unrelated process would.
    tSemaphore peer;
    tFixedStatus peerStatus = tFixedStatus::make();
    peer.open(0, name.c_str(), tSemaphore::kOpenExisting, peerStatus);
    // Gives the parent time to be blocked in its wait when the post comes.
    usleep(100 * 1000);
    int posted = peer.post();
    // _exit runs no destructors, so the child's inherited copies of the owning semaphore and of
    // the name cannot remove it under the parent.
    _exit(peerStatus.code == 0 && posted == 0 && !peer.owner() ? 0 : 1);
  }
  tFixedStatus waited = tFixedStatus::make();
  auto start = Clock::now();
  EXPECT_TRUE(semaphore.wait(10000, waited));
  EXPECT_EQ(waited.code, 0);
  // Well under the 10 seconds allowed, so it was the post that ended the wait and not the time
  // limit.
  EXPECT_LT(elapsedMs(start), 9000);
  int childStatus = 0;
  ASSERT_EQ(waitpid(child, &childStatus, 0), child);
  EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0);
}

// A created semaphore gets the permissions asked for (0660 unless told),
// reduced by the umask; opening an existing one leaves them.
TEST(Semaphore, CreatedWithTheGivenPermissions) {
  struct tCase {
    const char* what;
    bool givePermissions;
    mode_t permissions;
    mode_t expected;
  };
  const tCase cases[] = {
      {"default (0660)", false, 0, 0640},
      {"owner only", true, 0600, 0600},
      {"reduced by the umask", true, 0666, 0644},
  };
  // The umask 022 clears the write bits of group and others: 0660 becomes 0640 and 0666 becomes
  // 0644, while 0600 has nothing to lose. The old mask is put back at the end because it applies
  // to the whole process.
  const mode_t saved = umask(022);
  for (const auto& c : cases) {
    tName name;
    tSemaphore semaphore;
    tFixedStatus status = tFixedStatus::make();
    if (c.givePermissions) {
      semaphore.open(0, name.c_str(), tSemaphore::kCreateExclusive, status, c.permissions);
    } else {
      semaphore.open(0, name.c_str(), tSemaphore::kCreateExclusive, status);
    }
    ASSERT_EQ(status.code, 0) << c.what;
    struct stat info {};
    ASSERT_EQ(stat((std::string("/dev/shm/sem.") + name.c_str()).c_str(), &info), 0) << c.what;
    // The mask 07777 drops the file type bits and keeps only the permissions.
    EXPECT_EQ(info.st_mode & 07777, c.expected) << c.what;

    tSemaphore second;
    // Asks for 0666 on a semaphore that exists by now. The permissions must stay those of its
    // creation, even where the request is wider.
    second.open(0, name.c_str(), tSemaphore::kOpenOrCreate, status, 0666);
    ASSERT_EQ(status.code, 0) << c.what;
    ASSERT_EQ(stat((std::string("/dev/shm/sem.") + name.c_str()).c_str(), &info), 0) << c.what;
    EXPECT_EQ(info.st_mode & 07777, c.expected) << c.what;
  }
  umask(saved);
}

TEST(Semaphore, OnlyTheOwnerRemovesTheName) {
  struct tCase {
    int32_t mode;
    bool removed;
  };
  // Only exclusive creation gives ownership. The open-or-create mode does create the semaphore
  // here, yet it cannot claim the name, so closing leaves it in the system.
  for (const tCase c : {tCase{tSemaphore::kCreateExclusive, true}, tCase{tSemaphore::kOpenOrCreate, false}}) {
    tName name;
    {
      tSemaphore semaphore;
      tFixedStatus status = tFixedStatus::make();
      semaphore.open(0, name.c_str(), c.mode, status);
      ASSERT_EQ(status.code, 0);
      EXPECT_EQ(semaphore.owner(), c.removed);
      semaphore.close();
      EXPECT_FALSE(semaphore.isOpen());
    }
    EXPECT_EQ(name.exists(), !c.removed) << c.mode;
  }

  // Destruction closes like close; unlinkName gives up ownership first.
  tName destroyed;
  {
    // Not closed by hand: the end of this block has to remove the name.
    tSemaphore semaphore;
    tFixedStatus status = tFixedStatus::make();
    semaphore.open(0, destroyed.c_str(), tSemaphore::kCreateExclusive, status);
    ASSERT_TRUE(destroyed.exists());
  }
  EXPECT_FALSE(destroyed.exists());

  tName unlinked;
  tSemaphore semaphore;
  tFixedStatus status = tFixedStatus::make();
  semaphore.open(1, unlinked.c_str(), tSemaphore::kCreateExclusive, status);
  // Removes the name at once and ends the ownership, but the open semaphore lives on until it is
  // closed. Its initial count of 1 lets the wait below succeed.
  semaphore.unlinkName();
  EXPECT_FALSE(semaphore.owner());
  EXPECT_FALSE(unlinked.exists());
  EXPECT_TRUE(semaphore.wait(0, status));  // still usable
}

}  // namespace

namespace {

// Here the return value tells whether an error was taken into the status, so false goes with
// success. The initial count of 2 allows two waits, and the third times out.
TEST(UnnamedSemaphore, CountsAndCloses) {
  tSemaphore semaphore;
  tFixedStatus status = tFixedStatus::make();
  // Nothing was taken into the status.
  EXPECT_FALSE(semaphore.initUnnamed(2, status));
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(semaphore.isOpen());
  EXPECT_FALSE(semaphore.owner());
  EXPECT_TRUE(semaphore.wait(0, status));
  EXPECT_TRUE(semaphore.wait(0, status));
  // A status of its own for the expected timeout, since the first one must still be at 0 at the
  // end.
  tFixedStatus empty = tFixedStatus::make();
  EXPECT_FALSE(semaphore.wait(0, empty));
  EXPECT_EQ(empty.code, qxrt::kTimeout);
  EXPECT_EQ(semaphore.post(), 0);
  semaphore.waitForever();
  semaphore.close();
  EXPECT_FALSE(semaphore.isOpen());
  EXPECT_EQ(semaphore.post(), -1);
  // A second close must do nothing.
  semaphore.close();
  EXPECT_EQ(status.code, 0);
}

TEST(UnnamedSemaphore, ACountBeyondTheLimitIsRefusedAsInvalid) {
  tSemaphore semaphore;
  tFixedStatus status = tFixedStatus::make();
  // As an unsigned count -1 is 4294967295, above Linux's SEM_VALUE_MAX of 2147483647. True means
  // that this error was taken into the status.
  EXPECT_TRUE(semaphore.initUnnamed(-1, status));
  EXPECT_EQ(status.code, qxrt::kInvalidParameter);
  EXPECT_STREQ(status.file, "tSemaphore");
  EXPECT_STREQ(status.component, QX_TEST_FIXED_COMPONENT);
  EXPECT_FALSE(semaphore.isOpen());
  semaphore.close();

  // A held error: nothing is tried, nothing taken.
  tFixedStatus held = tFixedStatus::make();
  held.setCode(qxrt::kOsFault, "held", "held", 1);
  // False although nothing was opened: the status held its error before the call, so no new one
  // was taken. The caller has to look at the status or at isOpen to know.
  EXPECT_FALSE(semaphore.initUnnamed(1, held));
  EXPECT_FALSE(semaphore.isOpen());
  EXPECT_STREQ(held.file, "held");
}

TEST(UnnamedSemaphore, ReplacesANamedOneItOwned) {
  tName name;
  tSemaphore semaphore;
  tFixedStatus status = tFixedStatus::make();
  semaphore.open(0, name.c_str(), tSemaphore::kCreateExclusive, status);
  ASSERT_TRUE(name.exists());
  // Starting the unnamed semaphore first closes the named one, and as its owner removes the name.
  // The new one has no name and thus no owner, and its count of 1 serves the wait below.
  semaphore.initUnnamed(1, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_FALSE(name.exists());
  EXPECT_FALSE(semaphore.owner());
  EXPECT_TRUE(semaphore.wait(0, status));
}

}  // namespace
