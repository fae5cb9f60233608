// The hardware-database classes: identities, registered metaclasses, member
// chains per requested class ID, and the defaults of new objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ozs/database.h"
#include "ozs/swizzlers.h"
#include "ozs/testing.h"
#include "qxhwdbdd/classes.h"
#include "qxhwdbdd/testing.h"

namespace {

// One row per class, which lets a single loop put every class through the same checks.
struct tClassCase {
  const char* name;
  // A reference, so the row reads the class's own record and not a copy made when the table was
  // built.
  const ClassDataRecord& data;
  int32_t classID;  // as the device plug-ins know it
  std::size_t size;
};

// The IDs are written out as numbers and not taken from ClassData, so a change in a class's GUID
// or in the way the ID is derived from it makes the test fail.
const tClassCase kClasses[] = {
    {"CQXHWDBHWDBPCIBus", CQXHWDBHWDBPCIBus::ClassData, 1112000600, sizeof(CQXHWDBHWDBPCIBus)},
    {"CQXHWDBHWDBPXIBus", CQXHWDBHWDBPXIBus::ClassData, 1344144520, sizeof(CQXHWDBHWDBPXIBus)},
    {"CQXHWDBHWDBPCIeBus", CQXHWDBHWDBPCIeBus::ClassData, 1850673230, sizeof(CQXHWDBHWDBPCIeBus)},
    {"CQXHWDBHWDBMBDCUSBBus", CQXHWDBHWDBMBDCUSBBus::ClassData, 1500325690, sizeof(CQXHWDBHWDBMBDCUSBBus)},
    {"CQXHWDBHWDBMeasurementDevice", CQXHWDBHWDBMeasurementDevice::ClassData, 1626082556,
     sizeof(CQXHWDBHWDBMeasurementDevice)},
    {"CQXHWDBKVELCapabilities", CQXHWDBKVELCapabilities::ClassData, 1596505698, sizeof(CQXHWDBKVELCapabilities)},
    {"CQXHWDBHWDBCalibrationDisplayCapabilities", CQXHWDBHWDBCalibrationDisplayCapabilities::ClassData, 1766223944,
     sizeof(CQXHWDBHWDBCalibrationDisplayCapabilities)},
    {"CQXHWDBHWDBSelfTestPreferences", CQXHWDBHWDBSelfTestPreferences::ClassData, 1297552554,
     sizeof(CQXHWDBHWDBSelfTestPreferences)},
    {"CQXHWDBHWDBDocumentationDisplayCapabilities", CQXHWDBHWDBDocumentationDisplayCapabilities::ClassData, 1105629362,
     sizeof(CQXHWDBHWDBDocumentationDisplayCapabilities)},
    {"CQXHWDBHWDBWDMCapabilities", CQXHWDBHWDBWDMCapabilities::ClassData, 1862901052,
     sizeof(CQXHWDBHWDBWDMCapabilities)},
    {"CQXHWDBHWDBOfflineDeviceCapabilities", CQXHWDBHWDBOfflineDeviceCapabilities::ClassData, 1914274044,
     sizeof(CQXHWDBHWDBOfflineDeviceCapabilities)},
    {"CQXHWDBHWDBDriverFinalizerCapabilities", CQXHWDBHWDBDriverFinalizerCapabilities::ClassData, 1652935308,
     sizeof(CQXHWDBHWDBDriverFinalizerCapabilities)},
    {"CQXHWDBKVELCommunicationCapabilities", CQXHWDBKVELCommunicationCapabilities::ClassData, 1160156420,
     sizeof(CQXHWDBKVELCommunicationCapabilities)},
};

// The sizes are compared first, so memcmp never reads past the end of a shorter blob.
bool holdsDefaultBlob(const ENeoBlob& blob) {
  return blob.size() == sizeof qxhwdbdd_test::kDefaultBlob &&
         std::memcmp(blob.data(), qxhwdbdd_test::kDefaultBlob, sizeof qxhwdbdd_test::kDefaultBlob) == 0;
}

TEST(HardwareClasses, EachIsRegisteredUnderItsIDAndCreatesObjectsOfItsClass) {
  for (const tClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.data.classID, c.classID);
    // The ID must also follow from the class's GUID, so the GUID and the number cannot drift
    // apart.
    EXPECT_EQ(c.data.classID, ozsClassIdOfGuid(*c.data.id));
    EXPECT_EQ(c.data.zero, 0);
    EXPECT_EQ(c.data.parent, nullptr);
    ozs_test::tMetaClassView view;
    ASSERT_TRUE(ozs_test::metaClassView(c.classID, view));
    EXPECT_EQ(view.className, c.name);

    CNeoDatabase database;
    CNeoSwizzler object;
    // Creation goes by the bare number, through the registered metaclass, and must lead back to an
    // object that reports the same ID.
    CNeoPersistBase::GetByClassID(object, c.classID);
    EXPECT_EQ(object->getClassID(), c.classID);
    // The object joins the database before it is initialized. An initializer that added children
    // there would raise the object count checked below above 1.
    database.add(object.get(), true, 0);
    EXPECT_EQ(c.data.initializeInstance(object.get(), 1, 0, nullptr), 0);
    EXPECT_EQ(object->classGUID, *c.data.id);
    EXPECT_EQ(object->instanceGUID, qxhwdbdd_test::kMarkerInstanceGUID);
    EXPECT_EQ(database.objects().size(), 1u) << "creates no children";
    // getMembers gives the address of the chain's head pointer, so both the address and the head
    // it holds must be non-null.
    ASSERT_NE(object->getMembers(), nullptr);
    EXPECT_NE(*object->getMembers(), nullptr);
    // Gives up this reference while the database still holds the object, which then goes with the
    // database at the end of the pass.
    object.assign(nullptr);
  }
}

TEST(HardwareClasses, DefaultsAreNonEmptyBlobsAndNonZeroIntegers) {
  CNeoDatabase database;
  CNeoSwizzler held;
  CQXHWDBHWDBMeasurementDevice::New(held);
  database.add(held.get(), true, 0);
  CQXHWDBHWDBMeasurementDevice::InitializeInstance(held.get(), 0, -1, nullptr);
  // The downcast is valid because New of this same class created the object.
  const auto& device = *static_cast<CQXHWDBHWDBMeasurementDevice*>(held.get());
  EXPECT_EQ(device.productNumber, qxhwdbdd_test::kDefaultInteger);
  // A new device is related to no bus, and a relation without an object has ID 0.
  EXPECT_EQ(device.bus.getID(), 0);
  EXPECT_TRUE(holdsDefaultBlob(device.capabilities));
  EXPECT_TRUE(holdsDefaultBlob(device.productName));
  for (const ENeoBlob& blob : device.blobs) EXPECT_TRUE(holdsDefaultBlob(blob));
  for (int64_t value : device.integers) EXPECT_EQ(value, qxhwdbdd_test::kDefaultInteger);

  CNeoSwizzler communicationHeld;
  CQXHWDBKVELCommunicationCapabilities::New(communicationHeld);
  CQXHWDBKVELCommunicationCapabilities::InitializeInstance(communicationHeld.get(), 0, 0, nullptr);
  for (int64_t value : static_cast<CQXHWDBKVELCommunicationCapabilities*>(communicationHeld.get())->integers) {
    EXPECT_EQ(value, qxhwdbdd_test::kDefaultInteger);
  }
  // A default of 0 would look like a field left zeroed, and 1 like a plain true flag, so neither
  // would prove that the initializer ran.
  EXPECT_NE(qxhwdbdd_test::kDefaultInteger, 0);
  EXPECT_NE(qxhwdbdd_test::kDefaultInteger, 1);
}

TEST(HardwareClasses, EachRequestedClassIDGetsAChainOfItsOwnThatNamingLeavesTheOthersAlone) {
  // The same class is asked for two IDs and must build two separate chains. With a shared chain,
  // setting the name "Device" would overwrite "Product".
  CNeoRecordMember* product = CQXHWDBHWDBMeasurementDevice::CreateMetadata(nullptr, 0x41000010);
  CNeoRecordMember* device = CQXHWDBHWDBMeasurementDevice::CreateMetadata(nullptr, 0x41000020);
  ASSERT_NE(product, nullptr);
  ASSERT_NE(product, device);
  product->setName("Product");
  device->setName("Device");
  EXPECT_EQ(product->getName(), "Product");
  // Asking again for a known ID returns the existing chain and not a new one, so names given to
  // its members last.
  EXPECT_EQ(CQXHWDBHWDBMeasurementDevice::CreateMetadata(nullptr, 0x41000010), product) << "kept per ID";

  // The tags are collected by walking the chain, so the checks depend on which members are present
  // and not on their order.
  std::vector<long> tags;
  for (const CNeoRecordMember* m = product; m != nullptr; m = m->getNext()) tags.push_back(m->getTag());
  EXPECT_NE(std::find(tags.begin(), tags.end(), 0x20C00012L), tags.end()) << "bus";
  EXPECT_NE(std::find(tags.begin(), tags.end(), 0xE2C0C014L), tags.end()) << "capabilities";

  // This member lives on the stack, while the chain kept for 0x41000030 outlives the test. The
  // chain must therefore not end in it when the test returns, which is why the last call joins a
  // null rest.
  CNeoRecordMember own("own", 1);
  CNeoRecordMember* kvel = CQXHWDBKVELCapabilities::CreateMetadata(&own, 0x41000030);
  // Walks to the tail. Had the class's own members been put behind the one passed in, the tail
  // would be one of them.
  const CNeoRecordMember* last = kvel;
  while (last->getNext() != nullptr) last = last->getNext();
  EXPECT_EQ(last, &own) << "the members passed in follow the class's own";
  CQXHWDBKVELCapabilities::CreateMetadata(nullptr, 0x41000030);  // unlink the stack member again
}

}  // namespace
