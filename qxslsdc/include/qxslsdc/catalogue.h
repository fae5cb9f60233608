#pragma once
// The static class catalogue: constant records of the 21 multimeter classes
// of the configuration database and their typed attributes, read by GUID and
// attribute ID without a database. The library allocates nothing and keeps
// no state; every value it hands out is constant and lives as long as the
// library is loaded.

#include <cstdint>

// A class's attributes, sorted by ascending ID.
struct tCatalogueAttribute {
  uint32_t id;
  int32_t type;   // tCatalogueType
  int32_t count;  // elements of an array value; -1 for a single value
  const void* value;
};

struct tCatalogueClass {
  uint8_t guid[16];  // storage order
  int32_t attributeCount;
  const tCatalogueAttribute* const* attributes;
};

// What a value pointer refers to.
enum tCatalogueType : int32_t {
  kCatalogueBoolean = 1,       // one 32-bit value, 0 or 1
  kCatalogueInt32 = 2,         // one 32-bit value
  kCatalogueUInt32 = 3,        // one 32-bit value; product numbers
  kCatalogueText = 7,          // one pointer to a zero-terminated text of char32_t
                               // (of char for the file attribute 10788)
  kCatalogueGUID = 8,          // 16 bytes in storage order
  kCatalogueInt32Array = 9,    // `count` 32-bit values
  kCatalogueUInt32Array = 10,  // `count` 32-bit values
  kCatalogueTextArray = 15,    // `count` pointers to zero-terminated char32_t texts
};

inline constexpr uint32_t kCatalogueClassCount = 21;
// Room for the GUIDs of every class.
inline constexpr uint32_t kCatalogueGuidRoom = 16 * kCatalogueClassCount;
inline constexpr uint32_t kCatalogueBadCount = 0xFFFFFFFF;

extern "C" {

// A count of 0 becomes 21. With 21, copies the 21 class GUIDs in GUID order
// into `guids` (kCatalogueGuidRoom bytes). Any other count becomes
// kCatalogueBadCount and nothing is copied. Null pointers: nothing happens.
void libqxslgetAllClasses(uint32_t* count, void* guids);

// The value of attribute `attributeID` of the class `classGuid` (16 bytes),
// or null. An unknown class leaves type and count untouched; for a known
// class the count becomes -1 first, and a found attribute sets type and
// count. `unused` is ignored. Null pointers: null, nothing written.
const void* libqxslgetClassAttribute(const void* classGuid, const void* unused, uint32_t attributeID, int32_t* type,
                                     int32_t* count);

// The catalogue's own attributes 10788 (its version text, char) and 10789.
// The count becomes -1 first; an unknown ID gives null and leaves the type
// untouched. `unused` is ignored. Null pointers: null, nothing written.
const void* libqxslgetFileAttribute(const void* unused, uint32_t attributeID, int32_t* type, int32_t* count);

}  // extern "C"
