/*
 * Creates driver clients by device identity and checks how the broker, the proxies and the runtime
 * factory answer good and bad input. Two classes are registered under test names: a client that
 * records what it learns in initialize, and a plain object that is no client. The fixture ties
 * product numbers to class names, so the path runs from an identity through the device table and
 * the client catalogue to a registered class, and then to initialize with a proxy. Counts of live
 * instances and proxies show what a failure or a destroy leaves behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "mrlTestSupport.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/codes.h"
#include "qxmrl/runtime.h"
#include "qxmrl/tDriverBroker.h"
#include "qxmrl/testing.h"
#include "qxorb/testing.h"

namespace brokertest {

using nQXMDBG100::tStatus2;
using nQXORB100::tClass;
using nQXORB100::tClassID;
using nQXORB100::tObject;

// A driver client written with the registry member pattern. initialize keeps
// a duplicate of the proxy and asks the simulation mark, as real clients do.
class tProbeClient final : public nQXMRL120::iDriverClient {
 public:
  // Its address, not its value, serves as the class identity: the registration and the casts both
  // pass &___classID.
  static void* ___classID;
  static tClass staticGetClass(int32_t& status);
  static void* ___CPPKRLCast(tProbeClient* object, tClassID id) {
    return nQXORB100::castChain<tProbeClient, nQXMRL120::iDriverClient>(object, id);
  }
  void* ___CPPKRLDynamicCast(tClassID id) override { return ___CPPKRLCast(this, id); }
  // Shares the cast chain of the other overload; the const is taken away only for that call and
  // put back by the return type.
  const void* ___CPPKRLDynamicCast(tClassID id) const override {
    return ___CPPKRLCast(const_cast<tProbeClient*>(this), id);
  }
  tClass getClass(int32_t& status) const override {
    // The class object is filled once, by the first call with a good status. On an error status it
    // is returned as it is, possibly still without an implementation.
    tClass& cls = getTObjectClass();
    if (!cls.hasImplementation() && status >= 0) cls.setImplementation(staticGetClass(status).getImplementation());
    return cls;
  }
  tObject* ___ORBGetTObject() override { return this; }

  // The duplicate made in initialize belongs to this object; without one the pointer is null and
  // the delete does nothing.
  ~tProbeClient() override { delete proxy; }

  void initialize(nQXMRL120::iDriverProxy& given, tStatus2& status) override {
    if (status.isFatal()) return;
    // The given proxy is used only during this call; what the client keeps is its own duplicate.
    proxy = given.duplicate(status);
    if (proxy == nullptr) return;
    nQXMRL100::tFixedSizeControlParameterBlock out(4, status);
    proxy->control(24, nullptr, &out, status);
    simulated = out.readI32(status);
    device = given.getDeviceGUID(status);
    proxy->getDeviceName(name, status);
    // Set last, so a failing client already holds a proxy and its destruction has something to
    // give back.
    if (failInitialize) status.setCode(-4711, "test", "probe", 1);
  }
  void selfTest(tStatus2&) override {}
  void deviceReset(tStatus2&) override {}
  tObject* queryInterface(const tClass&, tStatus2&) override { return nullptr; }

  // An error on entry makes no object. Otherwise the status goes to the placement form of new.
  static tObject* create(int32_t& status) { return status < 0 ? nullptr : new (status) tProbeClient(); }
  // An error status leaves the object alive, so a caller has to pass a good one to free it.
  static void destroy(tObject* object, int32_t& status) {
    if (status >= 0 && object != nullptr) delete object;
  }

  // Static, because the broker creates the client and runs initialize before a test can reach the
  // object. TearDown resets it for the next test.
  static inline bool failInitialize = false;
  nQXMRL120::iDriverProxy* proxy = nullptr;
  int32_t simulated = -1;
  nQXORB100::tGUID device;
  nQXORB100::tString name;
};

void* tProbeClient::___classID = nullptr;
nQXORB100::tClassImplementation gProbe("test::tProbeClient", &tProbeClient::create, &tProbeClient::destroy,
                                       &tProbeClient::___classID);
tClass tProbeClient::staticGetClass(int32_t&) { return gProbe.getClass(); }

// Registered, but no driver client.
class tStranger final : public tObject {
 public:
  static tObject* create(int32_t& status) { return status < 0 ? nullptr : new (status) tStranger(); }
  static void destroy(tObject* object, int32_t& status) {
    if (status >= 0 && object != nullptr) delete object;
  }
};
void* gStrangerID = nullptr;
nQXORB100::tClassImplementation gStranger("test::tStranger", &tStranger::create, &tStranger::destroy, &gStrangerID);

}  // namespace brokertest

namespace {

using brokertest::tProbeClient;
using mrltest::guidOf;
using nQXMDBG100::tStatus2;
using nQXMRL120::tDriverBroker;

class DriverBroker : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmrl_test::reset();
    qxmhwcf_test::clearDevices();
    qxmhwcf_test::addDevice({guidOf(1), "PXI1Slot4", 11728, true});
    // Product 4242 gets no catalogue entry, 4343 names an unregistered class and 4444 names
    // tStranger, so each failure has a device of its own.
    qxmhwcf_test::addDevice({guidOf(2), "Dev2", 4242, false});
    qxmhwcf_test::addDevice({guidOf(3), "Dev3", 4343, false});
    qxmhwcf_test::addDevice({guidOf(4), "Dev4", 4444, false});
    qxmrl_test::setClientClass(11728, "test::tProbeClient");
    qxmrl_test::setClientClass(4343, "test::tNobody");
    qxmrl_test::setClientClass(4444, "test::tStranger");
  }
  void TearDown() override {
    tProbeClient::failInitialize = false;
    qxmrl_test::reset();
    qxmhwcf_test::clearDevices();
  }
};

TEST_F(DriverBroker, CreatesTheCataloguedClientAndInitializesItWithABoundProxy) {
  tStatus2 status;
  nQXMRL120::iDriverClient* client = tDriverBroker::createDriverClient(guidOf(1), status);
  ASSERT_EQ(status.code, 0);
  ASSERT_NE(client, nullptr);
  // The cast goes by registry identity and returns a void pointer that already points at the
  // tProbeClient, so static_cast is enough.
  auto* probe = static_cast<tProbeClient*>(client->___CPPKRLDynamicCast(&tProbeClient::___classID));
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->simulated, 1);
  EXPECT_EQ(probe->device, guidOf(1));
  EXPECT_STREQ(probe->name.data(), "PXI1Slot4");
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tProbeClient"), 1);
  // Only what the client itself sent: no initializer ran.
  EXPECT_EQ(qxmrl_test::proxyCodes(guidOf(1)), std::vector<uint32_t>{24});
  // The one left is the client's own duplicate.
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 1);

  tDriverBroker::destroyDriverClient(client->___ORBGetTObject(), status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tProbeClient"), 0);
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 0);
  tDriverBroker::destroyDriverClient(nullptr, status);
}

TEST_F(DriverBroker, ReportsWhatKeepsItFromMakingAClient) {
  struct tCase {
    nQXORB100::tGUID device;
    int32_t expected;
  };
  const tCase cases[] = {
      {guidOf(9), nQXMRL100::kUnknownDevice},  // not in the store
      {guidOf(2), nQXMRL100::kNoClientClass},  // no catalogue entry
      {guidOf(3), nQXORB100::kClassNotFound},  // catalogued class not registered
      {guidOf(4), nQXORB100::kWrongClass},     // registered class is no driver client
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    EXPECT_EQ(tDriverBroker::createDriverClient(c.device, status), nullptr);
    EXPECT_EQ(status.code, c.expected);
  }
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tStranger"), 0);

  tProbeClient::failInitialize = true;
  tStatus2 status;
  EXPECT_EQ(tDriverBroker::createDriverClient(guidOf(1), status), nullptr);
  EXPECT_EQ(status.code, -4711);
  // The client whose initialize failed is gone again, and its destructor gave the duplicate back,
  // so both counts return to 0.
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tProbeClient"), 0);
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 0);

  tStatus2 failed;
  failed.code = -1;
  qxmrl_test::clearEvents();
  // With an error on entry the broker must stop before a single event is recorded.
  EXPECT_EQ(tDriverBroker::createDriverClient(guidOf(1), failed), nullptr);
  EXPECT_TRUE(qxmrl_test::events().empty());
}

// The bound proxy is the framework's, one per device, and the location text
// is the one the broker, the runtime factory and the store accept.
TEST_F(DriverBroker, TheBoundProxyAndTheLocationReachTheDeviceAgain) {
  tStatus2 status;
  nQXMRL120::tDriverProxy given(guidOf(1), "PXI1Slot4");
  nQXMRL120::iDriverProxy* copy = given.duplicate(status);
  nQXMRL120::iDriverProxy* bound = copy->getBoundDriverProxy(status);
  ASSERT_NE(bound, nullptr);
  // The proxy, its duplicate and the bound proxy itself all lead to the same bound object.
  EXPECT_EQ(given.getBoundDriverProxy(status), bound);
  EXPECT_EQ(bound->getBoundDriverProxy(status), bound);
  EXPECT_EQ(bound->getDeviceGUID(status), guidOf(1));
  nQXORB100::tString name;
  bound->getDeviceName(name, status);
  EXPECT_STREQ(name.data(), "PXI1Slot4");
  nQXMRL120::tDriverProxy other(guidOf(3), "Dev3");
  EXPECT_NE(other.getBoundDriverProxy(status), bound);
  // The three are given, copy and other.
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 3) << "bound proxies are not counted";
  // A duplicate belongs to its caller. The bound proxy is still used after this and is not deleted
  // here.
  delete copy;

  nQXORB100::tString location;
  bound->getLocation(location, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_STREQ(location.data(), nQXMRL120::kLocalLocation);
  nQXMRL120::iDriverClient* client = tDriverBroker::createDriverClient(guidOf(1), location.data(), status);
  ASSERT_NE(client, nullptr);
  tDriverBroker::destroyDriverClient(client->___ORBGetTObject(), status);
  nQXMRL110::iRuntime* runtime = nQXMRL110::tRuntimeFactory::createRuntime(location.data(), status);
  ASSERT_NE(runtime, nullptr);
  nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
  EXPECT_EQ(status.code, 0);

  // The cast gives the null the same type as the texts, which the braced list needs to find its
  // element type.
  for (const char* wrong : {"", "qxmrl://elsewhere", static_cast<const char*>(nullptr)}) {
    tStatus2 refused;
    EXPECT_EQ(tDriverBroker::createDriverClient(guidOf(1), wrong, refused), nullptr);
    EXPECT_EQ(refused.code, nQXMRL100::kUnknownLocation);
    tStatus2 refusedRuntime;
    EXPECT_EQ(nQXMRL110::tRuntimeFactory::createRuntime(wrong, refusedRuntime), nullptr);
    EXPECT_EQ(refusedRuntime.code, nQXMRL100::kUnknownLocation);
  }
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tProbeClient"), 0);
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);

  tStatus2 failed;
  failed.code = -1;
  EXPECT_EQ(given.getBoundDriverProxy(failed), nullptr);
  // Emptied first, since it still holds the good location, and the call on an error status must
  // add nothing.
  location.clear();
  given.getLocation(location, failed);
  EXPECT_EQ(location.size(), 0u);
}

// An injected failure answers as the framework would, for the given number
// of calls, and makes nothing.
TEST_F(DriverBroker, AnInjectedFailureRefusesTheNextClients) {
  qxmrl_test::failCall(qxmrl_test::tCall::createDriverClient, -50300, 2);
  for (int n = 0; n < 2; ++n) {
    tStatus2 status;
    EXPECT_EQ(tDriverBroker::createDriverClient(guidOf(1), status), nullptr);
    EXPECT_EQ(status.code, -50300);
  }
  EXPECT_EQ(qxorb_test::liveInstanceCount("test::tProbeClient"), 0);
  tStatus2 status;
  // The failure covered two calls, so this third one gets a client.
  nQXMRL120::iDriverClient* client = tDriverBroker::createDriverClient(guidOf(1), status);
  ASSERT_NE(client, nullptr);
  tDriverBroker::destroyDriverClient(client->___ORBGetTObject(), status);
  EXPECT_EQ(status.code, 0);
}

TEST_F(DriverBroker, TheDefaultCatalogueNamesTheFamilyClients) {
  // SetUp tied 11728 to the test client, so the default entries have to come back first.
  qxmrl_test::resetCatalogue();
  struct tCase {
    uint32_t productNumber;
    const char* className;
  };
  const tCase cases[] = {
      {11712, "nQXSLD110::tV31ADriverClient"}, {11728, "nQXSLD110::tV31ADriverClient"},
      {28938, "nQXSLD110::tV31ADriverClient"}, {28886, "nQXSLD110::tV31ADriverClient"},
      {9376, "nQXSLD110::tV22ADriverClient"},  {29348, "nQXSLD110::tV22ADriverClient"},
      {29527, "nQXSLD110::tV22ADriverClient"}, {29492, "nQXSLD110::tV22ADriverClient"},
      {29180, "nQXSLD110::tG50ADriverClient"}, {4660, ""},
  };
  // 4660 has no entry and answers with an empty name, as 29180 does once it is removed.
  for (const tCase& c : cases) EXPECT_EQ(qxmrl_test::clientClass(c.productNumber), c.className) << c.productNumber;
  qxmrl_test::removeClientClass(29180);
  EXPECT_EQ(qxmrl_test::clientClass(29180), "");
}

}  // namespace
