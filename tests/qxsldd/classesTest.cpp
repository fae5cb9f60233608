// The dictionary's classes: the walk of the class list, identities, the
// metaclasses built at load and what each class's statics answer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ozs/swizzlers.h"
#include "ozs/testing.h"
#include "pluginFixture.h"
#include "qxhwdbdd/classes.h"
#include "qxneutral/guidText.h"

namespace {

using qxsldd_test::classNameOf;
using qxsldd_test::tPlugin;

// One row describes one class, and the row order is itself an expectation: row i is compared with
// the i-th record of the plug-in's list. A row inserted in the wrong place fails even if its
// values are right.
struct tIdentity {
  const char* name;
  // The ID is not free to choose; it must follow from the first four storage bytes of the GUID, as
  // EveryClassIDFollowsFromItsGuid checks.
  int32_t classID;
  qxneutral::tGuidBytes guid;
  const char* displayName;
  // This names the direct parent, which may be another class of this table: CQXSLUSBDMMLoader has
  // CQXSLUSBV22A, whose own parent is CQXSLUSBV22ADevice.
  const char* parent;
  std::size_t size;  // of the hardware-database class the chain of bases ends in
};

// clang-format off
const tIdentity kIdentities[] = {
  {"CQXSLDMMPCIBus", 1209191940, qxneutral::guidFromText("04ce12c8-93eb-3ee3-c8ed-af958b92c45b"), "DMM PCI Bus", "CQXHWDBHWDBPCIBus", sizeof(CQXHWDBHWDBPCIBus)},
  {"CQXSLV22ADevice", 1505814320, qxneutral::guidFromText("30e7c019-d110-3dde-b66b-f6823a2bd2ff"), "V22A Device", "CQXHWDBHWDBMeasurementDevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLPCIeV22A", 1258793760, qxneutral::guidFromText("20ab074b-82bc-3f7d-c3a5-d9a4217d03fc"), "PCIe-V22A", "CQXSLV22ADevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLGuardCardPXIBus", 1837935648, qxneutral::guidFromText("20ac8cad-9f2d-386d-9322-f903ac9ec3ce"), "GuardCard PXI Bus", "CQXHWDBHWDBPXIBus", sizeof(CQXHWDBHWDBPXIBus)},
  {"CQXSLUSBV22ADevice", 1241996582, qxneutral::guidFromText("275d078a-2500-3aa3-0e22-dc5e37e9a2f5"), "USB V22A Device", "CQXHWDBHWDBMeasurementDevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLDMMDevice", 1143302846, qxneutral::guidFromText("be6a2504-361d-3f16-56dd-be8a12d3457f"), "DMM Device", "CQXHWDBHWDBMeasurementDevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLPXIV31B", 2013718832, qxneutral::guidFromText("30e90678-3bc1-3bae-a65e-a54f25aaa77e"), "PXI-V31B", "CQXSLDMMDevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLDMMPXIBus", 1152771122, qxneutral::guidFromText("33e4b544-279a-3a91-0f85-99fda5c87e72"), "DMM PXI Bus", "CQXHWDBHWDBPXIBus", sizeof(CQXHWDBHWDBPXIBus)},
  {"CQXSLDMMV22ABus", 1852648004, qxneutral::guidFromText("442a6d2e-03b1-3a38-223d-c3c874666e5f"), "DMM V22A Bus", "CQXHWDBHWDBPCIBus", sizeof(CQXHWDBHWDBPCIBus)},
  {"CQXSLPCIDMMKVELCapabilities", 2120292340, qxneutral::guidFromText("f41761be-e2c6-388b-7327-ee6daee8606d"), "PCI DMM KVEL Capabilities", "CQXHWDBKVELCapabilities", sizeof(CQXHWDBKVELCapabilities)},
  {"CQXSLPXIDMMKVELCapabilities", 2011852120, qxneutral::guidFromText("586dea37-949e-3de6-ad65-b39041ede49a"), "PXI DMM KVEL Capabilities", "CQXSLPCIDMMKVELCapabilities", sizeof(CQXHWDBKVELCapabilities)},
  {"CQXSLUSBV22A", 1750122592, qxneutral::guidFromText("61c050a8-ab22-3d13-8a46-9bcaf06b5767"), "USB-V22A", "CQXSLUSBV22ADevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLUSBDMMLoader", 1760579676, qxneutral::guidFromText("5d50f0a8-d44f-3bfc-70ef-84b0179f9690"), "USB-DMM Loader", "CQXSLUSBV22A", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLPCIV31A", 2009200990, qxneutral::guidFromText("5ff9c1b7-2ded-3ac7-6610-dba8140336c4"), "PCI-V31A", "CQXSLDMMDevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLPXIV31C", 2045088614, qxneutral::guidFromText("6693e5f9-d3a6-3a3a-3539-e5b4a89aa7ac"), "PXI-V31C", "CQXSLDMMDevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLPXIG50A", 2034723196, qxneutral::guidFromText("7c6947b9-3485-3b6a-fbc6-f5f1e9829031"), "PXI-G50A", "CQXHWDBHWDBMeasurementDevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLPXIV22A", 1997703576, qxneutral::guidFromText("99891277-2ee0-3850-f693-c12354207db1"), "PXI-V22A", "CQXSLV22ADevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLPCIV22A", 2108949990, qxneutral::guidFromText("e605b43d-4ee3-39f5-d89d-d8b899940e4c"), "PCI-V22A", "CQXSLV22ADevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLDMMUSBBus", 1147401192, qxneutral::guidFromText("e9f36344-d657-3f5c-5509-e55217cfc0cf"), "DMM USB Bus", "CQXHWDBHWDBMBDCUSBBus", sizeof(CQXHWDBHWDBMBDCUSBBus)},
  {"CQXSLPXIV31A", 1748389876, qxneutral::guidFromText("f44f36a8-012b-3f75-c8bc-f3a7333a916c"), "PXI-V31A", "CQXSLDMMDevice", sizeof(CQXHWDBHWDBMeasurementDevice)},
  {"CQXSLDMMPCIeBus", 1109135352, qxneutral::guidFromText("f90f1c82-753e-3dc7-227c-db54746eab50"), "DMM PCIe Bus", "CQXHWDBHWDBPCIeBus", sizeof(CQXHWDBHWDBPCIeBus)},
};
// clang-format on

const ClassDataRecord* const kOutsideClasses[] = {
    &CQXHWDBHWDBPCIBus::ClassData,
    &CQXHWDBHWDBPXIBus::ClassData,
    &CQXHWDBHWDBPCIeBus::ClassData,
    &CQXHWDBHWDBMBDCUSBBus::ClassData,
    &CQXHWDBHWDBMeasurementDevice::ClassData,
    &CQXHWDBKVELCapabilities::ClassData,
    &CQXHWDBHWDBCalibrationDisplayCapabilities::ClassData,
    &CQXHWDBHWDBSelfTestPreferences::ClassData,
    &CQXHWDBHWDBDocumentationDisplayCapabilities::ClassData,
    &CQXHWDBHWDBWDMCapabilities::ClassData,
    &CQXHWDBHWDBOfflineDeviceCapabilities::ClassData,
    &CQXHWDBHWDBDriverFinalizerCapabilities::ClassData,
    &CQXHWDBKVELCommunicationCapabilities::ClassData,
};

class Classes : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the plug-in's
  // handle and class list without checking again.
  void SetUp() override { ASSERT_TRUE(plugin.ready()); }

  // An exported static of a class, found as the database would: by symbol.
  void* staticMember(const std::string& className, const std::string& member) const {
    // Builds the Itanium C++ name of a static member, with each identifier preceded by its length.
    // ID of CQXSLDMMPCIBus becomes _ZN14CQXSLDMMPCIBus2IDE. The scheme covers classes at global
    // scope only; a namespace would add another length and name.
    const std::string symbol =
        "_ZN" + std::to_string(className.size()) + className + std::to_string(member.size()) + member + "E";
    // dlsym returns null for a symbol that isn't exported, so the address comparisons in the tests
    // also fail when a static loses its export.
    return dlsym(plugin.handle, symbol.c_str());
  }

  // gtest creates a new fixture object for each test, so each test gets its own tPlugin.
  tPlugin plugin;
};

TEST_F(Classes, TheListHolds21RecordsInTheGivenOrderEachAfterItsParent) {
  const std::vector<const ClassDataRecord*> list = plugin.classes();
  ASSERT_EQ(list.size(), std::size(kIdentities));
  // Holds the records already passed in the walk. A parent from this plug-in must be among them,
  // which proves that a reader going through the list once meets each base before the classes
  // derived from it.
  std::set<const ClassDataRecord*> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const tIdentity& expected = kIdentities[i];
    const ClassDataRecord& cls = *list[i];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(classNameOf(cls.classID), expected.name);
    EXPECT_EQ(cls.classID, expected.classID);
    EXPECT_EQ(std::memcmp(cls.id->bytes, expected.guid.bytes, 16), 0);
    EXPECT_EQ(cls.zero, 0);
    // The database reads the record by offset.
    const auto* raw = reinterpret_cast<const uint8_t*>(&cls);
    const void* idAt0 = nullptr;
    // Starting zeroAt12 at -1 means that the expected 0 can only come from the record itself.
    int32_t classIDAt8 = 0, zeroAt12 = -1;
    const void* parentAt16 = nullptr;
    // The fields are copied from fixed byte offsets, 0, 8, 12 and 16, so reordering or resizing a
    // member of ClassDataRecord fails here even though the accesses by name still agree.
    std::memcpy(&idAt0, raw, 8);
    std::memcpy(&classIDAt8, raw + 8, 4);
    std::memcpy(&zeroAt12, raw + 12, 4);
    std::memcpy(&parentAt16, raw + 16, 8);
    EXPECT_EQ(idAt0, cls.id);
    EXPECT_EQ(classIDAt8, expected.classID);
    EXPECT_EQ(zeroAt12, 0);
    EXPECT_EQ(parentAt16, cls.parent);
    EXPECT_NE(cls.initializeClass, nullptr);
    EXPECT_NE(cls.initializeInstance, nullptr);
    // Addresses are compared, not contents: the record must point at the exported ID, and the list
    // must hold the exported ClassData rather than a copy with equal values.
    EXPECT_EQ(cls.id, staticMember(expected.name, "ID"));
    EXPECT_EQ(&cls, staticMember(expected.name, "ClassData"));
    ASSERT_NE(cls.parent, nullptr);
    // The search is by address too, so a parent outside the plug-in has to be the very record its
    // own library exports.
    const bool outside =
        std::find(std::begin(kOutsideClasses), std::end(kOutsideClasses), cls.parent) != std::end(kOutsideClasses);
    EXPECT_TRUE(outside || seen.count(cls.parent) == 1) << "the parent stands earlier or is outside";
    EXPECT_EQ(classNameOf(cls.parent->classID), expected.parent);
    // Inserting after the parent check keeps a class that names itself as its parent from passing.
    seen.insert(&cls);
  }
}

TEST_F(Classes, EveryClassIDFollowsFromItsGuid) {
  std::vector<const ClassDataRecord*> all = plugin.classes();
  all.insert(all.end(), std::begin(kOutsideClasses), std::end(kOutsideClasses));
  // The 21 classes of the plug-in and the 13 outside records are checked together, so both sides
  // must derive their IDs in the same way.
  ASSERT_EQ(all.size(), 34u);
  for (const ClassDataRecord* cls : all) {
    const uint8_t* b = cls->id->bytes;
    // The top byte loses bit 7 and gains bit 6, and the lowest bit of the result is cleared, so an
    // ID is a positive, even int32_t. For 33e4b544-... the stored bytes start 44 B5 E4 33; 0x44
    // stays 0x44 and 0x33 becomes 0x32, giving 0x44B5E432, which is 1152771122. Bytes from the
    // fifth on have no influence, so GUIDs that differ only there would collide.
    const uint32_t expected = static_cast<uint32_t>((b[0] & 0x3F) | 0x40) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                              static_cast<uint32_t>(b[2]) << 8 | (b[3] & 0xFEu);
    EXPECT_EQ(static_cast<uint32_t>(cls->classID), expected) << classNameOf(cls->classID);
  }
}

// Each class is examined in three ways: through its registered metaclass, through its exported
// statics, and through an object created from its class ID. A last step runs the class
// initialisation again.
TEST_F(Classes, EachMetaclassAndEachClassStaticsAnswerForTheirClass) {
  for (const tIdentity& expected : kIdentities) {
    SCOPED_TRACE(expected.name);
    const ClassDataRecord& cls = plugin.classNamed(expected.name);
    ozs_test::tMetaClassView view;
    ASSERT_TRUE(ozs_test::metaClassView(cls.classID, view));
    EXPECT_EQ(view.className, expected.name);
    EXPECT_EQ(view.displayName, expected.displayName);
    EXPECT_EQ(view.parentClassID, cls.parent->classID);
    EXPECT_EQ(*static_cast<const bool*>(staticMember(expected.name, "FMetaInited")), true);
    // FMembers is itself a pointer, so the symbol's address is a pointer to it. The outer pointer
    // identifies the class, and the inner one is the head of its member chain.
    auto* members = static_cast<CNeoRecordMember**>(staticMember(expected.name, "FMembers"));
    ASSERT_NE(members, nullptr);
    ASSERT_NE(*members, nullptr);
    EXPECT_EQ((*members)->getName(), expected.displayName) << "only the class asked for names its chain";

    CNeoSwizzler object;
    // Creation goes through the class ID alone, as for a caller that doesn't know the C++ type.
    CNeoPersistBase::GetByClassID(object, cls.classID);
    EXPECT_EQ(object->getClassID(), cls.classID);
    // The object must answer with the address of its own class's FMembers. A class that inherited
    // getMembers unchanged would return its base's address and fail here.
    EXPECT_EQ(object->getMembers(), members);
    // Dropping the reference destroys the object, which must happen before lastDeletedSize is
    // read.
    object.assign(nullptr);
    // The size seen at deletion equals that of the hardware-database base, so a data member added
    // to a class of this plug-in breaks the test. For CQXSLPXIV31A the chain runs over
    // CQXSLDMMDevice to CQXHWDBHWDBMeasurementDevice.
    EXPECT_EQ(ozs_test::lastDeletedSize(), expected.size) << "no data of its own";

    // The metaclass exists by now, so initializeClass must succeed without doing the work twice.
    // The construction count shows a second metaclass, and the saved chain head shows a rebuilt
    // member list.
    const int constructed = ozs_test::metaClassConstructions(cls.classID);
    CNeoRecordMember* chain = *members;
    EXPECT_EQ(cls.initializeClass(), 0);
    EXPECT_EQ(ozs_test::metaClassConstructions(cls.classID), constructed) << "no second metaclass";
    EXPECT_EQ(*members, chain);
    // The view is fetched again so that the names compared are those after the repeated call.
    ASSERT_TRUE(ozs_test::metaClassView(cls.classID, view));
    EXPECT_EQ(view.displayName, expected.displayName);
  }
}

// Base and product each keep their chain in an FMembers of their own. If they shared a head, the
// class initialised last would rename the other.
TEST_F(Classes, ABaseNamesOnlyItsOwnChain) {
  // Building a product's chain passes through its bases; the bases' chains
  // keep their own names.
  const ClassDataRecord& device = plugin.classNamed("CQXSLDMMDevice");
  const ClassDataRecord& product = plugin.classNamed("CQXSLPXIV31A");
  auto* deviceMembers = static_cast<CNeoRecordMember**>(staticMember("CQXSLDMMDevice", "FMembers"));
  auto* productMembers = static_cast<CNeoRecordMember**>(staticMember("CQXSLPXIV31A", "FMembers"));
  ASSERT_EQ(product.initializeClass(), 0);
  EXPECT_EQ((*deviceMembers)->getName(), "DMM Device");
  EXPECT_EQ((*productMembers)->getName(), "PXI-V31A");
  EXPECT_NE(*deviceMembers, *productMembers);
  // The same check in the other direction: initialising the base after the product must leave the
  // product's name alone.
  ASSERT_EQ(device.initializeClass(), 0);
  EXPECT_EQ((*productMembers)->getName(), "PXI-V31A");
}

}  // namespace
