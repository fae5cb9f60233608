/*
 * Checks how the allocation operators, memAllocate and allocateWithStatus behave when the platform
 * layer refuses memory, and that releasing null still reaches that layer. Refusals are armed
 * through qxpalu_test, and its counters show which calls arrived.
 */
#include <gtest/gtest.h>

#include <new>

#include "qxerr/tFixedStatus.h"
#include "qxpalu/testing.h"
#include "qxrt/codes.h"
#include "qxrt/memory.h"

namespace {

class Allocation : public ::testing::Test {
 protected:
  // Ends a refusal that a test leaves armed, so it can't spill into the next one.
  void TearDown() override { qxpalu_test::disarm(); }
};

int gConstructed = 0;

struct Counted {
  Counted() { ++gConstructed; }
  int value = 1;
};

TEST_F(Allocation, EveryFormGivesNullWhenRefused) {
  // With true the refusal lasts until disarm, so all seven forms below meet it. Results are
  // collected first and checked after disarm, when the test framework can allocate again.
  qxpalu_test::failAllocation(1, true);
  int32_t slot = 0;
  int32_t arraySlot = 0;
  void* forms[] = {
      ::operator new(16),
      ::operator new[](16),
      ::operator new(16, std::nothrow),
      ::operator new[](16, std::nothrow),
      ::operator new (16, tMemAllocationFlags{0}, &slot),
      ::operator new[](16, tMemAllocationFlags{0}, &arraySlot),
      memAllocate(16),
  };
  qxpalu_test::disarm();
  for (void* p : forms) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(slot, qxrt::kMemoryFull);
  EXPECT_EQ(arraySlot, qxrt::kMemoryFull);
}

TEST_F(Allocation, ANewExpressionRunsNoConstructorOnNull) {
  gConstructed = 0;
  qxpalu_test::failAllocation(1, true);
  Counted* one = new Counted;
  Counted* many = new Counted[4];
  int32_t slot = 0;
  Counted* flagged = new (tMemAllocationFlags{0}, &slot) Counted;
  qxpalu_test::disarm();
  EXPECT_EQ(one, nullptr);
  EXPECT_EQ(many, nullptr);
  EXPECT_EQ(flagged, nullptr);
  EXPECT_EQ(gConstructed, 0);

  // The counter is still 0 here, so the two elements alone bring it to 2.
  Counted* real = new Counted[2];
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(gConstructed, 2);
  delete[] real;
}

TEST_F(Allocation, DeletingNullReachesThePlatform) {
  auto before = qxpalu_test::counters().deletes;
  // A delete-expression may skip the call for null; the operators themselves
  // pass null on.
  ::operator delete(nullptr);
  ::operator delete[](nullptr);
  memFree(nullptr);
  EXPECT_EQ(qxpalu_test::counters().deletes, before + 3);
}

TEST_F(Allocation, AllocateWithStatusSkipsOnErrorAndReportsFailure) {
  tFixedStatus failed = tFixedStatus::make();
  // A negative code is an error: no allocation is tried and -9 stays. A positive code such as 5 is
  // a warning, which lets the allocation go ahead and is replaced just when that fails.
  failed.code = -9;
  auto before = qxpalu_test::counters().allocations;
  EXPECT_EQ(allocateWithStatus(8, failed), nullptr);
  EXPECT_EQ(qxpalu_test::counters().allocations, before);
  EXPECT_EQ(failed.code, -9);

  tFixedStatus warned = tFixedStatus::make();
  warned.code = 5;
  void* p = allocateWithStatus(8, warned);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(warned.code, 5);
  memFree(p);

  qxpalu_test::failAllocation(1);
  EXPECT_EQ(allocateWithStatus(8, warned), nullptr);
  EXPECT_EQ(warned.code, qxrt::kMemoryFull);
  EXPECT_STREQ(warned.component, "qxdmmPAL");
  EXPECT_STREQ(warned.file, "includes/qxapal/protons/cppNewDelete/memoryAllocation");
}

TEST(AllocationDeathTest, HaltWithMessageStopsTheProcess) {
  // The statement runs in a child process, whose error output must contain the message.
  EXPECT_DEATH(haltWithMessage("basic_string"), "basic_string");
}

}  // namespace
