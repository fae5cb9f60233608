// Objects created through storage writers: products that become devices of
// the table, generated names, names looked up, deletions, the class
// catalogue, the signal-conditioning chassis and injected failures.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mhwcfTestSupport.h"
#include "qxmhwcf/deviceStore.h"
#include "qxmhwcf/storageSession.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmhwcf/testing.h"

namespace {

using nQXMDBG100::tStatus2;
using namespace nQXMS100;

// Holds one session open for the length of a test. TearDown releases it first, then undoes
// injected failures, the chassis and the devices, and checks that no session is left open.
class StoreObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmhwcf_test::clearDevices();
    qxmhwcf_test::clearStoreFailures();
    tStatus2 status;
    tURL url(L"", status);
    _session = tStorageSessionBuilderAndBroker::getSession(url, status);
    ASSERT_NE(_session, nullptr);
  }
  void TearDown() override {
    tStatus2 status;
    tStorageSessionBuilderAndBroker::releaseSession(_session, status);
    qxmhwcf_test::clearStoreFailures();
    qxmhwcf_test::setKVELChassis({});
    qxmhwcf_test::clearDevices();
    EXPECT_EQ(qxmhwcf_test::openSessions(), 0);
  }

  // A product of the class, marked and named as a simulated session's entry.
  tSSGUID createNamed(uint32_t classId, std::wstring& name, tStatus2& status) {
    // The writer lives until the return, so creating, marking, naming and saving all go through
    // one writer. The generated name is stored by setName before the next product asks for one,
    // which then has to differ.
    tStorageSessionWriterWithLock writer(_session, status);
    tSSGUID object = nStorageSessionMultiClass::createProduct(writer, classId, 1, status);
    nStorageSessionModularInstr::setIVISimulation(writer, object, 1, status);
    // This mark is 0 while the IVI mark is 1, and the store is later expected to show the device
    // as simulated, so the IVI mark is the one that counts there.
    writer.setSimulation(object, 0, status);
    // Zeroed, so that name becomes an empty string if the generator writes nothing.
    wchar_t buffer[256] = {};
    nStorageSessionMultiClass::generateDefaultNameForIVISimulation(writer, kClassDeviceNames, buffer, 256, status);
    name = buffer;
    writer.setName(object, buffer, 0, status);
    writer.save(status);
    // The identity is returned on an error too, so callers have to check the status before they
    // use it.
    return object;
  }

  tStorageSession* _session = nullptr;
};

TEST_F(StoreObjects, ACreatedProductIsADeviceWithTheSimulationMarkAndAUniqueName) {
  uint32_t classId = 0;
  tStatus2 status;
  tURL url(L"", status);
  ASSERT_TRUE(tCapabilitiesAccessor::getClassIDFromProductNumber(url, 11728, classId, status));
  std::wstring first;
  std::wstring second;
  tSSGUID a = createNamed(classId, first, status);
  tSSGUID b = createNamed(classId, second, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_NE(first, second);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(qxmhwcf_test::liveCreatedObjects(), 2);

  nQXMHWCF100::store::tDeviceInfo info{};
  nQXORB100::tString storedName;
  ASSERT_EQ(nQXMHWCF100::store::findDevice(nQXORB100::tGUID::fromBytes(a.bytes), info, &storedName), 0);
  EXPECT_EQ(info.productNumber, 11728u);
  EXPECT_TRUE(info.simulated);
  // The stored name is narrow and the generated one wide, so the stored characters are widened one
  // by one, which is enough while the name is ASCII.
  EXPECT_EQ(std::wstring(first.begin(), first.end()), std::wstring(storedName.data(), storedName.data() + std::string(storedName.data()).size()));

  tSSGUID found{};
  {
    tStorageSessionReaderWithLock reader(_session, status);
    ASSERT_TRUE(reader.getObjectGUIDFromName(kClassDeviceNames, second.c_str(), found, status));
    EXPECT_TRUE(found == b);
    EXPECT_EQ(reader.getAttributeU32(found, kAttrProductNumber, status), 11728u);
    // Last in the block, since it leaves kUnknownName in the status that the lookups share.
    EXPECT_FALSE(reader.getObjectGUIDFromName(kClassDeviceNames, L"NoSuchName", found, status));
    EXPECT_EQ(status.code, kUnknownName);
  }
  // Without this the deletions would start on an error status.
  status.clear();
  {
    tStorageSessionWriterWithLock writer(_session, status);
    writer.deleteObject(a, 1, status);
    writer.deleteObject(b, 1, status);
    writer.save(status);
    EXPECT_EQ(status.code, 0);
    writer.deleteObject(a, 1, status);
    EXPECT_EQ(status.code, nQXMHWCF100::kUnknownDevice);
  }
  EXPECT_EQ(qxmhwcf_test::liveCreatedObjects(), 0);
}

TEST_F(StoreObjects, InjectedFailuresChangeNothingAndNullSessionsRefuseEverything) {
  qxmhwcf_test::failStoreOperation(qxmhwcf_test::tStoreOperation::kCreateProduct, -5, 1);
  tStatus2 status;
  std::wstring name;
  // The remaining steps of createNamed run on the status that the creation set to -5, and none of
  // them may replace that code or leave an object behind.
  createNamed(14803, name, status);
  EXPECT_EQ(status.code, -5);
  EXPECT_EQ(qxmhwcf_test::liveCreatedObjects(), 0);

  tStatus2 nullStatus;
  tStorageSessionWriterWithLock writer(nullptr, nullStatus);
  EXPECT_FALSE(writer.holdsLock());
  nStorageSessionMultiClass::createProduct(writer, 14803, 1, nullStatus);
  EXPECT_EQ(nullStatus.code, kInvalidSession);

  tStatus2 unknownClass;
  // A valid session again with a fresh status, so the refusal comes from the class number 1 and
  // not from the session.
  tStorageSessionWriterWithLock other(_session, unknownClass);
  nStorageSessionMultiClass::createProduct(other, 1, 1, unknownClass);
  EXPECT_EQ(unknownClass.code, kInvalidArgument);

  tStatus2 shortBuffer;
  // Four characters are too few for a default name, and the call must refuse instead of cutting it
  // short.
  wchar_t tiny[4];
  nStorageSessionMultiClass::generateDefaultNameForIVISimulation(other, kClassDeviceNames, tiny, 4, shortBuffer);
  EXPECT_EQ(shortBuffer.code, kInvalidArgument);
}

TEST_F(StoreObjects, TheCatalogueHasOneClassPerModelAndNothingElse) {
  std::set<uint32_t> classes;
  for (const auto& entry : qxmhwcf_test::catalogue()) {
    uint32_t classId = 0;
    tStatus2 status;
    tURL url(L"", status);
    EXPECT_TRUE(tCapabilitiesAccessor::getClassIDFromProductNumber(url, entry.productNumber, classId, status));
    EXPECT_EQ(classId, entry.classId);
    classes.insert(classId);
  }
  EXPECT_EQ(classes.size(), 8u);
  // A model outside the catalogue is no error: the result is false, the output keeps 77 and the
  // status stays 0.
  uint32_t classId = 77;
  tStatus2 status;
  tURL url(L"", status);
  EXPECT_FALSE(tCapabilitiesAccessor::getClassIDFromProductNumber(url, 29180, classId, status));
  EXPECT_EQ(classId, 77u);
  EXPECT_EQ(status.code, 0);
}

TEST_F(StoreObjects, TheWholeConfigurationHoldsTheSavedChassis) {
  tStatus2 status;
  nQXMHWCF100::tMHWConfiguration* configuration = nQXMHWCF100::tMHWConfiguration::initialize(0, status);
  ASSERT_NE(configuration, nullptr);
  auto& kvel = configuration->getKVELConfiguration();
  uint32_t chassis[4] = {};
  EXPECT_EQ(kvel.getSavedKVELChassis(chassis, 4, status), 0u);
  // Set after the configuration was opened and seen through the same object, so saved chassis are
  // read when asked for. The entry gives chassis 3, the communicator guidOf(7) and mode 1.
  qxmhwcf_test::setKVELChassis({{3, mhwcftest::guidOf(7), 1}});
  ASSERT_EQ(kvel.getSavedKVELChassis(chassis, 4, status), 1u);
  EXPECT_EQ(chassis[0], 3u);
  nQXORB100::tGUID communicator;
  kvel.getChassisCommunicator(3, communicator, status);
  EXPECT_TRUE(communicator == mhwcftest::guidOf(7));
  EXPECT_EQ(kvel.getKVELCommMode(3, status), 1);
  EXPECT_EQ(status.code, 0);
  kvel.getKVELCommMode(4, status);
  EXPECT_EQ(status.code, nQXMHWCF100::kUnknownDevice);
  // The status still holds kUnknownDevice from chassis 4, and the configuration must close all the
  // same.
  nQXMHWCF100::tMHWConfiguration::finalize(configuration, status);
  EXPECT_EQ(qxmhwcf_test::openConfigurations(), 0);
}

}  // namespace

namespace {

// The identities the listener was told, in order.
std::vector<nQXORB100::tGUID>& toldRemovals() {
  // The listener is a bare function without a context argument, so what it hears goes to a list
  // with static lifetime. The list outlasts each test and has to be cleared.
  static std::vector<nQXORB100::tGUID> told;
  return told;
}

void recordRemoval(const nQXORB100::tGUID& device) noexcept { toldRemovals().push_back(device); }

// The listener's tellings of one test; removed with the test.
class RemovalListener : public StoreObjects {
 protected:
  void SetUp() override {
    // The base fixture empties the table before the listener is added, so leftover devices are not
    // recorded.
    StoreObjects::SetUp();
    toldRemovals().clear();
    nQXMHWCF100::store::addRemovalListener(&recordRemoval);
  }
  void TearDown() override {
    // Taken off before the base fixture empties the table, which would otherwise be recorded as
    // removals.
    nQXMHWCF100::store::removeRemovalListener(&recordRemoval);
    StoreObjects::TearDown();
  }
};

// Every way a device leaves the table tells the listener once; nothing else
// does.
TEST_F(RemovalListener, IsToldOfEveryDeviceThatLeavesTheTable) {
  using mhwcftest::guidOf;
  nQXMHWCF100::store::addRemovalListener(&recordRemoval);  // a second add tells once
  tStatus2 status;
  std::wstring name;
  const tSSGUID created = createNamed(14803, name, status);
  for (uint8_t b : {1, 2, 3}) qxmhwcf_test::addDevice({guidOf(b), "Dev" + std::to_string(b), 11728, false});
  qxmhwcf_test::addDevice({guidOf(1), "Dev1", 29492, true});  // a replaced entry stays
  ASSERT_EQ(status.code, 0);
  EXPECT_TRUE(toldRemovals().empty());

  {
    tStorageSessionWriterWithLock writer(_session, status);
    writer.deleteObject(created, 1, status);
    writer.deleteObject(created, 1, status);  // gone already: refused, not told
  }
  EXPECT_EQ(status.code, nQXMHWCF100::kUnknownDevice);
  qxmhwcf_test::removeDevice(guidOf(2));
  qxmhwcf_test::removeDevice(guidOf(9));  // not in the table
  qxmhwcf_test::failStoreOperation(qxmhwcf_test::tStoreOperation::kDeleteObject, -5, 1);
  {
    tStatus2 refused;
    tStorageSessionWriterWithLock writer(_session, refused);
    // The injected failure refuses this deletion, so device 1 stays in the table and is not told
    // until clearDevices.
    writer.deleteObject(mhwcftest::ssGUIDOf(1), 1, refused);
    EXPECT_EQ(refused.code, -5);
  }
  qxmhwcf_test::clearDevices();
  // The order is the created product, then 2 by removeDevice, then 1 and 3, which were still in
  // the table when it was cleared. The refused and repeated deletions and the absent identity 9
  // add nothing.
  EXPECT_EQ(toldRemovals(),
            (std::vector<nQXORB100::tGUID>{nQXORB100::tGUID::fromBytes(created.bytes), guidOf(2), guidOf(1), guidOf(3)}));

  // A removed listener is told nothing.
  nQXMHWCF100::store::removeRemovalListener(&recordRemoval);
  qxmhwcf_test::addDevice({guidOf(4), "Dev4", 11728, false});
  qxmhwcf_test::removeDevice(guidOf(4));
  EXPECT_EQ(toldRemovals().size(), 4u);
}

}  // namespace
