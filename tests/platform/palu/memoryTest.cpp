/*
 * Checks the platform allocator together with its injected failures: a test arms a refusal, calls
 * _memNewUsingCRT and looks at the pointer, the status and the counters. The armed countdown is
 * shared between threads and outlives a test, so the fixture disarms it again even when a test has
 * ended early. A last test expects ssHalt to print its text and end the process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qxpalu/memory.h"
#include "qxpalu/testing.h"

namespace {

class PlatformAllocator : public ::testing::Test {
 protected:
  void TearDown() override { qxpalu_test::disarm(); }
};

TEST_F(PlatformAllocator, RefusesTheNthAllocationOnlyAndReportsMemoryFull) {
  qxpalu_test::failAllocation(2);
  void* first = _memNewUsingCRT(16, 0, nullptr);
  int32_t status = 0;
  void* second = _memNewUsingCRT(16, 0, &status);
  void* third = _memNewUsingCRT(16, 0, nullptr);
  qxpalu_test::disarm();

  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(status, -52000);
  EXPECT_NE(third, nullptr);
  _memDelete(first);
  _memDelete(third);
}

TEST_F(PlatformAllocator, RefusesEveryLaterAllocationWhenAsked) {
  qxpalu_test::failAllocation(1, true);
  void* a = _memNewUsingCRT(8, 0, nullptr);
  void* b = _memNewUsingCRT(8, 0, nullptr);
  EXPECT_EQ(qxpalu_test::refusedSinceArmed(), 2u);
  qxpalu_test::disarm();
  void* c = _memNewUsingCRT(8, 0, nullptr);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  _memDelete(c);
}

TEST_F(PlatformAllocator, KeepsAnErrorAlreadyInTheStatus) {
  qxpalu_test::failAllocation(1);
  int32_t status = -7;
  EXPECT_EQ(_memNewUsingCRT(8, 0, &status), nullptr);
  EXPECT_EQ(status, -7);
}

TEST_F(PlatformAllocator, CountsAllocationsDeletesAndLiveBlocks) {
  auto before = qxpalu_test::counters();
  void* p = _memNewUsingCRT(32, 0, nullptr);
  auto during = qxpalu_test::counters();
  _memDelete(p);
  _memDelete(nullptr);
  auto after = qxpalu_test::counters();

  EXPECT_EQ(during.allocations, before.allocations + 1);
  EXPECT_EQ(during.liveBlocks, before.liveBlocks + 1);
  // Two deletes for one block: deleting null counts as a call but takes nothing off the live
  // blocks.
  EXPECT_EQ(after.deletes, before.deletes + 2);
  EXPECT_EQ(after.liveBlocks, before.liveBlocks);
}

TEST_F(PlatformAllocator, CountdownIsSharedSafelyBetweenThreads) {
  // Four threads with 250 calls each make 1000, so the 500th falls inside the run, and exactly one
  // call gets null, whichever thread makes it.
  qxpalu_test::failAllocation(500);
  std::vector<std::thread> threads;
  std::atomic<int> nulls{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) {
        void* p = _memNewUsingCRT(4, 0, nullptr);
        if (p == nullptr) ++nulls;
        _memDelete(p);
      }
    });
  for (auto& t : threads) t.join();
  qxpalu_test::disarm();
  EXPECT_EQ(nulls.load(), 1);
}

TEST(PlatformHaltDeathTest, HaltPrintsAndAborts) { EXPECT_DEATH(ssHalt("basic_string"), "ssHalt: basic_string"); }

}  // namespace
