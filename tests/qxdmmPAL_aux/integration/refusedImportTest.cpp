// A refused import or revert changes nothing, on every model: documents of
// another model and of another board kind, damaged documents, values the
// session does not take at the first, a middle and the last element, a
// write refused from inside the engine while the import or the revert
// writes, a missing file and a revert with nothing saved. The session
// starts from settings of every kind, in the measuring mode and, on models
// with waveforms, in the waveform mode; after each refusal every attribute
// reads as before with its mark and stored range table, the next export
// gives the same document and the next read what it gave before.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../../qxdmmPAL/front/writeRefusal.h"
#include "integrationSession.h"
#include "qxdmmPAL.h"

namespace {

using namespace integration;

constexpr ViStatus kFileNotFound = static_cast<ViStatus>(0xBFFA0003u);
// Configuration data missing, damaged, not valid JSON, or never saved.
constexpr ViStatus kNoConfigurationData = static_cast<ViStatus>(0xBFFA87B6u);

bool measuresWaveforms(const tModel& model) { return std::strcmp(model.library, QX_V31X_LIBRARY_PATH) == 0; }

// A fresh session's document after `configure`.
std::string documentOf(const tModel& model, const std::function<ViStatus(ViSession)>& configure) {
  const ViSession vi = openSimulated(model.driverSetup);
  EXPECT_GE(configure(vi), 0) << model.name;
  std::string document = exportText(vi);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
  return document;
}

// A configuration of the session's own model other than configureEveryKind's.
ViStatus configureOtherwise(ViSession vi) {
  ViStatus status = qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_2_WIRE_RES, 1000.0, 4.5);
  if (status >= 0) status = qxdmmPAL_ConfigureTrigger(vi, QXDMM_VAL_TRIGGER_SOURCE_IMMEDIATE, 0.5);
  if (status >= 0) status = qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_TEMP_TC_TYPE, 4);
  return status;
}

// The documents a row imports, made once for a model.
struct tDocuments {
  // Of the session's model, configured otherwise.
  std::string sameModel;
  std::string otherModel;
  // Of another board kind of the model; empty where it has none.
  std::string otherBoardKind;
};

tDocuments documentsFor(const tModel& model) {
  const auto dcVolts = [](ViSession vi) { return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5); };
  tDocuments documents;
  documents.sameModel = documentOf(model, configureOtherwise);
  const tModel& other = modelNamed(measuresWaveforms(model) ? "PXI_V22A" : "PXI_V31A");
  documents.otherModel = documentOf(other, dcVolts);
  if (const tModel* board = otherBoardKind(model)) documents.otherBoardKind = documentOf(*board, dcVolts);
  return documents;
}

// An element the session takes under no configuration.
const std::string kRefusedElement = elementOf(QXDMM_ATTR_AUTO_ZERO, "QXDMM_ATTR_AUTO_ZERO", "-3");

struct tRefusedImport {
  const char* what;
  ViStatus code;
  std::function<ViStatus(ViSession, const tDocuments&)> call;
};

// clang-format off
const std::vector<tRefusedImport>& refusedImports() {
  static const std::vector<tRefusedImport> rows = {
      {"an import of another model's document", kAnotherModel,
       [](ViSession vi, const tDocuments& d) { return importBuffer(vi, d.otherModel); }},
      {"an import of another board kind's document", kAnotherModel,
       [](ViSession vi, const tDocuments& d) { return importBuffer(vi, d.otherBoardKind); }},
      {"an import of a document cut short", kNoConfigurationData,
       [](ViSession vi, const tDocuments& d) { return importBuffer(vi, d.sameModel.substr(0, d.sameModel.size() / 2)); }},
      {"an import of a range given as a text", kNoConfigurationData,
       [](ViSession vi, const tDocuments& d) { return importBuffer(vi, withValue(d.sameModel, QXDMM_ATTR_RANGE, "\"1000\"")); }},
      {"an import whose first element the session does not take", kValueRefused,
       [](ViSession vi, const tDocuments& d) { return importBuffer(vi, withFirstElement(d.sameModel, kRefusedElement)); }},
      {"an import whose middle element the session does not take", kValueRefused,
       [](ViSession vi, const tDocuments& d) { return importBuffer(vi, withMiddleElement(d.sameModel, kRefusedElement)); }},
      {"an import whose last element the session does not take", kValueRefused,
       [](ViSession vi, const tDocuments& d) { return importBuffer(vi, withLastElement(d.sameModel, kRefusedElement)); }},
      {"an import of a missing file", kFileNotFound,
       [](ViSession vi, const tDocuments&) { return qxdmmPAL_ImportAttributeConfigurationFile(vi, "/nonexistent/config.json"); }},
      {"a revert with nothing saved", kNoConfigurationData,
       [](ViSession vi, const tDocuments&) { return qxdmmPAL_RevertAttributes(vi); }},
  };
  return rows;
}
// clang-format on

// What a session reads: every attribute with its mark and stored range
// table, its document, and its next read.
struct tSessionReading {
  fronttest::tSnapshot attributes;
  std::string document;
  std::string read;
};

tSessionReading readingOf(ViSession vi) {
  tSessionReading reading;
  reading.read = readReportInItsMode(vi);
  reading.document = withoutTimeStamp(exportText(vi));
  reading.attributes = fronttest::snapshotWithTables(vi);
  return reading;
}

// The session read before the call, so the read after it tells something.
void expectItReads(const tSessionReading& before, const std::string& run) {
  EXPECT_EQ(before.read.rfind("read 0x00000000", 0), 0u) << run << ": " << before.read;
}

void expectReadsAsBefore(ViSession vi, const tSessionReading& before, const std::string& run) {
  EXPECT_EQ(fronttest::snapshotDifferences(vi, before.attributes, fronttest::snapshotWithTables(vi)), "") << run;
  EXPECT_EQ(withoutTimeStamp(exportText(vi)), before.document) << run;
  EXPECT_EQ(readReportInItsMode(vi), before.read) << run;
}

class RefusedImportOrRevert : public ::testing::TestWithParam<tModel> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(familyHasItsTable(GetParam().library));
    qxpalu_test::resetLibrarySearchPath();
  }

  // A session with settings of every kind in the mode.
  ViSession configured(bool waveform, const std::string& run) {
    const ViSession vi = openSimulated(GetParam().driverSetup);
    EXPECT_NE(vi, 0u) << run;
    EXPECT_GE(configureEveryKind(vi, GetParam(), waveform), 0) << run;
    return vi;
  }

  // The writes `operation` makes on a session configured so, counted on a
  // session of its own.
  int writesOf(bool waveform, const std::function<ViStatus(ViSession)>& prepare,
               const std::function<ViStatus(ViSession)>& operation) {
    const ViSession vi = configured(waveform, "counting");
    EXPECT_GE(prepare(vi), 0);
    int writes = 0;
    {
      fronttest::tWriteRefusal numbered(vi);
      numbered.refuse(0);
      EXPECT_EQ(operation(vi), VI_SUCCESS) << GetParam().name;
      writes = numbered.writes();
    }
    EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    return writes;
  }

  // `operation` with its first, a middle and its last write refused from
  // inside the engine, each on a session configured so and prepared.
  void refuseWritesOf(bool waveform, const char* what, const std::function<ViStatus(ViSession)>& prepare,
                      const std::function<ViStatus(ViSession)>& operation) {
    const int writes = writesOf(waveform, prepare, operation);
    EXPECT_GT(writes, 2) << what;
    for (int number : {1, (writes + 1) / 2, writes}) {
      const std::string run = std::string(GetParam().name) + (waveform ? " waveform mode: " : ": ") + what +
                              ", write " + std::to_string(number) + " of " + std::to_string(writes) + " refused";
      const ViSession vi = configured(waveform, run);
      EXPECT_GE(prepare(vi), 0) << run;
      const tSessionReading before = readingOf(vi);
      expectItReads(before, run);
      ViStatus status = 0;
      {
        fronttest::tWriteRefusal numbered(vi);
        numbered.refuse(number);
        status = operation(vi);
        EXPECT_TRUE(numbered.refused()) << run;
      }
      ViStatus code = 0;
      EXPECT_EQ(status, fronttest::kWriteRefused) << run << ": " << sessionError(vi, code);
      expectReadsAsBefore(vi, before, run);
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
};

TEST_P(RefusedImportOrRevert, LeavesEveryAttributeTheDocumentAndTheRead) {
  const tModel& model = GetParam();
  tTestClockInstalled clock;
  const tDocuments documents = documentsFor(model);
  for (const bool waveform : {false, true}) {
    if (waveform && !measuresWaveforms(model)) continue;
    for (const tRefusedImport& row : refusedImports()) {
      const std::string run = std::string(model.name) + (waveform ? " waveform mode: " : ": ") + row.what;
      if (std::strstr(row.what, "board kind") != nullptr && documents.otherBoardKind.empty()) continue;
      const ViSession vi = configured(waveform, run);
      const tSessionReading before = readingOf(vi);
      expectItReads(before, run);
      ViStatus code = 0;
      EXPECT_EQ(row.call(vi, documents), row.code) << run << ": " << sessionError(vi, code);
      expectReadsAsBefore(vi, before, run);
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
    const auto nothing = [](ViSession) { return VI_SUCCESS; };
    refuseWritesOf(waveform, "an import of the model's document", nothing,
                   [&](ViSession vi) { return importBuffer(vi, documents.sameModel); });
    // Saved, then configured otherwise: the revert has the saved settings to
    // write back.
    const auto savedThenChanged = [](ViSession vi) {
      const ViStatus status = qxdmmPAL_SaveAttributes(vi);
      return status < 0 ? status : configureOtherwise(vi);
    };
    refuseWritesOf(waveform, "a revert", savedThenChanged, [](ViSession vi) { return qxdmmPAL_RevertAttributes(vi); });
  }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, RefusedImportOrRevert, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<tModel>& info) { return std::string(info.param.name); });

// Refused imports seen to leave a session otherwise, each with the code,
// the attribute the text names, an attribute that must not come out marked
// as the user's, and words the text must not say.
struct tSeenImport {
  const char* what;
  std::vector<const char*> models;
  ViStatus (*configure)(ViSession vi, const tModel& model);
  std::string (*document)(const tModel& model);
  ViStatus code;
  const char* refusedAt = nullptr;
  ViAttr notMarked = 0;
  const char* notSaid = nullptr;
};

ViStatus configureNothing(ViSession, const tModel&) { return VI_SUCCESS; }

// A fresh session's document with `elements` appended.
std::string freshDocumentWith(const tModel& model, const std::vector<std::string>& elements) {
  std::string document = documentOf(model, [](ViSession) { return VI_SUCCESS; });
  for (const std::string& element : elements) document = withLastElement(document, element);
  return document;
}

// clang-format off
const tSeenImport kSeenImports[] = {
    {.what = "a document whose range AC current lacks, after frequency with an absolute resolution left from DC current",
     .models = {"PCI_V31A", "PXI_V31A"},
     .configure = [](ViSession vi, const tModel&) {
       const ViStatus status = qxdmmPAL_ConfigureMeasurementAbsolute(vi, QXDMM_VAL_DC_CURRENT, 1.0, 0.01);
       return status < 0 ? status : qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_FREQ, 1000.0, 3.5);
     },
     .document = [](const tModel& model) {
       const std::string document = documentOf(model, [](ViSession vi) {
         return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_AC_CURRENT, 1.0, 5.5);
       });
       return withValue(document, QXDMM_ATTR_RANGE, "3");
     },
     .code = kValueRefused, .refusedAt = "QXDMM_ATTR_RANGE", .notSaid = "reset to its defaults"},
    {.what = "another model's document after a multi-point acquisition on a sample trigger line",
     .models = {"PCI_V22A", "PCIe_V22A", "USB_V22A", "PXI_V22A"},
     .configure = [](ViSession vi, const tModel& model) {
       const ViStatus status = qxdmmPAL_ConfigureMultiPoint(vi, 2, 3, QXDMM_VAL_TRIGGER_SOURCE_IMMEDIATE, 0.0);
       return status < 0 ? status : qxdmmPAL_ConfigureDigitalEdgeSampleTrigger(vi, triggerLine(model, 1).c_str());
     },
     .document = [](const tModel&) {
       return documentOf(modelNamed("PXI_V31A"), [](ViSession vi) {
         return qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, 10.0, 5.5);
       });
     },
     .code = kAnotherModel},
    {.what = "a measurement-complete destination, then an auto-zero mode no model has",
     .models = {"PXI_V31A", "PXI_V31C", "PXI_V22A"},
     .configure = configureNothing,
     .document = [](const tModel& model) {
       return freshDocumentWith(model, {elementOf(QXDMM_ATTR_MEAS_COMPLETE_DEST, "QXDMM_ATTR_MEAS_COMPLETE_DEST", "111"),
                                        elementOf(QXDMM_ATTR_AUTO_ZERO, "QXDMM_ATTR_AUTO_ZERO", "-3")});
     },
     .code = kValueRefused, .refusedAt = "QXDMM_ATTR_AUTO_ZERO", .notMarked = QXDMM_ATTR_MEAS_COMPLETE_DEST},
    {.what = "the diode with an absolute resolution and a software trigger, then a negative trigger delay",
     .models = {"PXI_V31A", "PXI_V31C", "PXI_V22A"},
     .configure = configureNothing,
     .document = [](const tModel& model) {
       return freshDocumentWith(model, {elementOf(QXDMM_ATTR_FUNCTION, "QXDMM_ATTR_FUNCTION", "1002"),
                                        elementOf(QXDMM_ATTR_RESOLUTION_ABSOLUTE, "QXDMM_ATTR_RESOLUTION_ABSOLUTE", "0.0001"),
                                        elementOf(QXDMM_ATTR_TRIGGER_SOURCE, "QXDMM_ATTR_TRIGGER_SOURCE", "3"),
                                        elementOf(QXDMM_ATTR_TRIGGER_DELAY, "QXDMM_ATTR_TRIGGER_DELAY", "-7")});
     },
     .code = kValueRefused, .refusedAt = "QXDMM_ATTR_TRIGGER_DELAY", .notMarked = QXDMM_ATTR_RESOLUTION_ABSOLUTE},
};
// clang-format on

TEST(RefusedImportSeen, LeavesTheSessionAsItWas) {
  ASSERT_TRUE(familyHasItsTable(QX_V31X_LIBRARY_PATH));
  qxpalu_test::resetLibrarySearchPath();
  tTestClockInstalled clock;
  for (const tSeenImport& row : kSeenImports) {
    for (const char* name : row.models) {
      const tModel& model = modelNamed(name);
      const std::string run = std::string(name) + ": " + row.what;
      const std::string document = row.document(model);
      const ViSession vi = openSimulated(model.driverSetup);
      ASSERT_NE(vi, 0u) << run;
      ASSERT_GE(row.configure(vi, model), 0) << run;
      const tSessionReading before = readingOf(vi);
      EXPECT_EQ(importBuffer(vi, document), row.code) << run;
      ViStatus code = 0;
      const std::string text = sessionError(vi, code);
      if (row.refusedAt != nullptr) {
        EXPECT_NE(text.find(std::string("Attribute Name: ") + row.refusedAt), std::string::npos) << run << ": " << text;
      }
      if (row.notSaid != nullptr) {
        EXPECT_EQ(text.find(row.notSaid), std::string::npos) << run << ": " << text;
      }
      if (row.notMarked != 0) {
        EXPECT_EQ(qxdmmPAL_AttributeWasSetByUser(vi, "", row.notMarked), VI_FALSE) << run;
      }
      expectReadsAsBefore(vi, before, run);
      EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
    }
  }
}

}  // namespace
