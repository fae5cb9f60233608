#pragma once
// Records the configuration database shares with its plug-ins, in the fixed
// layouts it reads, and the plug-in entry points it looks up by name.

#include <cstddef>
#include <cstdint>

class CNeoPersist;

// 16 bytes in storage order.
struct OzsGUID {
  uint8_t bytes[16];
};

constexpr bool operator==(const OzsGUID& a, const OzsGUID& b) noexcept {
  for (int i = 0; i < 16; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

// Every class ID is made from the first four GUID bytes b0..b3 as the 32-bit
// number ((b0 & 0x3F) | 0x40), b1, b2, (b3 & 0xFE), most significant first:
// bit 31 clear, bit 30 set, bit 0 clear.
constexpr int32_t ozsClassIdOfGuid(const OzsGUID& guid) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>((guid.bytes[0] & 0x3Fu) | 0x40u) << 24 |
                              static_cast<uint32_t>(guid.bytes[1]) << 16 | static_cast<uint32_t>(guid.bytes[2]) << 8 |
                              (guid.bytes[3] & 0xFEu));
}

using tOzsInitializeClass = int (*)();
using tOzsInitializeInstance = int (*)(CNeoPersist* object, int flag, long tagCount, const long* tags);

// One per persistent class, found through the dictionary's class list.
struct ClassDataRecord {
  const OzsGUID* id;
  int32_t classID;
  int32_t zero;
  const ClassDataRecord* parent;
  tOzsInitializeClass initializeClass;
  tOzsInitializeInstance initializeInstance;
};
static_assert(sizeof(ClassDataRecord) == 40);
static_assert(offsetof(ClassDataRecord, classID) == 8);
static_assert(offsetof(ClassDataRecord, zero) == 12);
static_assert(offsetof(ClassDataRecord, parent) == 16);
static_assert(offsetof(ClassDataRecord, initializeClass) == 24);
static_assert(offsetof(ClassDataRecord, initializeInstance) == 32);

// The component GUID followed by 16 zero bytes.
struct ComponentHeader {
  OzsGUID guid;
  uint8_t zero[16];
};
static_assert(sizeof(ComponentHeader) == 32);

// `classes` ends with a null pointer.
struct DataDictionary {
  const ComponentHeader* header;
  const ClassDataRecord* const* classes;
};
static_assert(sizeof(DataDictionary) == 16);
static_assert(offsetof(DataDictionary, classes) == 8);

// The database owns the record and the meaning of its fields; a plug-in
// writes only the fields it is asked to, so the members are named by offset.
struct ComponentRecord {
  int32_t at0;
  uint32_t at4;
  void* at8;
  OzsGUID guid;
  void* at32;
  void* at40;
  uint64_t at48;
  uint32_t version;
  uint32_t at60;
  void* at64;
  void* at72;
  int32_t at80;
  uint32_t at84;
  void* at88;
  int32_t at96;
};
static_assert(offsetof(ComponentRecord, at4) == 4);
static_assert(offsetof(ComponentRecord, at8) == 8);
static_assert(offsetof(ComponentRecord, guid) == 16);
static_assert(offsetof(ComponentRecord, at32) == 32);
static_assert(offsetof(ComponentRecord, at40) == 40);
static_assert(offsetof(ComponentRecord, at48) == 48);
static_assert(offsetof(ComponentRecord, version) == 56);
static_assert(offsetof(ComponentRecord, at60) == 60);
static_assert(offsetof(ComponentRecord, at64) == 64);
static_assert(offsetof(ComponentRecord, at72) == 72);
static_assert(offsetof(ComponentRecord, at80) == 80);
static_assert(offsetof(ComponentRecord, at84) == 84);
static_assert(offsetof(ComponentRecord, at88) == 88);
static_assert(offsetof(ComponentRecord, at96) == 96);
static_assert(sizeof(ComponentRecord) == 104);

// Results of the plug-in entry points.
inline constexpr int32_t kOzsOK = 0;
inline constexpr int32_t kOzsFail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kOzsPointer = static_cast<int32_t>(0x80004003u);

// The entry points the database looks up in a plug-in. Names are 4-byte
// characters.
using tOzsGetComponentInfoCount = int32_t (*)(int32_t* count);
using tOzsGetComponentInfo = int32_t (*)(int32_t index, OzsGUID* guid, int32_t* version, wchar_t* name);
using tOzsGetAsComponent = int32_t (*)(ComponentRecord* record);
using tOzsGetDictionary = int32_t (*)(const DataDictionary** dictionary);
static_assert(sizeof(wchar_t) == 4);
