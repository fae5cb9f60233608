// The hardware-database classes: identities, metaclasses registered at load,
// one member chain per requested class ID, and the defaults of new objects.
#include "qxhwdbdd/classes.h"

#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "qxhwdbdd/testing.h"
#include "qxneutral/guidText.h"

namespace {

// Carries only a name and a tag, not a type or offset, so one list can serve classes whose
// properties differ in type.
struct tMemberDescription {
  const char* name;
  long tag;
};

// One chain per requested class ID, so that naming the chain one class asked
// for never renames another's. Freed when the library unloads.
class tChains {
 public:
  // Returns the chain for `classID` with `tail` attached behind it. The descriptions are read only
  // at the first call for an ID; later calls reuse the nodes and just replace the tail. The device
  // list, for example, gives productNumber, bus, capabilities, productName, blobs, integers, then
  // `tail`.
  template <std::size_t N>
  CNeoRecordMember* chainFor(int classID, const tMemberDescription (&descriptions)[N], CNeoRecordMember* tail) {
    auto& nodes = fChains[classID];
    if (nodes.empty()) {
      for (const tMemberDescription& description : descriptions) {
        nodes.push_back(std::make_unique<CNeoRecordMember>(description.name, description.tag));
        // Links the node before the new one to it. The nodes are allocated separately, so these
        // raw pointers stay valid when the vector grows and moves its elements.
        if (nodes.size() > 1) nodes[nodes.size() - 2]->setNext(nodes.back().get());
      }
    }
    // back() is valid here because an array has at least one element, so the loop above has made
    // at least one node. Passing a null tail ends the chain again after an earlier call attached
    // one.
    nodes.back()->setNext(tail);
    return nodes.front().get();
  }

 private:
  // Keyed by class ID alone, across all classes in this file. A deriving class therefore has to
  // pass its own ID to CreateMetadata to get nodes separate from its base's.
  std::map<int, std::vector<std::unique_ptr<CNeoRecordMember>>> fChains;
};

// Must be defined before gRegistered: its initializer already calls chainFor, and within one
// source file dynamic initialization follows the order of definition.
tChains gChains;

// Fills the callback parameter of the metaclass constructor, and does nothing if called.
void ignoreMetaCallback(void*, uint32_t, const void*, const void*, const void*) {}

// The cast is unchecked: `object` must be non-null and really be a T or a class derived from T.
template <class T>
T& objectAs(CNeoPersist* object) {
  return *static_cast<T*>(object);
}

// `id` is the ID of the class whose InitializeInstance runs, so an object of a deriving class also
// gets the base's ID here and needs its own written afterwards. The parent GUID is zero because
// these classes have no parent record.
void setIdentityDefaults(CNeoPersist& object, const OzsGUID& id) {
  object.classGUID = id;
  object.parentClassGUID = OzsGUID{};
  object.instanceGUID = qxhwdbdd_test::kMarkerInstanceGUID;
}

// sizeof gives 4, the number of characters, since the array has no terminator. Each call is one
// counted operation and may raise CNeoFailure.
void setDefault(ENeoBlob& blob) {
  blob.createBlob(qxhwdbdd_test::kDefaultBlob, sizeof qxhwdbdd_test::kDefaultBlob, false);
}

template <std::size_t N>
void setDefaults(ENeoBlob (&blobs)[N]) {
  for (ENeoBlob& blob : blobs) setDefault(blob);
}

// The element type selects between this overload and the blob one; this one cannot fail.
template <std::size_t N>
void setDefaults(int64_t (&integers)[N]) {
  for (int64_t& value : integers) value = qxhwdbdd_test::kDefaultInteger;
}

// Member tags the device plug-ins test in their tag lists.
constexpr long kTagBus = 0x20C00012;
// Bit 31 is set, so the value does not fit a signed 32-bit integer. With a 64-bit long it stays
// positive: 3804282900.
constexpr long kTagCapabilities = 0xE2C0C014;
constexpr long kTagKVELCommunication = 0x20C00019;
constexpr long kTagPXIKVELCommunication = 0x20C0001A;

}  // namespace

// Everything but the properties and InitializeInstance, written once. The
// classes derive from the framework directly: parent class ID 0, no parent
// record.
#define QXHWDB_DEFINE_CLASS(name, classID, guidText, memberDescriptions)                                      \
  static_assert(ozsClassIdOfGuid(qxneutral::guidFromText<OzsGUID>(guidText)) == (classID));                        \
  name::name() noexcept = default;                                                                            \
  name::~name() = default;                                                                                    \
  int name::getClassID() const { return (classID); }                                                          \
  CNeoRecordMember** name::getMembers() const { return &FMembers; }                                           \
  constinit const OzsGUID name::ID = qxneutral::guidFromText<OzsGUID>(guidText);                                   \
  constinit const ClassDataRecord name::ClassData = {                                                         \
      &name::ID, (classID), 0, nullptr, &name::InitializeClass, &name::InitializeInstance};                   \
  constinit CNeoMetaSwizzler name::FMeta;                                                                     \
  CNeoRecordMember* name::FMembers = nullptr;                                                                 \
  int name::InitializeClass() {                                                                               \
    if (FMeta.get() == nullptr) {                                                                             \
      FMeta.setObject2(                                                                                       \
          new CNeoMetaClass((classID), 0, #name, FMembers, &name::New, &ignoreMetaCallback, nullptr, false)); \
    }                                                                                                         \
    FMembers = CreateMetadata(nullptr, (classID));                                                            \
    return 0;                                                                                                 \
  }                                                                                                           \
  void name::New(CNeoSwizzler& out) {                                                                         \
    name* object = new name;                                                                                  \
    if (out.get() != object) out.assign(object);                                                              \
  }                                                                                                           \
  CNeoRecordMember* name::CreateMetadata(CNeoRecordMember* members, int requestedClassID) {                   \
    return gChains.chainFor(requestedClassID, memberDescriptions, members);                                   \
  }

namespace {
// Shared by the four bus classes. Their chains are still separate, because each asks for its own
// class ID.
constexpr tMemberDescription kBusMembers[] = {{"first", 0x20C00001}};
// The order here is the order of the chain. The tags do not rise along it, so a search by tag
// cannot rely on sorting.
constexpr tMemberDescription kDeviceMembers[] = {
    {"productNumber", 0x20C00010}, {"bus", kTagBus},      {"capabilities", kTagCapabilities},
    {"productName", 0x20C00011},   {"blobs", 0x20C00020}, {"integers", 0x20C00030}};
constexpr tMemberDescription kKVELMembers[] = {{"first", 0x20C00040},
                                               {"blobs", 0x20C00041},
                                               {"communication", kTagKVELCommunication},
                                               {"pxiCommunication", kTagPXIKVELCommunication}};
constexpr tMemberDescription kCommunicationMembers[] = {{"integers", 0x20C00050}};
// Used for integer and blob properties alike; the description does not tell them apart.
constexpr tMemberDescription kFirstMember[] = {{"first", 0x20C00060}};
constexpr tMemberDescription kOfflineMembers[] = {{"first", 0x20C00060}, {"second", 0x20C00061}, {"third", 0x20C00062}};
}  // namespace

// The static_assert in the macro ties each number to its GUID at compile time, so the two must be
// changed together. Here the text starts with 58c84782, stored as bytes 82 47 C8 58. The first
// becomes (0x82 & 0x3F) | 0x40 = 0x42 and the last keeps 0x58, as its bit 0 is already clear,
// which gives 0x4247C858 = 1112000600.
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBPCIBus, 1112000600, "58c84782-c288-38c5-6d8f-e5ec0c56731d", kBusMembers)
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBPXIBus, 1344144520, "88041e50-656c-3c10-2d87-a37cc765aeed", kBusMembers)
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBPCIeBus, 1850673230, "4e084fee-f5f0-3eb9-bd08-e3010e829fe7", kBusMembers)
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBMBDCUSBBus, 1500325690, "3b276d59-97bc-3ef3-0de0-c717c1894ac3", kBusMembers)
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBMeasurementDevice, 1626082556, "fd0cec60-8263-383f-d0af-c3369715499c", kDeviceMembers)
QXHWDB_DEFINE_CLASS(CQXHWDBKVELCapabilities, 1596505698, "63be28df-865b-3a3c-c5c2-db8b872d1dcc", kKVELMembers)
// The capability classes' GUIDs are this stand-in's own; their first four
// bytes give the class IDs the plug-ins use.
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBCalibrationDisplayCapabilities, 1766223944, "497046a9-5c31-3e0a-8b21-6f1d2c3b4a01",
                    kFirstMember)
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBSelfTestPreferences, 1297552554, "ab14578d-0e42-3f1b-9c32-7a2e3d4c5b12", kFirstMember)
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBDocumentationDisplayCapabilities, 1105629362, "b390e6c1-1f53-302c-ad43-8b3f4e5d6c23",
                    kFirstMember)
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBWDMCapabilities, 1862901052, "3d9d09ef-2064-313d-be54-9c405f6e7d34", kFirstMember)
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBOfflineDeviceCapabilities, 1914274044, "fd8019b2-3175-324e-8f65-ad5160708e45",
                    kOfflineMembers)
QXHWDB_DEFINE_CLASS(CQXHWDBHWDBDriverFinalizerCapabilities, 1652935308, "8dca85e2-4286-335f-9076-be6271819f56",
                    kFirstMember)
QXHWDB_DEFINE_CLASS(CQXHWDBKVELCommunicationCapabilities, 1160156420, "05952685-5397-3460-a187-cf7382920a67",
                    kCommunicationMembers)

#undef QXHWDB_DEFINE_CLASS

namespace {

// A template because the bus classes have no common base that declares `first`, and each needs its
// own T::ID.
template <class T>
void initializeBus(CNeoPersist* object) {
  auto& bus = objectAs<T>(object);
  setIdentityDefaults(bus, T::ID);
  bus.first = qxhwdbdd_test::kDefaultInteger;
}

template <class T>
void initializeFirstInteger(CNeoPersist* object) {
  auto& capability = objectAs<T>(object);
  setIdentityDefaults(capability, T::ID);
  capability.first = qxhwdbdd_test::kDefaultInteger;
}

// The blob is written last, so if createBlob raises, the GUIDs are already set while the blob
// keeps its former content.
template <class T>
void initializeFirstBlob(CNeoPersist* object) {
  auto& capability = objectAs<T>(object);
  setIdentityDefaults(capability, T::ID);
  setDefault(capability.first);
}

}  // namespace

// Reached through the class's ClassData record, not from New. The flag and the tag list are
// ignored, so the defaults are the same for every caller, and the result is 0 unless an exception
// leaves the function.
int CQXHWDBHWDBPCIBus::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  initializeBus<CQXHWDBHWDBPCIBus>(object);
  return 0;
}

int CQXHWDBHWDBPXIBus::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  initializeBus<CQXHWDBHWDBPXIBus>(object);
  return 0;
}

int CQXHWDBHWDBPCIeBus::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  initializeBus<CQXHWDBHWDBPCIeBus>(object);
  return 0;
}

int CQXHWDBHWDBMBDCUSBBus::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  initializeBus<CQXHWDBHWDBMBDCUSBBus>(object);
  return 0;
}

// Makes seven counted blob operations: capabilities, productName and five in blobs. If the third
// one fails, capabilities and productName hold the default, blobs are unchanged, and integers
// still have their earlier values, although productNumber is already 7. The bus relation is not
// written.
int CQXHWDBHWDBMeasurementDevice::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  auto& device = objectAs<CQXHWDBHWDBMeasurementDevice>(object);
  setIdentityDefaults(device, ID);
  device.productNumber = qxhwdbdd_test::kDefaultInteger;
  setDefault(device.capabilities);
  setDefault(device.productName);
  setDefaults(device.blobs);
  setDefaults(device.integers);
  return 0;
}

// Three counted blob operations, one per element of blobs. The two relations are left alone, so an
// ID assigned before this call survives it.
int CQXHWDBKVELCapabilities::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  auto& kvel = objectAs<CQXHWDBKVELCapabilities>(object);
  setIdentityDefaults(kvel, ID);
  kvel.first = qxhwdbdd_test::kDefaultInteger;
  setDefaults(kvel.blobs);
  return 0;
}

// Sets all ten integers and creates no blob, so it performs no counted operation.
int CQXHWDBKVELCommunicationCapabilities::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  auto& communication = objectAs<CQXHWDBKVELCommunicationCapabilities>(object);
  setIdentityDefaults(communication, ID);
  setDefaults(communication.integers);
  return 0;
}

int CQXHWDBHWDBCalibrationDisplayCapabilities::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  initializeFirstInteger<CQXHWDBHWDBCalibrationDisplayCapabilities>(object);
  return 0;
}

int CQXHWDBHWDBSelfTestPreferences::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  initializeFirstInteger<CQXHWDBHWDBSelfTestPreferences>(object);
  return 0;
}

int CQXHWDBHWDBDocumentationDisplayCapabilities::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  initializeFirstBlob<CQXHWDBHWDBDocumentationDisplayCapabilities>(object);
  return 0;
}

// One counted operation, which may raise; the integer-only classes have none here.
int CQXHWDBHWDBWDMCapabilities::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  initializeFirstBlob<CQXHWDBHWDBWDMCapabilities>(object);
  return 0;
}

int CQXHWDBHWDBOfflineDeviceCapabilities::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  auto& offline = objectAs<CQXHWDBHWDBOfflineDeviceCapabilities>(object);
  setIdentityDefaults(offline, ID);
  // Assigns from right to left, so all three properties end up with the same default.
  offline.first = offline.second = offline.third = qxhwdbdd_test::kDefaultInteger;
  return 0;
}

int CQXHWDBHWDBDriverFinalizerCapabilities::InitializeInstance(CNeoPersist* object, int, long, const long*) {
  initializeFirstBlob<CQXHWDBHWDBDriverFinalizerCapabilities>(object);
  return 0;
}

namespace {

// Registers the metaclasses when the library loads; their holders destroy
// them when it unloads.
const int gRegistered = [] {
  // The order of the list carries no dependency, since every class registers with parent class ID
  // 0. A class left out would have no metaclass after loading, and GetByClassID would raise for
  // its ID until InitializeClass ran.
  for (tOzsInitializeClass initialize :
       {&CQXHWDBHWDBPCIBus::InitializeClass, &CQXHWDBHWDBPXIBus::InitializeClass, &CQXHWDBHWDBPCIeBus::InitializeClass,
        &CQXHWDBHWDBMBDCUSBBus::InitializeClass, &CQXHWDBHWDBMeasurementDevice::InitializeClass,
        &CQXHWDBKVELCapabilities::InitializeClass, &CQXHWDBHWDBCalibrationDisplayCapabilities::InitializeClass,
        &CQXHWDBHWDBSelfTestPreferences::InitializeClass, &CQXHWDBHWDBDocumentationDisplayCapabilities::InitializeClass,
        &CQXHWDBHWDBWDMCapabilities::InitializeClass, &CQXHWDBHWDBOfflineDeviceCapabilities::InitializeClass,
        &CQXHWDBHWDBDriverFinalizerCapabilities::InitializeClass,
        &CQXHWDBKVELCommunicationCapabilities::InitializeClass}) {
    // The result is dropped because these functions return nothing but 0. Calling one again would
    // be harmless to the metaclass: it is created only while FMeta is empty.
    initialize();
  }
  // The value has no meaning; the variable exists so that its initializer runs at load.
  return 0;
}();

}  // namespace
