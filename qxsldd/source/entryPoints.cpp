// The plug-in's entry points: one component, its dictionary of the 21
// classes, and the library's version strings. Everything handed out is
// constant data owned by the library.
#include <bit>
#include <cstdint>
#include <iterator>

#include "ozs/records.h"
#include "persistentClasses.h"
#include "qxneutral/guidText.h"
#include "qxrt/versionTexts.h"

#ifndef QX_BUILD_FLAVOUR
#error "QX_BUILD_FLAVOUR names the build configuration"
#endif

static_assert(std::endian::native == std::endian::little, "IDs and texts are stored little-endian");

namespace {

// Parsed at compile time and used in three places: the dictionary's header, ozsGetComponentInfo
// and ozsGetAsComponent.
constexpr OzsGUID kComponentGuid = qxneutral::guidFromText<OzsGUID>("ee726c41-34db-fcdb-9746-56291ed3f43f");
// 22.5.0f55, from the most significant byte: 22, 5 and 0 as two nibbles, the
// phase f, 55.
constexpr uint32_t kComponentVersion = 0x1650C037;

constinit const ComponentHeader kComponentHeader = {kComponentGuid, {}};

// Each item brings its own trailing comma, so the terminating nullptr can follow the list
// directly.
#define QXSL_CLASS_DATA(name) &name::ClassData,
constinit const ClassDataRecord* const kClassList[] = {QXSL_CLASS_LIST(QXSL_CLASS_DATA) nullptr};
#undef QXSL_CLASS_DATA
// 21 classes and the terminating null. Adding a class to QXSL_CLASS_LIST means raising this
// number.
static_assert(std::size(kClassList) == 22);

constinit const DataDictionary kDictionary = {&kComponentHeader, kClassList};

// Joined at compile time into an object with static storage, which lets kVersionStrings keep a
// pointer to its text.
constexpr auto kComments =
    qxrt::joinTexts("nQXVersion_Comments=", qxrt::buildDateTime(__DATE__, __TIME__).text, ", ", QX_BUILD_FLAVOUR);

// The closing null is the only sign of the array's end, as the getter returns no count.
constinit const char* const kVersionStrings[] = {
    "nQXVersion_CompanyName=" QX_VERSION_COMPANY_NAME,
    "nQXVersion_LegalCopyright=" QX_VERSION_LEGAL_COPYRIGHT,
    "nQXVersion_ProductName=QXSLDD",
    "nQXVersion_OriginalFilename=libqxsldd.so.22.5.0",
    "nQXVersion_FileDescription=QX Scan List DMM Data Dictionary",
    "nQXVersion_ProductVersion=22.5.0f55",
    "nQXVersion_FileVersion=22.5.0f55",
    "nQXVersion_InternalName=QXSLDD 22.5.0f55",
    kComments.text,
    nullptr,
};

}  // namespace

extern "C" {

// The count of 1 is why ozsGetComponentInfo accepts index 0 alone.
QXSLDD_API int32_t ozsGetComponentInfoCount(int32_t* count) {
  if (count == nullptr) return kOzsFail;
  *count = 1;
  return kOzsOK;
}

QXSLDD_API int32_t ozsGetComponentInfo(int32_t index, OzsGUID* guid, int32_t* version, wchar_t* name) {
  // All checks come before the first write, so a failed call leaves the caller's variables
  // untouched. The name is optional and not tested here.
  if (guid == nullptr || index != 0 || version == nullptr) return kOzsFail;
  *guid = kComponentGuid;
  *version = static_cast<int32_t>(kComponentVersion);
  // Writes just the terminator, so room for one character is enough.
  if (name != nullptr) name[0] = L'\0';
  return kOzsOK;
}

// Field by field: the record's other bytes are the caller's.
QXSLDD_API int32_t ozsGetAsComponent(ComponentRecord* record) {
  if (record == nullptr) return kOzsPointer;
  record->at0 = 2;
  record->at8 = nullptr;
  record->guid = kComponentGuid;
  record->at32 = nullptr;
  record->at40 = nullptr;
  // Read by bytes, 0x16 is 22, 0x50 holds 5 and 0, 0xC0 stands for the phase f and 0x37 is 55. Bit
  // 31 is clear, so the signed copy from ozsGetComponentInfo is the same positive number.
  record->version = kComponentVersion;
  record->at64 = nullptr;
  record->at72 = nullptr;
  record->at80 = 0;
  record->at88 = nullptr;
  record->at96 = -1;
  return kOzsOK;
}

// The caller receives a pointer to the library's own constant and must neither change nor free it.
QXSLDD_API int32_t ozsGetDictionary(const DataDictionary** dictionary) {
  if (dictionary == nullptr) return kOzsPointer;
  *dictionary = &kDictionary;
  return kOzsOK;
}

QXSLDD_API const char* const* nQXVersion_QXSLDD_getVersionStringArray() { return kVersionStrings; }

}  // extern "C"
