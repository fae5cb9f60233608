// Another user cannot reach a session: it can neither take the locks nor
// post the semaphores nor ask for a close, and a semaphore name it holds
// makes the registration fail. Run as root (as in CI); skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxslid/AutoClose.h"
#include "qxslid/MutexCrossProcess.h"
#include "stateTestSupport.h"
#include "tableStack.h"

namespace {

using qxslid::tSessionKey;

// This number serves both as the user id and the group id of the child.
constexpr uid_t kNobody = 65534;

// Atomic so that a close arriving on another thread than the test's is counted without a race.
std::atomic<int> gCrossUserCloses{0};
long crossUserClose(unsigned long) {
  ++gCrossUserCloses;
  return 0;
}

// The group is changed first: once setuid has given up root, setgid to a foreign group would be
// refused. If either call fails, the children return 10, which keeps a failed switch apart from a
// real finding.
bool becomeNobody() { return setgid(kNobody) == 0 && setuid(kNobody) == 0; }

// sem_open wants a leading slash. The base must be the one given to the table stack, or the tests
// would probe a name that nobody uses.
std::string semaphoreName(const std::string& base, const tSessionKey& key) {
  return "/" + qxtest::channelObjectName(base, "CrossProcessAutoCloseThreadSemaphore", key);
}

// The stack is declared before the key because the constructor asks the stack's checker for this
// process's identity and then fills the key from it, with the same id and start time in both
// pairs.
struct tOwner {
  explicit tOwner(const std::string& name) : stack(name) {
    qxerr::Status status;
    const qxslid::tProcessIdentity self = stack.checker.currentIdentity(status);
    const auto id = static_cast<uint64_t>(self.processId);
    key = {80, id, self.startTime, id, self.startTime};
    stack.autoClose->setCloseFunction(&crossUserClose, status);
  }
  qxtest::tTableStack stack;
  tSessionKey key{};
};

TEST(CrossUser, AnotherUserCannotLockPostOrRequest) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch a child to uid 65534";
  tOwner owner("XuReach");
  gCrossUserCloses = 0;
  qxerr::Status status;
  owner.stack.autoClose->startWatcher(owner.key, status);
  ASSERT_EQ(status.code, 0);
  const std::string semaphore = semaphoreName("XuReach", owner.key);
  // Each step of the child has its own exit code, so a failure tells which barrier gave way: 1 the
  // lock, 2 the semaphore, 3 the close request.
  qxtest::tChild other([&] {
    if (!becomeNobody()) return 10;
    qxerr::Status lockStatus;
    qxslid::MutexCrossProcess mutex("XuReachAutoCloseManagerMutex", lockStatus);
    qxslid::ScopedLock lock(mutex, lockStatus);
    if (lock.locked()) return 1;
    // Without O_CREAT this opens only an existing semaphore, so the watcher has to be registered
    // before the child runs.
    if (sem_open(semaphore.c_str(), O_RDWR) != SEM_FAILED) return 2;
    qxerr::Status requestStatus;
    qxslid::CrossProcessAutoCloseThreadFactory channels("XuReach", qxslid::kStateWordSize, requestStatus);
    qxslid::AutoCloseRequesterFactory requesters(&channels);
    if (requesters.create(owner.key, requestStatus) != nullptr || requestStatus.code == 0) return 3;
    return 0;
  });
  EXPECT_TRUE(other.succeeded()) << other.exitCode();
  EXPECT_EQ(gCrossUserCloses, 0);
  // Stopping the watcher must not run the close function either, hence the second look at the
  // counter.
  owner.stack.autoClose->stopWatcher(owner.key, status);
  EXPECT_EQ(gCrossUserCloses, 0);
  EXPECT_EQ(owner.stack.autoClose->watcherCount(), 0u);
}

TEST(CrossUser, ASemaphoreNameHeldByAnotherUserFailsTheRegistration) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch a child to uid 65534";
  tOwner owner("XuSquat");
  const std::string semaphore = semaphoreName("XuSquat", owner.key);
  qxtest::tChild squatter([&] {
    if (!becomeNobody()) return 10;
    // O_EXCL makes the child fail unless it created the name itself. The semaphore outlives the
    // child, because a named semaphore stays until it is unlinked.
    sem_t* held = sem_open(semaphore.c_str(), O_CREAT | O_EXCL, 0600, 0);
    return held != SEM_FAILED ? 0 : 1;
  });
  ASSERT_TRUE(squatter.succeeded()) << squatter.exitCode();
  qxerr::Status status;
  owner.stack.autoClose->startWatcher(owner.key, status);
  EXPECT_EQ(status.code, qxrt::kObjectNameCollision);
  EXPECT_EQ(owner.stack.autoClose->watcherCount(), 0u);
  sem_unlink(semaphore.c_str());

  // A leftover of the owner's own user is replaced.
  sem_t* own = sem_open(semaphore.c_str(), O_CREAT | O_EXCL, 0600, 5);
  ASSERT_NE(own, SEM_FAILED);
  // Closing drops only this handle; the name and its value of 5 remain for the registration to
  // meet.
  sem_close(own);
  qxerr::Status replaced;
  owner.stack.autoClose->startWatcher(owner.key, replaced);
  EXPECT_EQ(replaced.code, 0);
  owner.stack.autoClose->stopWatcher(owner.key, replaced);
  EXPECT_EQ(replaced.code, 0);
  EXPECT_EQ(gCrossUserCloses, 0);
}

}  // namespace
