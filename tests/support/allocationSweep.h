#pragma once
// Allocation-failure sweeps: run an operation with the k-th platform
// allocation refused, for k = 1, 2, ... until a run refuses nothing.
//
// The operation arms the refusal only around the call under test (GoogleTest
// shares the allocator):
//
//   sweepAllocationFailures([](tFailPoint& fail) {
//     qxerr::Status status;
//     qxhtl::String s;
//     fail.arm();
//     s.assign("text", status);
//     fail.disarm();
//     return status.code;
//   }, {qxrt::kMemoryFull});
//
// Every run must end in 0 or one of the allowed codes, with as many live
// platform blocks after the run as before it. The last run must succeed.
//
// A sweep drives the platform allocator's failure hook, unless the program
// links the allocation countdown (allocationCountdown.h), which replaces the
// standard operators and takes over: programs of the auxiliary library's
// runtime, which never reaches the platform allocator, sweep through it.

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace qxtest {

class tFailPoint {
 public:
  explicit tFailPoint(uint64_t nth, bool andLater) : _nth(nth), _andLater(andLater) {}
  ~tFailPoint() { disarm(); }
  void arm();
  void disarm();
  bool refused() const { return _refused; }
  uint64_t nth() const { return _nth; }

 private:
  uint64_t _nth;
  bool _andLater;
  bool _armed = false;
  bool _refused = false;
};

struct tSweepResult {
  uint64_t runs;
  uint64_t failedRuns;  // runs that ended in an allowed failure code
};

// The allocator a sweep drives.
struct tAllocationControl {
  void (*arm)(uint64_t nth, bool andLater);
  void (*disarm)();
  uint64_t (*refusedSinceArmed)();
  int64_t (*liveBlocks)();
  uint64_t (*allocations)();
};
void useAllocationControl(const tAllocationControl& control) noexcept;

// For a scope, sweeps refuse what the stand-ins keep for themselves
// (qxpalu_standin::bookkeepingAllocate) instead: a stand-in that runs short
// of memory. Leaks are still counted in platform blocks, those of the code
// under test.
class tStandInBookkeepingSweeps {
 public:
  tStandInBookkeepingSweeps() noexcept;
  ~tStandInBookkeepingSweeps();
  tStandInBookkeepingSweeps(const tStandInBookkeepingSweeps&) = delete;
  tStandInBookkeepingSweeps& operator=(const tStandInBookkeepingSweeps&) = delete;

 private:
  const tAllocationControl* _previous;
};

// The same controls for single steps: refuse the nth allocation from now
// (and every later one), stop refusing, and the driven allocator's counts
// (liveBlocks: blocks allocated and not yet freed).
void failAllocation(uint64_t nth, bool andLater = false);
void disarmAllocationFailure();
int64_t liveBlocks();
uint64_t allocationCount();

// `andLater`: refuse every allocation from the k-th on, not only the k-th.
tSweepResult sweepAllocationFailures(const std::function<int32_t(tFailPoint&)>& run,
                                     std::initializer_list<int32_t> allowedCodes, bool andLater = false,
                                     uint64_t maxRuns = 20000);

}  // namespace qxtest
