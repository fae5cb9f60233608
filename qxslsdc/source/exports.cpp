// The catalogue's three entry points: binary searches over the class table
// (GUIDs compared as four little-endian 32-bit words, word 0 first) and over
// each class's attributes (unsigned IDs).
#include <bit>
#include <cstring>

#include "catalogueData.h"
#include "qxrt/versionTexts.h"

#ifndef QX_BUILD_FLAVOUR
#error "QX_BUILD_FLAVOUR names the build configuration"
#endif

// The words are read by memcpy here but assembled by shifts in catalogue.cpp's order check; the
// two agree on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "GUID words and texts are little-endian");

#define QXSLSDC_API __attribute__((visibility("default")))

namespace {

uint32_t guidWord(const uint8_t* guid, int word) noexcept {
  uint32_t value;
  // Copied and not read through a cast pointer, because the caller's GUID arrives as a void
  // pointer and may not be aligned for a uint32_t.
  std::memcpy(&value, guid + 4 * word, sizeof value);
  return value;
}

// <0, 0, >0 as `a` is lower than, equal to or higher than `b`.
int compareGuids(const uint8_t* a, const uint8_t* b) noexcept {
  for (int w = 0; w < 4; ++w) {
    const uint32_t x = guidWord(a, w);
    const uint32_t y = guidWord(b, w);
    // Compared and not subtracted: 0xFFFFFFFF minus 1 would turn negative as an int and reverse
    // the order.
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// With 21 classes the first probe is index 10 and at most five are needed. A match can lie only
// between low and high, which relies on the strict GUID order checked in catalogue.cpp.
const tCatalogueClass* findClass(const uint8_t* guid) noexcept {
  int low = 0;
  int high = static_cast<int>(qxslsdc::gClassTable.size()) - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const tCatalogueClass* candidate = qxslsdc::gClassTable[static_cast<std::size_t>(middle)];
    const int order = compareGuids(guid, candidate->guid);
    if (order == 0) return candidate;
    if (order < 0) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

const tCatalogueAttribute* findAttribute(const tCatalogueClass& cls, uint32_t id) noexcept {
  int low = 0;
  // Signed, so an ID below the first one drives high to -1 and ends the loop; a class without
  // attributes would start there.
  int high = cls.attributeCount - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const tCatalogueAttribute* candidate = cls.attributes[middle];
    if (candidate->id == id) return candidate;
    if (id < candidate->id) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

const void* hit(const tCatalogueAttribute& attribute, int32_t* type, int32_t* count) noexcept {
  *type = attribute.type;
  *count = attribute.count;
  // The pointer leads into the catalogue's constant data, so the caller must neither write through
  // it nor free it.
  return attribute.value;
}

constexpr auto kComments =
    qxrt::joinTexts("nQXVersion_Comments=", qxrt::buildDateTime(__DATE__, __TIME__).text, ", ", QX_BUILD_FLAVOUR);

// Kept in the binary for tools that read it there; no entry point returns it.
[[gnu::used]] constinit const char* const kVersionStrings[] = {
    "nQXVersion_CompanyName=" QX_VERSION_COMPANY_NAME,
    "nQXVersion_LegalCopyright=" QX_VERSION_LEGAL_COPYRIGHT,
    "nQXVersion_ProductName=QXSLSDC",
    "nQXVersion_OriginalFilename=libqxsl.sdc",
    "nQXVersion_FileDescription=QX Scan List Static Device Caps",
    "nQXVersion_ProductVersion=22.5.0f55",
    "nQXVersion_FileVersion=22.5.0f55",
    "nQXVersion_InternalName=QXSLSDC 22.5.0f55",
    kComments.text,
    nullptr,
};

}  // namespace

extern "C" {

// Works in two steps: a count of 0 asks for the number of classes, and a second call passes
// exactly that number with room for as many GUIDs, which are written back to back in table order.
// A different count comes back as kCatalogueBadCount, with no GUID written.
QXSLSDC_API void libqxslgetAllClasses(uint32_t* count, void* guids) {
  if (count == nullptr) return;
  if (*count == 0) {
    *count = kCatalogueClassCount;
    return;
  }
  if (*count != kCatalogueClassCount) {
    *count = kCatalogueBadCount;
    return;
  }
  if (guids == nullptr) return;
  auto* room = static_cast<uint8_t*>(guids);
  for (const tCatalogueClass* cls : qxslsdc::gClassTable) {
    std::memcpy(room, cls->guid, sizeof cls->guid);
    room += sizeof cls->guid;
  }
}

QXSLSDC_API const void* libqxslgetClassAttribute(const void* classGuid, const void*, uint32_t attributeID,
                                                 int32_t* type, int32_t* count) {
  if (classGuid == nullptr || type == nullptr || count == nullptr) return nullptr;
  const tCatalogueClass* cls = findClass(static_cast<const uint8_t*>(classGuid));
  // An unknown class leaves both outputs untouched, while an unknown attribute of a known class
  // leaves -1 in count. Single values also report -1, so the returned pointer is what tells a hit
  // from a miss.
  if (cls == nullptr) return nullptr;
  *count = -1;
  const tCatalogueAttribute* attribute = findAttribute(*cls, attributeID);
  return attribute != nullptr ? hit(*attribute, type, count) : nullptr;
}

QXSLSDC_API const void* libqxslgetFileAttribute(const void*, uint32_t attributeID, int32_t* type, int32_t* count) {
  if (type == nullptr || count == nullptr) return nullptr;
  *count = -1;
  for (const tCatalogueAttribute& attribute : qxslsdc::gFileAttributes) {
    if (attribute.id == attributeID) return hit(attribute, type, count);
  }
  return nullptr;
}

}  // extern "C"
