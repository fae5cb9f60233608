// An import or a revert that runs short of memory, as a host's program meets
// it: the program links the shipped plug-in, and each step of a sweep
// refuses one allocation the libraries ask for through malloc, calloc,
// realloc or the standard operators, or every one from it on (a heap that
// ran out), in a child of a stage that opened a simulated PXI-V31A or
// PXI-V22A session configured apart from its defaults. After every failure
// the session's attributes all read as they did before; a failure that a
// single refusal caused says that memory ran short. The test process itself
// never opens a session.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mallocRefusal.h"
#include "qxdmmPAL.h"
#include "refusalSupport.h"
#include "sessionAttributes.h"

#if !defined(__SANITIZE_ADDRESS__)
// This program's import of the import/export library, in front of the
// library's own (at the end of this file).
namespace heldimport {
using tImport = ViStatus (*)(ViSession, ViInt32, const char*);
extern const tImport gRealImport;
// Set for one import: its allocations refused from the gNth on, then the
// heap held until letGo.
extern std::atomic<bool> gHeapRunsOut;
extern uint64_t gNth;
// Whether the import's refusal happened.
extern bool gRefused;
void letGo();
}  // namespace heldimport
#endif

namespace {

namespace refusal = qxtest::mallocRefusal;

using refusaltest::errorText;
using refusaltest::hex;
using refusaltest::isDriverCode;
using refusaltest::tModel;

const tModel kImportModels[] = {refusaltest::kV31A, refusaltest::kV22A};

constexpr ViInt32 kDcVolts = 1;

std::string exportedDocument(ViSession vi) {
  const ViStatus needed = qxdmmPAL_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
  if (needed <= 1) return "";
  std::string text(static_cast<size_t>(needed), '\0');
  if (qxdmmPAL_ExportAttributeConfigurationBuffer(vi, needed, text.data()) != VI_SUCCESS) return "";
  text.resize(static_cast<size_t>(needed) - 1);
  return text;
}

ViStatus importText(ViSession vi, const std::string& text) {
  return qxdmmPAL_ImportAttributeConfigurationBuffer(vi, static_cast<ViInt32>(text.size() + 1), text.c_str());
}

// What the stage made for the steps: a session at 10 V that saved 1 V (what
// a revert writes), another session's document at 100 V, and every
// attribute of the session as it reads.
struct tStage {
  ViSession vi = 0;
  std::string document;
  qxtest::tAttributeValues before;
};
tStage gStage;

std::string prepareStage(const char* options) {
  ViSession other = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, options, &other) != VI_SUCCESS ||
      qxdmmPAL_ConfigureMeasurement(other, kDcVolts, 100.0, 4.5) != VI_SUCCESS) {
    return "the other session";
  }
  gStage.document = exportedDocument(other);
  qxdmmPAL_close(other);
  ViSession vi = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, options, &vi) != VI_SUCCESS ||
      qxdmmPAL_ConfigureMeasurement(vi, kDcVolts, 1.0, 6.5) != VI_SUCCESS ||
      qxdmmPAL_SaveAttributes(vi) != VI_SUCCESS ||
      qxdmmPAL_ConfigureMeasurement(vi, kDcVolts, 10.0, 5.5) != VI_SUCCESS) {
    return "the session";
  }
  // What a process makes once is made: an import and a revert.
  const std::string own = exportedDocument(vi);
  if (gStage.document.empty() || own.empty() || importText(vi, own) != VI_SUCCESS ||
      qxdmmPAL_RevertAttributes(vi) != VI_SUCCESS || importText(vi, own) != VI_SUCCESS) {
    return "the warm import";
  }
  gStage.vi = vi;
  gStage.before = qxtest::everyAttribute(vi);
  return gStage.before.empty() ? "no attributes" : "";
}

// The sweeps, each refusing one allocation a step or every one from it on.
// A file's import differs from a buffer's only before the document is
// parsed, a revert from an import only in its document: the sweeps that
// catch most for their time. Under the address sanitizer, which costs
// three times as much a step, only the import whose heap ran out runs.
struct tSweepRow {
  const char* name;
  ViStatus (*call)();
  bool heapRanOut;
  bool underTheSanitizer;
};
const tSweepRow kSweeps[] = {
    {"an import", [] { return importText(gStage.vi, gStage.document); }, false, false},
    {"an import, every allocation from the step on refused", [] { return importText(gStage.vi, gStage.document); },
     true, true},
    {"a revert, every allocation from the step on refused", [] { return qxdmmPAL_RevertAttributes(gStage.vi); }, true,
     false},
};

// "" when the step's outcome is as it must be, else what is wrong.
std::string judgeStep(ViStatus status, bool heapRanOut) {
  if (status >= 0) return "";
  std::string fault;
  if (!isDriverCode(status)) fault += "not a driver code; ";
  // Whether a text can be recorded when nothing at all is left is not this
  // test's matter: the configuration is.
  if (!heapRanOut) {
    ViStatus recorded = 0;
    std::string text = errorText(gStage.vi, recorded);
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (recorded != status) fault += "the error information holds " + hex(recorded) + "; ";
    if (text.find("memory") == std::string::npos) fault += "the text does not name the memory: " + text + "; ";
  }
  const std::string changed = qxtest::differences(gStage.before, qxtest::everyAttribute(gStage.vi));
  if (!changed.empty()) fault += "attributes changed:" + changed.substr(0, 600);
  return fault.empty() ? "" : hex(status) + ": " + fault;
}

class ImportRefusal : public ::testing::TestWithParam<tModel> {};

TEST_P(ImportRefusal, EveryFailureLeavesEveryAttributeAsItRead) {
  const tModel& model = GetParam();
  for (const tSweepRow& row : kSweeps) {
    if (refusal::underAddressSanitizer() && !row.underTheSanitizer) continue;
    SCOPED_TRACE(row.name);
    const refusal::tSweep sweep =
        refusal::sweepRefusals([&] { return prepareStage(model.options); },
                               [&](uint64_t nth) {
                                 refusal::arm(nth, row.heapRanOut);
                                 const ViStatus status = row.call();
                                 refusal::disarm();
                                 return refusal::tStepReport{refusal::refused(), judgeStep(status, row.heapRanOut)};
                               },
                               refusal::sweepParallelism());
    std::printf("%s of %s: %llu steps\n", row.name, model.name, static_cast<unsigned long long>(sweep.steps));
    std::string faults;
    for (const std::string& fault : sweep.faults) faults += "\n  " + fault;
    EXPECT_EQ(sweep.faultySteps, 0u) << faults;
    EXPECT_GT(sweep.steps, 10u);
  }
}

// The sanitizers need address space of their own, more than the limit below
// leaves: built in the plain tree only.
#if !defined(__SANITIZE_ADDRESS__)

// A heap that runs out while an import runs, and stays out: the import's
// allocations are refused from the step's on, then every block the heap has
// free is held, with no address space beyond what is mapped (a refusal by
// count cannot show this: a block given back does not make the next counted
// allocation work). The engine puts back what the reset and the import
// changed with no memory at all: every failed import leaves every attribute
// as it read, and its text says nothing of a configuration not put back.
TEST_P(ImportRefusal, AnImportWhoseHeapRanOutIsPutBackWithoutMemory) {
  const tModel& model = GetParam();
  ASSERT_TRUE(heldimport::gRealImport != nullptr);
  const refusal::tSweep sweep =
      refusal::sweepRefusals([&] { return prepareStage(model.options); },
                             [&](uint64_t nth) {
                               heldimport::gNth = nth;
                               heldimport::gHeapRunsOut = true;
                               const ViStatus status = importText(gStage.vi, gStage.document);
                               const bool refused = heldimport::gRefused;
                               heldimport::letGo();
                               std::string fault;
                               if (status < 0) {
                                 ViStatus recorded = 0;
                                 const std::string text = errorText(gStage.vi, recorded);
                                 if (text.find("could not be put back") != std::string::npos)
                                   fault = "the text says: " + text + "; ";
                               }
                               return refusal::tStepReport{refused, fault + judgeStep(status, true)};
                             },
                             refusal::sweepParallelism());
  std::printf("an import whose heap ran out of %s: %llu steps\n", model.name,
              static_cast<unsigned long long>(sweep.steps));
  std::string faults;
  for (const std::string& fault : sweep.faults) faults += "\n  " + fault;
  EXPECT_EQ(sweep.faultySteps, 0u) << faults;
  EXPECT_GT(sweep.steps, 10u);
}

#endif  // !__SANITIZE_ADDRESS__

INSTANTIATE_TEST_SUITE_P(SimulatedPXI, ImportRefusal, ::testing::ValuesIn(kImportModels),
                         [](const ::testing::TestParamInfo<tModel>& info) { return std::string(info.param.name); });

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)

namespace heldimport {

const tImport gRealImport =
    reinterpret_cast<tImport>(dlsym(RTLD_NEXT, "qxdmmPAL_aux_ImportAttributeConfigurationBuffer"));
std::atomic<bool> gHeapRunsOut{false};
uint64_t gNth = 1;
bool gRefused = false;

namespace {

// The held blocks, listed through themselves.
void* gHeld = nullptr;
bool gHolding = false;
struct rlimit gSavedLimit {};

void holdEveryFreeBlock() {
  const auto take = [](size_t size) {
    while (void* block = std::malloc(size)) {
      *static_cast<void**>(block) = gHeld;
      gHeld = block;
    }
  };
  for (size_t size = size_t{1} << 20; size >= 2048; size /= 2) take(size);
  // Each size of the allocator's small lists, so that none keeps a block.
  for (size_t size = 2048; size >= 16; size -= 16) take(size);
}

// The bytes of address space the process has mapped, read without the heap.
size_t mappedBytes() {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128] = "";
  const ssize_t length = read(fd, text, sizeof text - 1);
  close(fd);
  if (length <= 0) return 0;
  return static_cast<size_t>(std::strtoull(text, nullptr, 10)) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Grows the stack now, so that the limit does not stop it later.
[[gnu::noinline]] void growStack() {
  volatile char room[512 * 1024];
  for (size_t i = 0; i < sizeof room; i += 4096) room[i] = 0;
}

}  // namespace

void letGo() {
  gHeapRunsOut = false;
  if (!gHolding) return;
  gHolding = false;
  setrlimit(RLIMIT_AS, &gSavedLimit);
  while (gHeld != nullptr) {
    void* next = *static_cast<void**>(gHeld);
    std::free(gHeld);
    gHeld = next;
  }
}

}  // namespace heldimport

// The import/export library's import as the plug-in calls it: this
// program's definition comes first and passes the call on. While
// gHeapRunsOut is set, the import's allocations are refused from the gNth
// on, and once it returns the heap has run out for real: no address space
// beyond what is mapped, every free block held (what the import gave back
// too) until letGo.
extern "C" ViStatus qxdmmPAL_aux_ImportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                    const char* configuration) noexcept {
  using namespace heldimport;
  if (!gHeapRunsOut) return gRealImport(vi, size, configuration);
  // The heap grows by exactly what it needs and gives nothing back.
  mallopt(M_TOP_PAD, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  growStack();
  qxtest::mallocRefusal::arm(gNth, true);
  const ViStatus status = gRealImport(vi, size, configuration);
  gRefused = qxtest::mallocRefusal::refused();
  qxtest::mallocRefusal::disarm();
  getrlimit(RLIMIT_AS, &gSavedLimit);
  struct rlimit limit = gSavedLimit;
  limit.rlim_cur = mappedBytes();
  setrlimit(RLIMIT_AS, &limit);
  gHolding = true;
  holdEveryFreeBlock();
  return status;
}

#endif  // !__SANITIZE_ADDRESS__
