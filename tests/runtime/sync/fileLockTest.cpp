/*
 * Checks an exclusive file lock between two processes, and its error reports. The parent takes the
 * lock and forks a child that tries to take it too; a pipe tells the parent when the child got
 * through. The second test makes the lock fail on a stream without a descriptor, then passes in a
 * status that has already failed.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "qxerr/Status.h"
#include "qxjson/json.h"
#include "qxrt/FileLockImpl.h"
#include "qxrt/codes.h"

namespace {

// False after the timeout. A closed write end also counts as readable, so the caller still has to
// check what read returns.
bool readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1;
}

std::string lockPath() { return "/tmp/qxtest_lock_" + std::to_string(getpid()); }

// The second process's lock waits for the first one's unlock.
TEST(FileLock, SecondProcessWaitsForTheUnlock) {
  // Built before the fork, because the name contains the process id and the child would get a
  // different one.
  std::string path = lockPath();
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  qxerr::Status status;
  FileLockImpl lock(file, status);
  lock.lock(status);
  ASSERT_EQ(status.code, 0);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    // The child opens the file anew: a flock lock belongs to the open file, so the inherited
    // stream would share the parent's lock and not wait.
    FILE* own = std::fopen(path.c_str(), "r");
    qxerr::Status childStatus;
    FileLockImpl childLock(own, childStatus);
    childLock.lock(childStatus);
    char done = childStatus.code == 0 ? 'y' : 'n';
    ssize_t written = write(pipeFds[1], &done, 1);
    childLock.unlock();
    // _exit skips the destructors and stream flushes that the child inherited from the parent.
    _exit(written == 1 ? 0 : 1);
  }
  // Without this the parent would hold a write end itself and never see the end of the pipe if the
  // child died early.
  close(pipeFds[1]);
  EXPECT_FALSE(readable(pipeFds[0], 300)) << "the child took a held lock";
  EXPECT_EQ(lock.unlock(), 0);
  ASSERT_TRUE(readable(pipeFds[0], 10000));
  char done = 0;
  EXPECT_EQ(read(pipeFds[0], &done, 1), 1);
  EXPECT_EQ(done, 'y');
  int childStatus = 0;
  ASSERT_EQ(waitpid(child, &childStatus, 0), child);
  EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0);
  close(pipeFds[0]);
  std::fclose(file);
  std::remove(path.c_str());
}

TEST(FileLock, FailureGivesOsFaultWithTheErrno) {
  // A memory stream has no descriptor: flock fails with EBADF.
  char buffer[8];
  FILE* file = fmemopen(buffer, sizeof buffer, "w");
  ASSERT_NE(file, nullptr);
  qxerr::Status status;
  FileLockImpl lock(file, status);
  lock.lock(status);
  EXPECT_EQ(status.code, qxrt::kOsFault);
  ASSERT_NE(status.detail, nullptr);
  std::string detail = status.detail;
  // rfind from position 0 tests for a prefix. It stops before the line number, so the check does
  // not depend on it.
  EXPECT_EQ(detail.rfind(R"({"error_constant":"qxapalerr_osFault","file":"FileLockImpl","line":)", 0), 0u) << detail;
  EXPECT_NE(detail.find(R"("component":"qxdmmPAL","internal_error":{"api":"errno","code":9,"string":")"),
            std::string::npos)
      << detail;
  EXPECT_EQ(lock.unlock(), -1);

  // A status already failed: no descriptor is taken and nothing is reported.
  qxerr::Status held;
  held.mergeCode(-5);
  FILE* real = std::tmpfile();
  ASSERT_NE(real, nullptr);
  FileLockImpl unused(real, held);
  unused.lock(held);
  EXPECT_EQ(held.code, -5);
  EXPECT_EQ(held.detail, nullptr);
  std::fclose(real);
  std::fclose(file);
}

}  // namespace
