#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Kodrel/CqxCS.h"
#include "Kodrel/realtimeKernel.h"
#include "allocationSweep.h"
#include "heapInUse.h"
#include "qxpalu/testing.h"
#include "qxrt/codes.h"

namespace Kodrel {

class CqxCSInspector {
 public:
  static bool hasMutex(const CqxCS& cs) { return cs._holder != nullptr && cs._holder->record != nullptr; }
  static pthread_t owner(const CqxCS& cs) { return cs._holder->record->ownerThread.load(); }
  static int32_t count(const CqxCS& cs) { return cs._holder->record->lockCount; }
  // glibc marks a priority-inheriting mutex with bit 32 of its kind.
  static bool priorityInheriting(const CqxCS& cs) { return (cs._holder->record->mutex.__data.__kind & 32) != 0; }
};

}  // namespace Kodrel

namespace {

using Kodrel::CqxCS;
using Kodrel::CqxCSInspector;
using namespace std::chrono_literals;

// Another thread that takes and releases the section.
std::future<bool> otherThreadLocks(CqxCS& cs) {
  return std::async(std::launch::async, [&cs] {
    bool ok = cs.lock();
    cs.unlock();
    return ok;
  });
}

TEST(CriticalSection, NestedLocksFreeTheSectionOnlyAfterAsManyUnlocks) {
  CqxCS cs;
  ASSERT_TRUE(CqxCSInspector::hasMutex(cs));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(cs.lock());
  EXPECT_TRUE(pthread_equal(CqxCSInspector::owner(cs), pthread_self()));
  EXPECT_EQ(CqxCSInspector::count(cs), 3);
  cs.unlock();
  cs.unlock();
  EXPECT_EQ(CqxCSInspector::count(cs), 1);

  auto other = otherThreadLocks(cs);
  EXPECT_EQ(other.wait_for(100ms), std::future_status::timeout) << "another thread entered a held section";
  cs.unlock();
  EXPECT_EQ(other.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(other.get());
  EXPECT_EQ(CqxCSInspector::owner(cs), pthread_t{0});
  EXPECT_EQ(CqxCSInspector::count(cs), 0);
}

TEST(CriticalSection, ForeignUnlockDoesNothing) {
  CqxCS cs;
  ASSERT_TRUE(cs.lock());
  std::thread([&cs] { cs.unlock(); }).join();
  EXPECT_TRUE(pthread_equal(CqxCSInspector::owner(cs), pthread_self()));
  EXPECT_EQ(CqxCSInspector::count(cs), 1);
  auto other = otherThreadLocks(cs);
  EXPECT_EQ(other.wait_for(100ms), std::future_status::timeout) << "a foreign unlock released the section";
  cs.unlock();
  EXPECT_EQ(other.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(other.get());
  // An unlock of a free section does nothing either.
  cs.unlock();
  EXPECT_EQ(CqxCSInspector::count(cs), 0);
  cs.set(5);
}

// Fault: a section whose holder or record could not be allocated has no mutex.
TEST(CriticalSection, WithoutAMutexLockFailsAndNothingBreaks) {
  for (uint64_t refused : {1, 2}) {
    qxpalu_test::failAllocation(refused);
    CqxCS cs;
    qxpalu_test::disarm();
    EXPECT_FALSE(CqxCSInspector::hasMutex(cs)) << refused;
    EXPECT_FALSE(cs.lock());
    cs.unlock();
  }
  auto result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        fail.arm();
        CqxCS cs;
        fail.disarm();
        if (!cs.lock()) return qxrt::kMemoryFull;
        cs.unlock();
        return 0;
      },
      {qxrt::kMemoryFull});
  EXPECT_EQ(result.failedRuns, 2u);
}

// The real-time probe runs once per process, so each case runs in a child,
// which starts as a fresh process would. Exit code: bit 0 the probe's answer,
// bit 1 the mutex protocol, 4 a failure.
int inChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) {
    Kodrel::testing::resetRealtimeProbe();
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 8;
}

// A forked child renews the sections its parent's threads held (the fork
// handlers do, at every fork): each renewal frees the old section's storage,
// so a child that renews keeps no more heap than before. The first renewal
// here drops a section the parent holds, the others a free one.
TEST(CriticalSection, ARenewalInAForkedChildFreesTheOldSection) {
  constexpr int kRenewals = 1000;
  // Far below what the renewals would keep: a holder and a record each.
  constexpr size_t kAllowedGrowth = 4096;
  CqxCS cs;
  ASSERT_TRUE(cs.lock());
  const int code = inChild([&cs] {
    const size_t before = qxtest::heapInUse();
    for (int i = 0; i < kRenewals; ++i) cs.renewAfterFork();
    const size_t after = qxtest::heapInUse();
    if (!cs.lock()) return 4;
    cs.unlock();
    return after <= before + kAllowedGrowth ? 0 : 1;
  });
  cs.unlock();
  EXPECT_EQ(code, 0) << "1: the child's heap grew by the old sections' storage; 4: the renewed section did not lock";
}

std::string flagFile(const char* content) {
  std::string path = "/tmp/qxtest_realtime_" + std::to_string(getpid()) + "_" + std::to_string(std::rand());
  if (content != nullptr) {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(content, f);
    std::fclose(f);
  }
  return path;
}

int probeAndCreate() {
  bool realtime = Kodrel::isRealtimeKernel();
  CqxCS cs;
  return (realtime ? 1 : 0) | (CqxCSInspector::priorityInheriting(cs) ? 2 : 0);
}

TEST(CriticalSection, PriorityInheritanceOnlyWhenTheFlagReadsOne) {
  struct tCase {
    const char* what;
    const char* content;  // null: no file
    int expected;
  };
  const tCase cases[] = {
      {"missing", nullptr, 0},    {"zero", "0", 0}, {"one", "1", 3},
      {"one and more", "1\n", 3}, {"empty", "", 0}, {"other", "y", 0},
  };
  for (const auto& c : cases) {
    std::string path = flagFile(c.content);
    int result = inChild([&] {
      Kodrel::testing::setRealtimeFlagPath(path.c_str());
      return probeAndCreate();
    });
    EXPECT_EQ(result, c.expected) << c.what;
    std::remove(path.c_str());
  }

  // Only a regular file is read: a FIFO is refused, even one that holds "1".
  const std::string fifo = flagFile(nullptr);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int feed = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(feed, 0);
  ASSERT_EQ(write(feed, "1", 1), 1);
  EXPECT_EQ(inChild([&] {
              Kodrel::testing::setRealtimeFlagPath(fifo.c_str());
              return probeAndCreate();
            }),
            0)
      << "a FIFO";
  close(feed);
  std::remove(fifo.c_str());

  // Without the override the real file decides.
  FILE* real = std::fopen("/sys/kernel/realtime", "r");
  int expected = real != nullptr && std::fgetc(real) == '1' ? 3 : 0;
  if (real != nullptr) std::fclose(real);
  EXPECT_EQ(inChild(probeAndCreate), expected);
}

TEST(CriticalSection, ProbeRunsOnceEvenForRacingFirstUsers) {
  std::string one = flagFile("1");
  std::string zero = flagFile("0");
  int result = inChild([&] {
    Kodrel::testing::setRealtimeFlagPath(one.c_str());
    std::vector<std::thread> threads;
    std::atomic<int> inheriting{0};
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&] {
        CqxCS cs;
        if (CqxCSInspector::priorityInheriting(cs)) ++inheriting;
      });
    }
    for (auto& t : threads) t.join();
    // The answer is kept: another flag file is never read.
    Kodrel::testing::setRealtimeFlagPath(zero.c_str());
    int later = probeAndCreate();
    bool ok = inheriting == 8 && later == 3 && Kodrel::testing::realtimeProbeCount() == 1;
    return ok ? 0 : 4;
  });
  EXPECT_EQ(result, 0);
  std::remove(one.c_str());
  std::remove(zero.c_str());
}

}  // namespace
