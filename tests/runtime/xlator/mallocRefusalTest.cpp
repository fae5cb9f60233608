// The Lua translator in a program whose malloc, calloc and realloc refuse
// the allocation a step names (support/mallocRefusal), so the interpreter's
// and its libraries' own allocations are refused too: each allocation of a
// translator's life (made, asked for a dynamic and a static description,
// destroyed) is refused in turn, alone or with every one after it (a heap
// that ran out), each in a child process. Every step ends in the whole
// answers or in a status; none ends the process. A translator that shares a
// kept state gives, with memory back, the whole answers again, and the state
// is kept again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "luaTestSupport.h"
#include "mallocRefusal.h"
#include "ownProcess.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxxlator/session.h"
#include "shareTree.h"
#include "xlatorTestSupport.h"

namespace {

namespace refusal = qxtest::mallocRefusal;

constexpr char kRefusalStatusJson[] =
    R"({"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
    R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1150001},)"
    R"({"type":"elaboration","usage":"kSidlInvalidTag"}]},"component":"qxdmmPAL","line":12})";
constexpr int32_t kDescribedCode = 5;
constexpr int32_t kRefusalFrench = 1;

const qxtest::tScripts gRefusalScripts = qxtest::v22aScripts();
tKeptLuaState gRefusalKept;

struct tLifeAnswers {
  int32_t code = 0;
  std::string dynamic;
  std::string staticText;
};

// A translator made (with a state of its own, or the one gRefusalKept
// keeps), asked and destroyed; with `refusing`, the nth allocation from the
// making on is refused, and every later one with `heapRanOut`.
tLifeAnswers translatorLife(bool kept, bool refusing, uint64_t nth, bool heapRanOut) {
  qxerr::Status status;
  char* dynamic = nullptr;
  char* text = nullptr;
  // No std::string while armed: its allocations would be refused too.
  if (refusing) refusal::arm(nth, heapRanOut);
  const tEmbeddedScriptList list{gRefusalScripts.data(), gRefusalScripts.size()};
  tXlatorInterface* translator =
      kept ? createKeptLuaXlator(kLuaXlatorName, kLuaXlatorSettings, list, gRefusalKept, &status)
           : createLuaXlator(kLuaXlatorName, kLuaXlatorSettings, list, &status);
  if (translator != nullptr) {
    dynamic = translator->getDynamicDesc(translator, kRefusalStatusJson, kRefusalFrench, "json1",
                                         qxxlator::xlatorRealloc, nullptr, &status);
    text = translator->getStaticDesc(translator, kDescribedCode, kRefusalFrench, qxxlator::xlatorRealloc, nullptr,
                                     &status);
    translator->destroy(translator);
  }
  if (refusing) refusal::disarm();
  return {status.code, qxtest::takeText(dynamic), qxtest::takeText(text)};
}

tLifeAnswers gWholeAnswers;
// Allocations of a life that builds its state.
uint64_t gBuildingLife = 0;

// Allocations of a life, counted.
uint64_t allocationsOfLife(bool kept) {
  refusal::count();
  translatorLife(kept, false, 0, false);
  refusal::disarm();
  return refusal::counted();
}

std::string differences(const tLifeAnswers& answers) {
  if (answers.dynamic == gWholeAnswers.dynamic && answers.staticText == gWholeAnswers.staticText) return "";
  return "\"" + answers.dynamic + "\" and \"" + answers.staticText + "\"; ";
}

// "" when a step's life is as it must be, else what is wrong.
std::string judgeLife(const tLifeAnswers& answers, bool kept) {
  std::string fault;
  // A status, or the whole answers: a shortage a script caught (a module it
  // could not load, a search that failed) must not read as an answer.
  if (answers.code == 0)
    fault += differences(answers).empty() ? "" : "answers without a status: " + differences(answers);
  if (answers.code != 0 && answers.code != qxrt::kMemoryFull && answers.code != qxrt::kSoftwareFault) {
    fault += "status " + std::to_string(answers.code) + "; ";
  }
  if (kept) {
    const tLifeAnswers again = translatorLife(true, false, 0, false);
    if (again.code != 0 || !differences(again).empty()) {
      fault += "with memory back: status " + std::to_string(again.code) + ", " + differences(again);
    }
    // A life on a kept state takes a small part of what building one does.
    const uint64_t later = allocationsOfLife(true);
    if (later > gBuildingLife / 4) {
      fault += "the state was not kept: a later life took " + std::to_string(later) + " allocations; ";
    }
  }
  const std::string leaks = refusal::leakCheck();
  if (!leaks.empty()) fault += leaks;
  return fault;
}

// A state of its own is built from thousands of allocations, nearly all of
// them the scripts' compilation, one like the next: after the allocations
// of the interpreter and the libraries it opens (whose own code allocates
// there), as many as a state without scripts takes, every `stride`-th is
// refused; those of the opening too, or each of them with
// `everyOpeningStep`. A life on a kept state takes a few hundred, each
// refused. Under the address sanitizer, where a step costs several times as
// much (each failed step of a kept state builds a new one under it), two
// sweeps run, every `sanitizedStride`-th step; 0: the sweep is not run there.
struct tLifeSweep {
  const char* name;
  bool kept;
  bool heapRanOut;
  bool everyOpeningStep;
  uint64_t stride;
  uint64_t sanitizedStride;
};

void PrintTo(const tLifeSweep& row, std::ostream* out) { *out << row.name; }

// clang-format off
const tLifeSweep kLifeSweeps[] = {
  {.name = "NewState_OneRefusal",  .kept = false, .heapRanOut = false, .everyOpeningStep = true,  .stride = 37, .sanitizedStride = 0},
  {.name = "NewState_HeapRanOut",  .kept = false, .heapRanOut = true,  .everyOpeningStep = false, .stride = 37, .sanitizedStride = 199},
  {.name = "KeptState_OneRefusal", .kept = true,  .heapRanOut = false, .everyOpeningStep = false, .stride = 1,  .sanitizedStride = 11},
  {.name = "KeptState_HeapRanOut", .kept = true,  .heapRanOut = true,  .everyOpeningStep = false, .stride = 1,  .sanitizedStride = 0},
};
// clang-format on

std::vector<tLifeSweep> lifeSweepsRun() {
  std::vector<tLifeSweep> rows;
  for (const tLifeSweep& row : kLifeSweeps) {
    if (!refusal::underAddressSanitizer() || row.sanitizedStride != 0) rows.push_back(row);
  }
  return rows;
}

uint64_t gOpeningAllocations = 0;

uint64_t allocationsOfOpening() {
  qxerr::Status status;
  refusal::count();
  tXlatorInterface* translator =
      createLuaXlator(kLuaXlatorName, kLuaXlatorSettings, tEmbeddedScriptList{nullptr, 0}, &status);
  refusal::disarm();
  if (translator != nullptr) translator->destroy(translator);
  return refusal::counted();
}

uint64_t allocationOfStep(const tLifeSweep& row, uint64_t step) {
  if (refusal::underAddressSanitizer()) return 1 + (step - 1) * row.sanitizedStride;
  if (!row.everyOpeningStep) return 1 + (step - 1) * row.stride;
  if (step <= gOpeningAllocations) return step;
  return gOpeningAllocations + (step - gOpeningAllocations) * row.stride;
}

class TranslatorMallocRefusal : public testing::TestWithParam<tLifeSweep> {};

TEST_P(TranslatorMallocRefusal, EveryStepAnswersOrFailsAndNoneEndsTheProcess) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  const tLifeSweep row = GetParam();
  qxtest::tShareTree tree;
  tree.write("errors/English/e.txt", qxtest::tShareTree::explanation("5", "five"));
  const auto start = std::chrono::steady_clock::now();
  const refusal::tSweep sweep = refusal::sweepRefusalsHere(
      [&] {
        gWholeAnswers = translatorLife(false, false, 0, false);
        if (gWholeAnswers.code != 0) return "a translator without a refusal: " + std::to_string(gWholeAnswers.code);
        gBuildingLife = allocationsOfLife(false);
        gOpeningAllocations = allocationsOfOpening();
        if (row.kept) translatorLife(true, false, 0, false);
        return std::string();
      },
      [&](uint64_t step) {
        const tLifeAnswers answers = translatorLife(row.kept, true, allocationOfStep(row, step), row.heapRanOut);
        const bool refused = refusal::refused();
        return refusal::tStepReport{refused, judgeLife(answers, row.kept)};
      },
      refusal::sweepParallelism());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%s: %llu steps, %.1f s\n", row.name, static_cast<unsigned long long>(sweep.steps), took.count());
  std::string faults;
  for (const std::string& fault : sweep.faults) faults += "\n  " + fault;
  EXPECT_EQ(sweep.faultySteps, 0u) << faults;
  EXPECT_GT(sweep.steps, 10u);
}

INSTANTIATE_TEST_SUITE_P(Lives, TranslatorMallocRefusal, testing::ValuesIn(lifeSweepsRun()),
                         [](const testing::TestParamInfo<tLifeSweep>& info) { return std::string(info.param.name); });

}  // namespace
