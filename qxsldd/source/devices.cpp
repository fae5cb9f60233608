// Devices and products: the base first, then the product number, the bus and
// capability children, the product name, blob resets and loader integers, and
// last the class GUIDs, as the family table says.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "children.h"
#include "persistentClasses.h"

namespace {

using qxsldd::childClass;
using qxsldd::tChildClass;

// The kind of a capability decides two things that must stay in step: childClassOf picks the class
// of the child object, and setCapabilityValues picks the values written into it. A new kind
// therefore needs a case in both switches. kOffline and kOfflineThirdOnly share one class and
// differ only in the values set.
enum class tCapabilityKind {
  kPCIKVEL,
  kPXIKVEL,
  kCalibrationDisplay,
  kSelfTest,
  kDocumentation,
  kWDM,
  kOffline,
  kOfflineThirdOnly,
  kDriverFinalizer,
};

// The text is read for kDocumentation and kDriverFinalizer only; the other kinds leave it null.
struct tCapability {
  tCapabilityKind kind;
  const char32_t* text = nullptr;  // documentation page, finalizer class
};

// Seven is the length of the longest rows, those of CQXSLV22ADevice and CQXSLPXIV22A. The value
// also sizes the two local arrays in addCapabilities.
constexpr std::size_t kMaxCapabilities = 7;

// A list of fixed capacity, so that the rows of kFamilies can be compile-time constants. Slots
// past fCount are value-initialised and look like valid kPCIKVEL entries, so readers must stop at
// size().
class tCapabilityList {
 public:
  constexpr tCapabilityList() = default;
  constexpr tCapabilityList(std::initializer_list<tCapability> capabilities) {
    // The table is constexpr, so a row with an eighth capability reaches this throw during
    // compilation and stops the build.
    if (capabilities.size() > kMaxCapabilities) throw "too many capabilities";
    for (const tCapability& capability : capabilities) fEntries[fCount++] = capability;
  }
  constexpr std::size_t size() const { return fCount; }
  constexpr const tCapability& operator[](std::size_t i) const { return fEntries[i]; }

 private:
  std::array<tCapability, kMaxCapabilities> fEntries{};
  std::size_t fCount = 0;
};

// Bit flags joined with | in a row's steps: the loader's row holds 2 | 4 = 6. New values must be
// further powers of two.
enum tFamilyStep : unsigned {
  kResetsBlobs = 1,                // empties the five blob properties of the device base
  kSetsLoaderIntegers = 2,         // sets the two further integers of the device base to 1
  kBaseCreatesNoCapabilities = 4,  // the base gets the tags with kTagCapabilities appended
};

// One row holds what a class adds to its base, not all that the finished object has. Empty
// optionals, an empty list and a null name leave what the base set. CQXSLPCIV22A, for example,
// names only its number, bus and product name, and gets its seven capabilities from the row of
// CQXSLV22ADevice.
struct tFamily {
  int32_t classID;
  std::optional<int64_t> productNumber;
  std::optional<tChildClass> bus;
  tCapabilityList capabilities;
  const char32_t* productName;
  unsigned steps;
};

constexpr tCapability kPCIKVEL{tCapabilityKind::kPCIKVEL};
constexpr tCapability kPXIKVEL{tCapabilityKind::kPXIKVEL};
constexpr tCapability kCalibrationDisplay{tCapabilityKind::kCalibrationDisplay};
constexpr tCapability kSelfTest{tCapabilityKind::kSelfTest};
constexpr tCapability kWDM{tCapabilityKind::kWDM};
constexpr tCapability kOffline{tCapabilityKind::kOffline};
constexpr tCapability kOfflineThirdOnly{tCapabilityKind::kOfflineThirdOnly};
constexpr tCapability documentation(const char32_t* page) { return {tCapabilityKind::kDocumentation, page}; }
constexpr tCapability finalizer(const char32_t* className) { return {tCapabilityKind::kDriverFinalizer, className}; }

constexpr const char32_t* kWDMDriver = U"qxsldkw.sys";
constexpr const char32_t* kV31ADocumentation = U"DMM::V31A_front_connector.html";
constexpr const char32_t* kV22ADocumentation = U"DMM::V22A_front_connector.html";
constexpr const char32_t* kV22AFinalizer = U"nQXSLD110::tV22ADriverFinalizer";
constexpr std::nullopt_t kNone = std::nullopt;

// clang-format off
constexpr tFamily kFamilies[] = {
  {CQXSLDMMDevice::kClassID, kNone, kNone, {}, nullptr, kResetsBlobs},
  {CQXSLPXIV31A::kClassID, 11728, childClass<CQXSLDMMPXIBus>(), {kPXIKVEL, kCalibrationDisplay, kSelfTest, documentation(kV31ADocumentation), kWDM, kOffline}, U"PXI-V31A", 0},
  {CQXSLPCIV31A::kClassID, 11712, childClass<CQXSLDMMPCIBus>(), {kPCIKVEL, kCalibrationDisplay, kSelfTest, documentation(kV31ADocumentation), kWDM, kOffline}, U"PCI-V31A", 0},
  {CQXSLPXIV31B::kClassID, 28938, childClass<CQXSLDMMPXIBus>(), {kPXIKVEL, kCalibrationDisplay, kSelfTest, documentation(U"DMM::V31B_front_connector.html"), kWDM, kOffline}, U"PXI-V31B", 0},
  {CQXSLPXIV31C::kClassID, 28886, childClass<CQXSLDMMPXIBus>(), {kPXIKVEL, kCalibrationDisplay, kSelfTest, documentation(U"DMM::V31C_front_connector.html"), kWDM, kOffline}, U"PXI-V31C", 0},
  {CQXSLPXIG50A::kClassID, 29180, childClass<CQXSLGuardCardPXIBus>(), {kWDM}, U"PXI-G50A", kResetsBlobs},
  {CQXSLV22ADevice::kClassID, kNone, kNone, {kPCIKVEL, kCalibrationDisplay, kSelfTest, documentation(kV22ADocumentation), kWDM, kOffline, finalizer(kV22AFinalizer)}, nullptr, kResetsBlobs},
  {CQXSLPCIV22A::kClassID, 9376, childClass<CQXSLDMMPCIBus>(), {}, U"PCI-V22A", 0},
  {CQXSLPCIeV22A::kClassID, 29348, childClass<CQXSLDMMPCIeBus>(), {}, U"PCIe-V22A", 0},
  {CQXSLPXIV22A::kClassID, 29527, childClass<CQXSLDMMPXIBus>(), {kPXIKVEL, kCalibrationDisplay, kSelfTest, documentation(kV22ADocumentation), kWDM, kOffline, finalizer(kV22AFinalizer)}, U"PXI-V22A", kBaseCreatesNoCapabilities},
  {CQXSLUSBV22ADevice::kClassID, kNone, kNone, {kCalibrationDisplay, kSelfTest, documentation(U"DMM::V22A_usb_front_connector.html"), kWDM, kOffline, finalizer(U"nQXSLD110::tUSBV22ADriverFinalizer")}, nullptr, kResetsBlobs},
  {CQXSLUSBV22A::kClassID, 29492, childClass<CQXSLDMMUSBBus>(), {}, U"USB-V22A", 0},
  // The base's six capability objects would be left unlisted once the loader
  // writes its own list, so the base is kept from creating them.
  {CQXSLUSBDMMLoader::kClassID, 29528, kNone, {kWDM, kOfflineThirdOnly}, U"USB-DMM Loader", kSetsLoaderIntegers | kBaseCreatesNoCapabilities},
};
// clang-format on

consteval const tFamily& familyOf(int32_t classID) {
  // Runs in the compiler only. If two rows had the same class ID, the first would be taken.
  for (const tFamily& family : kFamilies) {
    if (family.classID == classID) return family;
  }
  // A consteval call that gets here is no constant expression, so a class without a row fails to
  // compile instead of failing at run time.
  throw "class without a family row";
}

// The class returned for a kind must be the one setCapabilityValues casts to for that kind.
constexpr tChildClass childClassOf(tCapabilityKind kind) {
  switch (kind) {
    case tCapabilityKind::kPCIKVEL:
      return childClass<CQXSLPCIDMMKVELCapabilities>();
    case tCapabilityKind::kPXIKVEL:
      return childClass<CQXSLPXIDMMKVELCapabilities>();
    case tCapabilityKind::kCalibrationDisplay:
      return childClass<CQXHWDBHWDBCalibrationDisplayCapabilities>();
    case tCapabilityKind::kSelfTest:
      return childClass<CQXHWDBHWDBSelfTestPreferences>();
    case tCapabilityKind::kDocumentation:
      return childClass<CQXHWDBHWDBDocumentationDisplayCapabilities>();
    case tCapabilityKind::kWDM:
      return childClass<CQXHWDBHWDBWDMCapabilities>();
    case tCapabilityKind::kOffline:
    case tCapabilityKind::kOfflineThirdOnly:
      return childClass<CQXHWDBHWDBOfflineDeviceCapabilities>();
    case tCapabilityKind::kDriverFinalizer:
      return childClass<CQXHWDBHWDBDriverFinalizerCapabilities>();
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

// The cast is unchecked: the caller must know that the object really is a T. Here that rests on
// childClassOf having chosen the class from the same kind.
template <class T>
T& as(CNeoPersist* object) {
  return *static_cast<T*>(object);
}

// Called once the child exists, so the values written here replace those it was created with.
void setCapabilityValues(const tCapability& capability, CNeoPersist* child) {
  switch (capability.kind) {
    case tCapabilityKind::kPCIKVEL:
    case tCapabilityKind::kPXIKVEL:
      return;  // their own InitializeInstance sets them
    case tCapabilityKind::kCalibrationDisplay:
      as<CQXHWDBHWDBCalibrationDisplayCapabilities>(child).first = 1;
      return;
    case tCapabilityKind::kSelfTest:
      as<CQXHWDBHWDBSelfTestPreferences>(child).first = 0;
      return;
    case tCapabilityKind::kDocumentation:
      qxsldd::writeText(as<CQXHWDBHWDBDocumentationDisplayCapabilities>(child).first, capability.text);
      return;
    case tCapabilityKind::kWDM:
      qxsldd::writeText(as<CQXHWDBHWDBWDMCapabilities>(child).first, kWDMDriver);
      return;
    case tCapabilityKind::kOffline: {
      auto& offline = as<CQXHWDBHWDBOfflineDeviceCapabilities>(child);
      offline.first = 1;
      offline.second = 1;
      offline.third = 16;
      return;
    }
    // Leaves first and second as the new object has them, where kOffline sets both to 1.
    case tCapabilityKind::kOfflineThirdOnly:
      as<CQXHWDBHWDBOfflineDeviceCapabilities>(child).third = 16;
      return;
    case tCapabilityKind::kDriverFinalizer:
      qxsldd::writeText(as<CQXHWDBHWDBDriverFinalizerCapabilities>(child).first, capability.text);
      return;
  }
}

// The child has to exist before the device's bus relation can be pointed at it. The local
// reference is given up on return.
void addBus(CQXHWDBHWDBMeasurementDevice& device, const tChildClass& busClass, int flag) {
  CNeoSwizzler bus;
  qxsldd::createChild(device, busClass, flag, bus);
  device.bus.assign(bus.get());
}

// The children in list order, then their object IDs as 32-bit little-endian
// words in `capabilities`. The references are dropped after the list is
// written, the last created first (array elements die in reverse order).
void addCapabilities(CQXHWDBHWDBMeasurementDevice& device, const tCapabilityList& capabilities, int flag) {
  std::array<CNeoSwizzler, kMaxCapabilities> children;
  uint8_t ids[4 * kMaxCapabilities] = {};
  for (std::size_t i = 0; i < capabilities.size(); ++i) {
    qxsldd::createChild(device, childClassOf(capabilities[i].kind), flag, children[i]);
    setCapabilityValues(capabilities[i], children[i].get());
    // The unsigned type makes the shifts below bring in zeros. An ID of 0x01020304 at i = 1 is
    // stored as 04 03 02 01 in bytes 4 to 7.
    const auto id = static_cast<uint32_t>(children[i]->getObjectID());
    for (std::size_t b = 0; b < 4; ++b) ids[4 * i + b] = static_cast<uint8_t>(id >> (8 * b));
  }
  // Only the used part of the buffer is written: six capabilities give 24 of the 28 bytes.
  device.capabilities.createBlob(ids, static_cast<long>(4 * capabilities.size()), false);
}

// Applies one row to a device whose base part is already initialised. The tags and createsChildren
// govern the child objects alone; number, name, blobs and integers are set whatever the tags say.
void completeDevice(const tFamily& family, CQXHWDBHWDBMeasurementDevice& device, int flag,
                    const qxsldd::tTagList& tags) {
  if (family.productNumber) device.productNumber = *family.productNumber;
  if (tags.createsChildren()) {
    if (family.bus && !tags.contains(qxsldd::kTagBus)) addBus(device, *family.bus, flag);
    // The size test matters for rows with an empty list: without it, CQXSLPCIV22A would replace
    // the list of seven its base has just written with an empty one.
    if (family.capabilities.size() > 0 && !tags.contains(qxsldd::kTagCapabilities)) {
      addCapabilities(device, family.capabilities, flag);
    }
  }
  if (family.productName != nullptr) qxsldd::writeText(device.productName, family.productName);
  if (family.steps & kResetsBlobs) qxsldd::emptyBlobs(device.blobs);
  if (family.steps & kSetsLoaderIntegers) {
    for (int64_t& value : device.integers) value = 1;
  }
}

// Shared body of the InitializeInstance methods below. The base runs first, so that this class's
// values win: a loader object gets product number 29492 from CQXSLUSBV22A and then its own 29528.
// The object may be of a class derived from Self, since derived classes come through here by way
// of tBase.
template <class Self>
int initializeDevice(CNeoPersist* object, int flag, long tagCount, const long* tags) {
  // Being constexpr, the reference is bound during compilation, once for each class the template
  // is used with; no search is left for run time.
  static constexpr const tFamily& family = familyOf(Self::kClassID);
  const qxsldd::tTagList list(tagCount, tags);
  // For the loader, the added tag travels through CQXSLUSBV22A to CQXSLUSBV22ADevice, which then
  // skips its six capabilities, while the USB bus is still created. When no children are to be
  // created there is nothing to suppress, and the list goes on as it came.
  if ((family.steps & kBaseCreatesNoCapabilities) && list.createsChildren()) {
    const qxsldd::tTagListWith withoutCapabilities(list, qxsldd::kTagCapabilities);
    Self::tBase::InitializeInstance(object, flag, withoutCapabilities.count(), withoutCapabilities.tags());
  } else {
    Self::tBase::InitializeInstance(object, flag, list.count(), list.tags());
  }
  auto& device = *static_cast<Self*>(object);
  // Gets the caller's list, not the extended one; with the added tag this class would skip its own
  // capabilities too.
  completeDevice(family, device, flag, list);
  // Stands after the base's call, which does the same for the base class, so the most derived
  // class is the last to set its GUIDs.
  qxsldd::setClassGuids<Self>(device);
  return 0;
}

}  // namespace

// Passing the class itself as Self selects both its row and its tBase.
#define QXSL_DEVICE(name)                                                                        \
  int name::InitializeInstance(CNeoPersist* object, int flag, long tagCount, const long* tags) { \
    return initializeDevice<name>(object, flag, tagCount, tags);                                 \
  }

// These thirteen classes match the thirteen rows of kFamilies; a device class added here needs a
// row there.
QXSL_DEVICE(CQXSLDMMDevice)
QXSL_DEVICE(CQXSLPXIV31A)
QXSL_DEVICE(CQXSLPCIV31A)
QXSL_DEVICE(CQXSLPXIV31B)
QXSL_DEVICE(CQXSLPXIV31C)
QXSL_DEVICE(CQXSLPXIG50A)
QXSL_DEVICE(CQXSLV22ADevice)
QXSL_DEVICE(CQXSLPCIV22A)
QXSL_DEVICE(CQXSLPCIeV22A)
QXSL_DEVICE(CQXSLPXIV22A)
QXSL_DEVICE(CQXSLUSBV22ADevice)
QXSL_DEVICE(CQXSLUSBV22A)
QXSL_DEVICE(CQXSLUSBDMMLoader)

#undef QXSL_DEVICE
