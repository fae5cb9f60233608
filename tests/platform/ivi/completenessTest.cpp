// The function table against the library: counts, kinds, the dynamic
// symbols of libivi.so, and the functions the stand-in does not support.
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "engineFixture.h"

namespace ivitest {
namespace {

// One entry of QXIVI_FUNCTIONS as plain data, so the tests can loop over the table at run time.
struct Row {
  const char* name;
  IviFunctionKind kind;
  IviSessionUse session;
};

// The name is stringized from the table itself, so names, kinds and session uses cannot drift from
// the list. Result type and parameter list are dropped because no test here needs them. The
// trailing comma makes each expansion one element of the array initializer.
#define QXIVI_TEST_ROW(name, kind, session, result, params) {#name, kind, session},
const Row kRows[] = {QXIVI_FUNCTIONS(QXIVI_TEST_ROW)};
#undef QXIVI_TEST_ROW

// The two splits must cover the same rows: 224 + 8 = 232 by name prefix and 202 + 6 + 24 = 232 by
// kind. Adding or moving a function means changing both sets of numbers.
TEST(IviCompleteness, TheTableHas224EngineAnd8ClassDriverFunctions) {
  int engine = 0;
  int classDriver = 0;
  int kinds[3] = {0, 0, 0};
  std::set<std::string> names;
  for (const Row& row : kRows) {
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // IviDmm_InterchangeCheck counts as class driver because its fourth character is not the
    // underscore.
    std::string name = row.name;
    (name.rfind("Ivi_", 0) == 0 ? engine : classDriver) += 1;
    // The kind is used directly as an index, so its enumerators must stay within 0 to 2; a fourth
    // kind needs a larger array.
    kinds[row.kind] += 1;
    names.insert(name);
  }
  EXPECT_EQ(engine, 224);
  EXPECT_EQ(classDriver, 8);
  EXPECT_EQ(kinds[kIviStatusTesting], 202);
  EXPECT_EQ(kinds[kIviSizeReturning], 6);
  EXPECT_EQ(kinds[kIviPassThrough], 24);
  // The set drops duplicates, so equal sizes prove that no name is listed twice.
  EXPECT_EQ(names.size(), std::size(kRows));
  // The class-driver functions close the table.
  for (size_t i = 224; i < std::size(kRows); ++i) EXPECT_NE(std::string(kRows[i].name).rfind("Ivi_", 0), 0u);
  EXPECT_STREQ(kRows[0].name, "Ivi_SpecificDriverNew");
  // Index 223 is the last engine row. With 224 engine names counted and none found from index 224
  // on, the engine functions must fill the first 224 rows.
  EXPECT_STREQ(kRows[223].name, "Ivi_SetInterchangeCheckMethod");
}

TEST(IviCompleteness, LibraryExportsExactlyTheTable) {
  // The -D option lists the dynamic symbol table, and --defined-only leaves out symbols the
  // library merely imports.
  std::string command = std::string(QXIVI_NM) + " -D --defined-only " + QXIVI_LIBRARY;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char address[64];
    char type[8];
    char symbol[400];
    // Each width is one less than its buffer, which leaves room for the terminating NUL. Lines
    // without all three fields are skipped.
    if (std::sscanf(line, "%63s %7s %399s", address, type, symbol) == 3) exported.insert(symbol);
  }
  // The exit status has to be checked before comparing, since a failed nm run would leave an empty
  // or partial list.
  ASSERT_EQ(pclose(pipe), 0);
  std::set<std::string> expected;
  for (const Row& row : kRows) expected.insert(row.name);
  // Beside the table only the undo record and the test control: the session
  // count, the locks every fork holds, a refused attribute deletion and the
  // record's refusals.
  for (const char* extension : {"qxivi_OpenChangeRecord", "qxivi_KeepChanges", "qxivi_UndoChanges",
                                "qxivi_testLiveSessionCount", "qxivi_testForkHeldLockCount",
                                "qxivi_testForkHeldLockName", "qxivi_testHoldForkHeldLock",
                                "qxivi_testObserveForkWaits", "qxivi_testRefuseAttributeDeletion",
                                "qxivi_testRefuseChangeRecording", "qxivi_testRefuseChangeRecordOpening"}) {
    expected.insert(extension);
  }
  // Set equality fails both ways: for a table function that is not exported and for an exported
  // symbol that nobody listed.
  EXPECT_EQ(exported, expected);
}

TEST(IviCompleteness, UnsupportedFunctionsAnswerNotSupportedAndZeroTheirOutputs) {
  // Session 0 and null pointers are passed on purpose: the not-supported answer has to come before
  // any complaint about arguments and without touching an output.
  const std::function<ViStatus()> nullCalls[] = {
      [] { return Ivi_ReadToFile(0, 0, nullptr, 0, 0, nullptr); },
      [] { return Ivi_WriteFromFile(0, 0, nullptr, 0, 0, nullptr); },
      [] { return Ivi_viWrite(0, 0, nullptr, 0, nullptr); },
      [] { return Ivi_viRead(0, 0, 8, nullptr, nullptr); },
      [] { return Ivi_PerformClassInterchangeCheck(0, nullptr); },
      [] { return Ivi_ClassDriverNew(nullptr, nullptr, nullptr, nullptr); },
      [] { return Ivi_ClassFunctionCapabilities(0, nullptr); },
      [] { return Ivi_GetClassDriverStatusDesc(0, 0, nullptr); },
      [] { return Ivi_SetSpecificDriverSession(0, 0); },
      [] { return Ivi_LoadSimulationDriver(0, nullptr); },
      [] { return Ivi_GetSimulationSession(0, nullptr); },
      [] { return Ivi_CloseSimulationSession(0); },
      [] { return Ivi_GetFunctionPtr(0, 0, nullptr); },
      [] { return Ivi_GetFunctionPtrByName(0, nullptr, nullptr); },
      [] { return Ivi_GetSimulationDriverFunctionPtr(0, nullptr, nullptr); },
      [] { return Ivi_SimulationDriverNew(nullptr, nullptr, nullptr); },
      [] { return Ivi_ApplySimulationDriverDefaultSetup(0); },
      [] { return Ivi_GetConfigStoreHandle(nullptr); },
      [] { return Ivi_AttachToConfigStoreHandle(nullptr); },
      [] { return Ivi_GetSpyingFromLogicalName(nullptr, nullptr); },
  };
  for (const auto& call : nullCalls) EXPECT_EQ(call(), IVI_ERROR_FUNCTION_NOT_SUPPORTED);

  // The outputs start with nonzero values, so the zeros checked below can only come from the
  // calls.
  ViInt32 count = 7;
  ViSession session = 7;
  ViAddr pointer = &count;
  ViBoolean spying = VI_TRUE;
  ViChar text[8] = "text";
  EXPECT_EQ(Ivi_viRead(1, 1, sizeof text, text, &count), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
  EXPECT_EQ(count, 0);
  // Both strings are built with an explicit length, so all eight bytes are compared and not just
  // those before the first NUL.
  EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, '\0'));
  EXPECT_EQ(Ivi_ClassDriverNew("a", "b", "c", &session), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
  EXPECT_EQ(session, 0u);
  EXPECT_EQ(Ivi_GetFunctionPtrByName(1, "f", &pointer), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
  EXPECT_EQ(pointer, nullptr);
  EXPECT_EQ(Ivi_GetSpyingFromLogicalName("x", &spying), IVI_ERROR_FUNCTION_NOT_SUPPORTED);
  EXPECT_EQ(spying, VI_FALSE);
}

TEST_F(EngineTest, ClassDriverAndPropertyFunctionsAnswerTheirNeutralValues) {
  EXPECT_EQ(IviDmm_InterchangeCheck(vi, "qxdmmPAL_Initiate"), VI_SUCCESS);
  EXPECT_EQ(IviDCPwr_InterchangeCheck(vi, nullptr), VI_SUCCESS);
  EXPECT_EQ(IviScope_DisableUnusedExtensions(vi), VI_SUCCESS);
  EXPECT_EQ(Ivi_IOSession(vi), 0u);
  EXPECT_EQ(Ivi_SpecificDriverSession(vi), 0u);
  EXPECT_EQ(Ivi_Spying(vi), VI_FALSE);
  EXPECT_EQ(Ivi_UseSpecificSimulation(vi), VI_FALSE);
  EXPECT_EQ(Ivi_RangeChecking(vi), VI_TRUE);
  EXPECT_EQ(Ivi_QueryInstrStatus(vi), VI_FALSE);
  EXPECT_EQ(Ivi_InterchangeCheck(vi), VI_FALSE);
  EXPECT_EQ(Ivi_NeedToCheckStatus(vi), VI_TRUE);
  // This flag is real session state, unlike a fixed answer: it reads true at first and false after
  // the set.
  EXPECT_EQ(Ivi_SetNeedToCheckStatus(vi, VI_FALSE), VI_SUCCESS);
  EXPECT_EQ(Ivi_NeedToCheckStatus(vi), VI_FALSE);
}

}  // namespace
}  // namespace ivitest
