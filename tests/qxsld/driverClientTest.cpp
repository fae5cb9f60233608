// The driver-client base through a test client on the framework's simulated
// devices, with a test calibration manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes.h"
#include "qxsld/tDMMDriverClient.h"
#include "qxcal/iCalibrationTemperature.h"
#include "qxcommon/classRegistry.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmrl/tDriverBroker.h"
#include "qxorb/codes.h"
#include "qxorb/testing.h"
#include "qxsldTestSupport.h"

namespace sldtest {

using nQXMDBG100::tStatus2;

std::vector<std::string>& log() {
  static std::vector<std::string> events;
  return events;
}

// A calibration manager that logs what the client asks of it.
class tTestManager final : public nQXSLD110::iDMMCalibrationManager, public nQXCAL100::iCalibrationTemperature {
  QX_REGISTERED_CLASS(tTestManager)

 public:
  static inline int32_t failInitializeWith = 0;
  static inline int live = 0;

  tTestManager() {
    ++live;
    log().push_back("create");
  }
  ~tTestManager() override {
    --live;
    log().push_back("destroy, proxies left " + std::to_string(qxmrl_test::liveObjects().proxies));
  }

  void initialize(nQXMRL120::iDriverProxy&, uint32_t familyFlag, tStatus2& status) override {
    log().push_back("initialize " + std::to_string(familyFlag));
    if (failInitializeWith != 0) status.setCode(failInitializeWith, "test", "test", 1);
  }
  void selfTest(tStatus2&) override { log().push_back("selfTest"); }
  double getCalibrationTemperature(tStatus2&) const override { return 23.5; }

  void initializeExternalCalibration(const nQXORB100::tWString&, uint32_t&, tStatus2&) override {}
  void closeExternalCalibration(nQXCAL100::tEndCalAction, uint32_t&, tStatus2&) override {}
  nQXCAL100::tAbsoluteTime getLastCalibrationDateAndTime(nQXCAL100::tCalibrationArea, tStatus2&) const override {
    return {};
  }
  double getLastCalibrationTemperature(nQXCAL100::tCalibrationArea, tStatus2&) const override { return 0; }
  void changeExtCalPassword(const nQXORB100::tWString&, const nQXORB100::tWString&, tStatus2&) override {}
  nQXORB100::tWString getUserDefinedInfo(tStatus2&) const override { return {}; }
  void setUserDefinedInfo(const nQXORB100::tWString&, tStatus2&) override {}
  uint32_t getUserDefinedInfoMaxSize(tStatus2&) override { return 0; }
  uint32_t isSelfCalibrationSupported(tStatus2&) const override { return 1; }
  void selfCalibrate(tStatus2&) override {}
  uint32_t getRecommendedExternalCalibrationInterval(tStatus2&) const override { return 24; }
  void restoreLastExternalCalibrationConstants(tStatus2&) override {}
};

// A client of the simplest family: it hands the manager flag 1.
class tTestClient final : public nQXSLD110::tDMMDriverClient {
  QX_REGISTERED_CLASS(tTestClient)

 public:
  tTestClient() = default;

  void internalSelfTest(tStatus2&) override {}
  void initializeCalibrationManager(tStatus2& status) override {
    if (status.isFatal()) return;
    calibrationManager()->initialize(*driverProxy(), 1, status);
  }
  void softReset(tStatus2&) override {}
  void reinitializeDevice(tStatus2&) override { log().push_back("reinitializeDevice"); }

  using tDMMDriverClient::capabilityRecord;
  using tDMMDriverClient::deviceGUID;
  using tDMMDriverClient::productNumber;
};

// A class that is no calibration manager.
class tStranger final : public virtual nQXORB100::tObject {
  QX_REGISTERED_CLASS(tStranger)
 public:
  static inline int live = 0;
  tStranger() { ++live; }
  ~tStranger() override { --live; }
};

}  // namespace sldtest

QX_DEFINE_CLASS(sldtest::tTestManager, "test::tTestManager", nQXSLD110::iDMMCalibrationManager,
                nQXCAL100::iCalibrationTemperature)
QX_DEFINE_CLASS(sldtest::tTestClient, "test::tTestClient", nQXSLD110::tDMMDriverClient)
QX_DEFINE_CLASS(sldtest::tStranger, "test::tStranger", nQXORB100::tObject)

namespace {

using namespace nQXSLD110;
using nQXMDBG100::tStatus2;
using nQXORB100::tClassImplementation;
using qxsldtest::guidOf;
using sldtest::log;
using sldtest::tTestClient;
using sldtest::tTestManager;

const nQXORB100::tGUID kClientDevice = guidOf(0x20);

// The test manager registered under the name the clients create.
struct tManagerRegistration {
  tClassImplementation registration{tDMMDriverClient::kCalibrationManagerClassName,
                                    &qxcommon::createInstance<tTestManager>, &qxcommon::deleteInstance,
                                    &tTestManager::___classID};
};

class DriverClient : public ::testing::Test {
 protected:
  void SetUp() override {
    qxsldtest::resetFramework();
    log().clear();
    tTestManager::failInitializeWith = 0;
    qxsldtest::addDevice(kClientDevice, "Dev1", 11728, true);
  }
  void TearDown() override { qxsldtest::resetFramework(); }

  // Initializes `client` with a proxy of the device under `name`.
  void initialize(tTestClient& client, tStatus2& status, const char* name = "Dev1") {
    nQXMRL120::tDriverProxy proxy(kClientDevice, name);
    client.initialize(proxy, status);
  }
};

TEST_F(DriverClient, WithoutAProxyTheControlsFailAndSendNothing) {
  tTestClient client;
  struct tCase {
    void (tDMMDriverClient::*call)(tStatus2&);
    int32_t line;
  };
  const tCase cases[] = {{&tDMMDriverClient::enableDriver, 260},
                         {&tDMMDriverClient::disableDriver, 242},
                         {&tDMMDriverClient::deviceReset, 190}};
  for (const tCase& c : cases) {
    tStatus2 status;
    (client.*c.call)(status);
    EXPECT_EQ(status.code, -50150);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_STREQ(status.getFile(), "source/driver/tDMMDriverClient");
    EXPECT_STREQ(status.getComponent(), "qxsldu");
  }
  EXPECT_TRUE(qxmrl_test::events().empty());
  EXPECT_TRUE(log().empty());
}

TEST_F(DriverClient, InitializeReadsTheSimulationFlagIdentityProductAndRecord) {
  for (bool simulated : {true, false}) {
    qxsldtest::addDevice(kClientDevice, "Dev1", 11728, simulated);
    qxmrl_test::clearEvents();
    tTestClient client;
    tStatus2 status;
    initialize(client, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(qxmrl_test::proxyCodes(kClientDevice), std::vector<uint32_t>{24});
    EXPECT_EQ(client.isSimulated(status), simulated ? 1 : 0);
    EXPECT_EQ(client.deviceGUID(), kClientDevice);
    EXPECT_EQ(client.productNumber(), 11728u);
    ASSERT_NE(client.capabilityRecord(), nullptr);
    EXPECT_EQ(client.capabilityRecord()->deviceInfo->deviceId, 11728u);
    EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
  }
}

TEST_F(DriverClient, AnUnknownProductInitializesWithoutRecordAnUnknownNameFails) {
  qxsldtest::addDevice(kClientDevice, "Dev1", 0x1234, false);
  tTestClient known;
  tStatus2 status;
  initialize(known, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(known.productNumber(), 0x1234u);
  EXPECT_EQ(known.capabilityRecord(), nullptr);

  tTestClient unknown;
  initialize(unknown, status, "NoSuchDevice");
  EXPECT_EQ(status.code, nQXMHWCF100::kUnknownDeviceName);
  EXPECT_EQ(unknown.capabilityRecord(), nullptr);
  EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
}

TEST_F(DriverClient, ControlsGoThroughTheProxy) {
  tTestClient client;
  tStatus2 status;
  initialize(client, status);
  client.enableDriver(status);
  client.disableDriver(status);
  client.deviceReset(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(qxmrl_test::proxyCodes(kClientDevice), (std::vector<uint32_t>{24, 9, 10, 22}));
  EXPECT_EQ(log(), std::vector<std::string>{"reinitializeDevice"});
  EXPECT_NE(client.getDriverProxyPtr(status), nullptr);
  tStatus2 error;
  error.setCode(-1, "test", "test", 1);
  EXPECT_EQ(client.getDriverProxyPtr(error), nullptr);
  client.deviceReset(error);
  EXPECT_EQ(qxmrl_test::proxyCodes(kClientDevice).size(), 4u);
}

TEST_F(DriverClient, OneManagerIsKeptUntilReleasedAndDeletedAfterTheProxy) {
  tManagerRegistration registered;
  {
    tTestClient client;
    tStatus2 status;
    initialize(client, status);
    iDMMCalibrationManager* first = client.getCalibrationManager(status);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(client.getCalibrationManager(status), first);
    client.releaseCalibrationManager(status);
    iDMMCalibrationManager* second = client.getCalibrationManager(status);
    ASSERT_NE(second, nullptr);
    client.selfTest(status);
    EXPECT_EQ(status.code, 0);
  }
  // The client's proxy is gone before its manager is deleted.
  EXPECT_EQ(log(), (std::vector<std::string>{"create", "initialize 1", "destroy, proxies left 1", "create",
                                             "initialize 1", "selfTest", "destroy, proxies left 0"}));
  EXPECT_EQ(tTestManager::live, 0);
}

TEST_F(DriverClient, SelfTestCreatesTheManagerAndRunsItsTestEvenAfterAFailedInitialization) {
  tManagerRegistration registered;
  tTestManager::failInitializeWith = -7;
  tTestClient client;
  tStatus2 status;
  initialize(client, status);
  client.selfTest(status);
  EXPECT_EQ(status.code, -7);
  EXPECT_EQ(log(), (std::vector<std::string>{"create", "initialize 1", "selfTest"}));
  // It stays held.
  tStatus2 fresh;
  EXPECT_NE(client.getCalibrationManager(fresh), nullptr);
  EXPECT_EQ(log().size(), 3u);
}

TEST_F(DriverClient, AMissingOrWrongManagerClassHoldsNoManager) {
  tTestClient client;
  tStatus2 status;
  initialize(client, status);
  client.selfTest(status);
  EXPECT_EQ(status.code, nQXORB100::kClassNotFound);
  status.clear();
  EXPECT_EQ(client.getCalibrationManager(status), nullptr);
  EXPECT_EQ(status.code, nQXORB100::kClassNotFound);

  tClassImplementation stranger(tDMMDriverClient::kCalibrationManagerClassName,
                                &qxcommon::createInstance<sldtest::tStranger>, &qxcommon::deleteInstance,
                                &sldtest::tStranger::___classID);
  status.clear();
  EXPECT_EQ(client.getCalibrationManager(status), nullptr);
  EXPECT_EQ(status.code, nQXORB100::kWrongClass);
  EXPECT_EQ(sldtest::tStranger::live, 0);
  EXPECT_TRUE(log().empty());
}

TEST_F(DriverClient, ReleasingUnderAnErrorStillDeletesTheManager) {
  tManagerRegistration registered;
  tTestClient client;
  tStatus2 status;
  initialize(client, status);
  ASSERT_NE(client.getCalibrationManager(status), nullptr);
  tStatus2 error;
  error.setCode(-3, "test", "test", 1);
  client.releaseCalibrationManager(error);
  EXPECT_EQ(error.code, -3);
  EXPECT_EQ(log().back(), "destroy, proxies left 1");
  EXPECT_EQ(tTestManager::live, 0);
}

TEST_F(DriverClient, QueryInterfaceAnswersItsInterfacesAndTheManager) {
  tManagerRegistration registered;
  tTestClient client;
  tStatus2 status;
  initialize(client, status);
  int32_t lookup = 0;
  nQXORB100::tObject* self = static_cast<nQXORB100::tObject*>(&client);
  struct tCase {
    const char* name;
    bool answersSelf;
  };
  const tCase own[] = {{"nQXMRL100::iDriverClient", true},
                       {"nQXMRL100::iDriverClientCompatibilityAdapter", true},
                       {"nQXCAL100::iCalibrationManagerBroker", true},
                       {"nQXDCL100::iDeviceAttributes", true},
                       {"nQXMXRPCServer100::iNetworkVersion", true},
                       {"nQXMRL120::iDriverClient", false},
                       {"nQXSLD110::tEEPROMController", false}};
  for (const tCase& c : own) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client.queryInterface(nQXORB100::tClass::forName(c.name, lookup), status),
              c.answersSelf ? self : nullptr);
  }
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(client.queryInterface(nQXORB100::tClass(), status), nullptr);
  nQXORB100::tObject* manager =
      client.queryInterface(nQXORB100::tClass::forName("nQXCAL100::iCalibrationTemperature", lookup), status);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager, client.getCalibrationManager(status)->___ORBGetTObject());
  auto* temperature = static_cast<nQXCAL100::iCalibrationTemperature*>(
      manager->___CPPKRLDynamicCast(&nQXCAL100::iCalibrationTemperature::___classID));
  ASSERT_NE(temperature, nullptr);
  EXPECT_EQ(temperature->getCalibrationTemperature(status), 23.5);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(lookup, 0);
}

TEST_F(DriverClient, DeviceAttributesNetworkVersionAndProductName) {
  tTestClient client;
  nQXAVL100::tAttributeValue value;
  for (uint32_t attribute : {12588u, 1u}) {
    tStatus2 status;
    client.getDeviceAttribute(attribute, 0, value, status);
    EXPECT_EQ(status.code, -200197);
    EXPECT_EQ(status.getLine(), 347);
    EXPECT_EQ(value.get(), nullptr);
  }
  // The digest (tests/qxsld/regi) needs the proxy this client never got.
  tStatus2 digestStatus;
  client.getDeviceAttribute(12587, 0, value, digestStatus);
  EXPECT_EQ(digestStatus.code, -50150);
  EXPECT_EQ(value.get(), nullptr);
  tSSVersion version;
  int32_t code = 0;
  client.getCurrentNetworkVersion(version, code);
  EXPECT_EQ(version.getPacked(), 0x1650C000u);
  version = tSSVersion();
  client.getOldestCompatibleNetworkVersion(version, code);
  EXPECT_STREQ(version.toString().c_str(), "22.5.0f0");
  nQXORB100::tString name;
  client.getProductName(name, code);
  EXPECT_STREQ(name.data(), "QX-DMM");
  EXPECT_EQ(code, 0);

  code = -1;
  nQXORB100::tString untouched;
  untouched.assign("old", 3);
  client.getProductName(untouched, code);
  EXPECT_STREQ(untouched.data(), "old");
  tSSVersion kept(7);
  client.getCurrentNetworkVersion(kept, code);
  EXPECT_EQ(kept.getPacked(), 7u);
}

TEST_F(DriverClient, TheBrokerCreatesACataloguedClientByName) {
  qxmrl_test::setClientClass(11728, "test::tTestClient");
  tStatus2 status;
  nQXMRL120::iDriverClient* created = nQXMRL120::tDriverBroker::createDriverClient(kClientDevice, status);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(status.code, 0);
  auto* client = static_cast<tDMMDriverClient*>(created->___CPPKRLDynamicCast(&tDMMDriverClient::___classID));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->isSimulated(status), 1);
  EXPECT_EQ(qxmrl_test::proxyCodes(kClientDevice), std::vector<uint32_t>{24});
  nQXMRL120::tDriverBroker::destroyDriverClient(created->___ORBGetTObject(), status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tTestClient"), 0);
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 0);
}

}  // namespace
