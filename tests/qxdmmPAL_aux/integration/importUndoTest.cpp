// An import or a revert on the real import/export library refused at a
// change the engine could not record leaves the session as it was: every
// attribute (its value and whether the user set it), the next export and
// the next read, whatever the reset before it and its own writes had
// changed. (The refusals of documents and values: refusedImportTest.cpp.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "integrationSession.h"
#include "qxdmmPAL.h"
#include "qxivi/testing.h"

namespace {

using namespace integration;

constexpr ViStatus kShortage = static_cast<ViStatus>(0xBFFA0056u);

// Everything of a session a refusal must leave: what a read reports (a
// triggered acquisition on the automatic range refuses to read, alike before
// and after), then every attribute as it reads (the read's own findings
// among them, the ranges it found) and the document an export gives.
struct tSessionState {
  std::string read;
  tCallerView attributes;
  std::string document;
};

tSessionState stateOf(ViSession vi) {
  tSessionState state;
  state.read = readReport(vi);
  state.attributes = attributeView(vi);
  state.document = withoutTimeStamp(exportText(vi));
  Ivi_ClearErrorInfo(vi);
  return state;
}

void expectSameState(ViSession vi, const tSessionState& before, const std::string& run) {
  EXPECT_EQ(viewDifferences(before.attributes, attributeView(vi)), "") << run;
  EXPECT_EQ(withoutTimeStamp(exportText(vi)), before.document) << run;
  EXPECT_EQ(readReport(vi), before.read) << run;
}

// An import or a revert refused at each change the engine records in turn (a
// change it could not record for lack of memory refuses the write): every
// refusal is a shortage, and the session is as it was, user marks included.
// The saved configuration sets attributes the imported document leaves at
// their defaults.
TEST(ImportUndo, AnImportOrRevertRefusedAtAnyRecordedChangeIsUndone) {
  qxpalu_test::resetLibrarySearchPath();
  tTestClockInstalled clock;
  for (const char* name : {"PXI_V31A", "PXI_V22A"}) {
    const tModel& model = modelNamed(name);
    ASSERT_TRUE(familyHasItsTable(model.library));
    const ViSession source = openSimulated(model.driverSetup);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(source, QXDMM_VAL_AC_VOLTS, 1.0, 6.5), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureTrigger(source, QXDMM_VAL_TRIGGER_SOURCE_SOFTWARE, 0.25), VI_SUCCESS);
    const std::string document = exportText(source);
    EXPECT_EQ(qxdmmPAL_close(source), VI_SUCCESS);

    const ViSession vi = openSimulated(model.driverSetup);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasCompleteDest(vi, 111), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_2_WIRE_RES, 1000.0, 5.5), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_SaveAttributes(vi), VI_SUCCESS);
    ASSERT_EQ(qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 6.5), VI_SUCCESS);
    const struct {
      const char* what;
      ViStatus (*call)(ViSession, const std::string&);
    } operations[] = {
        {"an import", [](ViSession session, const std::string& text) { return importBuffer(session, text); }},
        {"a revert", [](ViSession session, const std::string&) { return qxdmmPAL_RevertAttributes(session); }},
    };
    for (const auto& operation : operations) {
      const std::string run = std::string(name) + ", " + operation.what;
      const tSessionState before = stateOf(vi);
      ViInt32 refused = 1;
      for (;; ++refused) {
        ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, refused), VI_SUCCESS);
        const ViStatus status = operation.call(vi, document);
        if (status >= 0) break;
        const std::string step = run + ", recording " + std::to_string(refused) + " refused";
        EXPECT_EQ(status, kShortage) << step;
        expectSameState(vi, before, step);
        if (::testing::Test::HasFailure()) break;
      }
      ASSERT_EQ(qxivi_testRefuseChangeRecording(vi, 0), VI_SUCCESS);
      EXPECT_GT(refused, 10) << run;
      // The operation that went through changed the session: the revert
      // starts from what the import gave.
      EXPECT_NE(viewDifferences(before.attributes, attributeView(vi)), "") << run;
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  }
}

}  // namespace
