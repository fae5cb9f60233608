// A refused import or revert on the real import/export library leaves the
// session as it was: every attribute (its value and whether the user set
// it), the next export and the next read, whichever step refused it (the
// document's model, a value the session does not take, a change the engine
// could not record) and whatever the reset before it and its own writes had
// changed. Its text says why it was refused and nothing of a configuration
// not put back.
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

// A session configured by `configure`, and the document `document` makes
// from a session of `documentModel` (its own export given).
struct tRefusedImportRow {
  const char* what;
  std::vector<const char*> models;
  ViStatus (*configure)(ViSession);
  const char* documentModel;  // null: the session's own model
  std::string (*document)(ViSession source);
  ViStatus code;
  const char* said;  // a part of the refusal's text
};

std::string appended(std::string document, ViSession names, const std::vector<std::pair<ViAttr, std::string>>& values) {
  for (const auto& [id, value] : values) document = withLastElement(document, elementOf(id, attributeName(names, id), value));
  return document;
}

// clang-format off
const tRefusedImportRow kRefusedImportRows[] = {
    {"a range AC current lacks, after a frequency measurement", {"PXI_V31A"},
     [](ViSession vi) {
       ViStatus status = qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_CURRENT, 1.0, 0.01);
       return status < 0 ? status : qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_FREQ, 1000.0, 3.5);
     },
     nullptr,
     [](ViSession source) {
       if (qxdmmPAL_ConfigureMeasurement(source, QXDMM_VAL_AC_CURRENT, 1.0, 5.5) < 0) return std::string();
       return withValue(exportText(source), QXDMM_ATTR_RANGE, "3");
     },
     kValueRefused, "QXDMM_ATTR_RANGE"},
    {"a document of another model, after a multi-point acquisition on a terminal", {"PCI_V22A", "PCIe_V22A", "USB_V22A"},
     [](ViSession vi) {
       ViStatus status = qxdmmPAL_ConfigureMultiPoint(vi, 2, 3, 1, 0.0);
       return status < 0 ? status : qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, "PXI_Trig1");
     },
     "PXI_V31A",
     [](ViSession source) { return exportText(source); },
     kAnotherModel, "another model"},
    {"a destination, then an auto-zero mode no session takes, on a fresh session", {"PXI_V31A", "PXI_V31C", "PXI_V22A"},
     [](ViSession) { return VI_SUCCESS; },
     nullptr,
     [](ViSession source) {
       return appended(exportText(source), source, {{QXDMM_ATTR_MEAS_COMPLETE_DEST, "111"}, {QXDMM_ATTR_AUTO_ZERO, "-3"}});
     },
     kValueRefused, "QXDMM_ATTR_AUTO_ZERO"},
    {"the diode at an absolute resolution, then a negative trigger delay, on a fresh session", {"PXI_V31A", "PXI_V31C", "PXI_V22A"},
     [](ViSession) { return VI_SUCCESS; },
     nullptr,
     [](ViSession source) {
       return appended(exportText(source), source,
                       {{QXDMM_ATTR_FUNCTION, "1002"}, {QXDMM_ATTR_RESOLUTION_ABSOLUTE, "0.0001"},
                        {QXDMM_ATTR_TRIGGER_SOURCE, "3"}, {QXDMM_ATTR_TRIGGER_DELAY, "-7.0"}});
     },
     kValueRefused, "QXDMM_ATTR_TRIGGER_DELAY"},
};
// clang-format on

TEST(ImportUndo, ARefusedImportLeavesEveryAttributeAndMarkAsItWas) {
  qxpalu_test::resetLibrarySearchPath();
  tTestClockInstalled clock;
  for (const tRefusedImportRow& row : kRefusedImportRows) {
    for (const char* name : row.models) {
      const tModel& model = modelNamed(name);
      ASSERT_TRUE(familyHasItsTable(model.library));
      const std::string run = std::string(name) + ": " + row.what;
      const ViSession source = openSimulated(
          row.documentModel != nullptr ? modelNamed(row.documentModel).driverSetup : model.driverSetup);
      const std::string document = row.document(source);
      EXPECT_EQ(qxdmmPAL_close(source), VI_SUCCESS);
      ASSERT_FALSE(document.empty()) << run;

      const ViSession vi = openSimulated(model.driverSetup);
      ASSERT_EQ(row.configure(vi), VI_SUCCESS) << run;
      const tSessionState before = stateOf(vi);
      EXPECT_EQ(importBuffer(vi, document), row.code) << run;
      ViStatus code = 0;
      const std::string text = sessionError(vi, code);
      EXPECT_NE(text.find(row.said), std::string::npos) << run << ": " << text;
      EXPECT_EQ(text.find("defaults"), std::string::npos) << run << ": " << text;
      EXPECT_EQ(text.find("put back"), std::string::npos) << run << ": " << text;
      expectSameState(vi, before, run);
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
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
