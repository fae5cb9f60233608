// Terminal names and trigger values.

#include <gtest/gtest.h>

#include <string>

#include "allocationSweep.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "driverCommon/terminalUtils.h"
#include "qxdmmcaps/lookups.h"
#include "qxivi/engine.h"
#include "qxrt/codes.h"

namespace terminaltest {

using nQXDMM220::caselessEquals;
using nQXDMM220::stripTerminalPath;
using nQXDMM220::terminalNameFromValue;
using nQXDMM220::terminalValueFromName;

// Covers the translation between terminal names and trigger values in both directions, with the
// path stripping and caseless comparison that go with it. A name is turned into a value from the
// text alone. The way back also needs a session whose QXDMM_ATTR_CAPS_PTR points to a capability
// record, because the record's bus kind selects the table and the attribute asked for can change
// the name. The fixture provides that session and the tests swap records in it. A failed lookup
// answers "ERROR" and a status code, while a value without a name gives an empty text and no
// error.
struct NameCase {
  const char* text;
  ViInt32 value;
};

// Apart from case and path the match is exact: a trailing blank gives -1, and so does "Dev1/",
// where nothing follows the slash. Several names can share a value, as "external" and
// "EXTERNALVMC" both give 2.
TEST(TerminalValueFromName, FindsTheFirstRowCaselesslyAfterThePath) {
  const NameCase cases[] = {
      {"PXI_Trig3", 114},      {"Dev1/pxi_trig3", 114}, {"Star", -1},          {"PXI_Star", 131},
      {"/Dev1/PXI_STAR", 131}, {"", -1},                {"None", -1},          {"none", -1},
      {"Interval", 10},        {"external", 2},         {"EXTERNALVMC", 2},    {"Aux_Trig1", 1001},
      {"SYNQ0", 111},          {"ttl7", 118},           {"LBR_Trig0", 1003},   {"lbr_trig1", 1004},
      {"--LAST--", -1},  {"Dev1/", -1},           {"PXI_Trig8", -1},     {"PXI_Trig3 ", -1},
      {"a/b/SYNQ5", 116},      {nullptr, -1},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(terminalValueFromName(c.text), c.value) << (c.text != nullptr ? c.text : "(null)");
  }
}

// Text without a slash comes back whole, a trailing slash leaves an empty text, and null is
// answered with "" rather than null.
TEST(StripTerminalPath, KeepsWhatFollowsTheLastSlash) {
  EXPECT_STREQ(stripTerminalPath("Dev1/PXI_Trig0"), "PXI_Trig0");
  EXPECT_STREQ(stripTerminalPath("a/b/c"), "c");
  EXPECT_STREQ(stripTerminalPath("a/"), "");
  EXPECT_STREQ(stripTerminalPath("plain"), "plain");
  EXPECT_STREQ(stripTerminalPath(nullptr), "");
}

// The result works like that of strcmp: 0 means equal. A mere prefix such as "External" is not
// equal to the longer name.
TEST(CaselessEquals, ComparesUnderUnicodeCaseFolding) {
  EXPECT_EQ(caselessEquals("ExternalVMC", "externalvmc"), 0);
  // The literal is split after \x9F because a hex escape takes in every hex digit that follows,
  // and the e would become part of it.
  EXPECT_EQ(caselessEquals("Stra\xC3\x9F" "e", "STRASSE"), 0);  // full folding: sharp s is "ss"
  EXPECT_NE(caselessEquals("External", "ExternalVMC"), 0);
  EXPECT_NE(caselessEquals("a", "b"), 0);
  EXPECT_EQ(caselessEquals(nullptr, ""), 0);
}

// The record pointer starts as null, so a test has to call useRecord before a value can be turned
// into a name.
class TerminalNameFromValue : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "Simulate=1", &vi), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViAddr(vi, QXDMM_ATTR_CAPS_PTR, "QXDMM_ATTR_CAPS_PTR", nullptr, 0x8058, nullptr,
                                     nullptr),
              VI_SUCCESS);
  }
  void TearDown() override { EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS); }

  // ViAddr is a non-const pointer, hence the cast. Only the address is handed over, so a record
  // must outlive its use through the session; the test with a local record sets null before that
  // record goes out of scope.
  void useRecord(const nQXDMMCAPS000::tDMMCaps* caps) {
    ASSERT_EQ(Ivi_SetAttributeViAddr(vi, "", QXDMM_ATTR_CAPS_PTR, 0, const_cast<nQXDMMCAPS000::tDMMCaps*>(caps)),
              VI_SUCCESS);
  }
  // Starts from an empty string on each call, so the text of an earlier case cannot pass for an
  // answer.
  std::string nameOf(ViInt32 value, ViAttr attribute, nQXMDBG100::tStatus2& status) {
    qxstd::string name;
    terminalNameFromValue(name, vi, value, attribute, status);
    return name.c_str();
  }

  ViSession vi = 0;
};

// Value 113 is "PXI_Trig2" for product 0x2DD0 but "SYNQ2" for 0x2DC0. The attribute counts too: 2
// is "External" for QXDMM_ATTR_TRIGGER_SOURCE and "ExternalVMC" for QXDMM_ATTR_MEAS_COMPLETE_DEST.
// The last three rows have no name and must still leave the status at 0.
TEST_F(TerminalNameFromValue, UsesTheTableOfTheBusKind) {
  struct Case {
    int32_t product;
    ViInt32 value;
    ViAttr attribute;
    const char* name;
  };
  const Case cases[] = {
      {0x2DD0, 113, QXDMM_ATTR_TRIGGER_SOURCE, "PXI_Trig2"},
      {0x2DC0, 113, QXDMM_ATTR_TRIGGER_SOURCE, "SYNQ2"},
      {0x70D6, 118, QXDMM_ATTR_SAMPLE_TRIGGER, "PXI_Trig7"},
      {0x2DC0, 111, QXDMM_ATTR_MEAS_COMPLETE_DEST, "SYNQ0"},
      {0x2DD0, 2, QXDMM_ATTR_MEAS_COMPLETE_DEST, "ExternalVMC"},
      {0x2DC0, 2, QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, "ExternalVMC"},
      {0x2DD0, 2, QXDMM_ATTR_TRIGGER_SOURCE, "External"},
      {0x2DD0, 10, QXDMM_ATTR_SAMPLE_TRIGGER, "Interval"},
      {0x710A, 131, QXDMM_ATTR_TRIGGER_SOURCE, "PXI_Star"},
      {0x2DC0, 1001, QXDMM_ATTR_TRIGGER_SOURCE, "Aux_Trig1"},
      {0x2DD0, 1003, QXDMM_ATTR_MEAS_COMPLETE_DEST, "LBR_Trig0"},
      {0x2DD0, -1, QXDMM_ATTR_MEAS_COMPLETE_DEST, ""},
      {0x2DD0, 12345, QXDMM_ATTR_TRIGGER_SOURCE, ""},
      {0x2DD0, -99, QXDMM_ATTR_TRIGGER_SOURCE, ""},
  };
  for (const Case& c : cases) {
    useRecord(nQXDMMCAPS000::findDMMCaps(c.product));
    nQXMDBG100::tStatus2 status;
    EXPECT_EQ(nameOf(c.value, c.attribute, status), c.name) << c.product << " " << c.value;
    EXPECT_EQ(status.code, 0);
  }
}

TEST_F(TerminalNameFromValue, AnswersErrorAfterAFailure) {
  nQXMDBG100::tStatus2 status;
  // The record set below would give "PXI_Trig2" for 113, so "ERROR" can only come from this code,
  // which must also survive the call.
  status.setCode(-1, "test", "test", 1);
  useRecord(nQXDMMCAPS000::findDMMCaps(0x2DD0));
  EXPECT_EQ(nameOf(113, QXDMM_ATTR_TRIGGER_SOURCE, status), "ERROR");
  EXPECT_EQ(status.code, -1);

  // A bus kind no table serves.
  nQXDMMCAPS000::tDMMCaps caps = *nQXDMMCAPS000::findDMMCaps(0x2DD0);
  // Copying the record alone would still share the deviceInfo it points to. This second copy keeps
  // the change of busKind out of the record that findDMMCaps returned.
  nQXDMMCAPS000::tDMMCapsDeviceInfo info = *caps.deviceInfo;
  info.busKind = 4;
  caps.deviceInfo = &info;
  useRecord(&caps);
  status.clear();
  EXPECT_EQ(nameOf(113, QXDMM_ATTR_TRIGGER_SOURCE, status), "ERROR");
  EXPECT_EQ(status.code, nQXDMM220::kInternalDriverError);

  // No record.
  useRecord(nullptr);
  // The code of the case before has to go, or "ERROR" would be answered because of it and not
  // because of the null record.
  status.clear();
  EXPECT_EQ(nameOf(113, QXDMM_ATTR_TRIGGER_SOURCE, status), "ERROR");
  EXPECT_EQ(status.code, nQXDMM220::kMissingObject);
}

// A name that cannot be stored is -50352 on the status; the string keeps
// what it held.
TEST_F(TerminalNameFromValue, ARefusedStringAllocationIsRecorded) {
  useRecord(nQXDMMCAPS000::findDMMCaps(0x2DD0));
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) -> int32_t {
        // Status and string are new in each run, so a refused run must leave the name empty, as it
        // was before the call.
        nQXMDBG100::tStatus2 status;
        qxstd::string name;
        fail.arm();
        terminalNameFromValue(name, vi, 1003, QXDMM_ATTR_MEAS_COMPLETE_DEST, status);
        fail.disarm();
        EXPECT_STREQ(name.c_str(), status.code == 0 ? "LBR_Trig0" : "");
        return status.code;
      },
      {qxrt::kStatus2MemoryFull});
  // At least one run has to have failed; a sweep in which nothing was refused would prove nothing.
  EXPECT_GE(result.failedRuns, 1u);
}

// The wrapper's string read only flags a text it cannot store; its status
// stays the engine's answer and the old text stays.
TEST_F(TerminalNameFromValue, TheWrappersStringReadFlagsARefusedAllocation) {
  ASSERT_EQ(Ivi_AddAttributeViString(vi, QXDMM_ATTR_SERIAL_NUMBER, "QXDMM_ATTR_SERIAL_NUMBER", "a serial text", 0,
                                     nullptr, nullptr),
            VI_SUCCESS);
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) -> int32_t {
        nQXMDBG100::tStatus2 status;
        qxstd::string text;
        fail.arm();
        nQXDMM220::tIVIStatusWrapper::getAttributeViString(vi, "", QXDMM_ATTR_SERIAL_NUMBER, 0, text, status);
        fail.disarm();
        EXPECT_EQ(status.code, 0);
        EXPECT_STREQ(text.c_str(), text.failed() ? "" : "a serial text");
        // The status stays 0 even when the text could not be stored, so the flag on the string is
        // turned into a code here for the sweep to see the failure.
        return text.failed() ? qxrt::kStatus2MemoryFull : 0;
      },
      {qxrt::kStatus2MemoryFull});
  EXPECT_GE(result.failedRuns, 1u);
}

// Works without the fixture because the session must lack QXDMM_ATTR_CAPS_PTR altogether. The read
// itself then fails with IVI_ERROR_INVALID_ATTRIBUTE, whereas an attribute that is there but holds
// null gives kMissingObject.
TEST(TerminalNameFromValueWithoutRecord, RecordsTheFailedRead) {
  ViSession vi = 0;
  ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "", &vi), VI_SUCCESS);
  nQXMDBG100::tStatus2 status;
  qxstd::string name;
  terminalNameFromValue(name, vi, 113, QXDMM_ATTR_TRIGGER_SOURCE, status);
  EXPECT_STREQ(name.c_str(), "ERROR");
  EXPECT_EQ(status.code, IVI_ERROR_INVALID_ATTRIBUTE);
  EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS);
}

}  // namespace terminaltest
