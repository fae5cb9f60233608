// The calibration manager's life in the V31x and V22A clients, through the
// calibration service's test double.
#include <gtest/gtest.h>

#include <vector>

#include "calibrationManagerDouble.h"
#include "clientsFixture.h"
#include "qxsld/tV22ADriverClient.h"
#include "qxsld/tV31ADriverClient.h"
#include "qxcal/iCalibrationTemperature.h"
#include "qxorb/codes.h"

namespace {

using namespace clientstest;
using nQXSLD110::tDMMDriverClient;
using qxtest::tManagerEvent;

using CalibrationManager = Clients;

std::vector<tManagerEvent::tKind> kinds() {
  std::vector<tManagerEvent::tKind> result;
  for (const tManagerEvent& e : qxtest::managerEvents()) result.push_back(e.kind);
  return result;
}

TEST_F(CalibrationManager, EachFamilyInitializesItsManagerWithItsFlag) {
  qxtest::tCalibrationManagerRegistration registered;
  struct tCase {
    tDevice device;
    const char* clientClass;
    uint32_t flag;
  };
  for (const tCase& c : {tCase{kPXIV31C, "V31A", 1}, tCase{kUSBV22A, "V22A", 0}}) {
    SCOPED_TRACE(c.clientClass);
    qxtest::clearManagerDouble();
    tStatus2 status;
    if (c.flag == 1) {
      tBrokerClient<nQXSLD110::tV31ADriverClient> client(c.device);
      client->selfTest(status);
    } else {
      tBrokerClient<nQXSLD110::tV22ADriverClient> client(c.device);
      client->selfTest(status);
    }
    EXPECT_EQ(status.code, 0);
    auto events = qxtest::managerEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, tManagerEvent::initialize);
    EXPECT_EQ(events[0].device, c.device.guid);
    EXPECT_EQ(events[0].familyFlag, c.flag);
    EXPECT_EQ(events[1].kind, tManagerEvent::selfTest);
    EXPECT_EQ(events[2].kind, tManagerEvent::destroy);
  }
}

TEST_F(CalibrationManager, OneManagerServesUntilReleasedAndGoesAfterTheProxy) {
  qxtest::tCalibrationManagerRegistration registered;
  {
    tBrokerClient<nQXSLD110::tV31ADriverClient> client(kPXIV31A);
    tStatus2 status;
    nQXSLD110::iDMMCalibrationManager* first = client->getCalibrationManager(status);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(client->getCalibrationManager(status), first);
    int32_t lookup = 0;
    nQXORB100::tObject* temperature =
        client->queryInterface(nQXCAL100::iCalibrationTemperature::staticGetClass(lookup), status);
    ASSERT_NE(temperature, nullptr);
    auto* asTemperature = qxsldtest::castTo<nQXCAL100::iCalibrationTemperature>(temperature);
    ASSERT_NE(asTemperature, nullptr);
    EXPECT_EQ(asTemperature->getCalibrationTemperature(status), 23.5);
    EXPECT_EQ(temperature, first->___ORBGetTObject());
    EXPECT_EQ(qxtest::liveManagers(), 1);

    client->releaseCalibrationManager(status);
    EXPECT_EQ(qxtest::liveManagers(), 0);
    EXPECT_NE(client->getCalibrationManager(status), nullptr);
    EXPECT_EQ(status.code, 0);
    qxmrl_test::clearEvents();
  }
  EXPECT_EQ(kinds(), (std::vector<tManagerEvent::tKind>{tManagerEvent::initialize, tManagerEvent::destroy,
                                                        tManagerEvent::initialize, tManagerEvent::destroy}));
  // The client's proxy is deleted before its manager.
  uint64_t proxyDeleted = 0;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::proxyDelete && e.device == kPXIV31A.guid) proxyDeleted = e.sequence;
  }
  ASSERT_NE(proxyDeleted, 0u);
  EXPECT_LT(proxyDeleted, qxtest::managerEvents().back().sequence);
}

TEST_F(CalibrationManager, AFailedInitializationKeepsTheManagerAndStillRunsItsSelfTest) {
  qxtest::tCalibrationManagerRegistration registered;
  qxtest::failManagerInitialize(-7);
  tBrokerClient<nQXSLD110::tV22ADriverClient> client(kPXIV22A);
  tStatus2 status;
  client->selfTest(status);
  EXPECT_EQ(status.code, -7);
  EXPECT_EQ(kinds(), (std::vector<tManagerEvent::tKind>{tManagerEvent::initialize, tManagerEvent::selfTest}));
  EXPECT_EQ(qxtest::managerEvents().back().statusOnEntry, -7);
  tStatus2 fresh;
  EXPECT_NE(client->getCalibrationManager(fresh), nullptr);
  EXPECT_EQ(qxtest::liveManagers(), 1);
}

TEST_F(CalibrationManager, AMissingOrWrongClassLeavesNoManager) {
  tBrokerClient<nQXSLD110::tV31ADriverClient> client(kPXIV31A);
  {
    tStatus2 status;
    client->selfTest(status);
    EXPECT_EQ(status.code, nQXORB100::kClassNotFound);
    tStatus2 again;
    EXPECT_EQ(client->getCalibrationManager(again), nullptr);
    EXPECT_EQ(again.code, nQXORB100::kClassNotFound);
  }
  {
    qxtest::tWrongClassRegistration wrong;
    tStatus2 status;
    EXPECT_EQ(client->getCalibrationManager(status), nullptr);
    EXPECT_EQ(status.code, nQXORB100::kWrongClass);
    EXPECT_EQ(qxtest::liveWrongManagers(), 0);
  }
  EXPECT_TRUE(qxtest::managerEvents().empty());
}

}  // namespace
