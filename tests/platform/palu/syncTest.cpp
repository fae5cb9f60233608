#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qxpalu/sync.h"
#include "qxpalu/testing.h"

namespace {

TEST(SyncObject, KeepsSignalsGivenBeforeTheWait) {
  tSyncObject* object = syncOpen(nullptr);
  ASSERT_NE(object, nullptr);
  syncSignal(object);
  syncSignal(object);
  syncWait(object);
  syncWait(object);
  syncClose(object);
}

TEST(SyncObject, EachSignalReleasesOneWaiter) {
  tSyncObject* object = syncOpen(nullptr);
  ASSERT_NE(object, nullptr);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      syncWait(object);
      released.fetch_add(1);
    });
  }
  for (int i = 1; i <= 4; ++i) {
    syncSignal(object);
    while (released.load() < i) std::this_thread::yield();
  }
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(released.load(), 4);
  syncClose(object);
}

TEST(SyncObject, OpenReportsMemoryFullAndCloseAcceptsNull) {
  int32_t status = 0;
  qxpalu_test::failAllocation(1);
  tSyncObject* object = syncOpen(&status);
  qxpalu_test::disarm();
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(status, -52000);
  syncClose(nullptr);
}

TEST(SyncAtomicU32, CountsAndSwaps) {
  tSyncAtomicU32 word(5);
  EXPECT_EQ(word.increment(), 6u);
  EXPECT_EQ(word.decrement(), 5u);
  EXPECT_FALSE(word.compareAndSwap(4, 9));
  EXPECT_EQ(word.get(), 5u);
  EXPECT_TRUE(word.compareAndSwap(5, 9));
  EXPECT_EQ(word.get(), 9u);
  tSyncAtomicU32 zero;
  EXPECT_EQ(zero.decrement(), 0xFFFFFFFFu);
}

}  // namespace
