// The external calibration's queue of forced values.
#include <gtest/gtest.h>

#include "gel/tExtCalValueQueue.h"
#include "gel/tQXGEL.h"
#include "qxpalu/testing.h"

namespace {

using nQXDMM220::tExtCalValueQueue;

TEST(ExtCalValueQueue, ValuesComeOutInTheOrderTheyWentInAcrossGrowthAndReuse) {
  tExtCalValueQueue queue;
  double value = 0;
  EXPECT_FALSE(queue.pop(value));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(queue.push(i));
  // Popping 10 of the 40 leaves 30 and frees room at the front; the 20 pushed next make the 50
  // checked below, holding 10 to 59.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(queue.pop(value));
    EXPECT_EQ(value, i);
  }
  // Pushing into a block whose front was popped reuses it.
  for (int i = 40; i < 60; ++i) ASSERT_TRUE(queue.push(i));
  EXPECT_EQ(queue.size(), 50u);
  for (int i = 10; i < 60; ++i) {
    ASSERT_TRUE(queue.pop(value));
    EXPECT_EQ(value, i);
  }
  // Popping an empty queue returns false but does not count as a failure, as the next check shows.
  EXPECT_FALSE(queue.pop(value));
  EXPECT_FALSE(queue.failed());
}

TEST(ExtCalValueQueue, AGrowthThatFailsKeepsWhatIsQueuedAndSticks) {
  tExtCalValueQueue queue;
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(queue.push(i));
  // The test relies on the first 16 values filling the block, so that the seventeenth push has to
  // allocate and meets the refusal.
  qxpalu_test::failAllocation(1);
  EXPECT_FALSE(queue.push(16));
  qxpalu_test::disarm();
  EXPECT_TRUE(queue.failed());
  EXPECT_EQ(queue.size(), 16u);
  // The same push succeeds once allocation works again, so a refused value is not queued twice.
  ASSERT_TRUE(queue.push(16));
  EXPECT_TRUE(queue.failed()) << "the flag stays for the caller to report";
  double value = -1;
  ASSERT_TRUE(queue.pop(value));
  EXPECT_EQ(value, 0);
}

}  // namespace
