// An import or a revert that runs short of memory, as a host's program meets
// it: the program links the shipped plug-in, and each step of a sweep
// refuses one allocation the libraries ask for through malloc, calloc,
// realloc or the standard operators, or every one from it on (a heap that
// ran out), in a child of a stage that opened a simulated PXI-V31A or
// PXI-V22A session configured apart from its defaults. After every failure
// the session's attributes all read as they did before; a failure that a
// single refusal caused says that memory ran short. The test process itself
// never opens a session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mallocRefusal.h"
#include "qxdmmPAL.h"
#include "refusalSupport.h"
#include "sessionAttributes.h"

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

INSTANTIATE_TEST_SUITE_P(SimulatedPXI, ImportRefusal, ::testing::ValuesIn(kImportModels),
                         [](const ::testing::TestParamInfo<tModel>& info) { return std::string(info.param.name); });

}  // namespace
