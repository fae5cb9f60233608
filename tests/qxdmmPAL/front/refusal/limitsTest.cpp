// Opens under a limit of the process, as a host meets them whose
// descriptors or address space ran short: the program links the shipped
// plug-in like a host's own program. Each open runs in a child of this
// process, which never opens a session itself. The program builds this
// file in the plain tree only (see CMakeLists.txt).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "childProcess.h"
#include "qxdmmPAL.h"
#include "refusalSupport.h"
#include "sharedStateDir.h"

namespace {

const qxtest::tSharedStateDirectory& gLimitsState = qxtest::sharedStateDirectory();
const bool gLimitsShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

using refusaltest::hex;
using refusaltest::isDriverCode;
using refusaltest::kV22A;
using refusaltest::kV31A;
using refusaltest::tModel;

bool namesWord(const std::string& text, const char* word) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

// "" when the failure `status` of `call` is one of the driver's codes, held
// (`recorded`) by the error information whose text is `text`, which names
// what ran short (`reason`) and calls no library missing; else what is wrong.
std::string judgeLimited(const char* call, ViStatus status, ViStatus recorded, const std::string& text,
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
  if (fault.empty()) return "";
  return std::string(call) + " gave " + hex(status) + ": " + fault + "text \"" + text.substr(0, 600) + "\"";
}

// Opens under a limit of the process: what a host meets whose descriptors or
// address space ran short. Each open runs in a child of this process, which
// never opened, so that it is the child's first, or its second after an
// open and a close; the child lowers the limit's soft value just before
// that open and takes the error's text while it holds (into storage of its
// own: the heap may be short), then lifts it again to judge what it got.
struct tLimitedOpen {
  bool opened = false;
  std::string fault;  // "" when the open worked or failed as it should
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

bool sendOpen(int fd, const tLimitedOpen& result) {
  const char opened = result.opened ? 1 : 0;
  const uint32_t length = static_cast<uint32_t>(result.fault.size());
  return writeAll(fd, &opened, 1) && writeAll(fd, &length, sizeof length) && writeAll(fd, result.fault.data(), length);
}

bool receiveOpen(qxtest::tPipe& pipe, tLimitedOpen& result) {
  char opened = 0;
  uint32_t length = 0;
  if (!pipe.receive(&opened, 1) || !pipe.receiveValue(length) || length > 64 * 1024) return false;
  result.opened = opened != 0;
  result.fault.assign(length, '\0');
  return length == 0 || pipe.receive(result.fault.data(), length);
}

struct tLimit {
  int resource;
  rlim_t (*value)(rlim_t step);  // the soft limit of a step, read just before the open
  bool closeOthers;              // every descriptor but the standard ones closed first
  const char* reason;            // what the text must name
};

// The open of `model` under `limit` at `step`.
tLimitedOpen openUnderLimit(const tModel& model, const tLimit& limit, rlim_t step, bool laterOpen) {
  qxtest::tPipe report;
  qxtest::tChild child([&] {
    report.closeRead();
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // The report's descriptor out of the way of the ones the open takes.
    const int out = fcntl(report.writeEnd(), F_DUPFD_CLOEXEC, static_cast<int>(files.rlim_cur) - 1);
    if (out < 0) return 2;
    if (limit.closeOthers) {
      close_range(3, static_cast<unsigned>(out) - 1, 0);
      close_range(static_cast<unsigned>(out) + 1, ~0U, 0);
    }
    ViSession vi = 0;
    if (laterOpen &&
        (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi) < 0 || qxdmmPAL_close(vi) < 0)) {
      return 3;
    }
    static ViChar text[2048];
    ViStatus recorded = 0;
    rlimit original{};
    getrlimit(limit.resource, &original);
    rlimit lowered = original;
    lowered.rlim_cur = limit.value(step);
    if (setrlimit(limit.resource, &lowered) != 0) return 4;
    const ViStatus status = qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi);
    if (status < 0) qxdmmPAL_GetError(0, &recorded, sizeof text, text);
    setrlimit(limit.resource, &original);
    tLimitedOpen result;
    result.opened = status >= 0;
    result.fault = judgeLimited("the open", status, recorded, text, limit.reason);
    if (result.opened && qxdmmPAL_close(vi) < 0) result.fault += "the opened session did not close";
    return sendOpen(out, result) ? 0 : 5;
  });
  report.closeWrite();
  tLimitedOpen result;
  const bool reported = receiveOpen(report, result);
  if (!child.wait() || child.exitCode() != 0 || !reported) {
    result.opened = false;
    result.fault = "the child ended with " + std::to_string(child.exitCode()) + ", signal " +
                   std::to_string(child.signal()) + (child.timedOut() ? ", after its time" : "");
  }
  return result;
}

// Opens at each step of the limit, from the first, up to the first that
// works; each failure must name what ran short. False when none worked
// within `maxSteps`.
bool openUpToWhereItWorks(const tModel& model, const tLimit& limit, bool laterOpen, rlim_t maxSteps) {
  for (rlim_t step = 0; step < maxSteps; ++step) {
    const tLimitedOpen result = openUnderLimit(model, limit, step, laterOpen);
    EXPECT_EQ(result.fault, "") << model.name << ", step " << step;
    if (result.opened) {
      std::printf("%s: opened from step %llu\n", model.name, static_cast<unsigned long long>(step));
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

TEST(ResourceLimits, AFirstOpenAtEachDescriptorLimitSaysTheDescriptorsRanShort) {
  for (const tModel& model : {kV31A, kV22A}) {
    EXPECT_TRUE(openUpToWhereItWorks(model, kDescriptorLimit, false, 64)) << model.name;
  }
}

TEST(ResourceLimits, AnOpenUnderEachAddressSpaceLimitSaysTheMemoryRanShort) {
  for (const tModel& model : {kV31A, kV22A}) {
    EXPECT_TRUE(openUpToWhereItWorks(model, kFirstOpenSpace, false, 256)) << model.name << ", a first open";
    EXPECT_TRUE(openUpToWhereItWorks(model, kLaterOpenSpace, true, 1024)) << model.name << ", a later open";
  }
}

}  // namespace
