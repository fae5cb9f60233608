// A read that ran short of memory, and the same read again once memory is
// back, on the same session: the program links the shipped plug-in as a
// host does, and each step of a sweep refuses one allocation of a read, or
// every one from it on (a heap that ran out), in a child of a stage that
// opened and configured a simulated session. A failed read gives one of the
// driver's codes; the read that follows it works and gives values the
// configuration allows. Whatever the failed read had begun
// (the scan list, the routes, the deployment, the commit, the session's
// state, the pipeline) must not be left half made for the next read to trip
// over. The program's own process never opens a session.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "mallocRefusal.h"
#include "ownProcess.h"
#include "qxdmmPAL.h"
#include "refusalSupport.h"
#include "sharedStateDir.h"

namespace readrecovery {
namespace {

const qxtest::tSharedStateDirectory& gState = qxtest::sharedStateDirectory();
const bool gShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

namespace refusal = qxtest::mallocRefusal;
using refusaltest::errorText;
using refusaltest::hex;
using refusaltest::isDriverCode;
using refusaltest::kV22A;
using refusaltest::kV31A;
using refusaltest::tModel;

constexpr tModel kV31C{"V31C", "Simulate=1,DriverSetup=Model:V31C;BoardType:PXI"};

constexpr ViInt32 kDcVolts = 1;
constexpr ViReal64 kFirstRange = 10.0;
constexpr ViReal64 kChangedRange = 1.0;
constexpr ViInt32 kFallingSlope = 1;
constexpr ViReal64 kTriggerDelay = 0.01;
constexpr ViInt32 kReadTime = 5000;
constexpr ViInt32 kAutomaticLatency = -1;
constexpr ViInt32 kPoints = 4;
constexpr ViReal64 kWaveformRate = 1000.0;
constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFA0056);

enum class tRead { kPoint, kMultiPoint, kWaveform };

// The read under test: the session's first, or one after the measurement
// and the trigger changed since a read that worked (which then takes the
// commit's other road: uncommit, updates instead of additions).
enum class tWhen { kFirstRead, kAfterAChange };

struct tReadCase {
  const char* name;
  tRead read;
  tModel model;
  tWhen when;
  bool heapRanOut;  // every allocation from the refused one on, not it alone
  bool sanitized;   // swept under the address sanitizer too, at a stride
};

void PrintTo(const tReadCase& row, std::ostream* out) {
  *out << row.name << " of " << row.model.name << (row.when == tWhen::kAfterAChange ? " after a change" : "")
       << (row.heapRanOut ? ", heap ran out" : ", one refusal");
}

// clang-format off
const tReadCase kReadCases[] = {
  {.name = "Read",           .read = tRead::kPoint,      .model = kV31A, .when = tWhen::kFirstRead,    .heapRanOut = false, .sanitized = true},
  {.name = "Read",           .read = tRead::kPoint,      .model = kV31A, .when = tWhen::kFirstRead,    .heapRanOut = true,  .sanitized = false},
  {.name = "Read",           .read = tRead::kPoint,      .model = kV22A, .when = tWhen::kFirstRead,    .heapRanOut = false, .sanitized = true},
  {.name = "Read",           .read = tRead::kPoint,      .model = kV22A, .when = tWhen::kFirstRead,    .heapRanOut = true,  .sanitized = false},
  {.name = "ReadMultiPoint", .read = tRead::kMultiPoint, .model = kV31A, .when = tWhen::kFirstRead,    .heapRanOut = false, .sanitized = false},
  {.name = "ReadMultiPoint", .read = tRead::kMultiPoint, .model = kV31A, .when = tWhen::kFirstRead,    .heapRanOut = true,  .sanitized = false},
  {.name = "ReadMultiPoint", .read = tRead::kMultiPoint, .model = kV22A, .when = tWhen::kFirstRead,    .heapRanOut = false, .sanitized = false},
  {.name = "ReadMultiPoint", .read = tRead::kMultiPoint, .model = kV22A, .when = tWhen::kFirstRead,    .heapRanOut = true,  .sanitized = false},
  {.name = "ReadWaveform",   .read = tRead::kWaveform,   .model = kV31C, .when = tWhen::kFirstRead,    .heapRanOut = false, .sanitized = true},
  {.name = "ReadWaveform",   .read = tRead::kWaveform,   .model = kV31C, .when = tWhen::kFirstRead,    .heapRanOut = true,  .sanitized = false},
  {.name = "ReadMultiPoint", .read = tRead::kMultiPoint, .model = kV22A, .when = tWhen::kAfterAChange, .heapRanOut = false, .sanitized = false},
};
// clang-format on

#if defined(__SANITIZE_ADDRESS__)
// A step costs the address sanitizer's tree ten times what it costs the
// plain one, which sweeps every step: there a few reads refuse every 17th
// allocation, which still reaches each stage of a read, and each step
// closes its session and the leak checker judges what was left. The plain
// tree's steps end as a host that ends does, without the close, which
// would cost a third of a step (the refusal sweeps close after reads).
constexpr bool kUnderAddressSanitizer = true;
constexpr uint64_t kStride = 17;
#else
constexpr bool kUnderAddressSanitizer = false;
constexpr uint64_t kStride = 1;
#endif

std::vector<tReadCase> casesOfThisBuild() {
  std::vector<tReadCase> cases;
  for (const tReadCase& row : kReadCases) {
    if (!kUnderAddressSanitizer || row.sanitized) cases.push_back(row);
  }
  return cases;
}

// What a read gave. The read alone runs while a refusal is armed: what it
// gave is judged afterwards.
struct tReadResult {
  ViStatus status = 0;
  ViReal64 values[kPoints];
  ViInt32 points = -1;
};

void readOnce(ViSession vi, tRead read, tReadResult& result) {
  std::fill(std::begin(result.values), std::end(result.values), NAN);
  result.points = -1;
  switch (read) {
    case tRead::kPoint:
      result.status = qxdmmPAL_Read(vi, kReadTime, &result.values[0]);
      result.points = 1;
      return;
    case tRead::kMultiPoint:
      result.status = qxdmmPAL_ReadMultiPoint(vi, kReadTime, kPoints, result.values, &result.points);
      return;
    case tRead::kWaveform:
      result.status = qxdmmPAL_ReadWaveform(vi, kReadTime, kPoints, result.values, &result.points);
      return;
  }
}

// "" when a read that worked gave as many values as asked, each finite and
// within the range; else what it gave.
std::string wrongValues(tRead read, ViReal64 range, const tReadResult& result) {
  const ViInt32 expected = read == tRead::kPoint ? 1 : kPoints;
  if (result.points != expected) return std::to_string(result.points) + " points";
  for (ViInt32 i = 0; i < expected; ++i) {
    const ViReal64 value = result.values[i];
    if (!std::isfinite(value) || std::fabs(value) > 1.2 * range) return "the value " + std::to_string(value);
  }
  return "";
}

ViStatus configure(ViSession vi, tRead read, ViReal64 range) {
  switch (read) {
    case tRead::kPoint:
      return qxdmmPAL_ConfigureMeasurement(vi, kDcVolts, range, 5.5);
    case tRead::kMultiPoint: {
      const ViStatus status = qxdmmPAL_ConfigureMeasurement(vi, kDcVolts, range, 5.5);
      return status < 0 ? status : qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, kPoints);
    }
    case tRead::kWaveform: {
      const ViStatus status =
          qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, range, kWaveformRate, kPoints);
      return status < 0 ? status
                        : qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, QXDMM_VAL_OPERATION_WAVEFORM);
    }
  }
  return VI_SUCCESS;
}

// The stage's session, configured for the read (and, for a read after a
// change, read once and changed); the message catalogue read once, so that
// a failed step's text costs it little. "" or what failed.
std::string prepareSession(const tReadCase& row, ViSession& vi) {
  ViChar text[256];
  qxdmmPAL_GetErrorMessage(0, kOutOfMemory, sizeof text, text);
  ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, row.model.options, &vi);
  if (status < 0) return "the open gave " + hex(status);
  status = configure(vi, row.read, kFirstRange);
  if (status < 0) return "the configure gave " + hex(status);
  if (row.when == tWhen::kFirstRead) return "";
  tReadResult first;
  readOnce(vi, row.read, first);
  if (first.status != VI_SUCCESS) return "the first read gave " + hex(first.status);
  status = configure(vi, row.read, kChangedRange);
  if (status >= 0) status = qxdmmPAL_ConfigureTriggerSlope(vi, kFallingSlope);
  if (status >= 0) status = qxdmmPAL_ConfigureTrigger(vi, QXDMM_VAL_TRIGGER_SOURCE_IMMEDIATE, kTriggerDelay);
  return status < 0 ? "the change gave " + hex(status) : "";
}

class ReadRecovery : public testing::TestWithParam<tReadCase> {};

// Each allocation of the read refused in turn (every 17th under the address
// sanitizer), then the same read with memory back: it works, whatever step
// the failed one ended at.
TEST_P(ReadRecovery, TheSameReadWorksAgainOnceMemoryIsBack) {
  // This process prepares the steps and forks them: one the test has to
  // itself.
  if (!qxtest::inAProcessOfItsOwn()) return;
  const tReadCase& row = GetParam();
  const ViReal64 range = row.when == tWhen::kFirstRead ? kFirstRange : kChangedRange;
  ViSession vi = 0;
  auto step = [&](uint64_t nth) {
    tReadResult underRefusal;
    refusal::arm((nth - 1) * kStride + 1, row.heapRanOut);
    readOnce(vi, row.read, underRefusal);
    refusal::disarm();
    const bool refused = refusal::refused();
    std::string fault;
    // What the failed read's text says is the refusal sweeps' matter.
    if (underRefusal.status < 0) {
      if (!isDriverCode(underRefusal.status)) fault += "the failed read gave " + hex(underRefusal.status) + "; ";
    } else if (const std::string wrong = wrongValues(row.read, range, underRefusal); !wrong.empty()) {
      fault += "the read under the refusal gave " + wrong + "; ";
    }
    // The latency a read forces for itself (where the model has one) is
    // given back, failed or not.
    ViInt32 latency = 0;
    if (qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_LATENCY, &latency) >= 0 && latency != kAutomaticLatency) {
      fault += "the latency reads " + std::to_string(latency) + " after the failed read; ";
    }
    tReadResult again;
    readOnce(vi, row.read, again);
    if (again.status != VI_SUCCESS) {
      ViStatus recorded = 0;
      fault += "the read after it gave " + hex(again.status) + ": \"" + errorText(vi, recorded).substr(0, 300) + "\"";
    } else if (const std::string wrong = wrongValues(row.read, range, again); !wrong.empty()) {
      fault += "the read after it gave " + wrong;
    }
    if (kUnderAddressSanitizer) {
      if (qxdmmPAL_close(vi) < 0) fault += "; the session did not close";
      const std::string leaks = refusal::leakCheck();
      if (!leaks.empty()) fault += (fault.empty() ? "" : "; ") + leaks;
    }
    return refusal::tStepReport{refused, fault};
  };
  const auto start = std::chrono::steady_clock::now();
  const refusal::tSweep result =
      refusal::sweepRefusalsHere([&] { return prepareSession(row, vi); }, step, refusal::sweepParallelism());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // For the record, never asserted.
  std::printf("%s of %s%s%s: %llu steps, %.1f s\n", row.name, row.model.name,
              row.when == tWhen::kAfterAChange ? " after a change" : "", row.heapRanOut ? ", heap ran out" : "",
              static_cast<unsigned long long>(result.steps), took.count());
  std::string list;
  for (const std::string& fault : result.faults) list += "\n  " + fault;
  EXPECT_EQ(result.faultySteps, 0u) << list;
  // Far fewer steps than a read's allocations would mean the refusals missed them.
  EXPECT_GT(result.steps * kStride, 150u);
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadRecovery, testing::ValuesIn(casesOfThisBuild()),
                         [](const testing::TestParamInfo<tReadCase>& info) {
                           const tReadCase& row = info.param;
                           return std::string(row.name) + "_" + row.model.name +
                                  (row.when == tWhen::kAfterAChange ? "_AfterAChange" : "") +
                                  (row.heapRanOut ? "_HeapRanOut" : "_OneRefusal");
                         });

}  // namespace
}  // namespace readrecovery
