// The V31x initializer and client on the simulated devices: control codes,
// firmware downloads told apart by their payloads, resets and the missing
// proxy or record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientsFixture.h"
#include "codes.h"
#include "qxsld/tV31ADriverClient.h"
#include "qxsld/tV31ADriverInitializer.h"
#include "qxmhwcf/testing.h"

namespace {

using namespace clientstest;
using nQXSLD110::tV31ADriverClient;
using nQXSLD110::tV31ADriverInitializer;
using Strings = std::vector<std::string>;

using V31A = Clients;

// Each device is initialized twice on one status, first through the nQXMRL100 proxy and then
// through the nQXMRL120 one, so its timeline must hold the run 21, program, 23 twice. An error
// left by the first run would show in the code checked after the second.
TEST_F(V31A, TheInitializerSendsTheProgramBetweenTheInitCodesInBothForms) {
  for (const tDevice& device : {kPXIV31A, kPCIV31A, kPXIV31B, kPXIV31C}) {
    qxmrl_test::clearEvents();
    tV31ADriverInitializer initializer;
    tStatus2 status;
    nQXMRL100::tDriverProxy older(device.guid);
    initializer.initialize(older, status);
    nQXMRL120::tDriverProxy proxy(device.guid, device.name);
    initializer.initialize(proxy, status);
    EXPECT_EQ(status.code, 0);
    // The expected payload carries the device's short name, so a program taken from another
    // product's firmware would give a different string here even though the control code is the
    // same.
    const std::string acq = std::string("5000 ") + device.shortName + "/acq_code";
    EXPECT_EQ(timeline(device.guid), (Strings{"21", acq, "23", "21", acq, "23"})) << device.shortName;
  }
}

// Code 21 goes out before the record is needed. The program then cannot be found, and that error
// keeps 23 from being sent, so the timeline stops after one entry.
TEST_F(V31A, AnUnknownProductFailsTheDownloadAndEndsWithoutTheEndCode) {
  tV31ADriverInitializer initializer;
  tStatus2 status;
  nQXMRL120::tDriverProxy proxy(kUnknownProduct.guid, kUnknownProduct.name);
  initializer.initialize(proxy, status);
  EXPECT_EQ(status.code, nQXSLD110::kMissingResource);
  EXPECT_EQ(timeline(kUnknownProduct.guid), Strings{"21"});

  // An error on entry: nothing at all.
  qxmrl_test::clearEvents();
  // Taken after the first half of the test, so the comparison below shows just the sessions that
  // the refused call would open.
  const uint64_t sessions = qxmhwcf_test::sessionsOpened();
  tStatus2 failed = errorStatus();
  nQXMRL100::tDriverProxy older(kPXIV31A.guid);
  initializer.initialize(older, failed);
  EXPECT_TRUE(qxmrl_test::events().empty());
  EXPECT_EQ(qxmhwcf_test::sessionsOpened(), sessions);
}

// The events are cleared once the client exists, which leaves the traffic of the reset alone: 17,
// 18 and 22 from the reset itself, then 21, the program and 23 from the reinitialization.
TEST_F(V31A, DeviceResetSendsTheResetCodesThenReinitializes) {
  tBrokerClient<tV31ADriverClient> client(kPXIV31A);
  ASSERT_NE(client.get(), nullptr);
  qxmrl_test::clearEvents();
  tStatus2 status;
  client->deviceReset(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(timeline(kPXIV31A.guid), (Strings{"17", "18", "22", "21", kAcq, "23"}));
}

// Every step of the reset is made to fail in turn. The status must keep the scripted -7, and the
// timeline must end with the failing call, which proves that later steps are skipped. With 22
// failing, for example, 17, 18 and 22 are sent but 21 is not.
TEST_F(V31A, AnErrorAtEachResetStepLeavesItsPrefix) {
  struct tCase {
    uint32_t failingCode;
    Strings sent;  // the failing call included
  };
  const tCase cases[] = {
      {17, {"17"}},
      {18, {"17", "18"}},
      {22, {"17", "18", "22"}},
      {21, {"17", "18", "22", "21"}},
      {5000, {"17", "18", "22", "21", kAcq}},
      {23, {"17", "18", "22", "21", kAcq, "23"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.failingCode);
    tBrokerClient<tV31ADriverClient> client(kPXIV31A);
    qxmrl_test::clearEvents();
    // Scripted after the client is created, so the failure meets the reset and not the creation.
    qxmrl_test::scriptControl(kPXIV31A.guid, c.failingCode, qxmrl_test::failureReply(-7));
    tStatus2 status;
    client->deviceReset(status);
    EXPECT_EQ(status.code, -7);
    EXPECT_EQ(timeline(kPXIV31A.guid), c.sent);
  }
}

TEST_F(V31A, AMissingProgramFileSendsNeitherTheProgramNorTheEndCode) {
  tBrokerClient<tV31ADriverClient> client(kPXIV31A);
  // Removed once the client exists, so it is the reset that misses the file. By then 17, 18, 22
  // and 21 have been sent.
  removeFirmware("sharcFiles/qxV31A/", "PXIV31A", "acq_code");
  qxmrl_test::clearEvents();
  tStatus2 status;
  client->deviceReset(status);
  EXPECT_EQ(status.code, nQXSLD110::kFirmwareFileInvalid);
  EXPECT_EQ(status.getLine(), 67);
  EXPECT_EQ(timeline(kPXIV31A.guid), (Strings{"17", "18", "22", "21"}));
}

TEST_F(V31A, ProgramsLoadByTypeOrPathAndSoftResetSendsOnlyTheDefaultProgram) {
  tBrokerClient<tV31ADriverClient> client(kPXIV31B);
  const std::string own = dataRoot() + "/custom.cfg";
  // The two bytes come back as the payload of the last download below, which shows that the
  // contents of the container are sent and not its path.
  writeContainer(own, {0xC0, 0xDE});
  qxmrl_test::clearEvents();
  tStatus2 status;
  // This and the loadSharcProgram call without a type both send acq_code, which accounts for the
  // first two entries of the timeline. No reset or init code appears around them.
  client->softReset(status);
  client->loadSharcProgram(status);
  client->loadSharcProgram(nQXSLD110::kFirmwareSharcSelfTest, status);
  client->loadSharcProgram(nQXSLD110::kFirmwareSharcCalibration, status);
  client->loadSharcProgram(own.c_str(), status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(timeline(kPXIV31B.guid), (Strings{"5000 PXIV31B/acq_code", "5000 PXIV31B/acq_code", "5000 PXIV31B/selftest",
                                              "5000 PXIV31B/cal_code", "5000 \xC0\xDE"}));
}

TEST_F(V31A, WithoutProxyOrRecordTheOperationsFailAndSendNothing) {
  struct tCase {
    const char* operation;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*call)(tV31ADriverClient&, tStatus2&);
  };
  const tCase cases[] = {
      {"deviceReset", [](tV31ADriverClient& c, tStatus2& s) { c.deviceReset(s); }},
      {"reinitializeDevice", [](tV31ADriverClient& c, tStatus2& s) { c.reinitializeDevice(s); }},
      {"softReset", [](tV31ADriverClient& c, tStatus2& s) { c.softReset(s); }},
      {"loadSharcProgram",
       [](tV31ADriverClient& c, tStatus2& s) { c.loadSharcProgram(nQXSLD110::kFirmwareSharcCalibration, s); }},
      {"internalSelfTest", [](tV31ADriverClient& c, tStatus2& s) { c.internalSelfTest(s); }},
      {"initializeCalibrationManager", [](tV31ADriverClient& c, tStatus2& s) { c.initializeCalibrationManager(s); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.operation);
    // Never initialized, so it holds no proxy, and each operation must refuse with
    // kMissingResource.
    tV31ADriverClient client;
    tStatus2 status;
    c.call(client, status);
    EXPECT_EQ(status.code, nQXSLD110::kMissingResource);
  }
  // A client of a product without record has a proxy but no record.
  qxmrl_test::setClientClass(kUnknownProduct.productNumber, "nQXSLD110::tV31ADriverClient");
  // The class is assigned to the product first, so that the broker can create a client even though
  // no record exists for it.
  tBrokerClient<tV31ADriverClient> unknown(kUnknownProduct);
  ASSERT_NE(unknown.get(), nullptr);
  qxmrl_test::clearEvents();
  // The events add up over the whole loop: deviceReset contributes 17, 18, 22 and 21,
  // reinitializeDevice the second 21, and the other four operations nothing.
  for (const tCase& c : cases) {
    tStatus2 status;
    c.call(*unknown, status);
    EXPECT_NE(status.code, 0) << c.operation;
  }
  // deviceReset and reinitializeDevice reach the proxy before the record is
  // needed; nothing needing the record is sent.
  EXPECT_EQ(timeline(kUnknownProduct.guid), (Strings{"17", "18", "22", "21", "21"}));
  EXPECT_TRUE(qxmrl_test::downloads(kUnknownProduct.guid).empty());
}

}  // namespace
