// The calibration manager in the driver clients of the scan-list device
// library: the real V31A and V22A clients, created by the broker, create the
// real manager by name, initialize it with their family's flag, keep it until
// released and delete it after their driver proxy.
#include <optional>

#include "managerFixture.h"
#include "qxmrl/tDriverBroker.h"
#include "qxsld/tDMMDriverClient.h"

namespace calibrationtest {
namespace {

using namespace nQXDMM220;
using nQXSLD110::tDMMDriverClient;

constexpr uint32_t kPxiV22A = 29527;

// A client the broker created for the device, destroyed through the broker.
class tClient {
 public:
  // Keeps two pointers to one object: the broker's interface, which destroy hands back, and the
  // V31A or V22A client the tests call through. A bad status is only recorded as a failure, and
  // the cast is skipped when the broker created nothing.
  explicit tClient(const nQXORB100::tGUID& device) {
    tStatus2 status;
    _created = nQXMRL120::tDriverBroker::createDriverClient(device, status);
    EXPECT_EQ(status.code, 0);
    if (_created != nullptr) {
      _client = static_cast<tDMMDriverClient*>(_created->___CPPKRLDynamicCast(&tDMMDriverClient::___classID));
    }
  }
  ~tClient() { destroy(); }
  tClient(const tClient&) = delete;
  tClient& operator=(const tClient&) = delete;

  // Both pointers are nulled, so the destructor finds nothing left to do after a test has
  // destroyed the client itself to look at the events of its end.
  void destroy() {
    tStatus2 status;
    if (_created != nullptr) nQXMRL120::tDriverBroker::destroyDriverClient(_created->___ORBGetTObject(), status);
    _created = nullptr;
    _client = nullptr;
  }
  tDMMDriverClient* operator->() const { return _client; }

 private:
  nQXMRL120::iDriverClient* _created = nullptr;
  tDMMDriverClient* _client = nullptr;
};

class DriverClients : public CalibrationTest {
 protected:
  // The base runs first: it resets the fakes and counts the sessions live before the test. The
  // devices are registered on that fresh state, and a store failure scripted earlier is cleared
  // before them.
  void SetUp() override {
    CalibrationTest::SetUp();
    qxmhwcf_test::clearStoreFailures();
    v31a.emplace("CalClientV31A", kPxiV31A, 0xA0);
    v22a.emplace("CalClientV22A", kPxiV22A, 0xB0);
  }
  // The clients are locals of the test body, so they are gone before this runs. The devices must
  // go before the check that nothing is live, and the base's session count comes last.
  void TearDown() override {
    v31a.reset();
    v22a.reset();
    qxmhwcf_test::clearStoreFailures();
    expectNothingLive();
    CalibrationTest::TearDown();
  }

  std::optional<qxtest::tSimulatedDevice> v31a;
  std::optional<qxtest::tSimulatedDevice> v22a;
};

TEST_F(DriverClients, EachFamilyInitializesItsManagerWithItsFlagAndRunsTheSelfTest) {
  // One row per family: the device, the flag its manager should have been given and the fake that
  // stands in for its driver library.
  struct tCase {
    const qxtest::tSimulatedDevice& device;
    uint32_t flag;
    qxtest::tFakeFamily& family;
  };
  for (const tCase& c : {tCase{*v31a, 1, _fake20}, tCase{*v22a, 0, _fake25}}) {
    SCOPED_TRACE(c.flag);
    // The client lives for one round only; the second round could not count exactly one live
    // manager if the first client were still there.
    tClient client(c.device.guid());
    // Drops the events of creating the client, so the list below holds the self test's operation
    // alone.
    qxmrl_test::clearEvents();
    tStatus2 status;
    client->selfTest(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(operationsRun(), std::vector<uint32_t>{256});
    EXPECT_EQ(c.family.calls(8), 1u) << "the family's self test ran";
    nQXSLD110::iDMMCalibrationManager* manager = client->getCalibrationManager(status);
    ASSERT_NE(manager, nullptr);
    // The manager's answer shows which flag it was initialized with: 1 for the V31A, 0 for the
    // V22A.
    EXPECT_EQ(manager->isSelfCalibrationSupported(status), c.flag);
    EXPECT_EQ(liveManagers(), 1);
  }
}

TEST_F(DriverClients, OneManagerServesUntilReleasedThenANewOne) {
  tClient client(v31a->guid());
  tStatus2 status;
  nQXSLD110::iDMMCalibrationManager* first = client->getCalibrationManager(status);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(client->getCalibrationManager(status), first);
  EXPECT_EQ(liveManagers(), 1);
  client->releaseCalibrationManager(status);
  EXPECT_EQ(liveManagers(), 0);
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0) << "the released manager's runtime went with it";
  // Only non-null is checked: the new manager may occupy the address the old one freed, so
  // comparing it with the first pointer would prove nothing.
  EXPECT_NE(client->getCalibrationManager(status), nullptr);
  EXPECT_EQ(liveManagers(), 1);
  EXPECT_EQ(status.code, 0);
}

TEST_F(DriverClients, AFailedInitializationKeepsTheManagerWhoseSelfTestThenDoesNothing) {
  // Scripted before the client exists, so it is in force whenever the client initializes its
  // manager.
  qxmhwcf_test::failStoreOperation(qxmhwcf_test::tStoreOperation::kGetSession, -241100);
  tClient client(v22a->guid());
  qxmrl_test::clearEvents();
  tStatus2 status;
  client->selfTest(status);
  EXPECT_EQ(status.code, -241100);
  EXPECT_TRUE(operationsRun().empty());
  EXPECT_EQ(_fake25.calls(8), 0u);
  // A fresh status, because the first still holds -241100 and would mask what the next calls
  // report.
  tStatus2 fresh;
  nQXSLD110::iDMMCalibrationManager* kept = client->getCalibrationManager(fresh);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(liveManagers(), 1);
  // Unusable: no runtime, so a self-calibration is refused.
  kept->selfCalibrate(fresh);
  EXPECT_EQ(fresh.code, kNoRuntime);
}

TEST_F(DriverClients, AReleaseUnderAnErrorStillDeletesTheManager) {
  tClient client(v31a->guid());
  tStatus2 status;
  ASSERT_NE(client->getCalibrationManager(status), nullptr);
  tStatus2 error;
  // The release gets a status already in error: the manager must go all the same, and the -3 must
  // come out unchanged.
  error.setCode(-3, "test", "test", 1);
  client->releaseCalibrationManager(error);
  EXPECT_EQ(error.code, -3);
  EXPECT_EQ(liveManagers(), 0);
}

TEST_F(DriverClients, TheTemperatureInterfaceIsTheManagersAndRunsItsOperation) {
  tClient client(v31a->guid());
  fake().deviceTemperature = 29.5;
  tStatus2 status;
  int32_t lookup = 0;
  nQXORB100::tObject* object =
      client->queryInterface(nQXORB100::tClass::forName("nQXCAL100::iCalibrationTemperature", lookup), status);
  ASSERT_NE(object, nullptr);
  // Same object, not just the same type: both sides are reduced to their tObject before they are
  // compared.
  EXPECT_EQ(object, client->getCalibrationManager(status)->___ORBGetTObject());
  auto* temperature = static_cast<nQXCAL100::iCalibrationTemperature*>(
      object->___CPPKRLDynamicCast(&nQXCAL100::iCalibrationTemperature::___classID));
  ASSERT_NE(temperature, nullptr);
  qxmrl_test::clearEvents();
  EXPECT_EQ(temperature->getCalibrationTemperature(status), 29.5);
  EXPECT_EQ(operationsRun(), std::vector<uint32_t>{262});
  EXPECT_EQ(status.code, 0);
}

// The client deletes its proxy first; the manager, which never uses the
// proxy it was given after initialize, goes after it.
TEST_F(DriverClients, TheClientsProxyGoesBeforeItsManager) {
  tClient client(v31a->guid());
  tStatus2 status;
  // Run first so that the manager has a runtime whose end shows up in the events.
  client->selfTest(status);
  ASSERT_EQ(status.code, 0);
  qxmrl_test::clearEvents();
  client.destroy();
  uint64_t proxyDeleted = 0;
  uint64_t managerEnds = 0;
  // Takes the first event of each kind; 0 means not seen, which the two assertions below rule out
  // before the order is compared.
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::proxyDelete && proxyDeleted == 0) proxyDeleted = e.sequence;
    if (e.kind == qxmrl_test::tEventKind::prepareUnreserve && managerEnds == 0) managerEnds = e.sequence;
  }
  ASSERT_NE(proxyDeleted, 0u);
  ASSERT_NE(managerEnds, 0u);
  EXPECT_LT(proxyDeleted, managerEnds);
  EXPECT_EQ(liveManagers(), 0);
}

}  // namespace
}  // namespace calibrationtest
