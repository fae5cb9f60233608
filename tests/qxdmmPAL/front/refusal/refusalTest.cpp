// The plug-in as a host meets it when memory runs short: the program links
// the shipped library like a host's own program, and every allocation the
// libraries ask for through malloc, calloc, realloc or the standard
// operators (the C library's and the loader's own spared) is refused in
// turn, each in a child process: one allocation refused (a passing peak), or
// every one from it on until the call returns (a heap that ran out). Swept
// are first and later opens of simulated PXI-V31A, PXI-V31C and PXI-V22A
// sessions, and, on open sessions, every export of the table that WholeApi
// walks: in full where a host spends its time (opens, reads, the close, the
// configuration exports and imports), elsewhere every kth allocation. Every
// step ends in success or in one of the driver's codes with a text that
// names the memory (in a heap that ran out, asked for while it is still
// out), with no crash, no abort and, under the address sanitizer, no leak;
// and the same call made again with memory back works as it works when
// memory never ran short. A sweep runs in a process of its own, which
// prepares what the steps need and forks them; the program's own process
// never opens a session, so that the first open of a step, or of a child
// under a limit, is the process's first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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

#include "apiTable.h"
#include "childProcess.h"
#include "mallocRefusal.h"
#include "ownProcess.h"
#include "qxdmmPAL.h"
#include "refusalSupport.h"
#include "sharedStateDir.h"
#include "shortageText.h"

namespace {

const qxtest::tSharedStateDirectory& gRefusalState = qxtest::sharedStateDirectory();
const bool gRefusalShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

namespace refusal = qxtest::mallocRefusal;

constexpr ViInt32 kDcVolts = 1;
constexpr ViInt32 kReadTime = 5000;
constexpr ViReal64 kSessionRange = 10.0;
constexpr ViReal64 kDocumentRange = 1.0;
constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFA0056);
constexpr ViInt32 kMultiPoints = 5;
constexpr ViInt32 kWaveformPoints = 10;
constexpr ViReal64 kWaveformRate = 1000.0;

using refusaltest::errorText;
using refusaltest::hex;
using refusaltest::isDriverCode;
using refusaltest::kV22A;
using refusaltest::kV31A;
using refusaltest::kV31C;
using refusaltest::namesWord;
using refusaltest::tModel;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// "" when the failure `status` of `call` is one of the driver's codes, held
// (`recorded`) by the error information whose text is `text`, which names
// what ran short (`reason`), calls no library missing and holds the words of
// refusaltest::shortageWordsFault; else what is wrong.
std::string judgeText(const char* call, ViStatus status, ViStatus recorded, const std::string& text,
                      const char* reason) {
  if (status >= 0) return "";
  std::string fault;
  if (!isDriverCode(status)) fault += "not a driver code; ";
  if (recorded != status) fault += "the error information holds " + hex(recorded) + "; ";
  if (text.empty()) fault += "no text; ";
  if (text.rfind("Error description not found", 0) == 0)
    fault += "the text starts with \"Error description not found\"; ";
  if (!text.empty() && !namesWord(text, reason)) fault += std::string("the text does not name the ") + reason + "; ";
  if (namesWord(text, "ld_library_path")) fault += "the text calls a library missing; ";
  fault += refusaltest::shortageWordsFault(text, reason);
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

// A session's settings: its configuration without the export's time stamp.
std::string settingsOf(ViSession vi) {
  std::string document = configurationOf(vi);
  const size_t stamp = document.find("\"timeStamp\"");
  if (stamp != std::string::npos) document.erase(stamp, document.find('\n', stamp) - stamp);
  return document;
}

// A step's report: whether the call met its refusal, and what was wrong,
// with the leak sanitizer's verdict.
refusal::tStepReport finished(bool refused, std::string fault) {
  const std::string leaks = refusal::leakCheck();
  if (!leaks.empty()) fault += (fault.empty() ? "" : "; ") + leaks;
  return {refused, fault};
}

bool sameOutcome(ViStatus a, ViStatus b) { return a == b || (a >= 0 && b >= 0); }

// The two forms a shortage takes.
enum class tForm { kOneRefusal, kHeapRanOut };
constexpr tForm kForms[] = {tForm::kOneRefusal, tForm::kHeapRanOut};
const char* formName(tForm form) { return form == tForm::kOneRefusal ? "OneRefusal" : "HeapRanOut"; }

// Where a call's failure is told.
enum class tRecord {
  kSession,    // the session's error information
  kThread,     // the thread's (the session is gone)
  kDescribed,  // the export's own text buffer
};

// What a call under a shortage gave: its status, whether it met its
// refusal, and its failure's error information as qxdmmPAL_GetError gives
// it, in storage of the test's own (in a heap that ran out it is taken
// while the heap is still out).
struct tTold {
  ViStatus status = 0;
  bool refused = false;
  ViStatus code = 0;
  char text[2048] = "";
};

// The call with the nth allocation refused, or every one from it on; the
// error information of a failure other than `anyway` (what the call gives
// when memory never runs short) taken from where `record` says before the
// memory comes back.
struct tShortage {
  uint64_t nth;
  tForm form;
};
void underShortage(const tShortage& shortage, const std::function<ViStatus()>& call, ViStatus anyway, tRecord record,
                   ViSession vi, const char* described, tTold& told) {
  refusal::arm(shortage.nth, shortage.form == tForm::kHeapRanOut);
  told.status = call();
  told.refused = refusal::refused();
  if (shortage.form == tForm::kOneRefusal) refusal::disarm();
  if (told.status < 0 && told.status != anyway) {
    if (record == tRecord::kDescribed) {
      told.code = told.status;
      std::snprintf(told.text, sizeof told.text, "%s", described);
    } else {
      qxdmmPAL_GetError(record == tRecord::kSession ? vi : 0, &told.code, sizeof told.text, told.text);
    }
  }
  refusal::disarm();
}

// What a step's operation works with.
struct tWorkplace {
  std::string folder;    // files of the exports and imports
  std::string document;  // the document an import takes: the session's at range 1 V
};

// ---- opens

enum class tOpen { kFirst, kLater };

// An open sweep, every `stride`th allocation. In full: the first opens of a
// V31A and a V22A, and their later opens with one refusal. A later open runs
// what a first one runs once the libraries and the session table are made,
// and the V31C's open the V31A's code with a record of its own: every third
// of their steps does, at a third of the cost. Under the address sanitizer,
// where a step costs ten times what it costs in the plain tree, the first
// open of a V31A with one refusal, whose steps reach nearly every step of a
// later one and those of the family library's first load.
struct tOpenCase {
  tOpen open;
  tModel model;
  tForm form;
  uint64_t stride;
  bool sanitized;
};

// clang-format off
const tOpenCase kOpenCases[] = {
  {.open = tOpen::kFirst, .model = kV31A, .form = tForm::kOneRefusal, .stride = 1, .sanitized = true},
  {.open = tOpen::kFirst, .model = kV31A, .form = tForm::kHeapRanOut, .stride = 1, .sanitized = false},
  {.open = tOpen::kFirst, .model = kV22A, .form = tForm::kOneRefusal, .stride = 1, .sanitized = false},
  {.open = tOpen::kFirst, .model = kV22A, .form = tForm::kHeapRanOut, .stride = 1, .sanitized = false},
  {.open = tOpen::kFirst, .model = kV31C, .form = tForm::kOneRefusal, .stride = 3, .sanitized = false},
  {.open = tOpen::kFirst, .model = kV31C, .form = tForm::kHeapRanOut, .stride = 3, .sanitized = false},
  {.open = tOpen::kLater, .model = kV31A, .form = tForm::kOneRefusal, .stride = 1, .sanitized = false},
  {.open = tOpen::kLater, .model = kV31A, .form = tForm::kHeapRanOut, .stride = 3, .sanitized = false},
  {.open = tOpen::kLater, .model = kV22A, .form = tForm::kOneRefusal, .stride = 1, .sanitized = false},
  {.open = tOpen::kLater, .model = kV22A, .form = tForm::kHeapRanOut, .stride = 3, .sanitized = false},
  {.open = tOpen::kLater, .model = kV31C, .form = tForm::kOneRefusal, .stride = 3, .sanitized = false},
  {.open = tOpen::kLater, .model = kV31C, .form = tForm::kHeapRanOut, .stride = 3, .sanitized = false},
};
// clang-format on

void PrintTo(const tOpenCase& row, std::ostream* out) {
  *out << (row.open == tOpen::kFirst ? "first" : "later") << " open of " << row.model.name << ", "
       << formName(row.form);
}

std::vector<tOpenCase> openCases() {
  std::vector<tOpenCase> cases;
  for (const tOpenCase& row : kOpenCases) {
    if (!kUnderAddressSanitizer || row.sanitized) cases.push_back(row);
  }
  return cases;
}

// The sweep, with its steps and time printed (for the record, never
// asserted).
refusal::tSweep timedSweep(const std::string& name, const std::function<std::string()>& prepare,
                           const std::function<refusal::tStepReport(uint64_t)>& step, uint64_t stride = 1) {
  const auto start = std::chrono::steady_clock::now();
  refusal::tSweep result = refusal::sweepRefusalsHere(prepare, step, refusal::sweepParallelism(), 20000, stride);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%s: %llu steps, stride %llu, %.1f s\n", name.c_str(),
              static_cast<unsigned long long>(result.steps == 0 ? 0 : (result.steps - 1) / stride + 1),
              static_cast<unsigned long long>(stride), took.count());
  return result;
}

std::string faultList(const refusal::tSweep& sweep) {
  std::string list;
  for (const std::string& fault : sweep.faults) list += "\n  " + fault;
  return list;
}

class OpenRefusal : public testing::TestWithParam<tOpenCase> {};

// Each allocation of the open refused in turn, or every one from it on:
// success, or a driver code with a text that names the memory; then an open
// in the same process, with memory back, works, and every session opened
// closes.
TEST_P(OpenRefusal, EveryStepGivesADriverCodeWithATextNamingTheMemoryAndTheNextOpenWorks) {
  // This process prepares the steps (its own first open comes first) and
  // forks them, so it is one the test has to itself.
  if (!qxtest::inAProcessOfItsOwn()) return;
  const tOpenCase& row = GetParam();
  auto prepare = [&]() -> std::string {
    if (row.open == tOpen::kFirst) return "";
    // A text made once: the steps' texts then cost them little, and the
    // message catalogue, which the first export that names a message
    // reads whole (a thousand allocations of one loop), is read; the first
    // open's steps make texts from nothing.
    ViChar text[256];
    qxdmmPAL_GetErrorMessage(0, kOutOfMemory, sizeof text, text);
    ViSession vi = 0;
    const ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, row.model.options, &vi);
    if (status < 0) return "the first open gave " + hex(status);
    qxdmmPAL_close(vi);
    return "";
  };
  auto step = [&](uint64_t nth) {
    ViSession opened = 0;
    tTold told;
    underShortage(
        {nth, row.form},
        [&] { return qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, row.model.options, &opened); }, VI_SUCCESS,
        tRecord::kThread, 0, nullptr, told);
    const ViStatus status = told.status;
    std::string fault = judgeText("the open", status, told.code, told.text, "memory");
    if (status >= 0 && qxdmmPAL_close(opened) < 0) fault += "; the opened session did not close";
    ViSession again = 0;
    const ViStatus reopened = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, row.model.options, &again);
    if (reopened < 0) {
      ViStatus code = 0;
      fault += "; the open after it gave " + hex(reopened) + ": " + errorText(0, code).substr(0, 300);
    } else if (qxdmmPAL_close(again) < 0) {
      fault += "; the session opened after it did not close";
    }
    return finished(told.refused, fault);
  };
  char name[64];
  std::snprintf(name, sizeof name, "%s open of %s, %s", row.open == tOpen::kFirst ? "first" : "later", row.model.name,
                formName(row.form));
  const refusal::tSweep result = timedSweep(name, prepare, step, row.stride);
  EXPECT_EQ(result.faultySteps, 0u) << faultList(result);
  // Far fewer allocations than an open makes would mean the refusals missed
  // them.
  EXPECT_GT(result.steps, 100u);
}

INSTANTIATE_TEST_SUITE_P(Opens, OpenRefusal, testing::ValuesIn(openCases()),
                         [](const testing::TestParamInfo<tOpenCase>& info) {
                           return std::string(info.param.open == tOpen::kFirst ? "First" : "Later") + "_" +
                                  info.param.model.name + "_" + formName(info.param.form);
                         });

// ---- the exports on an open session

// What the stage configures the session for before the steps.
enum class tStage {
  kPoint,       // DC volts at 10 V
  kMultiPoint,  // the same, five samples a trigger
  kWaveform,    // a waveform of ten points
};

// What shows that a call left nothing behind once memory is back.
enum class tAfter {
  kSameCall,    // the same call again works as it does when memory never ran short
  kNewSession,  // the call ends the session: an open and a close of another work
};

// How many of a call's allocations its sweep refuses.
enum class tExtent {
  kEveryOne,
  // With one refusal; where the heap ran out, a stride (the reads, which
  // ReadRecovery.* sweeps with the same read after each step in full).
  kEveryOneWithOneRefusal,
  kStride,
};

// How the sweeps treat an export of the table where it is not a stride over
// its allocations on a DC-volts session with the table's own call: the ones
// a host spends its time in, with arguments of a real use.
struct tTreatment {
  const char* name;
  tExtent extent;
  tStage stage;
  // Null: the table's call.
  ViStatus (*call)(ViSession vi, const tWorkplace& place, uint64_t nth);
  tRecord record;
  tAfter after;
  // A failure must leave the session's configuration as it was.
  bool keepsConfiguration;
  // The models it runs on (V31A and V22A when none is named).
  const char* model;
  // Swept under the address sanitizer too, with one refusal.
  bool sanitized;
};

ViStatus readOnce(ViSession vi, const tWorkplace&, uint64_t) {
  ViReal64 reading = 0;
  return qxdmmPAL_Read(vi, kReadTime, &reading);
}

ViStatus readMultiPoint(ViSession vi, const tWorkplace&, uint64_t) {
  ViReal64 readings[kMultiPoints];
  ViInt32 points = 0;
  return qxdmmPAL_ReadMultiPoint(vi, kReadTime, kMultiPoints, readings, &points);
}

ViStatus readWaveform(ViSession vi, const tWorkplace&, uint64_t) {
  ViReal64 readings[kWaveformPoints];
  ViInt32 points = 0;
  return qxdmmPAL_ReadWaveform(vi, kReadTime, kWaveformPoints, readings, &points);
}

ViStatus exportBuffer(ViSession vi, const tWorkplace&, uint64_t) {
  static ViChar document[64 * 1024];
  return qxdmmPAL_ExportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(sizeof document), document);
}

ViStatus exportFile(ViSession vi, const tWorkplace& place, uint64_t nth) {
  char path[4096];
  std::snprintf(path, sizeof path, "%s/exported%llu.json", place.folder.c_str(), static_cast<unsigned long long>(nth));
  return qxdmmPAL_ExportAttributeConfigurationFile(vi, path);
}

ViStatus importBuffer(ViSession vi, const tWorkplace& place, uint64_t) {
  return qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(place.document.size() + 1),
                                                     place.document.c_str());
}

ViStatus importFile(ViSession vi, const tWorkplace& place, uint64_t) {
  char path[4096];
  std::snprintf(path, sizeof path, "%s/imported.json", place.folder.c_str());
  return qxdmmPAL_ImportAttributeConfigurationFile(vi, path);
}

// A configure that changes the function, range and resolution, and one
// that changes the counts and the sample trigger: a shortage in any of their
// writes leaves none of them written.
ViStatus configureResistance(ViSession vi, const tWorkplace&, uint64_t) {
  return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_2_WIRE_RES, 1000.0, 5.5);
}

ViStatus configureTriggeredSamples(ViSession vi, const tWorkplace&, uint64_t) {
  return qxdmmPAL_ConfigureMultiPoint(vi, 2, 5, QXDMM_VAL_TRIGGER_SOURCE_INTERVAL, 0.001);
}

// clang-format off
const tTreatment kTreatments[] = {
  {.name = "qxdmmPAL_Read",                               .extent = tExtent::kEveryOneWithOneRefusal, .stage = tStage::kPoint,      .call = readOnce,       .record = tRecord::kSession,   .after = tAfter::kSameCall,   .keepsConfiguration = false, .model = nullptr, .sanitized = false},
  {.name = "qxdmmPAL_ReadMultiPoint",                     .extent = tExtent::kStride,                 .stage = tStage::kMultiPoint, .call = readMultiPoint, .record = tRecord::kSession,   .after = tAfter::kSameCall,   .keepsConfiguration = false, .model = nullptr, .sanitized = false},
  {.name = "qxdmmPAL_ReadWaveform",                       .extent = tExtent::kStride,                 .stage = tStage::kWaveform,   .call = readWaveform,   .record = tRecord::kSession,   .after = tAfter::kSameCall,   .keepsConfiguration = false, .model = "V31C",  .sanitized = false},
  {.name = "qxdmmPAL_close",                              .extent = tExtent::kEveryOne,               .stage = tStage::kPoint,      .call = nullptr,        .record = tRecord::kThread,    .after = tAfter::kNewSession, .keepsConfiguration = false, .model = nullptr, .sanitized = false},
  {.name = "JW_qxdmmPAL_close",                           .extent = tExtent::kEveryOne,               .stage = tStage::kPoint,      .call = nullptr,        .record = tRecord::kDescribed, .after = tAfter::kNewSession, .keepsConfiguration = false, .model = nullptr, .sanitized = false},
  {.name = "qxdmmPAL_IviClose",                           .extent = tExtent::kEveryOne,               .stage = tStage::kPoint,      .call = nullptr,        .record = tRecord::kSession,   .after = tAfter::kNewSession, .keepsConfiguration = false, .model = nullptr, .sanitized = false},
  {.name = "qxdmmPAL_ExportAttributeConfigurationBuffer", .extent = tExtent::kEveryOne,               .stage = tStage::kPoint,      .call = exportBuffer,   .record = tRecord::kSession,   .after = tAfter::kSameCall,   .keepsConfiguration = false, .model = nullptr, .sanitized = false},
  {.name = "qxdmmPAL_ExportAttributeConfigurationFile",   .extent = tExtent::kEveryOne,               .stage = tStage::kPoint,      .call = exportFile,     .record = tRecord::kSession,   .after = tAfter::kSameCall,   .keepsConfiguration = false, .model = nullptr, .sanitized = false},
  {.name = "qxdmmPAL_ConfigureMeasurement",               .extent = tExtent::kEveryOne,               .stage = tStage::kPoint,      .call = configureResistance,       .record = tRecord::kSession, .after = tAfter::kSameCall, .keepsConfiguration = true, .model = nullptr, .sanitized = false},
  {.name = "qxdmmPAL_ConfigureMultiPoint",                .extent = tExtent::kEveryOne,               .stage = tStage::kPoint,      .call = configureTriggeredSamples, .record = tRecord::kSession, .after = tAfter::kSameCall, .keepsConfiguration = true, .model = nullptr, .sanitized = false},
  {.name = "qxdmmPAL_ImportAttributeConfigurationBuffer", .extent = tExtent::kEveryOne,               .stage = tStage::kPoint,      .call = importBuffer,   .record = tRecord::kSession,   .after = tAfter::kSameCall,   .keepsConfiguration = true,  .model = nullptr, .sanitized = true},
  {.name = "qxdmmPAL_ImportAttributeConfigurationFile",   .extent = tExtent::kEveryOne,               .stage = tStage::kPoint,      .call = importFile,     .record = tRecord::kSession,   .after = tAfter::kSameCall,   .keepsConfiguration = true,  .model = nullptr, .sanitized = true},
};
// clang-format on

// Exports the walk leaves out: the error text's, which has a sweep of its
// own, and a simulated device's self-calibration, which waits 55 s on the
// platform's clock whatever memory there is.
constexpr const char* kNotWalked[] = {"qxdmmPAL_GetError", "qxdmmPAL_SelfCal"};

const tTreatment* treatmentOf(const char* name) {
  for (const tTreatment& treatment : kTreatments) {
    if (std::strcmp(treatment.name, name) == 0) return &treatment;
  }
  return nullptr;
}

bool walked(const char* name) {
  return treatmentOf(name) == nullptr && std::none_of(std::begin(kNotWalked), std::end(kNotWalked),
                                                      [&](const char* other) { return std::strcmp(other, name) == 0; });
}

// How many allocations of a call a strided sweep refuses, about: of an
// export the walk reaches, and of a read that ReadRecovery.* sweeps in full.
constexpr uint64_t kWalkSteps = 4;
constexpr uint64_t kStridedReadSteps = 16;

// Opens a session of `model` configured for `stage`; "" or what failed.
std::string openConfigured(const tModel& model, tStage stage, ViReal64 range, ViSession& vi) {
  ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi);
  if (status < 0) return "the open gave " + hex(status);
  if (stage == tStage::kWaveform) {
    status =
        qxdmmPAL_ConfigureWaveformAcquisition(vi, QXDMM_VAL_WAVEFORM_VOLTAGE, range, kWaveformRate, kWaveformPoints);
    if (status >= 0) {
      status = qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, QXDMM_VAL_OPERATION_WAVEFORM);
    }
    return status < 0 ? "the waveform configuration gave " + hex(status) : "";
  }
  status = qxdmmPAL_ConfigureMeasurement(vi, kDcVolts, range, 5.5);
  if (status >= 0 && stage == tStage::kMultiPoint)
    status = qxdmmPAL_ConfigureMultiPointAcquisition(vi, 1, kMultiPoints);
  return status < 0 ? "the configure gave " + hex(status) : "";
}

// The stage of the session operations: the document to import (from a
// session at 1 V) in the workplace and its file, then the session under
// test (at 10 V) and its settings. A text made once: the steps' texts then
// cost them little, and the message catalogue, which the first export that
// names a message reads whole, is read.
struct tSessionStage {
  ViSession vi = 0;
  std::string settings;
  const char* options = nullptr;  // the model's, for another session
};

std::string prepareStage(const tModel& model, tStage stage, tWorkplace& place, tSessionStage& made) {
  ViChar text[256];
  qxdmmPAL_GetErrorMessage(0, kOutOfMemory, sizeof text, text);
  ViSession other = 0;
  std::string failed = openConfigured(model, tStage::kPoint, kDocumentRange, other);
  if (failed.empty()) place.document = configurationOf(other);
  if (other != 0) qxdmmPAL_close(other);
  if (!failed.empty() || place.document.empty()) return failed.empty() ? "no document of the 1 V session" : failed;
  FILE* file = std::fopen((place.folder + "/imported.json").c_str(), "w");
  if (file == nullptr) return "the document's file could not be made";
  std::fputs(place.document.c_str(), file);
  std::fclose(file);
  made.options = model.options;
  failed = openConfigured(model, stage, kSessionRange, made.vi);
  if (!failed.empty()) return failed;
  made.settings = settingsOf(made.vi);
  return made.settings.empty() ? "no document of the session" : "";
}

// A session operation as a sweep makes it.
struct tSessionCall {
  std::string name;
  std::function<ViStatus(ViSession vi, uint64_t nth)> call;
  // The export's own text buffer (tRecord::kDescribed).
  const char* described;
  tRecord record;
  tAfter after;
  bool keepsConfiguration;
};

// What the call gives when memory never runs short, made twice in a child
// of the stage, then the session's close: how many allocations the first
// call makes, and every result.
struct tBaseline {
  ViStatus first = 0;
  ViStatus second = 0;
  ViStatus closed = 0;
  uint64_t allocations = 0;
  std::string failed;
};

tBaseline baselineOf(const tSessionCall& operation, ViSession vi) {
  tBaseline baseline;
  qxtest::tPipe report;
  qxtest::tChild child([&] {
    report.closeRead();
    tBaseline made;
    refusal::count();
    made.first = operation.call(vi, 0);
    made.allocations = refusal::counted();
    refusal::disarm();
    if (operation.after == tAfter::kSameCall) {
      made.second = operation.call(vi, 0);
      made.closed = qxdmmPAL_close(vi);
    }
    const ViStatus results[] = {made.first, made.second, made.closed};
    return report.sendValue(results) && report.sendValue(made.allocations) ? 0 : 2;
  });
  report.closeWrite();
  ViStatus results[3] = {};
  const bool reported = report.receiveValue(results) && report.receiveValue(baseline.allocations);
  if (!child.wait() || child.exitCode() != 0 || !reported) {
    baseline.failed = "the call without a shortage did not end in its child";
    return baseline;
  }
  baseline.first = results[0];
  baseline.second = results[1];
  baseline.closed = results[2];
  return baseline;
}

// One step of a session operation's sweep.
refusal::tStepReport sessionStep(const tSessionCall& operation, const tBaseline& baseline, const tSessionStage& stage,
                                 const tShortage& shortage) {
  const ViSession vi = stage.vi;
  tTold told;
  underShortage(
      shortage, [&] { return operation.call(vi, shortage.nth); }, baseline.first, operation.record, vi,
      operation.described, told);
  const ViStatus status = told.status;
  // A failure the call gives anyway (a call the session does not take) says
  // nothing of the shortage.
  const bool failedForIt = status < 0 && status != baseline.first;
  std::string fault =
      failedForIt ? judgeText(operation.name.c_str(), status, told.code, told.text, "memory") : std::string();
  if (status >= 0 && baseline.first < 0) fault += "succeeded, where the call gives " + hex(baseline.first) + "; ";
  if (failedForIt && operation.keepsConfiguration && settingsOf(vi) != stage.settings) {
    fault += "the session's configuration changed; ";
  }
  if (operation.after == tAfter::kNewSession) {
    if (operation.record != tRecord::kThread && operation.record != tRecord::kDescribed) qxdmmPAL_close(vi);
    ViSession other = 0;
    const ViStatus opened = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, stage.options, &other);
    if (opened < 0) {
      ViStatus code = 0;
      fault += "an open after it gave " + hex(opened) + ": " + errorText(0, code).substr(0, 300) + "; ";
    } else if (qxdmmPAL_close(other) < 0) {
      fault += "the session opened after it did not close; ";
    }
    return finished(told.refused, fault);
  }
  // Once the call failed for the shortage, the next one works as the first
  // one does with memory to spare; once it succeeded, as the second does.
  const ViStatus expected = failedForIt ? baseline.first : baseline.second;
  const ViStatus again = operation.call(vi, shortage.nth);
  if (!sameOutcome(again, expected)) {
    ViStatus code = 0;
    fault += "the same call after it gave " + hex(again) + ", not " + hex(expected) + ": " +
             errorText(vi, code).substr(0, 300) + "; ";
  }
  const ViStatus closed = qxdmmPAL_close(vi);
  if (!sameOutcome(closed, baseline.closed)) fault += "the session's close gave " + hex(closed) + "; ";
  return finished(told.refused, fault);
}

// The sweep of one session operation on the stage: every allocation, or
// (`steps` not 0) a stride that refuses about that many of them.
void sweepSessionCall(const tSessionCall& operation, const tSessionStage& stage, tForm form, uint64_t steps,
                      const std::string& label) {
  SCOPED_TRACE(operation.name);
  const tBaseline baseline = baselineOf(operation, stage.vi);
  ASSERT_EQ(baseline.failed, "");
  const uint64_t stride = steps == 0 ? 1 : std::max<uint64_t>(1, (baseline.allocations + steps - 1) / steps);
  const refusal::tSweep result = timedSweep(
      label + ", " + operation.name, [] { return std::string(); },
      [&](uint64_t nth) {
        return sessionStep(operation, baseline, stage, {nth, form});
      },
      stride);
  EXPECT_EQ(result.faultySteps, 0u) << faultList(result);
}

class SessionRefusal : public testing::Test {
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

  tWorkplace _place;
};

// The exports a host spends its time in, each with a case of its own.
struct tFullCase {
  const tTreatment* treatment;
  tModel model;
  tForm form;
};

void PrintTo(const tFullCase& row, std::ostream* out) {
  *out << row.treatment->name << " of " << row.model.name << ", " << formName(row.form);
}

std::vector<tFullCase> fullCases() {
  std::vector<tFullCase> cases;
  for (const tTreatment& treatment : kTreatments) {
    for (const tModel& model : {kV31A, kV31C, kV22A}) {
      const bool named = treatment.model != nullptr ? std::strcmp(treatment.model, model.name) == 0
                                                    : std::strcmp(model.name, kV31C.name) != 0;
      for (tForm form : kForms) {
        const bool sanitized = treatment.sanitized && form == tForm::kOneRefusal;
        if (named && (!kUnderAddressSanitizer || sanitized)) cases.push_back({&treatment, model, form});
      }
    }
  }
  return cases;
}

// The table's row of an export, with the arguments its calls write.
struct tTableRow {
  frontapi::tArguments arguments;
  std::vector<frontapi::tApiRow> rows = frontapi::apiRows(arguments);

  const frontapi::tApiRow* find(const char* name) const {
    for (const frontapi::tApiRow& row : rows) {
      if (std::strcmp(row.name, name) == 0) return &row;
    }
    return nullptr;
  }
};

tSessionCall sessionCall(const frontapi::tApiRow& row, frontapi::tArguments& arguments, const tTreatment* treatment,
                         const tWorkplace& place) {
  tSessionCall made;
  made.name = row.name;
  made.described = arguments.text;
  made.record = row.afterwards == frontapi::tAfterwards::kDescribed ? tRecord::kDescribed : tRecord::kSession;
  made.after = tAfter::kSameCall;
  made.keepsConfiguration = false;
  made.call = [&row](ViSession vi, uint64_t) { return row.call(vi); };
  if (treatment == nullptr) return made;
  made.record = treatment->record;
  made.after = treatment->after;
  made.keepsConfiguration = treatment->keepsConfiguration;
  if (treatment->call != nullptr) {
    made.call = [call = treatment->call, &place](ViSession vi, uint64_t nth) { return call(vi, place, nth); };
  }
  return made;
}

class HostCallSweep : public SessionRefusal, public testing::WithParamInterface<tFullCase> {};

// Every allocation of a read, the close, an export or an import refused in
// turn (of a multi-point or waveform read every kth), or every one from it
// on: success, or a driver code with a text that names the memory; a failed
// import leaves the configuration the session had; and the same call
// afterwards works as it does when memory never ran short (after a close:
// the next open and close).
TEST_P(HostCallSweep, EveryStepGivesADriverCodeWithATextNamingTheMemoryAndTheSameCallWorksAfterwards) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  const tFullCase& row = GetParam();
  tTableRow table;
  const frontapi::tApiRow* tableRow = table.find(row.treatment->name);
  ASSERT_NE(tableRow, nullptr) << row.treatment->name << " is no export of the table";
  tSessionStage stage;
  ASSERT_EQ(prepareStage(row.model, row.treatment->stage, _place, stage), "");
  const tSessionCall operation = sessionCall(*tableRow, table.arguments, row.treatment, _place);
  const tExtent extent = row.treatment->extent;
  const bool inFull =
      extent == tExtent::kEveryOne || (extent == tExtent::kEveryOneWithOneRefusal && row.form == tForm::kOneRefusal);
  sweepSessionCall(operation, stage, row.form, inFull ? 0 : kStridedReadSteps,
                   std::string(row.model.name) + ", " + formName(row.form));
}

INSTANTIATE_TEST_SUITE_P(HostCalls, HostCallSweep, testing::ValuesIn(fullCases()),
                         [](const testing::TestParamInfo<tFullCase>& info) {
                           return std::string(info.param.treatment->name) + "_" + info.param.model.name + "_" +
                                  formName(info.param.form);
                         });

struct tWalkCase {
  tModel model;
  tForm form;
};

void PrintTo(const tWalkCase& row, std::ostream* out) { *out << row.model.name << ", " << formName(row.form); }

// In the plain tree only: the sanitizer's share of the sweeps is the opens
// and the imports.
std::vector<tWalkCase> walkCases() {
  std::vector<tWalkCase> cases;
  if (kUnderAddressSanitizer) return cases;
  for (const tModel& model : {kV31A, kV22A}) {
    for (tForm form : kForms) cases.push_back({model, form});
  }
  return cases;
}

class EveryExport : public SessionRefusal, public testing::WithParamInterface<tWalkCase> {};

// Every other export of the table on a DC-volts session, every kth of its
// allocations refused, or every one from it on: as the full sweeps.
// QX_REFUSAL_EXPORT set to an export's name walks that export alone, for a
// person finding out what its steps reach.
TEST_P(EveryExport, EveryKthStepGivesADriverCodeWithATextNamingTheMemoryAndTheSameCallWorksAfterwards) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  const tWalkCase& row = GetParam();
  const char* only = std::getenv("QX_REFUSAL_EXPORT");
  tTableRow table;
  for (const tTreatment& treatment : kTreatments) EXPECT_NE(table.find(treatment.name), nullptr) << treatment.name;
  tSessionStage stage;
  ASSERT_EQ(prepareStage(row.model, tStage::kPoint, _place, stage), "");
  const std::string label = std::string(row.model.name) + ", " + formName(row.form);
  size_t swept = 0;
  for (const frontapi::tApiRow& tableRow : table.rows) {
    if (!walked(tableRow.name) || (only != nullptr && std::strcmp(only, tableRow.name) != 0)) continue;
    sweepSessionCall(sessionCall(tableRow, table.arguments, nullptr, _place), stage, row.form, kWalkSteps, label);
    ++swept;
  }
  EXPECT_GT(swept, only != nullptr ? 0u : 100u);
}

INSTANTIATE_TEST_SUITE_P(Walk, EveryExport, testing::ValuesIn(walkCases()),
                         [](const testing::TestParamInfo<tWalkCase>& info) {
                           return std::string(info.param.model.name) + "_" + formName(info.param.form);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryExport);

}  // namespace
