// Calls under a limit of the process, as a host meets them whose
// descriptors or address space ran short: the program links the shipped
// plug-in like a host's own program. Each call runs in a child of this
// process, which never opens a session itself, so that a first open is the
// child's first. The child readies what the call needs (an open and a
// close before a later open; an open session, configured, for a read, a
// self-test, a file export or import; for another import, the text of a
// failed import made once, so that the translator is loaded and the text of
// the import's own failure is made under the limit), lowers the limit's
// soft value just before the call and takes the error's text while it holds
// (into storage of its own: the heap may be short). Then it lifts the limit
// again, judges what it got, and makes the same call once more, which must
// work: a shortage outlives no call. The program builds this file in the
// plain tree only (see CMakeLists.txt); its data root, with the firmware a
// V31x self-test loads, is set in retryTest.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "childProcess.h"
#include "qxdmmPAL.h"
#include "refusalSupport.h"
#include "shortageText.h"
#include "sharedStateDir.h"

namespace {

const qxtest::tSharedStateDirectory& gLimitsState = qxtest::sharedStateDirectory();
const bool gLimitsShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

using refusaltest::hex;
using refusaltest::judgeShortageText;
using refusaltest::kV22A;
using refusaltest::kV31A;
using refusaltest::tModel;

constexpr ViInt32 kLimitedDcVolts = 1;
constexpr ViInt32 kLimitedReadTime = 5000;

// What a call needs before it runs.
enum class tStage {
  kNothing,      // a first open
  kOpenedOnce,   // a later open: a session was opened and closed
  kOpenSession,  // a call on a session opened and configured (DC volts, 10 V)
  kTextMade,     // the same, after the text of a failed import was made
};

// A call made under a limit and again with the limit back. `vi` is the
// session of kOpenSession, or receives the one an open made; `folder`
// holds the files of an export or an import.
struct tLimitedCall {
  const char* name;
  tStage stage;
  ViStatus (*run)(const tModel& model, ViSession& vi, const std::string& folder);
  bool opens;  // the call opens a session, which is then closed
};

void PrintTo(const tLimitedCall* call, std::ostream* out) { *out << call->name; }

ViStatus openModel(const tModel& model, ViSession& vi, const std::string&) {
  return qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi);
}

ViStatus readLimited(const tModel&, ViSession& vi, const std::string&) {
  ViReal64 reading = 0;
  return qxdmmPAL_Read(vi, kLimitedReadTime, &reading);
}

ViStatus selfTestLimited(const tModel&, ViSession& vi, const std::string&) {
  ViInt16 result = -1;
  ViChar message[256] = "";
  const ViStatus status = qxdmmPAL_self_test(vi, &result, message);
  // A simulated device passes.
  return status >= 0 && result != 0 ? static_cast<ViStatus>(0xBFFA4017) : status;
}

ViStatus exportLimited(const tModel&, ViSession& vi, const std::string& folder) {
  return qxdmmPAL_ExportAttributeConfigurationFile(vi, (folder + "/exported.json").c_str());
}

ViStatus importLimited(const tModel&, ViSession& vi, const std::string& folder) {
  return qxdmmPAL_ImportAttributeConfigurationFile(vi, (folder + "/imported.json").c_str());
}

// clang-format off
const tLimitedCall kFirstOpen      {.name = "FirstOpen",            .stage = tStage::kNothing,     .run = openModel,       .opens = true};
const tLimitedCall kLaterOpen      {.name = "LaterOpen",            .stage = tStage::kOpenedOnce,  .run = openModel,       .opens = true};
const tLimitedCall kReadCall       {.name = "Read",                 .stage = tStage::kOpenSession, .run = readLimited,     .opens = false};
const tLimitedCall kSelfTest       {.name = "SelfTest",             .stage = tStage::kOpenSession, .run = selfTestLimited, .opens = false};
const tLimitedCall kExportFile     {.name = "ExportFile",           .stage = tStage::kOpenSession, .run = exportLimited,   .opens = false};
const tLimitedCall kImportFile     {.name = "ImportFile",           .stage = tStage::kOpenSession, .run = importLimited,   .opens = false};
const tLimitedCall kImportAfterText{.name = "ImportFileAfterAText", .stage = tStage::kTextMade,    .run = importLimited,   .opens = false};
// clang-format on

// The stage of `call` in the child; "" or what failed. The document the
// import takes is the session's own, exported before.
std::string readyFor(const tLimitedCall& call, const tModel& model, ViSession& vi, const std::string& folder) {
  if (call.stage == tStage::kNothing) return "";
  ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi);
  if (status < 0) return "the stage's open gave " + hex(status);
  if (call.stage == tStage::kOpenedOnce) {
    status = qxdmmPAL_close(vi);
    vi = 0;
    return status < 0 ? "the stage's close gave " + hex(status) : "";
  }
  status = qxdmmPAL_ConfigureMeasurement(vi, kLimitedDcVolts, 10.0, 5.5);
  if (status < 0) return "the stage's configure gave " + hex(status);
  status = qxdmmPAL_ExportAttributeConfigurationFile(vi, (folder + "/imported.json").c_str());
  if (status < 0) return "the stage's export gave " + hex(status);
  if (call.stage == tStage::kTextMade) {
    ViChar text[1024] = "";
    ViStatus code = 0;
    status = qxdmmPAL_ImportAttributeConfigurationFile(vi, (folder + "/missing.json").c_str());
    if (status >= 0 || qxdmmPAL_GetError(vi, &code, sizeof text, text) != VI_SUCCESS || text[0] == '\0') {
      return "the stage's failed import gave " + hex(status) + " and no text";
    }
  }
  return "";
}

// What a child tells of its call.
struct tLimitedOutcome {
  bool worked = false;  // the call worked under the limit
  std::string fault;    // "" when it worked or failed as it should, and worked again with the limit back
};

bool writeAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool sendOutcome(int fd, const tLimitedOutcome& outcome) {
  const char worked = outcome.worked ? 1 : 0;
  const uint32_t length = static_cast<uint32_t>(outcome.fault.size());
  return writeAll(fd, &worked, 1) && writeAll(fd, &length, sizeof length) &&
         writeAll(fd, outcome.fault.data(), length);
}

bool receiveOutcome(qxtest::tPipe& pipe, tLimitedOutcome& outcome) {
  char worked = 0;
  uint32_t length = 0;
  if (!pipe.receive(&worked, 1) || !pipe.receiveValue(length) || length > 64 * 1024) return false;
  outcome.worked = worked != 0;
  outcome.fault.assign(length, '\0');
  return length == 0 || pipe.receive(outcome.fault.data(), length);
}

struct tLimit {
  int resource;
  rlim_t (*value)(rlim_t step);  // the soft limit of a step, read just before the call
  bool closeOthers;              // every descriptor but the standard ones closed first
  const char* reason;            // what the text must name
};

// The call and its error's text in the child, under `limit` at `step`, then
// the same call with the limit back.
tLimitedOutcome callInChild(const tLimitedCall& call, const tModel& model, const tLimit& limit, rlim_t step,
                            const std::string& folder) {
  tLimitedOutcome outcome;
  ViSession vi = 0;
  const std::string stage = readyFor(call, model, vi, folder);
  if (!stage.empty()) return {false, stage};
  static ViChar text[2048];
  text[0] = '\0';
  ViStatus recorded = 0;
  rlimit original{};
  getrlimit(limit.resource, &original);
  rlimit lowered = original;
  lowered.rlim_cur = limit.value(step);
  if (setrlimit(limit.resource, &lowered) != 0) return {false, "the limit could not be lowered"};
  ViSession made = vi;
  ViStatus status = call.run(model, made, folder);
  if (status < 0) qxdmmPAL_GetError(call.opens ? 0 : vi, &recorded, sizeof text, text);
  setrlimit(limit.resource, &original);
  outcome.worked = status >= 0;
  outcome.fault = judgeShortageText(call.name, status, recorded, text, limit.reason);
  if (call.opens && status >= 0 && qxdmmPAL_close(made) < 0) outcome.fault += "; the opened session did not close";
  if (status < 0) {
    made = vi;
    status = call.run(model, made, folder);
    if (status < 0) {
      qxdmmPAL_GetError(call.opens ? 0 : vi, &recorded, sizeof text, text);
      outcome.fault += std::string("; with the limit back it gave ") + hex(status) + ": \"" +
                       std::string(text).substr(0, 400) + "\"";
    } else if (call.opens && qxdmmPAL_close(made) < 0) {
      outcome.fault += "; the session opened with the limit back did not close";
    }
  }
  if (!call.opens && qxdmmPAL_close(vi) < 0) outcome.fault += "; the session did not close";
  return outcome;
}

// `call` of `model` under `limit` at `step`, in a child.
tLimitedOutcome callUnderLimit(const tLimitedCall& call, const tModel& model, const tLimit& limit, rlim_t step) {
  std::string folder = std::filesystem::temp_directory_path() / "qx-limits-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return {false, "no folder for the files"};
  qxtest::tPipe report;
  qxtest::tChild child([&] {
    report.closeRead();
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // The report's descriptor out of the way of the ones the call takes.
    const int out = fcntl(report.writeEnd(), F_DUPFD_CLOEXEC, static_cast<int>(files.rlim_cur) - 1);
    if (out < 0) return 2;
    if (limit.closeOthers) {
      close_range(3, static_cast<unsigned>(out) - 1, 0);
      close_range(static_cast<unsigned>(out) + 1, ~0U, 0);
    }
    return sendOutcome(out, callInChild(call, model, limit, step, folder)) ? 0 : 5;
  });
  report.closeWrite();
  tLimitedOutcome outcome;
  const bool reported = receiveOutcome(report, outcome);
  if (!child.wait() || child.exitCode() != 0 || !reported) {
    outcome.worked = false;
    outcome.fault = "the child ended with " + std::to_string(child.exitCode()) + ", signal " +
                    std::to_string(child.signal()) + (child.timedOut() ? ", after its time" : "");
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return outcome;
}

// The call at each step of the limit, from the first, up to the first where
// it works; each failure must name what ran short, and the call must work
// again with the limit back. False when none worked within `maxSteps`.
bool callUpToWhereItWorks(const tLimitedCall& call, const tModel& model, const tLimit& limit, rlim_t maxSteps) {
  for (rlim_t step = 0; step < maxSteps; ++step) {
    const tLimitedOutcome outcome = callUnderLimit(call, model, limit, step);
    EXPECT_EQ(outcome.fault, "") << call.name << " of " << model.name << ", step " << step;
    if (outcome.worked) {
      std::printf("%s of %s: worked from step %llu\n", call.name, model.name, static_cast<unsigned long long>(step));
      return true;
    }
  }
  return false;
}

// The process's address space now, in bytes.
rlim_t addressSpace() {
  long pages = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
  std::fclose(statm);
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// From 3 descriptors (the standard ones, all open) up.
constexpr tLimit kDescriptorLimit{RLIMIT_NOFILE, [](rlim_t step) { return 3 + step; }, true, "file descriptor"};
// From the address space in use up, a quarter MiB a step for a first open
// (whose libraries need room to be mapped), 4 KiB for a later one (the heap
// squeezed).
constexpr tLimit kFirstOpenSpace{RLIMIT_AS, [](rlim_t step) { return addressSpace() + step * 256 * 1024; }, false,
                                 "memory"};
constexpr tLimit kLaterOpenSpace{RLIMIT_AS, [](rlim_t step) { return addressSpace() + step * 4096; }, false, "memory"};

// Descriptors: every limit from 3 up to where the call works. A session the
// stage opened holds descriptors of its own, so its calls meet the limit's
// lowest steps with none free.
class DescriptorLimits : public testing::TestWithParam<const tLimitedCall*> {};

TEST_P(DescriptorLimits, EachLimitIsNamedAndTheSameCallWorksWithTheLimitBack) {
  for (const tModel& model : {kV31A, kV22A}) {
    EXPECT_TRUE(callUpToWhereItWorks(*GetParam(), model, kDescriptorLimit, 64)) << model.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, DescriptorLimits,
                         testing::Values(&kFirstOpen, &kLaterOpen, &kReadCall, &kSelfTest, &kExportFile, &kImportFile,
                                         &kImportAfterText),
                         [](const testing::TestParamInfo<const tLimitedCall*>& info) { return info.param->name; });

TEST(ResourceLimits, AnOpenUnderEachAddressSpaceLimitSaysTheMemoryRanShort) {
  for (const tModel& model : {kV31A, kV22A}) {
    EXPECT_TRUE(callUpToWhereItWorks(kFirstOpen, model, kFirstOpenSpace, 256)) << model.name << ", a first open";
    EXPECT_TRUE(callUpToWhereItWorks(kLaterOpen, model, kLaterOpenSpace, 1024)) << model.name << ", a later open";
  }
}

}  // namespace
