// Runs after the session-table tests: nothing of an ended test process may
// remain, neither its private shared-state directory nor a semaphore of an
// auto-close channel whose registrar has ended, and nothing lands in
// "/var/lib". What it finds it reports and removes, so one failure does not
// spoil later runs.
//
// It judges by the creator's pid, not by the run, and semaphores share one
// namespace: on a machine where an earlier run was killed mid-way, or where
// another checkout's run goes on at the same time (its killed children's
// channels wait for its own final purge), those leftovers fail this test
// once. That is deliberate. On a clean CI machine, with one run, anything
// found was left by a test process of this very run that died without
// cleaning up (a crash, a watchdog, a ctest time-out), which is the fault
// this check exists to catch.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qxslid/ProcessChecker.h"
#include "sharedStateDir.h"

namespace {

namespace fs = std::filesystem;

bool processExists(long id) { return id > 0 && (kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM); }

TEST(Leftovers, NothingOfEndedTestProcessesRemains) {
  EXPECT_FALSE(fs::exists("/var/lib/qx-dmm")) << "a test used the machine-wide directory";

  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/tmp", ignored)) {
    const std::string name = entry.path().filename();
    if (name.rfind(qxtest::kSharedStateDirectoryPrefix, 0) != 0) continue;
    long creator = 0;
    if (std::sscanf(name.c_str() + std::strlen(qxtest::kSharedStateDirectoryPrefix), "%ld-", &creator) != 1) continue;
    if (processExists(creator)) continue;
    found.push_back(entry.path());
    fs::remove_all(entry.path(), ignored);
  }
  for (const auto& entry : fs::directory_iterator("/dev/shm", ignored)) {
    const std::string name = entry.path().filename();
    size_t at = std::string::npos;
    for (const char* kind :
         {"CrossProcessAutoCloseThreadReciprocalSemaphore_", "CrossProcessAutoCloseThreadSemaphore_"}) {
      const size_t position = name.find(kind);
      if (position != std::string::npos) {
        at = position + std::strlen(kind) - 1;
        break;
      }
    }
    if (name.rfind("sem.", 0) != 0 || at == std::string::npos) continue;
    int session = 0;
    int process = 0;
    int start = 0;
    if (std::sscanf(name.c_str() + at, "_%d_%d_%d", &session, &process, &start) != 3) continue;
    if (qxslid::isAliveLow32(process, start)) continue;
    found.push_back(entry.path());
    fs::remove(entry.path(), ignored);
  }
  EXPECT_EQ(found, std::vector<std::string>{});
}

}  // namespace
