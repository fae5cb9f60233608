#pragma once
// A test program that links this unit (as an object) has the C library's
// malloc, calloc and realloc replaced by ones that, when armed, refuse the
// nth allocation from the arming on: null with errno ENOMEM, as a host whose
// memory ran short sees it. Every library the program loads gets them, the
// standard allocation operators of libstdc++ included (which then throw
// std::bad_alloc). Callers inside the C library, the loader and the
// sanitizers' runtimes are spared and not counted: they end the process by
// design when refused. The replacements forward to the next definition
// (dlsym RTLD_NEXT): the C library's, or the address sanitizer's, which
// then still sees every block.
//
// A sweep (sweepRefusals) refuses each allocation of an operation in turn,
// each in a child process; see there.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qxtest::mallocRefusal {

// Refuse the nth counted allocation from now on (1: the next one) and, with
// `andLater`, every one after it: a heap that ran out.
void arm(uint64_t nth, bool andLater = false);
// Count without refusing.
void count();
void disarm();
// Whether the armed allocation was refused; allocations counted since the
// arming.
bool refused();
uint64_t counted();

// What one step's child tells: whether its refusal happened, and what was
// wrong ("" when nothing).
struct tStepReport {
  bool refused = false;
  std::string fault;
};

struct tSweep {
  uint64_t steps = 0;        // the allocation the last child was to refuse (it refused nothing)
  uint64_t faultySteps = 0;  // children that reported a fault, crashed, aborted or hung
  // The distinct faults (at most 40), each "<count> steps from step <n>: <what>".
  std::vector<std::string> faults;
};

// Runs the sweep of one operation. A stage process runs `prepare` once
// (whatever the operation needs, such as an opened session); then, for
// nth = 1, 2, ..., it forks a child that runs `step(nth)`, which arms the
// refusal itself around the operation and checks what it gave. The sweep
// ends at the first child whose refusal did not happen. A child that ends on
// a signal, with a non-zero exit or after the per-step time is a fault as
// well. The stage process keeps the caller's process as it was: a first open
// in a step is a first open when the caller never opened.
// `prepare` returns "" or what failed (the sweep then has one fault).
// At most `parallel` children run at once. With a `stride` k the steps are
// nth = 1, 1 + k, 1 + 2k, ...: every kth allocation of a long operation.
tSweep sweepRefusals(const std::function<std::string()>& prepare, const std::function<tStepReport(uint64_t nth)>& step,
                     unsigned parallel = 2, uint64_t maxSteps = 20000, uint64_t stride = 1);

// The same with this process as the stage: `prepare` runs here, and each
// step is a child of this process. For a test that has a process of its own
// (ownProcess.h) and whose steps check for leaks: in a child's child the
// objects that fork handlers keep from the grandparent are no longer
// reachable, which the leak checker reports.
tSweep sweepRefusalsHere(const std::function<std::string()>& prepare,
                         const std::function<tStepReport(uint64_t nth)>& step, unsigned parallel = 2,
                         uint64_t maxSteps = 20000, uint64_t stride = 1);

// Children run at once for a sweep: the processors this process may use, at
// most 4.
unsigned sweepParallelism();

// Whether the program runs under the address sanitizer, and a leak check
// there ("" when none or not under it).
bool underAddressSanitizer();
std::string leakCheck();

}  // namespace qxtest::mallocRefusal
