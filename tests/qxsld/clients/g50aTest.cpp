// The G50A client: bytes over the signal-conditioning bus, its identity
// through the hardware configuration and its answers as a client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clientsFixture.h"
#include "codes.h"
#include "qxsld/tG50ADriverClient.h"
#include "qxcal/iCalibrationManagerBroker.h"
#include "qxmhwcf/tMHWConfiguration.h"

namespace {

using namespace clientstest;
using nQXSLD110::tG50ADriverClient;

using G50A = Clients;

// Exercises one G50A client against the simulated runtime and judges it by the events that runtime
// recorded as well as by the status. Clients that need a working device come from the broker
// fixture, while the failure cases build the client directly and hand it a missing or mismatched
// proxy. Events are cleared after the client is made, so the byte comparison sees only what the
// test itself sent.
TEST_F(G50A, BytesGoOutAsControlZeroWithAOneByteBlock) {
  tBrokerClient<tG50ADriverClient> client(kG50A);
  ASSERT_NE(client.get(), nullptr);
  qxmrl_test::clearEvents();
  tStatus2 status;
  client->writeKVELByte(0xA5, status);
  client->writeKVELByte(0x00, status);
  EXPECT_EQ(status.code, 0);
  // A status that already holds an error must suppress the write, and the self test and device
  // reset must send nothing for this model. A block from any of the three would show up as an
  // extra entry in the exact comparison below.
  tStatus2 failed = errorStatus();
  client->writeKVELByte(0x5A, failed);
  client->selfTest(status);
  client->deviceReset(status);
  std::vector<std::vector<uint8_t>> inputs;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    EXPECT_EQ(e.code, 0u);
    inputs.push_back(e.input);
  }
  EXPECT_EQ(inputs, (std::vector<std::vector<uint8_t>>{{0xA5}, {0x00}}));

  // Without initialize there is no proxy to write through, so the call must report that and not
  // reach for a device.
  tG50ADriverClient uninitialized;
  tStatus2 noProxy;
  uninitialized.writeKVELByte(0xA5, noProxy);
  EXPECT_EQ(noProxy.code, nQXSLD110::kMissingResource);
}

TEST_F(G50A, InitializeNeedsADeviceTheConfigurationKnows) {
  tG50ADriverClient client;
  tStatus2 status;
  // The GUID belongs to a configured device here; the name alone makes the lookup fail.
  nQXMRL120::tDriverProxy unknownName(kG50A.guid, "NoSuchDevice");
  client.initialize(unknownName, status);
  EXPECT_EQ(status.code, nQXMHWCF100::kUnknownDeviceName);

  // A known name whose identity the configuration does not have.
  tG50ADriverClient other;
  tStatus2 unknownIdentity;
  nQXMRL120::tDriverProxy stray(qxsldtest::guidOf(0xF0), kG50A.name);
  other.initialize(stray, unknownIdentity);
  EXPECT_EQ(unknownIdentity.code, nQXMHWCF100::kUnknownDevice);
  // Both failed initializations must have closed the configuration they opened.
  EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
}

TEST_F(G50A, ItAnswersItsInterfacesVersionAndName) {
  tBrokerClient<tG50ADriverClient> client(kG50A);
  int32_t lookup = 0;
  tStatus2 status;
  EXPECT_NE(client->queryInterface(nQXMRL100::iDriverClient::staticGetClass(lookup), status), nullptr);
  EXPECT_NE(client->queryInterface(nQXMXRPCServer100::iNetworkVersion::staticGetClass(lookup), status), nullptr);
  // An interface the client lacks gives a null pointer but no error: the status shared by all four
  // queries is still 0 afterwards.
  EXPECT_EQ(client->queryInterface(nQXMRL100::iDriverClientCompatibilityAdapter::staticGetClass(lookup), status),
            nullptr);
  EXPECT_EQ(client->queryInterface(nQXCAL100::iCalibrationManagerBroker::staticGetClass(lookup), status), nullptr);
  EXPECT_EQ(status.code, 0);

  tSSVersion current;
  tSSVersion oldest;
  int32_t versionStatus = 0;
  client->getCurrentNetworkVersion(current, versionStatus);
  client->getOldestCompatibleNetworkVersion(oldest, versionStatus);
  EXPECT_EQ(current.getPacked(), 0x0250C000u);
  EXPECT_EQ(oldest.getPacked(), 0x0250C000u);
  nQXORB100::tString name;
  client->getProductName(name, versionStatus);
  EXPECT_STREQ(name.data(), "QX-DMM Accessory");

  // An error on entry must leave the output argument as it was, so the four characters assigned
  // here survive.
  int32_t negative = -1;
  nQXORB100::tString untouched;
  untouched.assign("kept", 4);
  client->getProductName(untouched, negative);
  EXPECT_STREQ(untouched.data(), "kept");
}

}  // namespace
