// InitializeInstance of every class: children by tag list, their values, the
// object's own values and GUIDs, and the references left behind.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ozs/testing.h"
#include "ozs/utils.h"
#include "pluginFixture.h"
#include "qxhwdbdd/classes.h"
#include "qxhwdbdd/testing.h"

namespace {

using qxsldd_test::addObject;
using qxsldd_test::childTree;
using qxsldd_test::shortName;
using qxsldd_test::tPlugin;

constexpr long kTagBus = 0x20C00012;
constexpr long kTagCaps = 0xE2C0C014;  // 3804282900: positive as a 64-bit tag
constexpr long kTagKvel = 0x20C00019;
constexpr long kTagPxiKvel = 0x20C0001A;
// No child in the tables names this tag, so a list holding it must suppress nothing.
constexpr long kUnrelatedTag = 0x20C00013;
// The low 32 bits of kTagCaps with all the upper bits set, which is -490684396 as a long. It
// differs from kTagCaps, so no child counts as suppressed by it: tags must be compared as whole
// 64-bit values, not cut to 32 bits.
constexpr long kCapsSignExtended = static_cast<long>(0xFFFFFFFFE2C0C014);
// The value expected of an integer that initialization must leave alone.
constexpr int64_t kDefault = qxhwdbdd_test::kDefaultInteger;

// The count is kept apart from the vector so that a negative one can be passed. Otherwise it must
// not exceed the vector's size, because listed() indexes up to it.
struct tTagCase {
  const char* name;
  long count;
  std::vector<long> tags;
};

// Both orders of bus and caps appear because the order of tags must not change the result. The
// names also serve as keys: a later test looks up "-1" and "{}" by name, so renaming those two
// makes it fail.
const tTagCase kTagCases[] = {
    {"-1", -1, {}},
    {"{}", 0, {}},
    {"{bus}", 1, {kTagBus}},
    {"{caps}", 1, {kTagCaps}},
    {"{bus, caps}", 2, {kTagBus, kTagCaps}},
    {"{caps, bus}", 2, {kTagCaps, kTagBus}},
    {"{unrelated}", 1, {kUnrelatedTag}},
    {"{sign-extended caps}", 1, {kCapsSignExtended}},
    {"{kvel}", 1, {kTagKvel}},
    {"{pxi kvel}", 1, {kTagPxiKvel}},
    {"{kvel, pxi kvel}", 2, {kTagKvel, kTagPxiKvel}},
};

// Selects the branch in checkRow. The KVEL and device branches static_cast the top object, so a
// row's kind must agree with the real base of its class.
enum tKind { kBus, kKVEL, kDevice };
// Read for kBus rows alone: 1 is expected for kSetToOne, the untouched default for kLeft.
enum tBusInteger { kSetToOne, kLeft };

// A child of the object, as it appears in the tree with an empty tag list,
// and the tag that suppresses it.
struct tChild {
  // The tag does more than remove the child from the expected tree: children under kTagCaps are
  // also expected in the device's capability list, and the one under kTagBus as the device's bus.
  long suppressedBy;
  // Must match the spelling of childTree, with grandchildren in braces.
  const char* tree;
};

// Fields left at their defaults are expectations too: without a product number the integer must
// keep kDefault, and with an empty product name the blob must keep its default bytes.
struct tClassCase {
  const char* name;
  tKind kind;
  std::vector<tChild> children = {};  // in add order
  std::optional<int64_t> productNumber = {};
  std::u32string productName = {};
  std::u32string documentation = {};
  std::u32string finalizer = {};
  tBusInteger busInteger = kLeft;
  bool loader = false;  // loader integers, and an offline child with only its third integer
};

// These strings and the capability lists below must stay above kClassCases. Its rows copy them
// during dynamic initialization, which runs in order of definition within one source file.
const std::u32string kV31A = U"DMM::V31A_front_connector.html";
const std::u32string kV22A = U"DMM::V22A_front_connector.html";
const std::u32string kV22AUSB = U"DMM::V22A_usb_front_connector.html";
const std::u32string kFinalizer = U"nQXSLD110::tV22ADriverFinalizer";
const std::u32string kUSBFinalizer = U"nQXSLD110::tUSBV22ADriverFinalizer";

// The caller supplies the KVEL entry because it varies with the bus: the PCI one has one Comm
// child, the PXI one has two. The order matters twice, for the tree and for the order of IDs in
// the device's capability blob.
std::vector<tChild> v31xCapabilities(const char* kvel) {
  return {{kTagCaps, kvel},  {kTagCaps, "CalDisp"}, {kTagCaps, "SelfTest"},
          {kTagCaps, "Doc"}, {kTagCaps, "WDM"},     {kTagCaps, "Offline"}};
}

// Takes the left list by value, so the shared lists stay unchanged while rows are built from them.
// The order of the operands is the expected add order: the PCI V22A row has its bus after the
// capabilities, the PXI V22A row before them.
std::vector<tChild> operator+(std::vector<tChild> a, const std::vector<tChild>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<tChild> kV22ACapabilities =
    v31xCapabilities("PCIKVEL{Comm}") + std::vector<tChild>{{kTagCaps, "Finalizer"}};
const std::vector<tChild> kPXIV22ACapabilities =
    v31xCapabilities("PXIKVEL{Comm,Comm}") + std::vector<tChild>{{kTagCaps, "Finalizer"}};
// Written out in full because the USB devices get no KVEL child, which v31xCapabilities would put
// first.
const std::vector<tChild> kUSBCapabilities = {{kTagCaps, "CalDisp"}, {kTagCaps, "SelfTest"}, {kTagCaps, "Doc"},
                                              {kTagCaps, "WDM"},     {kTagCaps, "Offline"},  {kTagCaps, "Finalizer"}};

// clang-format off
const tClassCase kClassCases[] = {
  {"CQXSLDMMPCIBus", kBus, {}, {}, U"", U"", U"", kSetToOne},
  {"CQXSLDMMV22ABus", kBus, {}, {}, U"", U"", U"", kLeft},
  {"CQXSLDMMPCIeBus", kBus, {}, {}, U"", U"", U"", kSetToOne},
  {"CQXSLDMMPXIBus", kBus, {}, {}, U"", U"", U"", kSetToOne},
  {"CQXSLGuardCardPXIBus", kBus, {}, {}, U"", U"", U"", kSetToOne},
  {"CQXSLDMMUSBBus", kBus, {}, {}, U"", U"", U"", kLeft},
  {"CQXSLPCIDMMKVELCapabilities", kKVEL, {{kTagKvel, "Comm"}}},
  {"CQXSLPXIDMMKVELCapabilities", kKVEL, {{kTagKvel, "Comm"}, {kTagPxiKvel, "Comm"}}},
  {"CQXSLDMMDevice", kDevice, {}},
  {"CQXSLPXIV31A", kDevice, std::vector<tChild>{{kTagBus, "PXIBus"}} + v31xCapabilities("PXIKVEL{Comm,Comm}"), 11728, U"PXI-V31A", kV31A},
  {"CQXSLPCIV31A", kDevice, std::vector<tChild>{{kTagBus, "PCIBus"}} + v31xCapabilities("PCIKVEL{Comm}"), 11712, U"PCI-V31A", kV31A},
  {"CQXSLPXIV31B", kDevice, std::vector<tChild>{{kTagBus, "PXIBus"}} + v31xCapabilities("PXIKVEL{Comm,Comm}"), 28938, U"PXI-V31B", U"DMM::V31B_front_connector.html"},
  {"CQXSLPXIV31C", kDevice, std::vector<tChild>{{kTagBus, "PXIBus"}} + v31xCapabilities("PXIKVEL{Comm,Comm}"), 28886, U"PXI-V31C", U"DMM::V31C_front_connector.html"},
  {"CQXSLPXIG50A", kDevice, {{kTagBus, "GuardCardBus"}, {kTagCaps, "WDM"}}, 29180, U"PXI-G50A"},
  {"CQXSLV22ADevice", kDevice, kV22ACapabilities, {}, U"", kV22A, kFinalizer},
  {"CQXSLPCIV22A", kDevice, kV22ACapabilities + std::vector<tChild>{{kTagBus, "PCIBus"}}, 9376, U"PCI-V22A", kV22A, kFinalizer},
  {"CQXSLPXIV22A", kDevice, std::vector<tChild>{{kTagBus, "PXIBus"}} + kPXIV22ACapabilities, 29527, U"PXI-V22A", kV22A, kFinalizer},
  {"CQXSLPCIeV22A", kDevice, kV22ACapabilities + std::vector<tChild>{{kTagBus, "PCIeBus"}}, 29348, U"PCIe-V22A", kV22A, kFinalizer},
  {"CQXSLUSBV22ADevice", kDevice, kUSBCapabilities, {}, U"", kV22AUSB, kUSBFinalizer},
  {"CQXSLUSBV22A", kDevice, kUSBCapabilities + std::vector<tChild>{{kTagBus, "USBBus"}}, 29492, U"USB-V22A", kV22AUSB, kUSBFinalizer},
  {"CQXSLUSBDMMLoader", kDevice, {{kTagBus, "USBBus"}, {kTagCaps, "WDM"}, {kTagCaps, "Offline"}}, 29528, U"USB-DMM Loader", U"", U"", kLeft, true},
};
// clang-format on

std::u32string blobText(const ENeoBlob& blob) {
  // A text needs whole 4-byte units and at least its terminator. The bracketed texts returned on
  // failure occur in no table row, so the caller's comparison fails and shows the reason.
  if (blob.size() % 4 != 0 || blob.size() == 0) return U"<not a UTF-32 text>";
  std::u32string text(static_cast<std::size_t>(blob.size()) / 4, U'\0');
  // Copying the bytes avoids reading them through a char32_t pointer, which would depend on their
  // alignment.
  std::memcpy(text.data(), blob.data(), static_cast<std::size_t>(blob.size()));
  // The last unit must be zero and is then dropped: 48 bytes make 12 units, which leaves the 11
  // characters of "qxsldkw.sys".
  if (text.back() != U'\0') return U"<no terminator>";
  text.pop_back();
  return text;
}

// The integer of whichever bus base the object has.
int64_t busInteger(const CNeoPersist& bus) {
  // A dynamic_cast to a base the object lacks gives null, so the first base that fits decides
  // which member is read.
  if (const auto* pci = dynamic_cast<const CQXHWDBHWDBPCIBus*>(&bus)) return pci->first;
  if (const auto* pxi = dynamic_cast<const CQXHWDBHWDBPXIBus*>(&bus)) return pxi->first;
  if (const auto* pcie = dynamic_cast<const CQXHWDBHWDBPCIeBus*>(&bus)) return pcie->first;
  if (const auto* usb = dynamic_cast<const CQXHWDBHWDBMBDCUSBBus*>(&bus)) return usb->first;
  ADD_FAILURE() << "not a bus";
  return 0;
}

bool holdsDefault(const ENeoBlob& blob) {
  // The sizes are compared first so that memcmp cannot read past the end of a shorter blob.
  return blob.size() == sizeof qxhwdbdd_test::kDefaultBlob &&
         std::memcmp(blob.data(), qxhwdbdd_test::kDefaultBlob, sizeof qxhwdbdd_test::kDefaultBlob) == 0;
}

// Looks at the first count entries alone. A negative count gives false, just like an empty list,
// so callers have to test for it themselves.
bool listed(const tTagCase& tags, long tag) {
  for (long i = 0; i < tags.count; ++i) {
    if (tags.tags[static_cast<std::size_t>(i)] == tag) return true;
  }
  return false;
}

// "PXIKVEL{Comm,Comm}" becomes "PXIKVEL". Without a brace, find returns npos and substr keeps the
// whole text.
std::string withoutNesting(const std::string& tree) { return tree.substr(0, tree.find('{')); }

class InitializeInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plugin.ready());
    // Found through LD_LIBRARY_PATH, as the plug-in finds it.
    utilities = dlopen(kOzsUtilsLibrary, RTLD_NOW);
    // A fatal failure in SetUp keeps the test body from running, so the tests can call guidCalls
    // without a null check.
    ASSERT_NE(utilities, nullptr) << "libozsutils.so must be on LD_LIBRARY_PATH: " << dlerror();
    guidCalls = reinterpret_cast<uint64_t (*)()>(dlsym(utilities, ozs_test::kCreateGuidCallsSymbol));
    ASSERT_NE(guidCalls, nullptr);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after SetUp has failed, so the handle may still be null here.
    if (utilities != nullptr) dlclose(utilities);
  }

  void checkRow(const tClassCase& row, const tTagCase& tags, int flag);
  void checkChildren(const tClassCase& row, const CNeoDatabase& database, const CNeoPersist& top, int flag);

  tPlugin plugin;
  void* utilities = nullptr;
  // Points into the library that utilities holds open, so it must not be called after TearDown.
  uint64_t (*guidCalls)() = nullptr;
};

// Visits every object except the top one, so grandchildren such as Comm are checked in the same
// way as direct children. The short name picks the type for each static_cast, and a name without a
// branch is a failure.
void InitializeInstance::checkChildren(const tClassCase& row, const CNeoDatabase& database, const CNeoPersist& top,
                                       int flag) {
  for (const CNeoPersist* child : database.objects()) {
    if (child == &top) continue;
    const std::string name = shortName(*child);
    SCOPED_TRACE("child " + name + " #" + std::to_string(child->getObjectID()));
    // The flag given for the top object decides this for its children and grandchildren alike.
    EXPECT_EQ(child->isPersistent(), flag != 0);
    if (name == "CalDisp") {
      EXPECT_EQ(static_cast<const CQXHWDBHWDBCalibrationDisplayCapabilities*>(child)->first, 1);
    } else if (name == "SelfTest") {
      EXPECT_EQ(static_cast<const CQXHWDBHWDBSelfTestPreferences*>(child)->first, 0);
    } else if (name == "Doc") {
      EXPECT_EQ(blobText(static_cast<const CQXHWDBHWDBDocumentationDisplayCapabilities*>(child)->first),
                row.documentation);
    } else if (name == "WDM") {
      EXPECT_EQ(blobText(static_cast<const CQXHWDBHWDBWDMCapabilities*>(child)->first), U"qxsldkw.sys");
    } else if (name == "Offline") {
      const auto& offline = *static_cast<const CQXHWDBHWDBOfflineDeviceCapabilities*>(child);
      EXPECT_EQ(offline.first, row.loader ? kDefault : 1);
      EXPECT_EQ(offline.second, row.loader ? kDefault : 1);
      EXPECT_EQ(offline.third, 16);
    } else if (name == "Finalizer") {
      EXPECT_EQ(blobText(static_cast<const CQXHWDBHWDBDriverFinalizerCapabilities*>(child)->first), row.finalizer);
    } else if (name == "PCIKVEL" || name == "PXIKVEL") {
      const auto& kvel = *static_cast<const CQXHWDBKVELCapabilities*>(child);
      EXPECT_EQ(kvel.first, 1);
      for (const ENeoBlob& blob : kvel.blobs) EXPECT_EQ(blob.size(), 0);
    } else if (name == "Comm") {
      // Index 3 is the one integer initialization leaves alone; the other nine are set.
      const int64_t expected[10] = {1, 1, 1, kDefault, 2, 3, 1, 1, 1, 1};
      const auto& communication = *static_cast<const CQXHWDBKVELCommunicationCapabilities*>(child);
      for (int i = 0; i < 10; ++i) EXPECT_EQ(communication.integers[i], expected[i]) << "integer " << i;
    } else if (name == "USBBus") {
      // Unlike the PCI, PCIe and PXI buses below, whose integer becomes 1, a USB bus keeps its
      // default.
      EXPECT_EQ(static_cast<const CQXHWDBHWDBMBDCUSBBus*>(child)->first, kDefault);
    } else if (name == "PCIBus") {
      EXPECT_EQ(static_cast<const CQXHWDBHWDBPCIBus*>(child)->first, 1);
    } else if (name == "PCIeBus") {
      EXPECT_EQ(static_cast<const CQXHWDBHWDBPCIeBus*>(child)->first, 1);
    } else if (name == "PXIBus" || name == "GuardCardBus") {
      EXPECT_EQ(static_cast<const CQXHWDBHWDBPXIBus*>(child)->first, 1);
    } else {
      ADD_FAILURE() << "unexpected child";
    }
    // Own child classes set their class GUIDs; hardware-database ones keep
    // their defaults.
    const ClassDataRecord* own = nullptr;
    // Class IDs are matched against the plug-in's own list. A class from the hardware database
    // matches nothing, which leaves own null and skips the GUID checks.
    for (const ClassDataRecord* cls : plugin.classes()) {
      if (cls->classID == child->getClassID()) own = cls;
    }
    if (own != nullptr) {
      EXPECT_EQ(child->classGUID, *own->id);
      EXPECT_EQ(child->parentClassGUID, *own->parent->id);
    }
  }
}

// Runs one class with one tag list and flag in a new database. A failed ASSERT returns from this
// call only, so the loop in the test goes on with the next combination.
void InitializeInstance::checkRow(const tClassCase& row, const tTagCase& tags, int flag) {
  const ClassDataRecord& cls = plugin.classNamed(row.name);
  // The counters cover the whole process and carry over between rows, so only differences from
  // these starting values are compared.
  const long liveBefore = ozs_test::liveObjects();
  const long referencesBefore = ozs_test::references();
  {
    // Declared in an inner scope so that the database and its objects are gone before the last
    // check on live objects.
    CNeoDatabase database;
    CNeoPersist* top = addObject(database, cls);
    // Read after addObject, so the difference taken later covers what initializeInstance did.
    const uint64_t guidsBefore = guidCalls();
    EXPECT_EQ(cls.initializeInstance(top, flag, tags.count, tags.tags.data()), 0);

    std::string expectedTree;
    std::vector<std::string> expectedCapabilities;
    std::string expectedBus;
    for (const tChild& child : row.children) {
      // For CQXSLPCIV22A with {bus}, the seven capabilities stay in the tree and expectedBus stays
      // empty; with -1 nothing is expected at all. A KVEL tag given to a device matches none of
      // its children, so "PCIKVEL{Comm}" keeps its nested Comm.
      if (tags.count < 0 || listed(tags, child.suppressedBy)) continue;
      expectedTree += (expectedTree.empty() ? "" : "; ") + std::string(child.tree);
      // The capability blob lists direct children alone, so the nested part of the text is cut
      // off.
      if (child.suppressedBy == kTagCaps) expectedCapabilities.push_back(withoutNesting(child.tree));
      if (child.suppressedBy == kTagBus) expectedBus = child.tree;
    }
    EXPECT_EQ(childTree(database, *top), expectedTree);

    EXPECT_EQ(top->classGUID, *cls.id);
    EXPECT_EQ(top->parentClassGUID, *cls.parent->id);
    EXPECT_EQ(top->instanceGUID, qxhwdbdd_test::kMarkerInstanceGUID) << "only children get new GUIDs";

    if (row.kind == kBus) {
      const int64_t integer = row.busInteger == kSetToOne ? 1 : kDefault;
      EXPECT_EQ(busInteger(*top), integer);
    } else if (row.kind == kKVEL) {
      const auto& kvel = *static_cast<const CQXHWDBKVELCapabilities*>(top);
      EXPECT_EQ(kvel.first, 1);
      for (const ENeoBlob& blob : kvel.blobs) EXPECT_EQ(blob.size(), 0);
      // Unlike a device, a KVEL object under test takes the KVEL tags itself. With {pxi kvel}, the
      // PXI class keeps communication and loses pxiCommunication, while the PCI class, whose row
      // has one child, is unaffected.
      const bool communication = tags.count >= 0 && !listed(tags, kTagKvel);
      const bool pxiCommunication = row.children.size() == 2 && tags.count >= 0 && !listed(tags, kTagPxiKvel);
      // An ID of 0 stands for an empty relation.
      EXPECT_EQ(kvel.communication.getID() != 0, communication);
      EXPECT_EQ(kvel.pxiCommunication.getID() != 0, pxiCommunication);
    } else {
      const auto& device = *static_cast<const CQXHWDBHWDBMeasurementDevice*>(top);
      EXPECT_EQ(device.productNumber, row.productNumber.value_or(kDefault));
      if (row.productName.empty()) {
        EXPECT_TRUE(holdsDefault(device.productName));
      } else {
        EXPECT_EQ(blobText(device.productName), row.productName);
      }
      for (const ENeoBlob& blob : device.blobs) EXPECT_EQ(blob.size(), 0) << "the five blobs are reset";
      for (int64_t value : device.integers) EXPECT_EQ(value, row.loader ? 1 : kDefault);

      if (expectedCapabilities.empty()) {
        // Without capabilities the blob must keep its default bytes; an empty list must not be
        // written over them.
        EXPECT_TRUE(holdsDefault(device.capabilities));
      } else {
        // The blob holds one 4-byte ID per capability. This has to be fatal, because the loop
        // below reads by the expected count and would run past a shorter blob.
        ASSERT_EQ(device.capabilities.size(), static_cast<long>(4 * expectedCapabilities.size()));
        std::vector<std::string> resolved;
        for (std::size_t i = 0; i < expectedCapabilities.size(); ++i) {
          const uint8_t* b = device.capabilities.data() + 4 * i;
          // The ID is stored lowest byte first: 2C 01 00 00 gives 44 + 256 = 300. The top byte is
          // widened to long before the shift, so a value of 0x80 or more does not reach the sign
          // bit of an int.
          const long id = b[0] | b[1] << 8 | b[2] << 16 | static_cast<long>(b[3]) << 24;
          const CNeoPersist* capability = database.find(id);
          // An ID that is not in the database shows up as "missing" in the comparison instead of
          // being dereferenced.
          resolved.push_back(capability != nullptr ? shortName(*capability) : "missing");
        }
        EXPECT_EQ(resolved, expectedCapabilities);
      }
      const CNeoPersist* bus = database.find(device.bus.getID());
      // When no bus is expected, the lookup must come back null, which gives the empty name that
      // expectedBus then holds.
      EXPECT_EQ(bus != nullptr ? shortName(*bus) : "", expectedBus);
    }
    checkChildren(row, database, *top, flag);

    // For CQXSLPXIV31A with {} the order is PXIBus, Comm, Comm, PXIKVEL, CalDisp, SelfTest, Doc,
    // WDM, Offline: nine calls, with the KVEL object taking the fourth GUID. The 1 is added below
    // because created GUIDs are numbered from 1.
    const std::vector<const CNeoPersist*> order = qxsldd_test::guidOrder(database, *top);
    EXPECT_EQ(guidCalls() - guidsBefore, order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(order[i]->instanceGUID, ozs_test::createdGuid(guidsBefore + i + 1))
          << shortName(*order[i]) << " takes GUID " << i + 1;
    }

    const auto& additions = database.additions();
    // Starts at 1 because entry 0 is the top object, which addObject added and not the plug-in.
    for (std::size_t i = 1; i < additions.size(); ++i) {
      EXPECT_TRUE(additions[i].flag);
      EXPECT_EQ(additions[i].value, 0);
    }
    // The database must be the only holder left. A higher count would mean that initialization
    // kept a reference to an object it had created.
    for (const CNeoPersist* object : database.objects()) EXPECT_EQ(object->getRefCount(), 1);
    EXPECT_EQ(ozs_test::references() - referencesBefore, static_cast<long>(database.objects().size()));
    EXPECT_EQ(ozs_test::liveObjects() - liveBefore, static_cast<long>(database.objects().size()));
  }
  EXPECT_EQ(ozs_test::liveObjects(), liveBefore);
}

TEST_F(InitializeInstance, EveryClassWithEveryTagListAndFlag) {
  for (const tClassCase& row : kClassCases) {
    for (const tTagCase& tags : kTagCases) {
      // The value 5 shows that a non-zero flag other than 1 also makes the children persistent.
      for (int flag : {0, 5}) {
        SCOPED_TRACE(std::string(row.name) + " tags " + tags.name + " flag " + std::to_string(flag));
        checkRow(row, tags, flag);
      }
    }
  }
}

// Tag counts the caller may get wrong: every negative count means no
// children; a null list counts as empty; entries past the count are not read.
TEST_F(InitializeInstance, TagCountsBelowMinusOneNullListsAndEntriesPastTheCount) {
  const long bus[] = {kTagBus};
  struct tCase {
    const char* name;
    long count;
    const long* tags;
    const char* asCase;  // the tag case it must equal
  };
  const tCase cases[] = {
      {"-2", -2, nullptr, "-1"},
      {"LONG_MIN", LONG_MIN, nullptr, "-1"},
      {"-2 with a list", -2, bus, "-1"},
      {"null list, count 3", 3, nullptr, "{}"},
      {"bus past the count", 0, bus, "{}"},
  };
  // Three devices with different child orders and one KVEL class, which has no product values to
  // compare.
  for (const char* name : {"CQXSLPXIV22A", "CQXSLPXIV31A", "CQXSLUSBDMMLoader", "CQXSLPXIDMMKVELCapabilities"}) {
    const tClassCase* row = nullptr;
    for (const tClassCase& c : kClassCases) {
      if (std::string(c.name) == name) row = &c;
    }
    ASSERT_NE(row, nullptr);
    for (const tCase& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + c.name);
      const tTagCase* equivalent = nullptr;
      for (const tTagCase& t : kTagCases) {
        if (std::string(t.name) == c.asCase) equivalent = &t;
      }
      ASSERT_NE(equivalent, nullptr);
      const ClassDataRecord& cls = plugin.classNamed(name);
      CNeoDatabase database;
      CNeoPersist* top = addObject(database, cls);
      EXPECT_EQ(cls.initializeInstance(top, 1, c.count, c.tags), 0);
      // A second database is initialized with the equivalent tag list and serves as the
      // expectation. Trees are compared by class name, so the object IDs in the two databases need
      // not agree.
      CNeoDatabase reference;
      CNeoPersist* referenceTop = addObject(reference, cls);
      cls.initializeInstance(referenceTop, 1, equivalent->count, equivalent->tags.data());
      EXPECT_EQ(childTree(database, *top), childTree(reference, *referenceTop));
      EXPECT_EQ(database.objects().size(), reference.objects().size());
      if (row->kind == kDevice) {
        const auto& device = *static_cast<const CQXHWDBHWDBMeasurementDevice*>(top);
        // The optional is dereferenced unchecked, so a device added to the list of names above
        // must have a product number in its row.
        EXPECT_EQ(device.productNumber, *row->productNumber);
        EXPECT_EQ(blobText(device.productName), row->productName);
        EXPECT_EQ(device.integers[0], row->loader ? 1 : kDefault);
      }
      EXPECT_EQ(top->classGUID, *cls.id);
    }
  }
}

// The loader used to let its base create six capability objects and then
// list only its own two; the six stayed in the database unreachable.
TEST_F(InitializeInstance, TheLoaderLeavesNoUnlistedCapabilityObjects) {
  const ClassDataRecord& loader = plugin.classNamed("CQXSLUSBDMMLoader");
  CNeoDatabase database;
  CNeoPersist* top = addObject(database, loader);
  // A count of 0 suppresses nothing, so all the children the loader can have are created.
  ASSERT_EQ(loader.initializeInstance(top, 1, 0, nullptr), 0);
  std::vector<std::string> classes;
  for (const CNeoPersist* object : database.objects())
    classes.push_back(qxsldd_test::classNameOf(object->getClassID()));
  EXPECT_EQ(classes, (std::vector<std::string>{"CQXSLUSBDMMLoader", "CQXSLDMMUSBBus", "CQXHWDBHWDBWDMCapabilities",
                                               "CQXHWDBHWDBOfflineDeviceCapabilities"}));
  const auto& device = *static_cast<const CQXHWDBHWDBMeasurementDevice*>(top);
  // Two IDs of 4 bytes each, for the WDM and Offline objects; the bus is not listed among the
  // capabilities.
  EXPECT_EQ(device.capabilities.size(), 8);
  EXPECT_EQ(device.productNumber, 29528);
}

// Each size is (characters + 1) * 4, counting the terminator. "DMM::V31A_front_connector.html" has
// 30 characters, hence 124 bytes; the USB page has 34, hence 140.
TEST_F(InitializeInstance, TextBlobsHaveTheirDocumentedSizes) {
  struct tCase {
    const char* product;
    const char* child;
    long bytes;
  };
  const tCase cases[] = {
      {"CQXSLPXIV31A", "Doc", 124},       {"CQXSLPXIV31A", "WDM", 48},        {"CQXSLUSBV22A", "Doc", 140},
      {"CQXSLUSBV22A", "Finalizer", 140}, {"CQXSLPCIV22A", "Finalizer", 128},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " " + c.child);
    const ClassDataRecord& cls = plugin.classNamed(c.product);
    CNeoDatabase database;
    CNeoPersist* top = addObject(database, cls);
    cls.initializeInstance(top, 0, 0, nullptr);
    bool found = false;
    for (const CNeoPersist* object : database.objects()) {
      if (shortName(*object) != c.child) continue;
      found = true;
      // Every text capability keeps its text in its first property.
      const auto& blob =
          std::string(c.child) == "Doc" ? static_cast<const CQXHWDBHWDBDocumentationDisplayCapabilities*>(object)->first
          : std::string(c.child) == "WDM" ? static_cast<const CQXHWDBHWDBWDMCapabilities*>(object)->first
                                          : static_cast<const CQXHWDBHWDBDriverFinalizerCapabilities*>(object)->first;
      EXPECT_EQ(blob.size(), c.bytes);
    }
    // Without this, a product that lacks the child would pass, since the loop would have compared
    // nothing.
    EXPECT_TRUE(found);
  }
  // The first entry spells out std::pair to fix the element type for the two plain braces after
  // it. "PXI-V31A" has 8 characters, so 9 * 4 = 36 bytes.
  for (auto [product, bytes] : {std::pair{"CQXSLPXIV31A", 36L}, {"CQXSLPCIeV22A", 40L}, {"CQXSLUSBDMMLoader", 60L}}) {
    const ClassDataRecord& cls = plugin.classNamed(product);
    CNeoDatabase database;
    CNeoPersist* top = addObject(database, cls);
    // With a count of -1 no children are made, yet the device's own product name must still be
    // set.
    cls.initializeInstance(top, 0, -1, nullptr);
    EXPECT_EQ(static_cast<const CQXHWDBHWDBMeasurementDevice*>(top)->productName.size(), bytes) << product;
  }
}

}  // namespace
