// The standard strings of the full runtime (the auxiliary set carries none).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "allocationSweep.h"
#include "qxstd/String.h"

namespace {

TEST(StandardString, AFailedGrowthSetsTheFlagAndKeepsTheText) {
  qxstd::string s;
  ASSERT_TRUE(s.assign("kept"));
  std::string big(300, 'q');
  // The 300 characters do not fit beside "kept" without a new block, and that allocation is the
  // one refused.
  qxtest::failAllocation(1);
  EXPECT_FALSE(s.append(big.c_str()));
  qxtest::disarmAllocationFailure();
  EXPECT_TRUE(s.failed());
  EXPECT_STREQ(s.c_str(), "kept");
  // The earlier failure does not block later appends. The source here is the string's own text,
  // whose first two characters give "keptke".
  EXPECT_TRUE(s.append(s.c_str(), 2));
  EXPECT_STREQ(s.c_str(), "keptke");
}

TEST(StandardStringDeathTest, LengthOverflowHalts) {
  qxstd::string s;
  // The death test runs the call in a child process and matches its error output against
  // "basic_string".
  EXPECT_DEATH(s.reserve(SIZE_MAX), "basic_string");
}

}  // namespace
