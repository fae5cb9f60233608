// A shortage of memory outlives no call: the program links the shipped
// plug-in like a host's own program, and each step of a sweep refuses one
// allocation of a call, or every one from it on (a heap that ran out), in
// a child process. Whatever the call gave, the same process then makes it
// again with memory back, which must work. The opens' steps are their
// first, where the process-wide objects of the open path are made (the
// session table, the standard directories): a first open of a process that
// never opened, and the first open of a child forked from a host that had
// opened and closed a session (whose inherited locks the child takes anew).
// A V31A self-test that runs short says so, not that the device failed.
// The full sweeps of every open are refusalTest.cpp's.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mallocRefusal.h"
#include "ownProcess.h"
#include "qxdmmPAL.h"
#include "qxpalu/testing.h"
#include "refusalSupport.h"
#include "shortageText.h"
#include "sharedStateDir.h"

namespace {

const qxtest::tSharedStateDirectory& gRetryState = qxtest::sharedStateDirectory();
const bool gRetryShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;
// The program's data root, through the relocation stand-in: the placeholder
// firmware a V31x self-test loads. Set before any library builds its
// directory table.
const bool gRetryDataRoot = setenv("QXRELOCATIONS_FAKE", "datarootdir=text:" QX_PLACEHOLDER_ROOT, 1) == 0;

namespace refusal = qxtest::mallocRefusal;

using refusaltest::errorText;
using refusaltest::hex;
using refusaltest::tModel;

struct tRetryCase {
  const char* name;
  bool hostOpenedBefore;  // the steps are children of a host that opened and closed a session
  bool heapRanOut;        // every allocation from the refused one on is refused
  tModel model;
  // The first allocations of the open: those of the process-wide objects
  // of a first open; the child's adoption of its inherited locks.
  uint64_t steps;
  // Every how many of them a step refuses: the objects of a first open are
  // swept by their own tests, every allocation (tests/qxslid/
  // allocationTest.cpp, tests/runtime/stdpath/); here each of them is met
  // on the way through the plug-in.
  uint64_t stride;
  // Swept under the address sanitizer too, which checks each step for
  // leaks but makes it ten times dearer: the child's adoption, one form.
  bool sanitized;
};

void PrintTo(const tRetryCase& row, std::ostream* out) { *out << row.name; }

// clang-format off
const tRetryCase kRetryCases[] = {
  {.name = "FirstOpen_OneRefusal",   .hostOpenedBefore = false, .heapRanOut = false, .model = refusaltest::kV31A, .steps = 100, .stride = 4, .sanitized = false},
  {.name = "FirstOpen_HeapRanOut",   .hostOpenedBefore = false, .heapRanOut = true,  .model = refusaltest::kV22A, .steps = 100, .stride = 4, .sanitized = false},
  {.name = "ForkedChild_OneRefusal", .hostOpenedBefore = true,  .heapRanOut = false, .model = refusaltest::kV31A, .steps = 10,  .stride = 1, .sanitized = true},
  {.name = "ForkedChild_HeapRanOut", .hostOpenedBefore = true,  .heapRanOut = true,  .model = refusaltest::kV22A, .steps = 10,  .stride = 1, .sanitized = false},
};
// clang-format on

ViStatus openAndClose(const tModel& model) {
  ViSession vi = 0;
  const ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi);
  if (status < 0) return status;
  return qxdmmPAL_close(vi);
}

class OpenAfterAShortage : public testing::TestWithParam<tRetryCase> {};

// Each of the first steps refused: the open fails naming the memory or
// works, and the next open in the same process works.
TEST_P(OpenAfterAShortage, TheSameProcessOpensWithMemoryBack) {
  // The first open must be the process's first: a process the test has to
  // itself, which forks the steps.
  if (!qxtest::inAProcessOfItsOwn()) return;
  const tRetryCase& row = GetParam();
  auto prepare = [&]() -> std::string {
    if (!row.hostOpenedBefore) return "";
    const ViStatus status = openAndClose(row.model);
    return status < 0 ? "the host's open and close gave " + hex(status) : "";
  };
  auto step = [&](uint64_t nth) -> refusal::tStepReport {
    if (nth > row.steps) return {false, ""};
    // A step between two of the stride runs nothing and counts as refused.
    if ((nth - 1) % row.stride != 0) return {true, ""};
    ViSession vi = 0;
    refusal::arm(nth, row.heapRanOut);
    ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, row.model.options, &vi);
    refusal::disarm();
    const bool refused = refusal::refused();
    std::string fault;
    if (status >= 0) {
      if (qxdmmPAL_close(vi) < 0) fault = "the opened session did not close";
      return {refused, fault};
    }
    ViStatus recorded = 0;
    const std::string failed = errorText(0, recorded);
    if (failed.find("memory") == std::string::npos) fault = "the failed open's text names no memory: " + failed;
    status = openAndClose(row.model);
    if (status < 0) {
      fault += (fault.empty() ? "" : "; ") + std::string("with memory back the open gave ") + hex(status) + ": " +
               errorText(0, recorded).substr(0, 300);
    }
    const std::string leaks = refusal::leakCheck();
    if (!leaks.empty()) fault += (fault.empty() ? "" : "; ") + leaks;
    return {refused, fault};
  };
  const refusal::tSweep result = refusal::sweepRefusalsHere(prepare, step, refusal::sweepParallelism());
  std::string faults;
  for (const std::string& fault : result.faults) faults += "\n  " + fault;
  EXPECT_EQ(result.faultySteps, 0u) << faults;
  EXPECT_EQ(result.steps, row.steps + 1) << "an open made fewer allocations than the steps";
}

// The rows this tree sweeps.
std::vector<tRetryCase> retryCases() {
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kUnderAddressSanitizer = true;
#else
  constexpr bool kUnderAddressSanitizer = false;
#endif
  std::vector<tRetryCase> rows;
  for (const tRetryCase& row : kRetryCases) {
    if (!kUnderAddressSanitizer || row.sanitized) rows.push_back(row);
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Opens, OpenAfterAShortage, testing::ValuesIn(retryCases()),
                         [](const testing::TestParamInfo<tRetryCase>& info) { return std::string(info.param.name); });

// The sanitizer tree sweeps the self-test of the device library's own tests
// (tests/qxsld/clients/selfTestTest.cpp); the steps here cost ten times as
// much there.
#if !defined(__SANITIZE_ADDRESS__)

// Every third allocation of a V31A session's first self-test refused (the
// program it loads, its firmware file's path and the session's texts among
// them): the self-test works, or fails saying first that memory ran short,
// never that the device failed a test; the next self-test, with memory
// back, passes.
TEST(SelfTestAfterAShortage, EachRefusalIsNamedAndTheNextSelfTestPasses) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  ViSession vi = 0;
  auto prepare = [&]() -> std::string {
    // The self-test waits half a second for the device; the platform's test
    // clock moves on at every reading instead.
    qxpalu_test::tTestClock clock;
    clock.stepNanoseconds = 100 * 1000 * 1000;
    qxpalu_test::installTestClock(clock);
    // A text made once: the steps' texts then cost them little.
    ViChar text[256];
    qxdmmPAL_GetErrorMessage(0, static_cast<ViStatus>(0xBFFA0056), sizeof text, text);
    const ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, refusaltest::kV31A.options, &vi);
    return status < 0 ? "the open gave " + hex(status) : "";
  };
  auto selfTest = [&](ViInt16& result) {
    ViChar message[256] = "";
    const ViStatus status = qxdmmPAL_self_test(vi, &result, message);
    return status >= 0 && result != 0 ? static_cast<ViStatus>(0xBFFA4017) : status;
  };
  constexpr uint64_t kStride = 3;
  auto step = [&](uint64_t nth) -> refusal::tStepReport {
    // A step between two of the stride runs nothing and counts as refused.
    if (nth % kStride != 1) return {true, ""};
    ViInt16 result = -1;
    refusal::arm(nth);
    ViStatus status = selfTest(result);
    refusal::disarm();
    const bool refused = refusal::refused();
    std::string fault;
    if (status < 0) {
      ViStatus recorded = 0;
      const std::string text = errorText(vi, recorded);
      fault = refusaltest::judgeShortageText("the self-test", status, recorded, text, "memory");
      if (selfTest(result) < 0) fault += (fault.empty() ? "" : "; ") + std::string("with memory back it failed");
    }
    if (qxdmmPAL_close(vi) < 0) fault += (fault.empty() ? "" : "; ") + std::string("the session did not close");
    return {refused, fault};
  };
  const refusal::tSweep result = refusal::sweepRefusalsHere(prepare, step, refusal::sweepParallelism());
  std::string faults;
  for (const std::string& fault : result.faults) faults += "\n  " + fault;
  EXPECT_EQ(result.faultySteps, 0u) << faults;
  EXPECT_GT(result.steps, 50u);
}

#endif  // !__SANITIZE_ADDRESS__

}  // namespace
