// The text of a failure, made while memory runs short: a host reads the
// text of a failed call of a simulated PXI-V31A or PXI-V22A session (a
// configure with a range out of bounds, an export that ran short of memory)
// with qxdmmPAL_GetError, and each allocation the libraries ask for while
// the text is made is refused in turn, alone or with every one after it (a
// heap that ran out), each in a child of a process that opened the session.
// Every step returns the failure's code and a text that names what failed,
// in the English compiled in when the translator cannot be had; no step ends
// the process. With memory back, the same failure's text is whole again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "childProcess.h"
#include "mallocRefusal.h"
#include "ownProcess.h"
#include "qxdmmPAL.h"
#include "refusalSupport.h"
#include "sharedStateDir.h"

namespace {

const qxtest::tSharedStateDirectory& gErrorTextState = qxtest::sharedStateDirectory();
const bool gErrorTextShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

namespace refusal = qxtest::mallocRefusal;

using refusaltest::hex;
using refusaltest::isDriverCode;
using refusaltest::tModel;

constexpr ViInt32 kConfiguredFunction = 1;  // DC volts
constexpr ViReal64 kRangeOutOfBounds = 1e9;

// The failed calls whose texts are read.
enum class tFailure {
  kConfigure,       // a range out of bounds
  kMemoryOfExport,  // a buffer export whose first allocation is refused
};

// The session whose call failed, and the failure's whole text.
struct tFailedCall {
  tFailure kind = tFailure::kConfigure;
  ViSession vi = 0;
  ViStatus failure = 0;
  std::string text;
};
tFailedCall gFailed;

ViStatus fail(tFailure kind, ViSession vi) {
  if (kind == tFailure::kConfigure) {
    return qxdmmPAL_ConfigureMeasurement(vi, kConfiguredFunction, kRangeOutOfBounds, 5.5);
  }
  static ViChar document[64 * 1024];
  refusal::arm(1);
  const ViStatus status = qxdmmPAL_ExportAttributeConfigurationBuffer(vi, sizeof document, document);
  refusal::disarm();
  return status;
}

// The text into storage of its own: the heap may be short.
std::string takeText(ViSession vi, ViStatus& code, bool refusing, uint64_t nth, bool heapRanOut) {
  static ViChar text[4096];
  text[0] = '\0';
  code = 0;
  if (refusing) refusal::arm(nth, heapRanOut);
  const ViStatus status = qxdmmPAL_GetError(vi, &code, sizeof text, text);
  if (refusing) refusal::disarm();
  if (status != VI_SUCCESS) return "<qxdmmPAL_GetError gave " + hex(status) + ">";
  return text;
}

// The failure's text as a child of this process makes it, which leaves this
// process as it was.
std::string textInAChild(ViSession vi) {
  qxtest::tPipe report;
  qxtest::tChild child([&] {
    report.closeRead();
    ViStatus code = 0;
    const std::string text = takeText(vi, code, false, 0, false);
    const auto length = static_cast<uint32_t>(text.size());
    return report.sendValue(length) && report.send(text.data(), length) ? 0 : 1;
  });
  report.closeWrite();
  uint32_t length = 0;
  std::string text;
  if (report.receiveValue(length) && length < 64 * 1024) {
    text.assign(length, '\0');
    if (!report.receive(text.data(), length)) text.clear();
  }
  return child.succeeded() ? text : "";
}

// The session and its failure, recorded for the steps to read. For a later
// text, the failure's text is made once before (what a process loads and
// builds for its first text is there); for a first text, it is made in a
// child.
std::string prepareFailedCall(const tModel& model, tFailure kind, bool firstText) {
  ViSession vi = 0;
  const ViStatus opened = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi);
  if (opened < 0) return "the open gave " + hex(opened);
  gFailed = {kind, vi, fail(kind, vi), ""};
  if (gFailed.failure >= 0 || !isDriverCode(gFailed.failure)) return "the failed call gave " + hex(gFailed.failure);
  if (firstText) {
    gFailed.text = textInAChild(vi);
  } else {
    ViStatus code = 0;
    gFailed.text = takeText(vi, code, false, 0, false);
    if (code != gFailed.failure || fail(kind, vi) != gFailed.failure) return "the failure is not recorded again";
  }
  return gFailed.text.empty() ? "no text of the failure" : "";
}

// The first paragraph of the whole text: the description of the failure's
// code, the same in the translator's English and in the English compiled in.
std::string description(const std::string& text) { return text.substr(0, text.find("\n\n")); }

// "" when the text made with memory short is as it must be, else what is wrong.
std::string judgeShortText(ViStatus code, const std::string& text) {
  std::string fault;
  if (code != gFailed.failure) fault += "the code is " + hex(code) + "; ";
  if (text.find("Error description not found") != std::string::npos) fault += "\"Error description not found\"; ";
  if (text.rfind(description(gFailed.text), 0) != 0)
    fault += "the text does not start with the failure's description; ";
  if (gFailed.kind == tFailure::kMemoryOfExport && text.find("memory") == std::string::npos) {
    fault += "the text does not name the memory; ";
  }
  return fault.empty() ? "" : fault + "text \"" + text.substr(0, 600) + "\"";
}

refusal::tStepReport textStep(uint64_t nth, bool heapRanOut) {
  ViStatus code = 0;
  const std::string text = takeText(gFailed.vi, code, true, nth, heapRanOut);
  std::string fault = judgeShortText(code, text);
  const bool refused = refusal::refused();
  // With memory back, the same failure's text is whole.
  if (refused && text != gFailed.text) {
    const ViStatus again = fail(gFailed.kind, gFailed.vi);
    const std::string whole = takeText(gFailed.vi, code, false, 0, false);
    if (again != gFailed.failure || whole != gFailed.text) {
      fault += "; with memory back the call gave " + hex(again) + " and the text \"" + whole.substr(0, 600) + "\"";
    }
  }
  const std::string leaks = refusal::leakCheck();
  if (!leaks.empty()) fault += (fault.empty() ? "" : "; ") + leaks;
  return {refused, fault};
}

// A later text costs a host a few dozen allocations, each refused in turn.
// A process's first text loads the translator manager and the library that
// provides the translator, and builds the translator's interpreter state:
// thousands of allocations, nearly all of them the scripts' compilation,
// refused with a stride. Under the address sanitizer, which alone checks
// each step for leaks but where a step costs ten times as much (a text whose
// state ran short builds a new one with memory back), three sweeps run,
// every `sanitizedStride`-th step; 0: the sweep is not run there.
struct tTextSweep {
  const char* name;
  tModel model;
  tFailure failure;
  bool heapRanOut;
  bool firstText;
  uint64_t stride;
  uint64_t sanitizedStride;
};

void PrintTo(const tTextSweep& row, std::ostream* out) { *out << row.name; }

constexpr tModel kTextV31A = refusaltest::kV31A;
constexpr tModel kTextV22A = refusaltest::kV22A;
constexpr tFailure kConfigure = tFailure::kConfigure;
constexpr tFailure kMemory = tFailure::kMemoryOfExport;

// clang-format off
const tTextSweep kTextSweeps[] = {
  {.name = "V31A_OneRefusal",               .model = kTextV31A, .failure = kConfigure, .heapRanOut = false, .firstText = false, .stride = 1,  .sanitizedStride = 7},
  {.name = "V31A_HeapRanOut",               .model = kTextV31A, .failure = kConfigure, .heapRanOut = true,  .firstText = false, .stride = 1,  .sanitizedStride = 0},
  {.name = "V22A_OneRefusal",               .model = kTextV22A, .failure = kConfigure, .heapRanOut = false, .firstText = false, .stride = 1,  .sanitizedStride = 0},
  {.name = "V22A_HeapRanOut",               .model = kTextV22A, .failure = kConfigure, .heapRanOut = true,  .firstText = false, .stride = 1,  .sanitizedStride = 0},
  {.name = "V31A_MemoryFailure_OneRefusal", .model = kTextV31A, .failure = kMemory,    .heapRanOut = false, .firstText = false, .stride = 1,  .sanitizedStride = 0},
  {.name = "V22A_MemoryFailure_HeapRanOut", .model = kTextV22A, .failure = kMemory,    .heapRanOut = true,  .firstText = false, .stride = 1,  .sanitizedStride = 7},
  {.name = "V31A_FirstText_OneRefusal",     .model = kTextV31A, .failure = kConfigure, .heapRanOut = false, .firstText = true,  .stride = 47, .sanitizedStride = 0},
  {.name = "V22A_FirstText_HeapRanOut",     .model = kTextV22A, .failure = kConfigure, .heapRanOut = true,  .firstText = true,  .stride = 47, .sanitizedStride = 397},
};
// clang-format on

std::vector<tTextSweep> textSweepsRun() {
  std::vector<tTextSweep> rows;
  for (const tTextSweep& row : kTextSweeps) {
    if (!refusal::underAddressSanitizer() || row.sanitizedStride != 0) rows.push_back(row);
  }
  return rows;
}

class ErrorTextRefusal : public testing::TestWithParam<tTextSweep> {};

TEST_P(ErrorTextRefusal, EveryStepGivesTheFailuresCodeAndATextNamingIt) {
  // This process opens the session and forks the steps.
  if (!qxtest::inAProcessOfItsOwn()) return;
  const tTextSweep row = GetParam();
  const uint64_t stride = refusal::underAddressSanitizer() ? row.sanitizedStride : row.stride;
  const auto start = std::chrono::steady_clock::now();
  const refusal::tSweep sweep = refusal::sweepRefusalsHere(
      [&] { return prepareFailedCall(row.model, row.failure, row.firstText); },
      [&](uint64_t step) { return textStep(1 + (step - 1) * stride, row.heapRanOut); }, refusal::sweepParallelism());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%s: %llu steps of stride %llu, %.1f s\n", row.name, static_cast<unsigned long long>(sweep.steps),
              static_cast<unsigned long long>(stride), took.count());
  std::string faults;
  for (const std::string& fault : sweep.faults) faults += "\n  " + fault;
  EXPECT_EQ(sweep.faultySteps, 0u) << faults;
  // Far fewer allocations than a text takes would mean the refusals missed them.
  EXPECT_GT(sweep.steps * stride, 40u);
}

INSTANTIATE_TEST_SUITE_P(FailedCalls, ErrorTextRefusal, testing::ValuesIn(textSweepsRun()),
                         [](const testing::TestParamInfo<tTextSweep>& info) { return std::string(info.param.name); });

}  // namespace
