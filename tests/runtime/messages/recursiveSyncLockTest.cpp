/*
 * Runs a reentrant lock under contention, with and without its synchronization object, and checks
 * that one thread at a time gets in. The first two tests differ only in how the lock is opened;
 * both then pass it to the same stress routine. The third takes the lock twice by hand and watches
 * a second thread wait.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qxmsg/tRecursiveSyncLock.h"
#include "qxpalu/testing.h"

namespace {

// Threads that each take the lock twice (nested) many times and update a
// plain counter inside; a lost update shows a broken exclusion.
void hammer(tRecursiveSyncLock& lock) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 2000;
  long counter = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        tRecursiveSyncLockGuard outer(lock);
        // fetch_add returns the count before the addition, so anything but 0 means another thread
        // is already inside. Only the outer guard is counted, since the nested one would always
        // see 1.
        if (inside.fetch_add(1) != 0) overlapped = true;
        {
          tRecursiveSyncLockGuard nested(lock);
          ++counter;
        }
        inside.fetch_sub(1);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(overlapped.load());
  EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TEST(RecursiveSyncLock, ExcludesOtherThreadsAndLetsTheOwnerReenter) {
  tRecursiveSyncLock lock;
  ASSERT_TRUE(lock.open());
  EXPECT_TRUE(lock.hasSyncObject());
  hammer(lock);
}

TEST(RecursiveSyncLock, WorksWithoutASynchronizationObject) {
  tRecursiveSyncLock lock;
  // The failure has to be armed before open() and disarmed before hammer(), whose vector and
  // threads allocate too.
  qxpalu_test::failAllocation(1);
  EXPECT_FALSE(lock.open());
  qxpalu_test::disarm();
  EXPECT_FALSE(lock.hasSyncObject());
  hammer(lock);
}

TEST(RecursiveSyncLock, AnotherThreadWaitsUntilTheLastRelease) {
  tRecursiveSyncLock lock;
  ASSERT_TRUE(lock.open());
  lock.lock();
  lock.lock();
  std::atomic<bool> taken{false};
  std::thread other([&] {
    tRecursiveSyncLockGuard guard(lock);
    taken = true;
  });
  // Two locks minus one unlock leaves a depth of 1, so the waiting thread must stay blocked until
  // the second unlock below.
  lock.unlock();
  // Still held once: the other thread cannot have it.
  for (int i = 0; i < 100; ++i) std::this_thread::yield();
  EXPECT_FALSE(taken.load());
  lock.unlock();
  other.join();
  EXPECT_TRUE(taken.load());
}

}  // namespace
