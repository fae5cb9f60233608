// The plug-in as a host meets it when memory runs short: the program links
// the shipped library like a host's own program, and every allocation the
// libraries ask for through malloc, calloc, realloc or the standard
// operators (the C library's and the loader's own spared) is refused in
// turn, each in a child process, during a first open, a later open, a read,
// the configuration exports and imports of simulated PXI-V31A and PXI-V22A
// sessions. Every step ends in success or in one of the driver's codes with
// a text that names the memory, with no crash, no abort and, under the
// address sanitizer, no leak. The test process itself never opens a
// session, so a first open in a step is the process's first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mallocRefusal.h"
#include "qxdmmPAL.h"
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

struct tModel {
  const char* name;
  const char* options;
};
constexpr tModel kV31A{"V31A", "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI"};
constexpr tModel kV22A{"V22A", "Simulate=1,DriverSetup=Model:V22A;BoardType:PXI"};

std::string hex(ViStatus code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

// The driver's codes: the engine's and the driver's own range, and the I/O
// library's.
bool isDriverCode(ViStatus code) {
  const auto value = static_cast<uint32_t>(code);
  return (value >= 0xBFFA0000u && value <= 0xBFFA7FFFu) || (value >= 0xBFFF0000u && value <= 0xBFFFFFFFu);
}

bool mentions(const std::string& text, const char* word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

// The error information of `vi` (0: the thread's) as qxdmmPAL_GetError gives it.
std::string errorText(ViSession vi, ViStatus& code) {
  code = 0;
  const ViStatus needed = qxdmmPAL_GetError(vi, &code, 0, nullptr);
  if (needed <= 0) return "";
  std::string text(static_cast<size_t>(needed), '\0');
  qxdmmPAL_GetError(vi, &code, needed, text.data());
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

// "" when the failure `status` of `call` is one of the driver's codes, held
// by the error information of `vi` with a text that names the memory; else
// what is wrong.
std::string judgeFailure(const char* call, ViStatus status, ViSession vi) {
  if (status >= 0) return "";
  ViStatus recorded = 0;
  const std::string text = errorText(vi, recorded);
  std::string fault;
  if (!isDriverCode(status)) fault += "not a driver code; ";
  if (recorded != status) fault += "the error information holds " + hex(recorded) + "; ";
  if (text.empty()) fault += "no text; ";
  if (text.rfind("Error description not found", 0) == 0) fault += "the text starts with \"Error description not found\"; ";
  if (!text.empty() && !mentions(text, "memory")) fault += "the text does not name the memory; ";
  if (fault.empty()) return "";
  return std::string(call) + " gave " + hex(status) + ": " + fault + "text \"" + text.substr(0, 600) + "\"";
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
  // Swept under the address sanitizer too (else only in the plain tree,
  // where a step costs a third).
  bool underSanitizer;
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
  {.name = "FirstOpen",    .target = tTarget::kFirstOpen, .call = nullptr,      .keepsConfiguration = false, .underSanitizer = true},
  {.name = "LaterOpen",    .target = tTarget::kLaterOpen, .call = nullptr,      .keepsConfiguration = false, .underSanitizer = true},
  {.name = "Read",         .target = tTarget::kSession,   .call = readOnce,     .keepsConfiguration = false, .underSanitizer = false},
  {.name = "ExportBuffer", .target = tTarget::kSession,   .call = exportBuffer, .keepsConfiguration = false, .underSanitizer = false},
  {.name = "ExportFile",   .target = tTarget::kSession,   .call = exportFile,   .keepsConfiguration = false, .underSanitizer = false},
  {.name = "ImportBuffer", .target = tTarget::kSession,   .call = importBuffer, .keepsConfiguration = true,  .underSanitizer = true},
  {.name = "ImportFile",   .target = tTarget::kSession,   .call = importFile,   .keepsConfiguration = true,  .underSanitizer = false},
};
// clang-format on

struct tCase {
  const tOperation* operation;
  tModel model;
};

std::vector<tCase> allCases() {
  std::vector<tCase> cases;
  for (const tOperation& operation : kOperations) {
    for (const tModel& model : {kV31A, kV22A}) cases.push_back({&operation, model});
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
  *configuration = configurationOf(vi);
  return configuration->empty() ? "no document of the session" : "";
}

class MallocRefusal : public testing::TestWithParam<tCase> {
 protected:
  void SetUp() override {
    if (refusal::underAddressSanitizer() && !GetParam().operation->underSanitizer) {
      GTEST_SKIP() << "swept in the plain tree";
    }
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
    refusal::tSweep result = refusal::sweepRefusals(prepare, step, refusal::sweepParallelism());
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
  const tOperation& operation = *GetParam().operation;
  const tModel model = GetParam().model;
  ViSession vi = 0;
  std::string configuration;
  auto prepare = [&]() -> std::string {
    if (operation.target == tTarget::kFirstOpen) return "";
    // A text made once: the steps' texts then cost them little (what an
    // allocation refused while a text is made does is the first open's).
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
    if (status < 0 && operation.keepsConfiguration && configurationOf(vi) != configuration) {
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
