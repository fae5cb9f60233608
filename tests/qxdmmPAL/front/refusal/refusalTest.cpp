// The plug-in as a host meets it when memory runs short: the program links
// the shipped library like a host's own program, and every allocation the
// libraries ask for through malloc, calloc, realloc or the standard
// operators (the C library's and the loader's own spared) is refused in
// turn, each in a child process, during a first open, a later open, a read,
// the configuration exports and imports of simulated PXI-V31A and PXI-V22A
// sessions. Every step ends in success or in one of the driver's codes with
// a text that names the memory, with no crash, no abort and, under the
// address sanitizer, no leak. A sweep runs in a process of its own, which
// prepares what the steps need and forks them; the program's own process
// never opens a session, so that the first open of a step, or of a child
// under a limit, is the process's first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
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

const qxtest::tSharedStateDirectory& gRefusalState = qxtest::sharedStateDirectory();
const bool gRefusalShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

namespace refusal = qxtest::mallocRefusal;

constexpr ViInt32 kDcVolts = 1;
constexpr ViInt32 kReadTime = 5000;
constexpr ViReal64 kSessionRange = 10.0;
constexpr ViReal64 kDocumentRange = 1.0;
constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFA0056);

using refusaltest::errorText;
using refusaltest::hex;
using refusaltest::isDriverCode;
using refusaltest::kV22A;
using refusaltest::kV31A;
using refusaltest::tModel;

bool mentions(const std::string& text, const char* word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

// "" when the failure `status` of `call` is one of the driver's codes, held
// (`recorded`) by the error information whose text is `text`, which names
// what ran short (`reason`) and calls no library missing; else what is wrong.
std::string judgeText(const char* call, ViStatus status, ViStatus recorded, const std::string& text,
                      const char* reason) {
  if (status >= 0) return "";
  std::string fault;
  if (!isDriverCode(status)) fault += "not a driver code; ";
  if (recorded != status) fault += "the error information holds " + hex(recorded) + "; ";
  if (text.empty()) fault += "no text; ";
  if (text.rfind("Error description not found", 0) == 0)
    fault += "the text starts with \"Error description not found\"; ";
  if (!text.empty() && !mentions(text, reason)) fault += std::string("the text does not name the ") + reason + "; ";
  if (mentions(text, "ld_library_path")) fault += "the text calls a library missing; ";
  if (fault.empty()) return "";
  return std::string(call) + " gave " + hex(status) + ": " + fault + "text \"" + text.substr(0, 600) + "\"";
}

// The same for the error information of `vi` (0: the thread's), memory ran short.
std::string judgeFailure(const char* call, ViStatus status, ViSession vi) {
  if (status >= 0) return "";
  ViStatus recorded = 0;
  const std::string text = errorText(vi, recorded);
  return judgeText(call, status, recorded, text, "memory");
}

// A session's configuration as the buffer export gives it; "" when it fails.
std::string configurationOf(ViSession vi) {
  const ViStatus needed = qxdmmPAL_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
  if (needed <= 0) return "";
  std::string document(static_cast<size_t>(needed), '\0');
  if (qxdmmPAL_ExportAttributeConfigurationBuffer(vi, needed, document.data()) < 0) return "";
  document.resize(std::char_traits<char>::length(document.c_str()));
  return document;
}

// A session's settings: its configuration without the export's time stamp.
std::string settingsOf(ViSession vi) {
  std::string document = configurationOf(vi);
  const size_t stamp = document.find("\"timeStamp\"");
  if (stamp != std::string::npos) document.erase(stamp, document.find('\n', stamp) - stamp);
  return document;
}

// Appends the leak sanitizer's verdict to a step's report.
refusal::tStepReport finished(std::string fault) {
  const std::string leaks = refusal::leakCheck();
  if (!leaks.empty()) fault += (fault.empty() ? "" : "; ") + leaks;
  return {refusal::refused(), fault};
}

// What a step's operation works with.
struct tWorkplace {
  std::string folder;    // files of the exports and imports
  std::string document;  // the document an import takes: the session's at range 1 V
};

// The call under test with the nth allocation refused; what it needs is
// made before.
template <class tCall>
ViStatus refusing(uint64_t nth, tCall call) {
  refusal::arm(nth);
  const ViStatus status = call();
  refusal::disarm();
  return status;
}

// An operation under test: an open, or a call on a session opened and
// configured (DC volts, 10 V) by the stage.
enum class tTarget { kFirstOpen, kLaterOpen, kSession };
struct tOperation {
  const char* name;
  tTarget target;
  // The call on the session (kSession) with the nth allocation refused;
  // `nth` also tells a step's files apart.
  ViStatus (*call)(ViSession vi, const tWorkplace& place, uint64_t nth);
  // A failure must leave the session's configuration as it was.
  bool keepsConfiguration;
  // The models swept under the address sanitizer too, which alone finds
  // leaks, but where a step costs ten times what it costs the plain tree:
  // the first open of a V31A, whose steps reach nearly every step of a later
  // one and those of the family library's first load, and the imports.
  const char* sanitized[2];
};

ViStatus readOnce(ViSession vi, const tWorkplace&, uint64_t nth) {
  ViReal64 reading = 0;
  return refusing(nth, [&] { return qxdmmPAL_Read(vi, kReadTime, &reading); });
}

ViStatus exportBuffer(ViSession vi, const tWorkplace&, uint64_t nth) {
  std::vector<ViChar> document(64 * 1024);
  return refusing(nth, [&] {
    return qxdmmPAL_ExportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(document.size()), document.data());
  });
}

ViStatus exportFile(ViSession vi, const tWorkplace& place, uint64_t nth) {
  const std::string path = place.folder + "/exported" + std::to_string(nth) + ".json";
  return refusing(nth, [&] { return qxdmmPAL_ExportAttributeConfigurationFile(vi, path.c_str()); });
}

ViStatus importBuffer(ViSession vi, const tWorkplace& place, uint64_t nth) {
  return refusing(nth, [&] {
    return qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(place.document.size() + 1),
                                                       place.document.c_str());
  });
}

ViStatus importFile(ViSession vi, const tWorkplace& place, uint64_t nth) {
  const std::string path = place.folder + "/imported.json";
  return refusing(nth, [&] { return qxdmmPAL_ImportAttributeConfigurationFile(vi, path.c_str()); });
}

// clang-format off
const tOperation kOperations[] = {
  {.name = "FirstOpen",    .target = tTarget::kFirstOpen, .call = nullptr,      .keepsConfiguration = false, .sanitized = {"V31A", nullptr}},
  {.name = "LaterOpen",    .target = tTarget::kLaterOpen, .call = nullptr,      .keepsConfiguration = false, .sanitized = {nullptr, nullptr}},
  {.name = "Read",         .target = tTarget::kSession,   .call = readOnce,     .keepsConfiguration = false, .sanitized = {nullptr, nullptr}},
  {.name = "ExportBuffer", .target = tTarget::kSession,   .call = exportBuffer, .keepsConfiguration = false, .sanitized = {nullptr, nullptr}},
  {.name = "ExportFile",   .target = tTarget::kSession,   .call = exportFile,   .keepsConfiguration = false, .sanitized = {nullptr, nullptr}},
  {.name = "ImportBuffer", .target = tTarget::kSession,   .call = importBuffer, .keepsConfiguration = true,  .sanitized = {"V31A", "V22A"}},
  {.name = "ImportFile",   .target = tTarget::kSession,   .call = importFile,   .keepsConfiguration = true,  .sanitized = {"V31A", "V22A"}},
};
// clang-format on

struct tCase {
  const tOperation* operation;
  tModel model;
};

void PrintTo(const tCase& row, std::ostream* out) { *out << row.operation->name << " of " << row.model.name; }

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Every operation on both models; under the address sanitizer only the
// models the operation names there.
std::vector<tCase> allCases() {
  std::vector<tCase> cases;
  for (const tOperation& operation : kOperations) {
    for (const tModel& model : {kV31A, kV22A}) {
      const bool sanitized =
          std::any_of(std::begin(operation.sanitized), std::end(operation.sanitized),
                      [&](const char* name) { return name != nullptr && std::strcmp(name, model.name) == 0; });
      if (!kUnderAddressSanitizer || sanitized) cases.push_back({&operation, model});
    }
  }
  return cases;
}

// Opens a session of `model` configured for DC volts at `range`; "" or what
// failed.
std::string openConfigured(const tModel& model, ViReal64 range, ViSession& vi) {
  ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi);
  if (status < 0) return "the open gave " + hex(status);
  status = qxdmmPAL_ConfigureMeasurement(vi, kDcVolts, range, 5.5);
  return status < 0 ? "the configure gave " + hex(status) : "";
}

// The stage's preparation of a session operation: the document to import
// (from a session at 1 V) in the workplace and its file, then the session
// under test (at 10 V) and, when `configuration` is asked for, its
// configuration (an export: the session's first, which an export's sweep
// leaves to its steps).
std::string prepareSession(const tModel& model, tWorkplace& place, ViSession& vi, std::string* configuration) {
  ViSession other = 0;
  std::string failed = openConfigured(model, kDocumentRange, other);
  if (failed.empty()) place.document = configurationOf(other);
  if (other != 0) qxdmmPAL_close(other);
  if (!failed.empty() || place.document.empty()) return failed.empty() ? "no document of the 1 V session" : failed;
  FILE* file = std::fopen((place.folder + "/imported.json").c_str(), "w");
  if (file == nullptr) return "the document's file could not be made";
  std::fputs(place.document.c_str(), file);
  std::fclose(file);
  failed = openConfigured(model, kSessionRange, vi);
  if (!failed.empty() || configuration == nullptr) return failed;
  *configuration = settingsOf(vi);
  return configuration->empty() ? "no document of the session" : "";
}

class MallocRefusal : public testing::TestWithParam<tCase> {
 protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path() / "qx-refusal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _place.folder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!_place.folder.empty()) std::filesystem::remove_all(_place.folder, ignored);
  }

  // The sweep, with its steps and time printed (for the record, never
  // asserted).
  refusal::tSweep sweep(const std::function<std::string()>& prepare,
                        const std::function<refusal::tStepReport(uint64_t)>& step) {
    const auto start = std::chrono::steady_clock::now();
    refusal::tSweep result = refusal::sweepRefusalsHere(prepare, step, refusal::sweepParallelism());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s of %s: %llu steps, %.1f s\n", GetParam().operation->name, GetParam().model.name,
                static_cast<unsigned long long>(result.steps), took.count());
    return result;
  }

  tWorkplace _place;
};

std::string faultList(const refusal::tSweep& sweep) {
  std::string list;
  for (const std::string& fault : sweep.faults) list += "\n  " + fault;
  return list;
}

// Each allocation of the operation refused in turn: success, or a driver
// code with a text that names the memory; the session still closes, and a
// failed import leaves the configuration the session had.
TEST_P(MallocRefusal, EveryStepGivesADriverCodeWithATextNamingTheMemory) {
  // This process prepares the steps (its own first open comes first) and
  // forks them, so it is one the test has to itself.
  if (!qxtest::inAProcessOfItsOwn()) return;
  const tOperation& operation = *GetParam().operation;
  const tModel model = GetParam().model;
  ViSession vi = 0;
  std::string configuration;
  auto prepare = [&]() -> std::string {
    if (operation.target == tTarget::kFirstOpen) return "";
    // A text made once: the steps' texts then cost them little, and the
    // message catalogue, which the first export that names a message
    // reads whole (a thousand allocations of one loop), is read; the first
    // open's steps make texts from nothing.
    ViChar text[256];
    qxdmmPAL_GetErrorMessage(0, kOutOfMemory, sizeof text, text);
    if (operation.target == tTarget::kLaterOpen) {
      const ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi);
      if (status < 0) return "the first open gave " + hex(status);
      qxdmmPAL_close(vi);
      return "";
    }
    return prepareSession(model, _place, vi, operation.keepsConfiguration ? &configuration : nullptr);
  };
  auto step = [&](uint64_t nth) {
    if (operation.target != tTarget::kSession) {
      ViSession opened = 0;
      const ViStatus status =
          refusing(nth, [&] { return qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &opened); });
      std::string fault = judgeFailure("the open", status, 0);
      if (status >= 0 && qxdmmPAL_close(opened) < 0) fault += "; the opened session did not close";
      return finished(fault);
    }
    const ViStatus status = operation.call(vi, _place, nth);
    std::string fault = judgeFailure(operation.name, status, vi);
    if (status < 0 && operation.keepsConfiguration && settingsOf(vi) != configuration) {
      fault += "; the session's configuration changed";
    }
    if (qxdmmPAL_close(vi) < 0) fault += "; the session did not close";
    return finished(fault);
  };
  const refusal::tSweep result = sweep(prepare, step);
  EXPECT_EQ(result.faultySteps, 0u) << faultList(result);
  // Far fewer steps than allocations would mean the refusals missed them.
  EXPECT_GT(result.steps, 10u);
}

INSTANTIATE_TEST_SUITE_P(Operations, MallocRefusal, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<tCase>& info) {
                           return std::string(info.param.operation->name) + "_" + info.param.model.name;
                         });

}  // namespace
