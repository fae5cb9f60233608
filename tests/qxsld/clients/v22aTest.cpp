// The V22A initializer, finalizer, front-end configuration and client on the
// simulated devices, with the pauses on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "allocationSweep.h"
#include "clientsFixture.h"
#include "codes.h"
#include "qxsld/tV22ADriverClient.h"
#include "qxsld/tV22ADriverFinalizer.h"
#include "qxsld/tV22ADriverInitializer.h"
#include "qxsld/tV22AFrontEndConfig.h"
#include "qxdmmcaps/lookups.h"

namespace {

using namespace clientstest;
using nQXSLD110::tV22ADriverClient;
using nQXSLD110::tV22ADriverFinalizer;
using nQXSLD110::tV22ADriverInitializer;
using Strings = std::vector<std::string>;

using V22A = Clients;

// Compares the exact order of controls, scan-list operations and pauses that the V22A classes
// produce on simulated devices with fixed sequences. The initializer plays the front end with a
// pause; the finalizer and the client's soft reset play it without one, and the words they play
// are recomputed from the capability record. Failure cases then check where each sequence stops,
// which source line the status carries and that runtimes and change lists are released. The
// recording is shared by the simulated devices, so the helpers filter it by GUID and most tests
// clear it after creating clients.
const Strings kInitialization = {"21",        "5004 PXIV22A/acq_code",
                                 "sleep 1ms", "16",
                                 "17",        "23",
                                 "op1 FIFO",  "op1 SLC",
                                 "op1 SLC",   "sleep 5ms",
                                 "op4 FIFO",  "op4 SLC",
                                 "17"};
// The play without a pause: the scan-list controller gets op1 once, where the initialization has
// it twice, and no 5 ms sleep precedes the op4 entries.
const Strings kPlayedOnce = {"op1 FIFO", "op1 SLC", "op4 FIFO", "op4 SLC"};

// The words of the front end's target configuration for the mode at that
// position, from the record's own transition function.
std::vector<uint16_t> expectedWords(uint32_t productNumber, uint32_t modePosition) {
  // The product must have a record, because the pointer is used at once.
  const nQXDMMCAPS000::tDMMCaps* record = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(productNumber));
  nQXDMMCAPS000::tDMMCapsTransition transition{};
  // The mode, range and impedance are given as positions in the record's tables, not as the
  // constants themselves. Passing a constant for modePosition would pick the wrong entry or run
  // past the table.
  transition.newMode = record->modeConstants[modePosition];
  transition.newRange = record->rangeConstants[23];
  transition.newThird = record->impedanceConstants[6];
  transition.force = 1;
  // The call writes its result into the transition, so the bytes below are valid only after it.
  record->prepareMeasurement(&transition);
  // Thirteen words, of which only positions 6 to 8 depend on the mode. They take the three bytes
  // in reverse, so frontEndBytes[2] comes first.
  return {0x66,
          0,
          0,
          0,
          0,
          1,
          static_cast<uint16_t>(transition.frontEndBytes[2]),
          static_cast<uint16_t>(transition.frontEndBytes[1]),
          static_cast<uint16_t>(transition.frontEndBytes[0]),
          1,
          0,
          0,
          0};
}

// The scan lists the device's scan-list controller was deployed with.
std::vector<std::vector<uint16_t>> playedWords(const nQXORB100::tGUID& device) {
  std::vector<std::vector<uint16_t>> lists;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    // Deployments of other devices and those without settings are passed over; the second test of
    // the kind drops the FIFO's, which carry no scan list of interest.
    if (e.kind != qxmrl_test::tEventKind::deploy || !e.settings || e.device != device) continue;
    if (e.settings->kind == qxmrl_test::tSettingsKind::scanListController) lists.push_back(e.settings->scanList);
  }
  return lists;
}

TEST_F(V22A, TheInitializerLoadsTheImageWaitsAndConfiguresTheFrontEnd) {
  for (const tDevice& device : {kPXIV22A}) {
    tV22ADriverInitializer initializer;
    tStatus2 status;
    // This proxy is the older type and carries a GUID only, while the other tests pass the newer
    // one with a name. The initializer has to work with either.
    nQXMRL100::tDriverProxy proxy(device.guid);
    initializer.initialize(proxy, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(timeline(device.guid), kInitialization);
    // There is one deployed list even though the timeline shows op1 twice for the scan-list
    // controller.
    EXPECT_EQ(playedWords(device.guid), std::vector<std::vector<uint16_t>>{expectedWords(device.productNumber, 128)});
  }
}

TEST_F(V22A, AnErrorAtEachInitializationStepEndsItThere) {
  struct tCase {
    uint32_t failingCode;
    int32_t answer;
    int32_t result;
    Strings sent;  // the failing call included
  };
  const Strings upTo16 = {"21", "5004 PXIV22A/acq_code", "sleep 1ms", "16"};
  // Control 17 occurs twice in a full initialization. Failing it stops at the first, before
  // control 23 and the front end, so one more entry is enough.
  Strings upTo17 = upTo16;
  upTo17.push_back("17");
  // A refused image load ends the sequence before the 1 ms pause, which is why the sleep appears
  // only from control 16 on.
  const tCase cases[] = {
      {21, -7, -7, {"21"}},
      {5004, -7, -7, {"21", "5004 PXIV22A/acq_code"}},
      // The benign answer ends it as a success; any other error ends it failed.
      {16, nQXSLD110::kV22AAfterImageBenign, 0, upTo16},
      {16, -7, -7, upTo16},
      {17, -7, -7, upTo17},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.failingCode) + " " + std::to_string(c.answer));
    qxmrl_test::clearEvents();
    // A fresh clock for each row keeps the pauses of one from carrying over into the next.
    qxpalu_test::installTestClock(qxpalu_test::tTestClock());
    qxmrl_test::scriptControl(kPXIV22A.guid, c.failingCode, qxmrl_test::failureReply(c.answer));
    tV22ADriverInitializer initializer;
    tStatus2 status;
    nQXMRL120::tDriverProxy proxy(kPXIV22A.guid, kPXIV22A.name);
    initializer.initialize(proxy, status);
    EXPECT_EQ(status.code, c.result);
    EXPECT_EQ(timeline(kPXIV22A.guid), c.sent);
  }
}

TEST_F(V22A, AProductWithoutRecordIsLeftAlone) {
  tStatus2 status;
  nQXMRL120::tDriverProxy proxy(kUnknownProduct.guid, kUnknownProduct.name);
  tV22ADriverInitializer initializer;
  initializer.initialize(proxy, status);
  tV22ADriverFinalizer finalizer;
  finalizer.initialize(proxy, status);
  EXPECT_EQ(status.code, 0);
  // Both classes share one status and must succeed without sending anything; a missing record is
  // no error for them, although the client's operations treat it as one.
  EXPECT_TRUE(qxmrl_test::events().empty());
}

TEST_F(V22A, TheFinalizerPlaysTheWordsOnceWithoutPause) {
  tV22ADriverFinalizer finalizer;
  tStatus2 status;
  nQXMRL120::tDriverProxy proxy(kPCIeV22A.guid, kPCIeV22A.name);
  finalizer.initialize(proxy, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(timeline(kPCIeV22A.guid), kPlayedOnce);
  EXPECT_EQ(playedWords(kPCIeV22A.guid),
            std::vector<std::vector<uint16_t>>{expectedWords(kPCIeV22A.productNumber, 128)});
}

TEST_F(V22A, SoftResetPlaysTheWordsOfTheBusesMode) {
  struct tCase {
    tDevice device;
    uint32_t modePosition;
  };
  // The USB model uses another position in the mode table than the PXI and PCIe models, so its
  // words must be looked up with 94.
  const tCase cases[] = {{kPXIV22A, 128}, {kUSBV22A, 94}, {kPCIeV22A, 128}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.device.shortName);
    tBrokerClient<tV22ADriverClient> client(c.device);
    ASSERT_NE(client.get(), nullptr);
    qxmrl_test::clearEvents();
    tStatus2 status;
    client->softReset(status);
    EXPECT_EQ(status.code, 0);
    // Control 14 comes before the play, and no pause follows.
    Strings expected{"14"};
    expected.insert(expected.end(), kPlayedOnce.begin(), kPlayedOnce.end());
    EXPECT_EQ(timeline(c.device.guid), expected);
    auto played = playedWords(c.device.guid);
    // The assertion has to stop the row here, since the next lines read the first list.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].size(), 13u);
    EXPECT_EQ(played[0], expectedWords(c.device.productNumber, c.modePosition));
  }
  // The two modes drive the front end differently.
  EXPECT_NE(expectedWords(kUSBV22A.productNumber, 94), expectedWords(kUSBV22A.productNumber, 128));
}

TEST_F(V22A, ConfigureDeploysBothPrimitivesOfTheRecordInTheDevicesEnvironment) {
  nQXSLD110::tV22AFrontEndConfig frontEnd;
  tStatus2 status;
  // The last flag is false here; the allocation sweep below passes true and expects the 5 ms pause
  // in a successful run.
  frontEnd.configure("PXI1Slot5", kPXIV22A.guid, nQXDMMCAPS000::findDMMCaps(29527), false, status);
  ASSERT_EQ(status.code, 0);
  std::vector<qxmrl_test::tDeployedSettings> deployed;
  int postDeployments = 0;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::deploy && e.settings) deployed.push_back(*e.settings);
    if (e.kind == qxmrl_test::tEventKind::postDeployment) ++postDeployments;
  }
  ASSERT_EQ(deployed.size(), 2u);
  // Both primitives belong to one deployment, so the final step happens once and not once for
  // each.
  EXPECT_EQ(postDeployments, 1);
  // The order is fixed: the scan-list controller is deployed first, the FIFO second.
  EXPECT_EQ(deployed[0].kind, qxmrl_test::tSettingsKind::scanListController);
  EXPECT_EQ(deployed[0].identifier.className, "nQXSLD110::tV22AScanListControllerPrimitive");
  EXPECT_EQ(deployed[1].kind, qxmrl_test::tSettingsKind::fifo);
  EXPECT_EQ(deployed[1].identifier.className, "nQXSLD110::tV22AFIFOPrimitive");
  for (const auto& d : deployed) {
    EXPECT_EQ(d.deviceGUID, kPXIV22A.guid);
    EXPECT_EQ(d.environmentKind, 2u);
    EXPECT_EQ(d.environmentName, "PXI1Slot5");
    EXPECT_EQ(d.identifier.instance, 1u);
  }
  EXPECT_EQ(frontEnd.getWords().size(), 13u);
}

TEST_F(V22A, ReinitializationRunsTheInitializerExceptOnUSB) {
  tBrokerClient<tV22ADriverClient> pxi(kPXIV22A);
  tBrokerClient<tV22ADriverClient> usb(kUSBV22A);
  qxmrl_test::clearEvents();
  tStatus2 status;
  usb->deviceReset(status);
  // On USB the reset ends with control 22: neither the image load nor the front-end play follows.
  EXPECT_EQ(timeline(kUSBV22A.guid), Strings{"22"});
  pxi->deviceReset(status);
  EXPECT_EQ(status.code, 0);
  // On PXI the same call goes on with the complete initialization, pauses included.
  Strings expected{"22"};
  expected.insert(expected.end(), kInitialization.begin(), kInitialization.end());
  EXPECT_EQ(timeline(kPXIV22A.guid), expected);
}

TEST_F(V22A, TheSelfTestSendsControlThreeWithAReservedFIFO) {
  tBrokerClient<tV22ADriverClient> client(kUSBV22A);
  qxmrl_test::clearEvents();
  tStatus2 status;
  client->internalSelfTest(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(timeline(kUSBV22A.guid), Strings{"3"});
  // The timeline shows only the control, so the deployment and reservation are collected from the
  // raw events. They show that the FIFO is reserved before control 3 and released after it.
  Strings steps;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::deploy) steps.push_back("deploy " + e.settings->identifier.className);
    if (e.kind == qxmrl_test::tEventKind::reserve) steps.push_back("reserve");
    if (e.kind == qxmrl_test::tEventKind::proxyControl) steps.push_back(std::to_string(e.code));
    if (e.kind == qxmrl_test::tEventKind::unreserve) steps.push_back("unreserve");
  }
  EXPECT_EQ(steps, (Strings{"deploy nQXSLD110::tV22AFIFOPrimitive", "reserve", "3", "unreserve"}));
}

TEST_F(V22A, WithoutProxyOrRecordTheOperationsFailAndSendNothing) {
  struct tCase {
    const char* operation;
    void (*call)(tV22ADriverClient&, tStatus2&);
    int32_t line;
  };
  // The lambdas capture nothing and so convert to plain function pointers. Each operation has a
  // line of its own, which tells them apart although the status code is the same for all.
  const tCase cases[] = {
      {"softReset", [](tV22ADriverClient& c, tStatus2& s) { c.softReset(s); }, 150},
      {"reinitializeDevice", [](tV22ADriverClient& c, tStatus2& s) { c.reinitializeDevice(s); }, 223},
      {"internalSelfTest", [](tV22ADriverClient& c, tStatus2& s) { c.internalSelfTest(s); }, 180},
      {"initializeCalibrationManager", [](tV22ADriverClient& c, tStatus2& s) { c.initializeCalibrationManager(s); },
       260},
  };
  // Assigning the V22A class to the unknown product lets the broker make a client that has a proxy
  // but no capability record.
  qxmrl_test::setClientClass(kUnknownProduct.productNumber, "nQXSLD110::tV22ADriverClient");
  tBrokerClient<tV22ADriverClient> withoutRecord(kUnknownProduct);
  ASSERT_NE(withoutRecord.get(), nullptr);
  qxmrl_test::clearEvents();
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.operation);
    tV22ADriverClient withoutProxy;
    // A client that was not initialized and one without a record must fail alike, with the same
    // code and the same line.
    for (tV22ADriverClient* client : {&withoutProxy, withoutRecord.get()}) {
      tStatus2 status;
      c.call(*client, status);
      EXPECT_EQ(status.code, nQXSLD110::kMissingResource);
      EXPECT_EQ(status.getLine(), c.line);
    }
  }
  EXPECT_TRUE(qxmrl_test::events().empty());

  nQXSLD110::tV22AFrontEndConfig frontEnd;
  tStatus2 status;
  frontEnd.configure("Dev", kPXIV22A.guid, nullptr, true, status);
  EXPECT_EQ(status.code, nQXSLD110::kMissingResource);
  EXPECT_TRUE(qxmrl_test::events().empty());
}

TEST_F(V22A, ARuntimeOrChangeListThatCannotBeMadeFailsTheConfiguration) {
  struct tCase {
    qxmrl_test::tCall call;
    int32_t line;
  };
  // Both failures give the same memory error, so the line is what shows which of the two calls
  // failed.
  for (const tCase& c : {tCase{qxmrl_test::tCall::createRuntime, 66}, tCase{qxmrl_test::tCall::createChangeList, 72}}) {
    qxmrl_test::failCall(c.call, 0);
    nQXSLD110::tUSBV22AFrontEndConfig frontEnd;
    tStatus2 status;
    frontEnd.configure("Dev6", kUSBV22A.guid, nQXDMMCAPS000::findDMMCaps(29492), true, status);
    EXPECT_EQ(status.code, qxrt::kStatus2MemoryFull);
    EXPECT_EQ(status.getLine(), c.line);
    // When the change list cannot be made the runtime already exists, and it has to be released on
    // the way out.
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
    EXPECT_EQ(qxmrl_test::liveObjects().changeLists, 0);
  }
}

TEST_F(V22A, AnAllocationFailureInConfigureIsReportedAndCleanedUp) {
  // The record is looked up once outside the sweep, so the runs exercise only the configuration
  // itself.
  nQXDMMCAPS000::tDMMCaps* record = nQXDMMCAPS000::findDMMCaps(29527);
  auto result = qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxmrl_test::clearEvents();
        int32_t code;
        {
          nQXSLD110::tV22AFrontEndConfig frontEnd;
          tStatus2 status;
          // The front end and the status are built before the fail point is armed, which limits
          // the injected failures to configure.
          fail.arm();
          frontEnd.configure("PXI1Slot5", kPXIV22A.guid, record, true, status);
          fail.disarm();
          code = status.code;
        }
        // Whatever was played is stopped again, and the pause follows only a
        // complete play.
        const Strings sent = timeline(kPXIV22A.guid);
        auto count = [&](const char* entry) { return std::count(sent.begin(), sent.end(), entry); };
        EXPECT_GE(count("op4 FIFO"), count("op1 FIFO"));
        // The scan-list controller may get op1 twice in one play but needs op4 only once, so the
        // counts cannot be compared directly as they are for the FIFO.
        EXPECT_GE(count("op4 SLC"), count("op1 SLC") != 0 ? 1 : 0);
        if (code == 0) {
          EXPECT_EQ(count("sleep 5ms"), 1);
        }
        // The front end has gone out of scope by now, so anything still alive was leaked.
        EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
        EXPECT_EQ(qxmrl_test::liveObjects().changeLists, 0);
        return code;
      },
      {qxrt::kStatus2MemoryFull, -52000});
  // At least eight runs must really have failed, or the sweep would prove little.
  EXPECT_GE(result.failedRuns, 8u);
}

}  // namespace
