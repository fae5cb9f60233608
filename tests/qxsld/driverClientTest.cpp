// The driver-client base through a test client on the framework's simulated
// devices. This program never loads the plug-in: the calibration manager's
// class is missing or of the wrong class here, and its life in the clients
// is tested against the real class with the calibration service
// (tests/qxdmmPAL/calibration/).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes.h"
#include "qxsld/tDMMDriverClient.h"
#include "qxcommon/classRegistry.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmrl/tDriverBroker.h"
#include "qxorb/codes.h"
#include "qxorb/testing.h"
#include "qxsldTestSupport.h"

namespace sldtest {

using nQXMDBG100::tStatus2;

// The function-local static is built on first use, so it is ready whenever a client first logs. It
// is shared by all tests of the program, which is why SetUp clears it.
std::vector<std::string>& log() {
  static std::vector<std::string> events;
  return events;
}

// A client of the simplest family: it hands the manager flag 1.
class tTestClient final : public nQXSLD110::tDMMDriverClient {
  QX_REGISTERED_CLASS(tTestClient)

 public:
  tTestClient() = default;

  void internalSelfTest(tStatus2&) override {}
  // Needs an initialized proxy and an existing manager, since both are dereferenced. A fatal
  // status returns before either is touched.
  void initializeCalibrationManager(tStatus2& status) override {
    if (status.isFatal()) return;
    calibrationManager()->initialize(*driverProxy(), 1, status);
  }
  void softReset(tStatus2&) override {}
  // Leaves a trace instead of doing work, so that a test can tell whether the deviceReset of the
  // base got as far as calling this override.
  void reinitializeDevice(tStatus2&) override { log().push_back("reinitializeDevice"); }

  using tDMMDriverClient::capabilityRecord;
  using tDMMDriverClient::deviceGUID;
  using tDMMDriverClient::productNumber;
};

// A class that is no calibration manager.
class tStranger final : public virtual nQXORB100::tObject {
  QX_REGISTERED_CLASS(tStranger)
 public:
  // Counts instances from constructor to destructor, so 0 after a failed lookup means that nothing
  // created on the way was left behind.
  static inline int live = 0;
  tStranger() { ++live; }
  ~tStranger() override { --live; }
};

}  // namespace sldtest

// The string is the name under which the class is looked up. The broker test passes the same text
// to setClientClass and liveInstanceCount, so the three must stay equal.
QX_DEFINE_CLASS(sldtest::tTestClient, "test::tTestClient", nQXSLD110::tDMMDriverClient)
QX_DEFINE_CLASS(sldtest::tStranger, "test::tStranger", nQXORB100::tObject)

namespace {

using namespace nQXSLD110;
using nQXMDBG100::tStatus2;
using nQXORB100::tClassImplementation;
using qxsldtest::guidOf;
using sldtest::log;
using sldtest::tTestClient;

const nQXORB100::tGUID kClientDevice = guidOf(0x20);

class DriverClient : public ::testing::Test {
 protected:
  // The framework is reset before the device is added, and again in TearDown, so that devices and
  // events of one test do not carry over into the next.
  void SetUp() override {
    qxsldtest::resetFramework();
    log().clear();
    qxsldtest::addDevice(kClientDevice, "Dev1", 11728, true);
  }
  void TearDown() override { qxsldtest::resetFramework(); }

  // Initializes `client` with a proxy of the device under `name`.
  void initialize(tTestClient& client, tStatus2& status, const char* name = "Dev1") {
    // The proxy lives for this call alone, yet tests send controls through the client afterwards.
    // The client therefore cannot depend on the object passed in here.
    nQXMRL120::tDriverProxy proxy(kClientDevice, name);
    client.initialize(proxy, status);
  }
};

TEST_F(DriverClient, WithoutAProxyTheControlsFailAndSendNothing) {
  tTestClient client;
  struct tCase {
    void (tDMMDriverClient::*call)(tStatus2&);
    // The line that the status must report. Code, file and component are the same for the three
    // refusals, so this is what tells them apart.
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
  // An empty log shows that deviceReset gave up before calling reinitializeDevice.
  EXPECT_TRUE(log().empty());
}

TEST_F(DriverClient, InitializeReadsTheSimulationFlagIdentityProductAndRecord) {
  for (bool simulated : {true, false}) {
    // Adding the device again under the same GUID and name changes its simulation flag for this
    // pass of the loop.
    qxsldtest::addDevice(kClientDevice, "Dev1", 11728, simulated);
    qxmrl_test::clearEvents();
    tTestClient client;
    tStatus2 status;
    initialize(client, status);
    ASSERT_EQ(status.code, 0);
    // A single control, 24, is sent during initialization. The flag it reads is what isSimulated
    // reports below.
    EXPECT_EQ(qxmrl_test::proxyCodes(kClientDevice), std::vector<uint32_t>{24});
    EXPECT_EQ(client.isSimulated(status), simulated ? 1 : 0);
    EXPECT_EQ(client.deviceGUID(), kClientDevice);
    EXPECT_EQ(client.productNumber(), 11728u);
    ASSERT_NE(client.capabilityRecord(), nullptr);
    EXPECT_EQ(client.capabilityRecord()->deviceInfo->deviceId, 11728u);
    // The configuration opened to look up the device must be closed again by the time initialize
    // returns.
    EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
  }
}

// The two cases differ on purpose. A product without a record is accepted and leaves a null
// record, so users of the record must test for it, while a name that the configuration does not
// know is an error.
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
  // The failing path has to close its configuration as well.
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
  // In order of the calls: 24 from initialize, 9 from enableDriver, 10 from disableDriver and 22
  // from deviceReset. The reinitialization adds no code here, because the override of the test
  // client just writes to the log.
  EXPECT_EQ(qxmrl_test::proxyCodes(kClientDevice), (std::vector<uint32_t>{24, 9, 10, 22}));
  EXPECT_EQ(log(), std::vector<std::string>{"reinitializeDevice"});
  EXPECT_NE(client.getDriverProxyPtr(status), nullptr);
  tStatus2 error;
  error.setCode(-1, "test", "test", 1);
  // The client does hold a proxy, as the check above shows. The error on entry alone makes the
  // answer null.
  EXPECT_EQ(client.getDriverProxyPtr(error), nullptr);
  client.deviceReset(error);
  // Still the four codes from before, so deviceReset sent nothing on the failed status.
  EXPECT_EQ(qxmrl_test::proxyCodes(kClientDevice).size(), 4u);
}

TEST_F(DriverClient, AMissingOrWrongManagerClassHoldsNoManager) {
  tTestClient client;
  tStatus2 status;
  initialize(client, status);
  // The self test needs the calibration manager. Its class is not registered in this program, so
  // the error of the lookup is what comes back.
  client.selfTest(status);
  EXPECT_EQ(status.code, nQXORB100::kClassNotFound);
  // Cleared so that the next call starts without an error and must find the missing class by
  // itself.
  status.clear();
  EXPECT_EQ(client.getCalibrationManager(status), nullptr);
  EXPECT_EQ(status.code, nQXORB100::kClassNotFound);

  // Puts tStranger under the class name of the manager while this local lives. The lookup now
  // succeeds, and the failure moves on to the type: kWrongClass instead of kClassNotFound.
  tClassImplementation stranger(tDMMDriverClient::kCalibrationManagerClassName,
                                &qxcommon::createInstance<sldtest::tStranger>, &qxcommon::deleteInstance,
                                &sldtest::tStranger::___classID);
  status.clear();
  EXPECT_EQ(client.getCalibrationManager(status), nullptr);
  EXPECT_EQ(status.code, nQXORB100::kWrongClass);
  // Had an instance been made before its type was refused, it must have been destroyed again.
  EXPECT_EQ(sldtest::tStranger::live, 0);
  EXPECT_TRUE(log().empty());
}

TEST_F(DriverClient, QueryInterfaceAnswersItsOwnInterfaces) {
  tTestClient client;
  tStatus2 status;
  initialize(client, status);
  int32_t lookup = 0;
  // The answers are compared as tObject pointers, so the client is converted to that base first.
  // With several bases, the address of another interface could differ from it.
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
  // A refused interface answers null without raising an error. One status runs through the whole
  // loop and the call after it, and it must still be 0 at the end.
  for (const tCase& c : own) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(client.queryInterface(nQXORB100::tClass::forName(c.name, lookup), status),
              c.answersSelf ? self : nullptr);
  }
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(client.queryInterface(nQXORB100::tClass(), status), nullptr);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(lookup, 0);
}

TEST_F(DriverClient, DeviceAttributesNetworkVersionAndProductName) {
  tTestClient client;
  nQXAVL100::tAttributeValue value;
  // Both attributes are refused with the same code from the same line, and the value stays empty.
  for (uint32_t attribute : {12588u, 1u}) {
    tStatus2 status;
    client.getDeviceAttribute(attribute, 0, value, status);
    EXPECT_EQ(status.code, -200197);
    EXPECT_EQ(status.getLine(), 347);
    EXPECT_EQ(value.get(), nullptr);
  }
  // The digest (tests/qxsld/regi) needs the proxy this client never got.
  tStatus2 digestStatus;
  // This attribute is recognized, so the failure is another one: the missing proxy with -50150,
  // not the unsupported attribute with -200197.
  client.getDeviceAttribute(12587, 0, value, digestStatus);
  EXPECT_EQ(digestStatus.code, -50150);
  EXPECT_EQ(value.get(), nullptr);
  tSSVersion version;
  int32_t code = 0;
  client.getCurrentNetworkVersion(version, code);
  EXPECT_EQ(version.getPacked(), 0x1650C000u);
  // Replaced by a fresh object, so that the second call cannot pass on what the first one stored.
  version = tSSVersion();
  client.getOldestCompatibleNetworkVersion(version, code);
  EXPECT_STREQ(version.toString().c_str(), "22.5.0f0");
  nQXORB100::tString name;
  client.getProductName(name, code);
  EXPECT_STREQ(name.data(), "QX-DMM");
  EXPECT_EQ(code, 0);

  // With an error on entry the getters must leave their outputs alone: the name keeps "old" and
  // the version keeps 7.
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
  // The cast by class ID finds the client object behind the interface pointer. Its result is then
  // given the static type, so the ID and the type named here must belong together.
  auto* client = static_cast<tDMMDriverClient*>(created->___CPPKRLDynamicCast(&tDMMDriverClient::___classID));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->isSimulated(status), 1);
  // The broker has initialized the client as well as created it, since 24 was sent without any
  // call from the test.
  EXPECT_EQ(qxmrl_test::proxyCodes(kClientDevice), std::vector<uint32_t>{24});
  nQXMRL120::tDriverBroker::destroyDriverClient(created->___ORBGetTObject(), status);
  EXPECT_EQ(status.code, 0);
  // Destroying through the broker must free both the client and the proxy it held.
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tTestClient"), 0);
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 0);
}

}  // namespace
