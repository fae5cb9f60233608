// Refused platform allocations in the guard card's control: each run ends in
// the entry's result or the load failure, with the library unloaded again.
#include "allocationSweep.h"
#include "frontFixture.h"
#include "ownProcess.h"

namespace fronttest::exportallocation {
namespace {

using GuardControlAllocation = FrontTest;

// A session's family library stays loaded until the process ends, and the
// control then loads nothing: the test needs a process in which no session
// was opened.
TEST_F(GuardControlAllocation, EveryRefusedAllocationLeavesNoLibraryLoaded) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  const uint64_t opened = qxpalu_test::libraryCounters().fileOpens;
  ASSERT_EQ(qxdmmPAL_G50AControl("PXI1Slot2", 1), VI_SUCCESS);
  ASSERT_EQ(qxpalu_test::libraryCounters().fileOpens, opened + 1) << "the V31x library was loaded before";
  const uint64_t live = qxpalu_test::libraryCounters().live;
  qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        fail.arm();
        ViStatus status = qxdmmPAL_G50AControl("PXI1Slot2", 1);
        fail.disarm();
        EXPECT_EQ(qxpalu_test::libraryCounters().live, live) << fail.nth();
        return status;
      },
      {kDriverLoadFailed});
  EXPECT_GT(result.failedRuns, 0u);
  EXPECT_EQ(takeError(0).primary, 0);
}

}  // namespace
}  // namespace fronttest::exportallocation
