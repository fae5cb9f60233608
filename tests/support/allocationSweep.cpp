/*
 * Repeats an operation with its first allocation refused, then its second and so on, until a run
 * meets no refusal. Control of the allocator goes through gControl, a table of functions that can
 * be swapped for the whole program or for a scope. A tFailPoint arms the refusal around the part
 * under test and remembers whether one happened.
 */
#include "allocationSweep.h"

#include <gtest/gtest.h>

#include <vector>

#include "qxpalu/testing.h"

namespace qxtest {

namespace {

constexpr tAllocationControl kPlatformAllocator = {
    [](uint64_t nth, bool andLater) { qxpalu_test::failAllocation(nth, andLater); },
    [] { qxpalu_test::disarm(); },
    [] { return qxpalu_test::refusedSinceArmed(); },
    [] { return qxpalu_test::counters().liveBlocks; },
    [] { return qxpalu_test::counters().allocations; },
};

constexpr tAllocationControl kStandInBookkeeping = {
    [](uint64_t nth, bool andLater) { qxpalu_test::failBookkeeping(nth, andLater); },
    [] { qxpalu_test::disarmBookkeeping(); },
    [] { return qxpalu_test::bookkeepingRefusedSinceArmed(); },
    [] { return qxpalu_test::counters().liveBlocks; },
    [] { return qxpalu_test::bookkeepingAllocations(); },
};

// Constant initialization sets this before any dynamic initializer runs, so a control installed by
// another unit's static initializer is not overwritten afterwards.
constinit const tAllocationControl* gControl = &kPlatformAllocator;

}  // namespace

void useAllocationControl(const tAllocationControl& control) noexcept { gControl = &control; }

tStandInBookkeepingSweeps::tStandInBookkeepingSweeps() noexcept : _previous(gControl) {
  gControl = &kStandInBookkeeping;
}

tStandInBookkeepingSweeps::~tStandInBookkeepingSweeps() { gControl = _previous; }

void failAllocation(uint64_t nth, bool andLater) { gControl->arm(nth, andLater); }
void disarmAllocationFailure() { gControl->disarm(); }
int64_t liveBlocks() { return gControl->liveBlocks(); }
uint64_t allocationCount() { return gControl->allocations(); }

void tFailPoint::arm() {
  gControl->arm(_nth, _andLater);
  _armed = true;
}

void tFailPoint::disarm() {
  // The operation, the sweep and the destructor may each disarm; later calls do nothing. A refusal
  // once noted stays noted if the operation arms again.
  if (!_armed) return;
  if (gControl->refusedSinceArmed() != 0) _refused = true;
  gControl->disarm();
  _armed = false;
}

tSweepResult sweepAllocationFailures(const std::function<int32_t(tFailPoint&)>& run,
                                     std::initializer_list<int32_t> allowedCodes, bool andLater, uint64_t maxRuns) {
  std::vector<int32_t> allowed(allowedCodes);
  tSweepResult result{0, 0};
  for (uint64_t k = 1; k <= maxRuns; ++k) {
    int64_t liveBefore = gControl->liveBlocks();
    int32_t code;
    bool refused;
    {
      tFailPoint fail(k, andLater);
      code = run(fail);
      // Covers an operation that returned while still armed: without it refused() would miss the
      // refusal, and the checks below could have their own allocations refused.
      fail.disarm();
      refused = fail.refused();
    }
    int64_t liveAfter = gControl->liveBlocks();
    ++result.runs;
    EXPECT_EQ(liveAfter, liveBefore) << "blocks leaked with allocation " << k << " refused";
    // An operation with three allocations in its armed part takes four runs: k = 1, 2 and 3 are
    // refused, and k = 4 refuses nothing and ends the sweep.
    if (!refused) {
      EXPECT_EQ(code, 0) << "the run without a refused allocation failed";
      return result;
    }
    // Code 0 despite a refusal is accepted, since the operation may cope without that memory; such
    // a run is not counted in failedRuns.
    if (code != 0) {
      ++result.failedRuns;
      bool ok = false;
      for (int32_t a : allowed) ok = ok || a == code;
      EXPECT_TRUE(ok) << "allocation " << k << " refused gave code " << code;
    }
    if (::testing::Test::HasFailure()) return result;
  }
  ADD_FAILURE() << "the sweep did not end within " << maxRuns << " runs";
  return result;
}

}  // namespace qxtest
