// The device's self test, its versions and the firmware programs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "dataRoot.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "engineFixture.h"
#include "qxdmmcaps/lookups.h"
#include "qxdmmcaps/positions.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"
#include "qxsld/tFirmwareProgramHelper.h"

namespace geltest {
namespace {

constexpr const char* kSelfTestFolder = "sharcFiles/qxV31A/";

// Runs the engine with all firmware files installed and on a test clock. The base class does the
// rest, so both overrides must call it.
class EngineFirmware : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    qxtest::installAllFirmware();
    qxpalu_test::installTestClock(qxpalu_test::tTestClock());
  }
  void TearDown() override {
    // The engine is destroyed in here, while the test clock is still installed.
    EngineTest::TearDown();
    qxpalu_test::removeTestClock();
  }
  // The programs sent to the device since the last clearEvents.
  std::vector<std::string> downloads() const {
    std::vector<std::string> result;
    // The payload bytes are taken as text. The installed programs carry their own names as
    // content, such as "PXIV31A/cal_code", so a comparison tells which one was sent and in what
    // order.
    for (const qxmrl_test::tDownload& d : qxmrl_test::downloads(session->device())) {
      result.emplace_back(d.payload.begin(), d.payload.end());
    }
    return result;
  }
};

TEST_F(EngineFirmware, AMissingSelfTestProgramIsReportedByItsUsageTypeAndText) {
  create(qxtest::kPXIV31A, false);
  // Removed only after create, so that the device is created with the full set of files and just
  // the self test meets the gap.
  qxtest::removeFirmware(kSelfTestFolder, "PXIV31A", "selftest");
  // Verbose off: the buffer is not touched.
  char message[256];
  std::memset(message, 'x', sizeof message);
  tStatus2 quiet;
  // Starting from -1 shows that selfTest itself writes the 222, even though it ends with an error.
  int16_t result = -1;
  engine->selfTest(result, message, quiet);
  EXPECT_NE(quiet.code, 0);
  EXPECT_EQ(result, 222);
  EXPECT_EQ(message[0], 'x');
  EXPECT_EQ(message[255], 'x');
  // Verbose on: the text of its message, terminated.
  session->setBoolean(QX_DMM_ATTR_SELFTEST_VERBOSE, true);
  tStatus2 verbose;
  engine->selfTest(result, message, verbose);
  EXPECT_EQ(result, 222);
  // The verbose setting changes the text only; the code is the same as in the quiet run.
  EXPECT_EQ(verbose.code, quiet.code);
  EXPECT_STREQ(message, "The self-test failed: the self-test program could not be loaded into the device.");
}

TEST_F(EngineFirmware, AMessageIsCutAt255CharactersAndTerminated) {
  // The fixture's tree goes first, so that the test's own one with a text of 300 characters takes
  // its place before the engine is created.
  share.reset();
  qxtest::tShareTree own;
  own.writeFile("mwerrors/qxDMM/English/qxDMM_messages.txt", {{"3028", std::string(300, 'm')}});
  create(qxtest::kPXIV31A, false);
  qxtest::removeFirmware(kSelfTestFolder, "PXIV31A", "selftest");
  session->setBoolean(QX_DMM_ATTR_SELFTEST_VERBOSE, true);
  char message[300];
  std::memset(message, 'x', sizeof message);
  int16_t result = 0;
  tStatus2 status;
  engine->selfTest(result, message, status);
  // The text fills bytes 0 to 254 and the terminator is byte 255, so a caller's buffer needs 256
  // bytes; byte 256 must stay as it was.
  EXPECT_EQ(std::strlen(message), 255u);
  EXPECT_EQ(message[256], 'x');
}

TEST_F(EngineFirmware, VersionsComeFromTheEEPROMAndTheTwoFPGAs) {
  for (bool external : {false, true}) {
    SCOPED_TRACE(external ? "external calibration" : "plain");
    create(qxtest::kPXIV31A, false);
    // Control 1 answers two bytes and control 2 four; they come back as the first and the second
    // version. 0x89ABCDEF has its top bit set, so it is negative as an int32_t.
    qxmrl_test::scriptControl(session->device(), 1, {0, qxmrl_test::tReplyBytes().u16(0x1234).bytes(), 1});
    qxmrl_test::scriptControl(session->device(), 2, {0, qxmrl_test::tReplyBytes().u32(0x89ABCDEF).bytes(), 1});
    session->setBoolean(QXDMM_ATTR_EXTCAL_VALID, external);
    tStatus2 status;
    // An external calibration holds the reservation it reads through.
    if (external) engine->reserveEEPROM(status);
    qxmrl_test::clearEvents();
    int32_t eeprom = 0;
    int32_t first = 0;
    int32_t second = 0;
    engine->getVersions(eeprom, first, second, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(eeprom, 107);
    EXPECT_EQ(first, 0x1234);
    EXPECT_EQ(second, static_cast<int32_t>(0x89ABCDEF));
    // Reading the versions puts the self-test program into the device, so the program that was in
    // use has to follow it: cal_code under an external calibration, acq_code otherwise.
    const std::string after = external ? "PXIV31A/cal_code" : "PXIV31A/acq_code";
    EXPECT_EQ(downloads(), (std::vector<std::string>{"PXIV31A/selftest", after}));
    size_t brackets = 0;
    // Adds 1 for each runtime created. In the plain case getVersions makes one for its own EEPROM
    // access; under a reservation that is already held it makes none.
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) brackets += e.kind == qxmrl_test::tEventKind::runtimeCreate;
    EXPECT_EQ(brackets, external ? 0u : 1u);
    if (external) engine->releaseEEPROM(status);
  }
}

TEST_F(EngineFirmware, AVersionNoInt32HoldsReadsAsZero) {
  create(qxtest::kPXIV31A, true);
  const nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(qxtest::kPXIV31A);
  // An int32_t ends near 2.147e9, so 3.0e9 is out of range on either side, and NaN and infinity
  // have no integer value at all.
  for (float stored : {std::nanf(""), INFINITY, 3.0e9f, -3.0e9f}) {
    tStatus2 status;
    engine->reserveEEPROM(status);
    // The address is worked out from the area and the field in the model's own layout table, so
    // the value lands where getVersions looks for the version.
    auto address = static_cast<uint16_t>(engine->calculateEEPROMAddr(
        caps->eepromLayout[nQXDMMCAPS000::layoutPosition::kSelfCalArea],
        caps->eepromLayout[nQXDMMCAPS000::layoutPosition::kLayoutVersionField], 0, 0, 0, status));
    engine->writeEEPROMF32(address, stored, status);
    engine->releaseEEPROM(status);
    // Starting from -1 proves that the 0 is written and not left over. The status stays 0, so such
    // a version is not an error.
    int32_t eeprom = -1;
    int32_t first = 0;
    int32_t second = 0;
    engine->getVersions(eeprom, first, second, status);
    EXPECT_EQ(status.code, 0) << stored;
    EXPECT_EQ(eeprom, 0) << stored;
  }
}

TEST_F(EngineFirmware, OnlyAV31xClientLoadsPrograms) {
  create(qxtest::kPXIV31A, false);
  qxmrl_test::clearEvents();
  tStatus2 status;
  // There are two ways to load: by firmware kind, where the engine finds the model's file, and by
  // the path of a container file.
  engine->loadSharcProgram(nQXSLD110::kFirmwareSharcCalibration, status);
  const std::string own = qxtest::dataRoot() + "/own.cfg";
  qxtest::writeContainer(own, {0xC0, 0xDE});
  engine->loadSharcProgram(own.c_str(), status);
  EXPECT_EQ(status.code, 0);
  ASSERT_EQ(downloads().size(), 2u);
  EXPECT_EQ(downloads()[0], "PXIV31A/cal_code");
  // Only the two payload bytes that were put into the container reach the device.
  EXPECT_EQ(downloads()[1], std::string("\xC0\xDE"));

  // A V22A device has no such programs.
  session.reset();
  engine.reset();
  session = std::make_unique<qxtest::tEngineSession>(qxtest::kPXIV22A, true);
  engine = std::make_unique<tInspectableEngine>(session->vi(), status);
  // A fresh status for each call, so that the code checked comes from that call alone.
  tStatus2 v22a;
  engine->loadSharcProgram(nQXSLD110::kFirmwareSharcSelfTest, v22a);
  EXPECT_EQ(v22a.code, nQXDMM220::kNoConnection);
  int32_t eeprom = 0;
  int32_t first = 0;
  int32_t second = 0;
  tStatus2 versions;
  engine->getVersions(eeprom, first, second, versions);
  EXPECT_NE(versions.code, 0);
}

}  // namespace
}  // namespace geltest
