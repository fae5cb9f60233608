// The locks every fork holds (qxpalu/fork.h): taken all together, whatever
// order threads take them in, and held only while their library is loaded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "childProcess.h"
#include "qxpalu/fork.h"
#include "qxpalu/testing.h"

namespace {

tPalForkMutex gRegisteredFirst{"palu test: registered first"};
tPalForkMutex gRegisteredSecond{"palu test: registered second"};

std::atomic<bool> gForkWaitsForTheFirst{false};

void sawForkWait(const char* name) noexcept {
  if (std::strcmp(name, "palu test: registered first") == 0) gForkWaitsForTheFirst.store(true);
}

// A thread holds the lock registered first and then waits for the one
// registered after it (a store that calls its listeners under its own lock
// nests them so) while another thread forks. A fork that held the second
// while it waited for the first would wait for ever, and so would the thread.
int forkBesideANestingThread() {
  qxpalu_test::observeForkWaits(&sawForkWait);
  std::atomic<bool> holding{false};
  std::thread nesting([&] {
    std::lock_guard<tPalForkMutex> first(gRegisteredFirst);
    holding.store(true);
    qxtest::pollUntil([] { return gForkWaitsForTheFirst.load(); }, qxtest::kSignalTimeoutMs);
    std::lock_guard<tPalForkMutex> second(gRegisteredSecond);
  });
  qxtest::pollUntil([&] { return holding.load(); }, qxtest::kSignalTimeoutMs);
  qxtest::tChild child([] { return 0; });
  nesting.join();
  return gForkWaitsForTheFirst.load() && child.succeeded() ? 0 : 1;
}

bool registered(const char* name) {
  const std::vector<std::string> names = qxpalu_test::forkHeldLocks();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A library's lock is held by forks while it is loaded; after its unload a
// fork neither reaches into the unloaded code nor misses the other locks.
int forkAfterTheProbesUnload() {
  void* probe = dlopen(PALU_FORK_PROBE, RTLD_NOW | RTLD_LOCAL);
  if (probe == nullptr || dlsym(probe, "forkProbeTouch") == nullptr) return 2;
  if (!registered("palu fork probe")) return 3;
  qxtest::tChild whileLoaded([] { return 0; });
  if (!whileLoaded.succeeded()) return 4;
  dlclose(probe);
  if (dlopen(PALU_FORK_PROBE, RTLD_NOW | RTLD_NOLOAD) != nullptr) return 5;
  if (registered("palu fork probe") || !registered("palu test: registered first")) return 6;
  qxtest::tChild afterUnload([] { return 0; });
  return afterUnload.succeeded() ? 0 : 7;
}

TEST(PaluFork, EveryForkHoldsTheRegisteredLocksWhileTheirLibraryIsLoaded) {
  struct tCase {
    const char* name;
    int (*run)();
  };
  const tCase cases[] = {
      {"a thread nests the locks against their registration order", &forkBesideANestingThread},
      {"the lock's library was loaded, then unloaded", &forkAfterTheProbesUnload},
  };
  for (const tCase& c : cases) {
    qxtest::tChild run(c.run);
    EXPECT_TRUE(run.wait()) << c.name << ": hung";
    EXPECT_EQ(run.exitCode(), 0) << c.name << " (signal " << run.signal() << ")";
  }
}

}  // namespace
